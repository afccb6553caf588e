#include "directories/persons.h"

#include <string>

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "directories/list_start.h"
#include "platform/runtime/codepage.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/record_form.h"

namespace {

// The do-not-print person's mark in the list.
constexpr const char* kNoPrintIcon = "emblem-unreadable";

}  // namespace

void Browse_Liza() {
  const int request = ui::takeRequest();
  auto& liza = Liza();
  LizaRecord& l = liza.rec;
  RelationsOpen lizaOpen(liza.relations());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  std::string filter;

  ui::WindowController w("Ответственные лица", {.procedure = "Browse_Liza",
                                                .icon = "avatar-default",
                                                .help = "Browse_Liza.htm",
                                                .minSize = {240, 176}});
  auto& search = w.row();
  search.prompt("Поиск:", {.name = "?PFILTER"});
  auto& filterEntry =
      search.entry(&filter, "s20", {.name = "?LOC:FILT", .tip = "Поиск контрагента по строке"});
  search.stretch();
  // Only the first tab is searched; the tabs of own and other persons are
  // read again when the search changes, as every tab is.
  auto byVid = [&](Byte vid) { return [&l, vid] { l.VID = vid; }; };
  ui::BrowseListManager list(
      w, liza, &liza.relations(),
      {{.title = "Наименование", .field = LIZ::NAME, .picture = "s40", .width = 120},
       {.title = "Должность", .field = LIZ::DOLG, .picture = "s40", .width = 160}},
      {{.tab = "&1. По наименованию",
        .key = LIZ::BY_NAME,
        .filter =
            [&] {
              return filter.empty() ||
                     upperRu(l.NAME.str()).find(upperRu(clipBlanks(filter))) != std::string::npos;
            },
        .locator = LIZ::NAME},
       {.tab = "&2. Свои", .key = LIZ::BY_VID, .fixed = 1, .range = byVid(0), .locator = LIZ::NAME},
       {.tab = "&3. Чужие", .key = LIZ::BY_VID, .fixed = 1, .range = byVid(1), .locator = LIZ::NAME}});
  list.onRow([&](ui::Row& row) {
    if (l.NUMBER == set.LNOPRINT) row.cells[1].icon = kNoPrintIcon;
  });
  ui::HeaderSorter sorter(list, {.key = "Browse_Liza"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Liza"});

  auto& top = w.row();
  auto& view =
      top.button("Лицо", {.name = "?VIEW", .tip = "Просмотр карточки лица", .icon = "avatar-default"});
  auto& select = top.button("Выбрать", {.name = "?SELECT", .icon = "select"});
  top.stretch();
  const bool viewOnly = request == ui::request::View;
  auto& copy = ui::addListButtons(list, {.viewOnly = viewOnly}).copy;
  list.selectButton(select, request);
  list.setForm(Form_Liza);
  list.popupSeparator();
  list.popupItem("Копия", copy);
  // A list that only shows opens no card at all.
  if (viewOnly) view.hide();
  list.afterReload([&] {
    view.enable(!list.empty());
    copy.enable(!list.empty());
  });
  w.onNewSelection(*list.sheet(), [&] { view.show(!viewOnly && list.sheet()->selected() <= 1); });
  w.onAccepted(filterEntry, [&] {
    list.reload();
    list.list().focus();
  });
  w.onAccepted(view, [&] {
    if (list.empty()) return;
    ui::callProcedure(Form_Liza, ui::request::View);
    list.reload();
  });
  // A copy starts as the selected person, with the tab's kind and a number
  // of its own.
  w.onAccepted(copy, [&] {
    if (!list.empty()) list.insert(/*keepBuffer=*/true);
  });
  if (request == ui::request::Select && !l.NAME.isBlank()) {
    OpenListAt(list, liza, 0, LIZ::BY_NAME, 0);
  }
  w.run();
  LastResponse = Byte(list.response());
}

void Form_Liza() {
  auto& liza = Liza();
  LizaRecord& l = liza.rec;
  ui::RecordForm form(liza, &liza.relations(),
                      {.procedure = "Form_Liza",
                       .icon = "avatar-default",
                       .help = "Browse_Liza.htm",
                       .dialog = true,
                       .focusHighlighter = true});
  RelationsOpen lizaOpen(liza.relations());
  LoadSetUp();
  form.setTitles({.insert = "Добавить лицо ?  (New)",
                  .change = "Изменить лицо ?  (" + l.NAME.str() + ")",
                  .view = "Просмотр лица"});
  auto& tab = form.sheet({}, {.name = "?SHEET"}).tab("&Общие");
  auto& g = tab.grid();
  g.field("&Наименование:", &l.NAME, "s40", {.name = "?LIZ:NAME"});
  g.field("&ИНН", &l.INN, "s20", {.name = "?LIZ:INN"});
  g.field("Документ:", &l.PASPORT, "s120", {.name = "?LIZ:PASPORT"});
  g.field("Выдать (кому ?)", &l.OUT, "s40", {.name = "?LIZ:OUT"});
  g.field("Принято (от кого ?):", &l.INX, "s40", {.name = "?LIZ:INX"});
  g.field("Должность:", &l.DOLG, "s40", {.name = "?LIZ:DOLG"});
  g.field("Примечание:", &l.REMARK, "s40", {.name = "?LIZ:REMARK"});
  auto& kind = g.options("Вид:", &l.VID, {.name = "?LIZ:VID"});
  auto& own = kind.radio("&1. Свой", "0", {.name = "?LIZ:VID:RADIO1"});
  auto& other = kind.radio("&2. Чужой", "1", {.name = "?LIZ:VID:RADIO2"});
  for (ui::Control* c : {static_cast<ui::Control*>(&kind), &own, &other}) form.lockWhenViewing(*c);
  tab.stretch();
  form.buttons({.saveTip = "Выполнить операцию"});
  form.run();
}
