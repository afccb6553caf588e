#include "directories/goods_row_colours.h"

#include "core/tables.h"
#include "platform/ui/colours.h"
#include "platform/ui/spec.h"

namespace {

constexpr uint32_t kServiceColor = 0x800080;   // purple
constexpr uint32_t kNegativeColor = 0x0000FF;  // red
constexpr uint32_t kZeroColor = 0x008000;      // green
constexpr uint32_t kRoublesColor = ui::kGrey;  // a price held in roubles
constexpr uint32_t kSelectedColor = 0x00FFFF;  // yellow on the selection
constexpr const char* kMarkedIcon = "emblem-default";

}  // namespace

void ColourGoodsRow(ui::Row& row, const GoodsRowColumns& c) {
  const TovarRecord& t = Tovar().rec;
  auto colour = [&](int column, uint32_t color, uint32_t selected) {
    if (column < 0 || size_t(column) >= row.cells.size()) return;
    row.cells[size_t(column)].color = color;
    row.cells[size_t(column)].selectedColor = selected;
  };
  if (t.USLUGA != 0) colour(c.name, kServiceColor, kSelectedColor);
  if (t.KOLVO.value().sign() < 0) colour(c.stock, kNegativeColor, kSelectedColor);
  else if (t.KOLVO.isZero()) colour(c.stock, kZeroColor, kSelectedColor);
  if (t.VALUTA == 2)
    for (int column : c.unitPrices) colour(column, kRoublesColor, ui::kNoColor);
  if (t.MARK != 0 && c.mark >= 0 && size_t(c.mark) < row.cells.size())
    row.cells[size_t(c.mark)].icon = kMarkedIcon;
}
