#include "directories/rate_list.h"

#include <chrono>
#include <string>

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "directories/rate_download.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/picture_text.h"
#include "platform/store/transaction.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/messages.h"
#include "platform/ui/period_fields.h"
#include "platform/ui/toolbar_dispatcher.h"
#include "shell/calendar.h"

namespace {

// How long moving the current mark waits for another writer.
constexpr std::chrono::seconds kCurrentWait{1};
constexpr uint32_t kWeekendColor = 0x0000FF;          // red
constexpr uint32_t kWeekendSelectedColor = 0x00FFFF;  // yellow

void failed(const std::string& text) { ui::message(text, "Ошибка", ui::MessageIcon::Exclamation); }

// Makes the rate in the buffer the current one: the old mark is cleared and
// the new one set in one transaction, so that no one ever finds none or two
// current rates. False, with the user told, when it could not be done; then
// nothing changed.
bool makeCurrent(Table<CuueRecord>& cuue) {
  const CuueRecord chosen = cuue.rec;
  Transaction tx({&cuue.file()}, kCurrentWait);
  if (!tx.started()) {
    failed(NoAccessText());
    return false;
  }
  bool done = true;
  cuue.clear();
  cuue.rec.CURRENTX = 1;
  // A current rate that could not be read is no current rate: it would
  // keep its mark beside the new one's.
  const Status current = cuue.fetch(CUU::BY_CURRENT);
  if (current == Status::Ok) {
    cuue.rec.CURRENTX = 0;
    done = cuue.tryUpdate() == Status::Ok;
  } else if (current != Status::NotFound) {
    done = false;
  }
  if (done) {
    cuue.rec = chosen;
    done = cuue.tryFetch(CUU::BY_DATE) == Status::Ok;
  }
  if (done) {
    cuue.rec.CURRENTX = 1;
    done = cuue.tryUpdate() == Status::Ok;
  }
  if (done) done = tx.commit() == Status::Ok;
  if (!done) {
    tx.rollback();
    cuue.rec = chosen;
    failed(" Не удалось выполнить операцию !");
  }
  return done;
}

}  // namespace

