#pragma once
// Saving all data into a backup file (service/backup_records.h) on a
// thread of its own, with a small progress window. Parameters: the file
// name; "1" to carry the bank directory; 13 characters: "1" for without the
// error check (every stock-document line, not only those of the saved
// documents), "1" for directories only, the build date's day number in ten
// characters, the storage kind as one digit.
//
// The file is written beside its place and put there whole: a save that
// fails leaves the earlier file of that name as it was. A row holding a
// value that the restore would refuse stops the save, naming the row.

#include "platform/runtime/thread.h"

void SaveBase(const ThreadParams& params);
