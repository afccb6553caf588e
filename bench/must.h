#pragma once
// A step of a benchmark that must succeed (filling its tables, opening a
// file, a read it times): a failure stops the run at once, naming the place,
// since figures over a table left half filled mean nothing.
//
//   must(fillTable(Tovar().file(), kGoods, …));

#include <cstdio>
#include <cstdlib>
#include <source_location>

#include "platform/store/store_status.h"

inline void must(Status s, std::source_location at = std::source_location::current()) {
  if (s == Status::Ok) return;
  std::fprintf(stderr, "%s:%u: the benchmark stops: status %d (%s)\n", at.file_name(), unsigned(at.line()),
               int(s), statusText(s).c_str());
  std::abort();
}
