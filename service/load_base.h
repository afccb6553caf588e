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

#include "platform/runtime/thread.h"

void LoadBase(const ThreadParams& params);
