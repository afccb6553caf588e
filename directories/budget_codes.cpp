#include "directories/budget_codes.h"

#include <string>

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "directories/bank_update_windows.h"
#include "platform/runtime/codepage.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/toolbar_dispatcher.h"

bool FKBK(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.find_first_not_of(' ') == std::string_view::npos) return true;
  const std::string wanted = upperRu(text);
  const CodKBKRecord& k = CodKBK().rec;
  for (const std::string& field : {k.NUMBER.str(), k.NAME.str(), k.REMARK.str()})
    if (upperRu(field).find(wanted) != std::string::npos) return true;
  return false;
}

// The storage-kind digit it is started with changes nothing here.
void Browse_KBK() {
  const int request = ui::takeRequest();
  auto& kbk = CodKBK();
  CodKBKRecord& k = kbk.rec;
  TableOpen kbkOpen(kbk);
  LoadSetUp();

  Text<20> filter;
  Byte reloadFlag = 0;
  Date directoryDate;
  auto passes = [&] { return FKBK(filter.str()); };

  ui::WindowController w("Коды бюджетной классификации (КБК)", {.procedure = "Browse_KBK",
                                                                .icon = "accessories-dictionary",
                                                                .help = "Browse_BIK.htm",
                                                                .minSize = {300, 140}});
  auto& top = w.row();
  top.prompt("Поиск:", {.name = "?PFILTER"});
  auto& search = top.entry(&filter, "s20", {.name = "?LOC:FILT", .tip = "Поиск кода по строке"});
  top.stretch();
  auto& read =
      top.button("Загрузить из файла", {.name = "?READ",
                                        .tip = "Загрузить справочники кодов \n(БИK и КБК) из файла bank.kvx",
                                        .icon = "document-open"});
  auto& read2 =
      top.button("Загрузить из Internet", {.name = "?READ2",
                                           .tip = "Загрузить справочники кодов \n(БИK и КБК) из INTERNET",
                                           .icon = "network-transmit-receive"});

  ui::BrowseListManager list(
      w, kbk, &kbk.relations(),
      // The code's twenty digits whole in the program's font.
      {{.title = "Код",
        .field = KBK::NUMBER,
        .picture = "s40",
        .width = 118,
        .edit = {.on = true, .required = true}},
       {.title = "Наименование", .field = KBK::NAME, .picture = "s250", .width = 180, .edit = {.on = true}},
       {.title = "Примечание", .field = KBK::REMARK, .picture = "s80", .width = 120, .edit = {.on = true}}},
      {{.tab = "&1. По коду", .key = KBK::BYNUMBER, .filter = passes, .locator = KBK::NUMBER},
       {.tab = "&2. Отмеченные",
        .key = KBK::BYMARK,
        .fixed = 1,
        .range = [&] { k.MARK = 1; },
        .filter = passes,
        .locator = KBK::NUMBER}});
  list.onRow([&](ui::Row& row) {
    if (k.MARK != 0) row.cells[1].icon = "mark";
  });
  list.watch(&reloadFlag);

  auto& buttons = w.row();
  auto& select = buttons.button("Выбрать", {.name = "?SELECT", .icon = "select"});
  auto& mark =
      buttons.button("Отметить", {.name = "?MARK", .tip = "Отметить код или снять отметку", .icon = "mark"});
  buttons.stretch();
  auto& insert = buttons.button("Добавить", {.name = "?INSERT", .icon = "insert"});
  auto& change = buttons.button("Изменить", {.name = "?CHANGE", .icon = "change"});
  auto& remove = buttons.button("Удалить", {.name = "?DELETE", .icon = "delete"});
  list.updateButtons(&insert, &change, &remove);
  // A picker opens at the code its caller holds in the buffer.
  list.selectButton(select, request);
  list.popupSeparator();
  list.popupItem("Отметить", mark);
  list.popupSeparator();
  list.popupItem("Загрузить из файла", read);
  list.popupItem("Загрузить из Internet", read2);
  list.afterReload([&] { mark.enable(!list.empty()); });

  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = "Browse_KBK"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_KBK"});

  w.onAccepted(search, [&] {
    if (!list.finishEditing()) return;
    list.reload();
    list.move(toolbar::Top);
    list.list().focus();
  });
  w.onAccepted(mark, [&] {
    if (list.empty() || !list.finishEditing() || k.NUMBER.isBlank()) return;
    ToggleFlag(k.MARK);
    // Only a stored mark shows: the list reloads with its icon (and on the
    // tab of marked codes, without a code unmarked).
    if (kbk.update() == Status::Ok) ToggleFlag(reloadFlag);
    else ToggleFlag(k.MARK);
  });
  auto update = [&](void (*road)(Byte&, Date&)) {
    if (!list.finishEditing()) return;
    road(reloadFlag, directoryDate);
    directoryDate = Date();
    list.list().focus();
  };
  w.onAccepted(read, [&] { update(ImportBIK_File); });
  w.onAccepted(read2, [&] { update(UpdateBanksFromInternet); });
  w.run();
  LastResponse = Byte(list.response());
}