void Browse_Curs() {
  const int request = ui::takeRequest();
  auto& cuue = Cuue();
  TableOpen cuueOpen(cuue);
  LoadSetUp();
  CuueRecord& c = cuue.rec;
  Date from = PeriodStartDate(SetUp().rec.PERIOD);
  Date to = GetWorkDate();
  Byte refresh = 0;

  ui::WindowController w("Курсы валюты расчетов", {.procedure = "Browse_Curs",
                                                   .icon = "network-transmit-receive",
                                                   .help = "Browse_Curs.htm",
                                                   .minSize = {300, 120}});
  auto& top = w.row();
  auto& fromHalf = top.row();
  auto& toHalf = top.row();
  const ui::PeriodControls period =
      ui::periodFields(fromHalf, toHalf,
                       {.date = &from,
                        .prompt = "Период с",
                        .entry = {.name = "?LOC:DATE_1", .tip = "Дата начала периода", .width = 50},
                        .calendar = {.name = "?CALENDAR_1", .tip = "Календарь", .icon = "calendar"}},
                       {.date = &to,
                        .prompt = "по",
                        .entry = {.name = "?LOC:DATE_2", .tip = "Дата завершения периода", .width = 50},
                        .calendar = {.name = "?CALENDAR_2", .tip = "Календарь", .icon = "calendar"}});
  top.stretch();
  auto& current =
      top.button("Текущий", {.name = "?CURRENT", .tip = "Установить курс\nкак текущий", .icon = "mark"});
  auto& download = top.button("Курс ЦБ РФ", {.name = "?GETINFO",
                                             .tip = "Запросить курс валюты\nс сайта ЦБ РФ",
                                             .icon = "network-transmit-receive"});
  w.helpButton(top);

  // The rate with its percentage, as the status text of every goods window
  // shows it.
  auto corrected = [&c] {
    const Decimal kurs = c.KURS_UE;
    return kurs + Decimal::divide(kurs * c.PROC_UE.value(), 100, 2);
  };
  ui::BrowseListManager list(
      w, cuue, &cuue.relations(),
      {{.title = "Дата",
        .field = CUU::DATEX,
        .picture = "d6.b",
        .width = 66,
        .edit = {.on = true, .picture = "d6.", .required = true}},
       {.title = "Дн", .picture = "s2", .width = 16, .text = [&c] { return WeekDayName(c.DATEX, 1); }},
       {.title = "Курс УЕ",
        .field = CUU::KURS_UE,
        .picture = "n14.2b",
        .width = 60,
        .align = ui::Align::Right,
        .edit = {.on = true, .picture = "n_12.2", .required = true}},
       // The percentage may take from the rate as well as add to it.
       {.title = "Процент",
        .field = CUU::PROC_UE,
        .picture = "n-_9.2~ %~b",
        .width = 50,
        .align = ui::Align::Right,
        .edit = {.on = true, .picture = "n-_7.2"}},
       {.title = "Итого",
        .picture = "n22.2~ руб.~b",
        .width = 70,
        .align = ui::Align::Right,
        .text = [&] { return pictured("n22.2~ руб.~b", corrected()); }}},
      {{.tab = "&1. За период",
        .key = CUU::BY_DATE,
        .filter = [&] { return c.DATEX >= from && c.DATEX <= to; }},
       {.tab = "&2. Текущий", .key = CUU::BY_CURRENT, .fixed = 1, .range = [&c] { c.CURRENTX = 1; }},
       {.tab = "&3. Все", .key = CUU::BY_DATE}});
  list.onRow([&c](ui::Row& row) {
    if (c.CURRENTX != 0) row.cells[0].icon = "mark";
    const int day = c.DATEX.weekday();
    if (c.DATEX && (day == 0 || day == 6)) {
      row.cells[1].color = kWeekendColor;
      row.cells[1].selectedColor = kWeekendSelectedColor;
    }
  });
  // A new rate starts on the working date at this moment, at 30.00; a copy
  // keeps the selected one's values. Neither is current.
  list.onPrime([&c](bool copy) {
    if (!copy) {
      c.DATEX = GetWorkDate();
      c.TIMEX = Time::now();
      c.KURS_UE = 30;
      c.PROC_UE = 0;
    }
    c.CURRENTX = 0;
  });
  list.watch(&refresh);
  ui::ControlResizer resizer(w);
  ui::ColumnAutoSizer sizer(list);
  ui::HeaderSorter sorter(list, {.key = "Browse_Curs"});
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Curs"});

  auto& copy = ui::addListButtons(list, {.viewOnly = request == ui::request::View}).copy;
  list.popupSeparator();
  list.popupItem("Текущий", current);
  list.popupSeparator();
  list.popupItem("Копия", copy);
  list.popupSeparator();
  list.popupItem("Курс ЦБ РФ", download);
  list.afterReload([&] {
    for (ui::Control* b : {&copy, &current}) b->enable(!list.empty());
  });
  if (request == ui::request::View) {
    current.hide();
    download.hide();
  }

  // The period stays ordered: the end moved before the start, or the start
  // after the end, is brought back to the other one.
  auto startMoved = [&] {
    if (from > to) from = to;
    list.reload();
  };
  auto endMoved = [&] {
    if (to < from) to = from;
    list.reload();
  };
  w.onAccepted(*period.start, startMoved);
  w.onAccepted(*period.end, endMoved);
  w.onAccepted(*period.startCalendar, [&] {
    if (!Calendar(from)) return;
    startMoved();
    list.list().focus();
  });
  w.onAccepted(*period.endCalendar, [&] {
    if (!Calendar(to)) return;
    endMoved();
    list.list().focus();
  });

  // A copy keeps the selected rate's date and time, which belong to that
  // rate: it is stored once its date is changed.
  w.onAccepted(copy, [&] {
    if (!list.empty()) list.insert(/*keepBuffer=*/true);
  });
  w.onAccepted(current, [&] {
    if (list.empty() || c.CURRENTX == 1) return;
    makeCurrent(cuue);
    ToggleFlag(refresh);
    list.list().focus();
  });
  w.onAccepted(download, [&] {
    Ask_Curs(refresh);
    list.reload();
    list.move(toolbar::Top);
    list.list().focus();
  });
  w.run();
  LastResponse = Byte(list.response());
}
