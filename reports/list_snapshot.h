#pragma once
// What a window of the money lists hands a report on its list.

#include <string>

#include "platform/runtime/date.h"

// The period a list was calculated for: 0 and 0 before the first run.
struct ListPeriod {
  Date start = {}, end = {};
};

// The period and the name of a snapshot of the window's work file
// (SnapshotWorkFile: the list as it is now). The report takes the snapshot
// (TakenSnapshot) before anything else, so that it is removed however the
// report ends.
struct ListSnapshot {
  ListPeriod period = {};
  std::string snapshot = {};
};
