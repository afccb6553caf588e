/*
 * Fills a drop list by walking a view whose records land in the table's own buffer, which is
 * copied first and put back at the end.
 */
#include "platform/ui/table_items.h"

#include <cstring>

#include "platform/store/view_reader.h"
#include "platform/ui/record_fields.h"

namespace ui {

std::vector<Item> tableItems(TableAccessBase& table, const TableItems& o) {
  const TableDesc& desc = table.desc();
  const char* rec = static_cast<const char*>(table.record());
  const std::vector<char> kept(rec, rec + desc.structSize);  // the procedure's buffer survives
  std::vector<Item> items;
  ViewReader view(table.file());
  view.order(o.key);
  if (o.fixed > 0) view.range(o.fixed);
  if (o.filter) view.filter(o.filter);
  // A view that fails to open gives an empty list, just as one without records does.
  if (view.open() == Status::Ok) {
    while (view.next()) {
      Item item;
      // Only text2 is tested for -1, so the caller must set text and value.
      item.text = fieldRaw(desc, table.record(), o.text);
      if (o.text2 >= 0) item.text2 = fieldRaw(desc, table.record(), o.text2);
      item.value = fieldRaw(desc, table.record(), o.value);
      if (o.icon) item.icon = o.icon();
      items.push_back(std::move(item));
    }
  }
  std::memcpy(table.record(), kept.data(), kept.size());
  return items;
}

}  // namespace ui
