#include "directories/price_kind_choice.h"

#include "core/tables.h"
#include "platform/ui/table_items.h"

ui::DropList& PriceKindChoice(ui::Container& row, Long* kind) {
  row.prompt("Вид цены:");
  auto& vid = VidPrice();
  vid.clear();
  vid.rec.CLOSE = 0;
  return row.dropList(
      kind,
      ui::tableItems(vid, {.key = VPR::BY_WORK, .fixed = 1, .text = VPR::NAME, .value = VPR::PRIORITET}),
      {.name = "?LOC:VPNAME", .tip = "Вид цены", .width = 110});
}
