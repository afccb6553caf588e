#pragma once
// Saving all data into a backup file (service/backup_records.h) on a
// thread of its own, with a small progress window.
//
// The file is written beside its place and put there whole: a save that
// fails leaves the earlier file of that name as it was. A row holding a
// value that the restore would refuse stops the save, naming the row.

#include <string>

#include "platform/runtime/date.h"

struct SaveBaseRequest {
  std::string fileName = {};
  bool bik = false;           // carry the bank directory
  bool noErrorCheck = false;  // every stock-document line, not only those of the saved documents
  bool directoriesOnly = false;
  Date built = {};  // the build date and the storage kind, written into the file's header
  int storageKind = 0;
};
void SaveBase(const SaveBaseRequest& asked);
