#pragma once
// The column-layout store: the user's own layouts of list columns, kept by the
// framework's ColumnLayoutManager in one file for all threads, named at run
// time from the program's build date. Not one of the program's 34 tables, so
// AllTables() leaves it out.

#include "platform/store/schema.h"

// One saved layout of one list: application "work", the list's procedure name,
// the user, the control and the layout number identify it.
struct CFGRecord {
  Text<30> APPNAME{};
  Text<30> PROCID{};
  Short USERID{};
  Short CTRLID{};
  Short FORMATID{};
  Text<30> FORMATNAME{};
  Byte FLAG{};
  Text<5120> FORMAT{};
  Text<2048> VARLINE{};
};

namespace CFG {
enum Field : int {
  APPNAME,
  PROCID,
  USERID,
  CTRLID,
  FORMATID,
  FORMATNAME,
  FLAG,
  FORMAT,
  VARLINE,
};
enum Key : int {
  KEY_MAIN,
};
}  // namespace CFG

extern const TableDesc CFGTable;
