#pragma once
// Restoring all data from a backup file (service/backup_records.h) on a
// thread of its own, with a window showing the progress and what the
// file's header says. Parameters: the file name; "1" to restore the bank
// directory too; "1" for directories only.
//
// The file is read once: the tables are emptied and filled from it in one
// transaction, committed only when the whole file proved genuine, so that a
// file found damaged, cut short or written under another password, or a
// write that fails, leaves every table as it was. So does a record that the
// tables cannot take as it stands (a value its field cannot hold, a unique
// key's value restored already): the file is refused whole, naming the
// table and the record, never restored without it. A file whose first
// record is not a backup's header, or that gives the tables no record, is
// no backup: it is refused and nothing changes.

#include <string>

struct LoadBaseRequest {
  std::string fileName = {};
  bool bik = false;  // restore the bank directory
  bool directoriesOnly = false;
};
void LoadBase(const LoadBaseRequest& asked);

// The restore of a move to a new database (app/frame/move_to_server.h):
// `file` restored as LoadBase restores it, the bank directory too, into
// tables that must still hold no record. They are looked at under the write
// lock, in the transaction that fills them: tables that another copy of the
// program filled meanwhile are left as they are, and that is not told (the
// caller tells it); any other failure is told as LoadBase tells it.
enum class RestoreIntoEmptyOutcome {
  Restored,
  NotEmpty,  // the tables hold records: nothing was written
  Failed,    // told; nothing was written
};
RestoreIntoEmptyOutcome RestoreIntoEmpty(const std::string& file);
