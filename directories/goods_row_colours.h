#pragma once
// The colours every goods list gives a row of the goods item in this
// thread's Tovar buffer: a service's name purple, the stock green at 0 and
// red below it, conventional-unit prices grey for an item priced in
// roubles, yellow text on the selection, and the mark's icon.

#include <vector>

namespace ui {
struct Row;
}

// Columns of the row (0-based); -1 where the list has none.
struct GoodsRowColumns {
  int name = -1;
  int stock = -1;
  std::vector<int> unitPrices = {};  // conventional-unit prices
  int mark = -1;                     // the column that shows the mark's icon
};

void ColourGoodsRow(ui::Row& row, const GoodsRowColumns& columns);
