/*
 * Builds the choice list of activity kinds from the Vid table, with the DATE_S day as an optional
 * second column.
 */
#include "documents/activity_kind_items.h"

#include <cstdlib>
#include <string>

#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture_text.h"
#include "platform/ui/table_items.h"

std::vector<ui::Item> ActivityKindItems(OpeningDay day) {
  auto& vid = Vid();
  // Keeps the table open while its rows are read into items.
  TableOpen open(vid);
  std::vector<ui::Item> items =
      ui::tableItems(vid, {.key = VID::BY_PRIORITET,
                           .text = VID::NAME,
                           .value = VID::NUMBER,
                           .text2 = day == OpeningDay::Shown ? int(VID::DATE_S) : -1,
                           .icon = [&] { return vid.rec.DATE_E.isNull() ? "" : "emblem-unreadable"; }});
  if (day == OpeningDay::Hidden) return items;
  // The second column comes as a day number.
  for (ui::Item& item : items) item.text2 = pictured("d6.b", Date(std::atoi(item.text2.c_str())));
  return items;
}
