#pragma once
// The register of found documents (Report_Request): the rows of a document
// search, all of them or those of one kind, with their amounts under
// "Приход" or "Расход" and both summed at the end.

#include <string>

#include "platform/runtime/date.h"

struct FoundDocumentsRegisterRequest {
  long tab = 1;               // the search window's tab: 1 all rows, 2 to 6 the kinds 1 to 5
  std::string snapshot = {};  // the search's rows (SnapshotWorkFile)
  Date start = {}, end = {};  // the period searched, which only names the register
};
void Report_Request(const FoundDocumentsRegisterRequest& asked);
