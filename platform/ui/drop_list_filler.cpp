#include "platform/ui/drop_list_filler.h"

#include <vector>

#include "platform/store/view_reader.h"
#include "platform/ui/record_fields.h"

namespace ui {

DropListFiller::DropListFiller(DropList& list, TableAccessBase& table, int key, int textField,
                               int valueField, int text2Field)
    : list_(list), table_(table), key_(key), text_(textField), value_(valueField),
      text2_(text2Field) {}

void DropListFiller::fill() {
  const TableDesc& desc = table_.desc();
  const char* rec = static_cast<const char*>(table_.record());
  std::vector<char> kept(rec, rec + desc.structSize);  // the procedure's buffer survives
  std::vector<Item> items;
  ViewReader view(table_.file());
  view.order(key_);
  if (accept_) view.filter(accept_);
  view.page(nullptr, 1 << 30, true, [&] {
    Item item;
    item.text = fieldRaw(desc, table_.record(), text_);
    if (text2_ >= 0) item.text2 = fieldRaw(desc, table_.record(), text2_);
    item.value = fieldRaw(desc, table_.record(), value_);
    items.push_back(std::move(item));
  });
  std::copy(kept.begin(), kept.end(), static_cast<char*>(table_.record()));
  list_.setItems(std::move(items));
}

}  // namespace ui
