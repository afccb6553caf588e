#pragma once
// The window "О программе ...": the product and its version, where the
// program runs, the maker's addresses and the statistics of the database.

#include "platform/runtime/date.h"

struct AboutRequest {
  Date build = {};
  int storageKind = 0;  // 1 to 4
};
void About(const AboutRequest& asked);
