#pragma once
// The rows a drop list offers from a table: one item per record in a key's
// order, showing a field (and a second one in a second column) and giving
// the use variable another field's value when chosen.
//
//   auto& own = Clients2();
//   own.clear();
//   own.rec.HOME = 1;                     // own enterprises only
//   g.dropList("&Предприятие", &s.PAY,
//              ui::tableItems(own, {.key = CL2::BY_HOME, .fixed = 1,
//                                   .text = CL2::PAY, .value = CL2::NOMER}));

#include <functional>
#include <string>
#include <vector>

#include "platform/store/table_access.h"
#include "platform/ui/spec.h"

namespace ui {

struct TableItems {
  int key = 0;
  int fixed = 0;                           // leading key components fixed as the buffer holds them
  int text = -1;                           // the field shown
  int value = -1;                          // the field given to the use variable
  int text2 = -1;                          // a second column, if any
  std::function<bool()> filter = {};       // reads the buffer
  std::function<std::string()> icon = {};  // an item's icon, from the buffer
};

// Reads the items; the table's record buffer is left as it was.
std::vector<Item> tableItems(TableAccessBase& table, const TableItems& o);

}  // namespace ui
