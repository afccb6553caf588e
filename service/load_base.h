#pragma once
// Restoring all data from a backup file (service/backup_records.h) on a
// thread of its own, with a window showing the progress and what the
// file's header says. Parameters: the file name; "1" to restore the bank
// directory too; "1" for directories only.
//
// The file is read through once before anything is touched; then the
// tables are emptied and filled from it in one transaction, so that a file
// found damaged, cut short or written under another password, or a write
// that fails, leaves every table as it was.

#include "platform/runtime/thread.h"

void LoadBase(const ThreadParams& params);
