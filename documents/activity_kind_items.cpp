#include "documents/activity_kind_items.h"

#include <cstdlib>

#include "core/tables.h"
#include "platform/runtime/picture.h"
#include "platform/ui/table_items.h"

std::vector<ui::Item> ActivityKindItems() {
  auto& vid = Vid();
  std::vector<ui::Item> items =
      ui::tableItems(vid, {.key = VID::BY_PRIORITET, .text = VID::NAME, .value = VID::NUMBER,
                           .text2 = VID::DATE_S,
                           .icon = [&vid] { return std::string(vid.rec.DATE_E ? "emblem-unreadable" : ""); }});
  for (ui::Item& i : items) i.text2 = format(Date(int32_t(std::atol(i.text2.c_str()))), "d6.b");
  return items;
}
