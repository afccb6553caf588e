#include "directories/bank_codes.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "directories/bank_update_windows.h"
#include "platform/runtime/picture.h"
#include "platform/store/view_reader.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/table_items.h"
#include "platform/ui/toolbar_dispatcher.h"
#include "shell/product.h"

namespace {

// The kind code of a bank whose licence has been revoked.
constexpr Byte kRevoked = 100;

std::string versionText(Date version) {
  return "Версия справочника БИК от " + Picture("d6.b").format(Long(version.number())) + " г.";
}

// The date of the directory's version as the last update wrote it into its
// banks; none when the directory is empty or came from elsewhere.
Date storedVersion(TableObject& bik, const BIKCodeRecord& b) {
  ViewReader first(bik.file());
  if (first.open() != Status::Ok || !first.next()) return Date();
  return Date(b.ZL1);
}

std::vector<ui::Item> towns() {
  return ui::tableItems(BIKTown(), {.key = BTO::BY_NAME, .text = BTO::NAME, .value = BTO::NUMBER});
}

}  // namespace

// The storage-kind digit it is started with changes nothing here.
void Browse_BIK() {
  ui::takeRequest();
  auto& bik = BIKCode();
  BIKCodeRecord& b = bik.rec;
  RelationsOpen bikOpen(bik.relations());
  TableOpen townOpen(BIKTown());
  LoadSetUp();

  Text<20> lbik, lks;
  Long townNumber = 0;
  std::string townName;  // the town chosen, by name: numbers change with every update
  Byte reloadFlag = 0;
  Date version = storedVersion(bik, b);
  const bool empty = bik.file().records() == 0;

  ui::WindowController w(
      "Банковские идентификационные коды",
      {.procedure = "Browse_BIK", .icon = "user-home", .help = "Browse_BIK.htm", .minSize = {300, 140}});
  ui::BrowseListManager list(
      w, bik, &bik.relations(),
      // Wide enough for nine and twenty digits in the program's font, and
      // for the mark of a revoked licence beside the code.
      {{.title = "БИК", .field = BIK::NEWNUM, .picture = "s9", .width = 76},
       {.title = "Кор/счет", .field = BIK::KSNP, .picture = "s20", .width = 118},
       {.title = "Наименование банка",
        .field = BIK::NAMEP,
        .picture = "s40",
        .width = 140,
        .edit = {.on = true, .required = true}},
       {.title = "Город", .field = BIK::NTOWN, .picture = "s25", .width = 86}},
      {{.tab = "&1. По БИК", .key = BIK::BY_BIK, .locator = BIK::NEWNUM},
       {.tab = "&2. По кор/счету", .key = BIK::BY_KS, .locator = BIK::KSNP},
       {.tab = "&3. По банку", .key = BIK::BY_NAME, .locator = BIK::NAMEP},
       {.tab = "&4. По городу", .key = BIK::BY_TOWN, .fixed = 1, .range = [&] { b.TOWN = townNumber; }}});
  list.onRow([&](ui::Row& row) {
    if (b.PZN == kRevoked) row.cells[0].icon = "emblem-unreadable";
  });
  list.watch(&reloadFlag);

  auto& byBik = list.tab(1).row();
  byBik.prompt("БИК:");
  auto& bikEntry = byBik.entry(&lbik, "s20", {.name = "?LOC:LBIK"});
  byBik.stretch();
  auto& info = list.tab(1).prompt(empty ? std::string("Получить справочник БИК можно на сайте ") + kSiteHost
                                  : version.isNull() ? std::string()
                                                     : versionText(version),
                                  {.name = "?INFO", .hidden = !empty && version.isNull()});
  version = Date();
  auto& byAccount = list.tab(2).row();
  byAccount.prompt("Кор/счет:");
  auto& ksEntry = byAccount.entry(&lks, "s20", {.name = "?LOC:LKS"});
  byAccount.stretch();
  auto& byTown = list.tab(4).row();
  byTown.prompt("Город:");
  auto& townList = byTown.dropList(&townNumber, towns(), {.name = "?LOC:NTOWN", .width = 110});
  byTown.stretch();

  auto& buttons = w.row();
  auto& change =
      buttons.button("Изменить", {.name = "?CHANGE", .tip = "Изменить наименование банка", .icon = "change"});
  buttons.stretch();
  auto& read = buttons.button("Загрузить из файла",
                              {.name = "?READ",
                               .tip = "Загрузить справочник \nкодов банков (БИK) из\nфайла bank.kvx",
                               .icon = "document-open"});
  auto& read2 =
      buttons.button("Загрузить из Internet", {.name = "?READ2",
                                               .tip = "Загрузить справочник кодов \nбанков (БИK) из INTERNET",
                                               .icon = "network-transmit-receive"});
  w.helpButton(buttons, {.tip = "See this window help"});
  list.updateButtons(nullptr, &change, nullptr);
  list.popupSeparator();
  list.popupItem("Загрузить из файла", read);
  list.popupItem("Загрузить из Internet", read2);

  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = "Browse_BIK"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_BIK"});

  w.onAccepted(bikEntry, [&] {
    list.locateText(lbik.str());
    list.list().focus();
  });
  w.onAccepted(ksEntry, [&] {
    list.locateText(lks.str());
    list.list().focus();
  });
  w.onAccepted(townList, [&] {
    townName.clear();
    for (const ui::Item& item : townList.items())
      if (item.value == std::to_string(townNumber)) townName = item.text;
    if (!list.finishEditing()) return;
    list.reload();
    list.move(toolbar::Top);
    list.list().focus();
  });

  // After an update that stored something: its version, and the towns as
  // it numbered them (the one chosen found again by its name).
  auto updated = [&] {
    if (!version.isNull()) {
      info.setText(versionText(version));
      info.show();
      std::vector<ui::Item> items = towns();
      townNumber = 0;
      for (const ui::Item& item : items)
        if (!townName.empty() && item.text == townName) townNumber = std::atoi(item.value.c_str());
      townList.setItems(std::move(items));
    }
    version = Date();
    list.list().focus();
  };
  w.onAccepted(read, [&] {
    if (!list.finishEditing()) return;
    ImportBIK_File(reloadFlag, version);
    updated();
  });
  w.onAccepted(read2, [&] {
    if (!list.finishEditing()) return;
    UpdateBanksFromInternet(reloadFlag, version);
    updated();
  });
  w.run();
  LastResponse = Byte(list.response());
}
