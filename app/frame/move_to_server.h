#pragma once
// A data folder that named a server beside its data file: the first start on
// the server's still empty database offers to move the file's data there,
// as a backup of the file restored into the server (service/save_base.h,
// service/load_base.h). The file itself is never written: the backup is
// made from a copy of it in the program's temporary folder. The data go only
// into a database still empty when they are written, never over the new
// database of a workstation that started on it while the question stood.

#include "core/data_server.h"
#include "platform/runtime/date.h"

enum class MoveOutcome {
  Declined,       // the user wants a new database on the server
  Moved,          // the server holds the file's data
  MadeElsewhere,  // another workstation made the database meanwhile: the user
                  // was told, the file's data stayed in the file
  Failed,         // the user was told why; the server's database is still empty
};

// Asks, and moves when the user agrees. Called on the frame's thread with
// the server's database open (OpenServerData) and no table open.
// `storageKind` and `build` are the backup header's, as the frame's save
// writes them.
MoveOutcome OfferMoveToServer(const DataPlace& place, int storageKind, Date build);
