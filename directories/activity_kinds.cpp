#include "directories/activity_kinds.h"

#include <tuple>

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/hooks.h"
#include "platform/ui/period_fields.h"
#include "platform/ui/record_form.h"

namespace {

// A closed kind's mark in the list.
constexpr const char* kClosedIcon = "emblem-unreadable";

}  // namespace

void Browse_Project() {
  const int request = ui::takeRequest();
  auto& setup = SetUp();
  RelationsOpen setupOpen(setup.relations());
  LoadSetUp();
  auto& vid = Vid();
  RelationsOpen vidOpen(vid.relations());
  VidRecord& v = vid.rec;

  ui::WindowController w(
      "Виды деятельности",
      {.procedure = "Browse_Project", .icon = "emblem-system", .help = "Browse_Project.htm"});
  ui::BrowseListManager list(
      w, vid, &vid.relations(),
      {{.title = "Наименование", .field = VID::NAME, .picture = "s80", .width = 126},
       {.title = "Приоритет",
        .field = VID::PRIORITET,
        .picture = "n_8b",
        .width = 54,
        .align = ui::Align::Right},
       {.title = "Открыт", .field = VID::DATE_S, .picture = "d6.b", .width = 54, .align = ui::Align::Right},
       {.title = "Закрыт", .field = VID::DATE_E, .picture = "d6.b", .width = 54, .align = ui::Align::Right},
       {.title = "Примечание", .field = VID::REMARK, .picture = "s120", .width = 320}},
      {{.tab = "&1. По наименованию", .key = VID::BY_NAME, .locator = VID::NAME},
       {.tab = "&2. По приоритету", .key = VID::BY_PRIORITET},
       {.tab = "&3. Открытые",
        .key = VID::BY_NAME,
        .filter = [&] { return v.DATE_E.isNull(); },
        .locator = VID::NAME},
       {.tab = "&4. Закрытые",
        .key = VID::BY_NAME,
        .filter = [&] { return !v.DATE_E.isNull(); },
        .locator = VID::NAME}});
  list.onRow([&](ui::Row& row) {
    if (!v.DATE_E.isNull()) row.cells[1].icon = kClosedIcon;
  });
  ui::ControlResizer resizer(w, {.least = {240, 74}});
  ui::HeaderSorter sorter(list, {.key = "Browse_Project"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Project"});
  auto& copy = ui::addListButtons(list, {.viewOnly = request == ui::request::View}).copy;
  list.setForm(Form_Project);
  list.popupSeparator();
  list.popupItem("Копия", copy);
  list.afterReload([&] { copy.enable(!list.empty()); });
  // A copy keeps the name, the dates and the remark; the access object
  // gives it the next number and the next priority.
  w.onAccepted(copy, [&] {
    if (!list.empty()) list.insert(/*keepBuffer=*/true);
  });
  w.run();
  LastResponse = Byte(list.response());
}

void Form_Project() {
  auto& vid = Vid();
  VidRecord& v = vid.rec;
  ui::RecordForm form(vid, &vid.relations(),
                      {.procedure = "Form_Project",
                       .icon = "emblem-system",
                       .help = "Browse_Project.htm",
                       .dialog = true,
                       .focusHighlighter = true});
  auto& setup = SetUp();
  RelationsOpen setupOpen(setup.relations());
  LoadSetUp();
  if (form.inserting() && v.DATE_S.isNull()) v.DATE_S = GetWorkDate();
  form.setTitles({.insert = "Добавить новый вид деятельности ?",
                  .change = "Изменить вид деятельности ?",
                  .view = "Просмотр вида деятельности"});
  auto& tab = form.sheet({}, {.name = "?SHEET"}).tab("&Общие");
  auto& g = tab.grid();
  g.field("Н&аименование:", &v.NAME, "s80", {.name = "?VID:NAME", .tip = "Наименование проекта"});
  form.lockWhenViewing(g.spin("&Приоритет:", &v.PRIORITET, {.min = "1", .max = "999999999"}, "n_8b",
                              {.name = "?VID:PRIORITET"}));
  // Each date with its calendar button; the keypad's plus and the right
  // mouse button open the calendar too.
  auto& opened = g.line("Откр&ыт:");
  auto& closed = g.line("Закрыт:");
  const ui::PeriodControls dates = ui::periodFields(
      opened, closed,
      {.date = &v.DATE_S,
       .entry = {.name = "?VID:DATE_S", .tip = "Дата начала работ по проекту", .width = 60},
       .calendar = {.name = "?BCALEND1", .tip = "Календарь", .icon = "calendar"}},
      {.date = &v.DATE_E,
       .entry = {.name = "?VID:DATE_E", .tip = "Дата завершения работ по проекту", .width = 60},
       .calendar = {.name = "?BCALEND2", .tip = "Календарь", .icon = "calendar"}});
  for (auto [calendar, field, d] : {std::tuple{dates.startCalendar, dates.start, &v.DATE_S},
                                    std::tuple{dates.endCalendar, dates.end, &v.DATE_E}}) {
    form.lockWhenViewing(*calendar);
    form.onAccepted(*calendar, [field, d] {
      auto pick = ui::datePicker();
      if (pick && pick(*d)) field->focus();
    });
  }
  opened.stretch();
  closed.stretch();
  g.field("П&римечание:", &v.REMARK, "s120", {.name = "?VID:REMARK", .tip = "Наименование проекта"});
  tab.stretch();
  form.buttons({.saveTip = "Выполнить операцию"});
  form.run();
}
