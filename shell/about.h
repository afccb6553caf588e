#pragma once
// The window "О программе ...": the product and its version, where the
// program runs, the maker's addresses and the statistics of the database.

#include "platform/runtime/thread.h"

// p1 the build date as a day number, p2 the storage kind digit "1"-"4".
void About(const ThreadParams& params);
