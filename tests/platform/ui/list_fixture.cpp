#include "tests/platform/ui/list_fixture.h"

#include <cstdio>

#include "platform/store/database.h"
#include "tests/support/fill_table.h"

const TableDesc ItemTable{
    .label = "Item",
    .prefix = "ITM",
    .file = "ti01.dat",
    .recordLength = 0,
    .structSize = sizeof(ItemRecord),
    .fields = {field("NUMBER", &ItemRecord::NUMBER), field("NAME", &ItemRecord::NAME),
               field("SUM", &ItemRecord::SUM), field("DATEX", &ItemRecord::DATEX)},
    .keys = {KeyDesc{"BY_NUMBER", KeyKind::Primary, true, {{ITM::NUMBER}}, 1, "По номеру"},
             KeyDesc{"BY_NAME", KeyKind::Duplicates, true, {{ITM::NAME}}, 0, "По имени"},
             KeyDesc{"BY_SUM", KeyKind::Duplicates, true, {{ITM::SUM, true}}, 0, "По сумме"}}};

void addManyItemsHere(int count) {
  Items items;
  char name[32];
  ASSERT_EQ(fillTable(items.access.file(), count,
                      [&](int i) {
                        std::snprintf(name, sizeof name, "Item %07d", i);
                        items.rec.NUMBER = i + 1;
                        items.rec.NAME = name;
                        items.rec.SUM = Decimal(i);
                      }),
            Status::Ok);
}

void runItemList(const std::function<void(ItemList&)>& more) {
  Items items;
  ASSERT_EQ(items.access.open(), Status::Ok);
  ui::WindowController w("Товары", {.procedure = "ListTest"});
  ui::BrowseListManager list(
      w, items.access, &items.relations,
      {{.title = "Наименование", .field = ITM::NAME, .picture = "s30", .width = 120},
       {.title = "Сумма", .field = ITM::SUM, .picture = "n-14.2", .width = 60, .align = ui::Align::Right}},
      {{.tab = "По &имени", .key = ITM::BY_NAME, .locator = ITM::NAME},
       {.tab = "По &сумме", .key = ITM::BY_SUM}});
  auto& buttons = w.row();
  auto& insert = buttons.button("Добавить", {.name = "?INSERT"});
  auto& change = buttons.button("Изменить", {.name = "?CHANGE"});
  auto& remove = buttons.button("Удалить", {.name = "?DELETE"});
  ItemList l{w, list, items, insert, change, remove};
  if (more) more(l);
  w.run();
}
