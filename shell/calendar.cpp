#include "shell/calendar.h"

#include <array>
#include <string>

#include "core/calendar_words.h"
#include "core/work_date.h"
#include "platform/store/schema.h"
#include "platform/ui/colours.h"
#include "platform/ui/keys.h"
#include "platform/ui/popup.h"
#include "platform/ui/window_controller.h"
#include "shell/calendar_model.h"

namespace {

constexpr uint32_t kSelectedBackground = 0xFF0000;  // blue
constexpr uint32_t kSelectedText = 0xFFFFFF;
constexpr uint32_t kOtherMonthText = ui::kGrey;  // the button-shadow grey

constexpr const char* kMenu =
    "Выбрать дату\t[Enter]|Закрыть\t[Esc]|Сегодня\t[Home]|-|Предыдущий месяц\t[PgUp]|"
    "Следующий месяц\t[PgDn]|Предыдущий год\t[Ctrl + PgUp]|Следующий год\t[Ctrl + PgDn]|-|"
    "Предыдущяя неделя\t[Up]|Следующяя неделя\t[Down]|-|Начало недели\t[Shift + Up]|"
    "Конец недели\t[Shift + Down]|Начало месяца\t[Shift + PgUp]|Конец месяца\t[Shift + PgDn]|"
    "Начало квартала\t[Alt + PgUp]|Конец квартала\t[Alt + PgDn]|Начало года\t[Shift + Home]|"
    "Конец года\t[Shift + End]";

// The moves of the menu's items 4 to 17, in the menu's order.
constexpr std::array<CalendarMove, 14> kMenuMoves = {
    CalendarMove::PreviousMonth, CalendarMove::NextMonth,    CalendarMove::PreviousYear,
    CalendarMove::NextYear,      CalendarMove::PreviousWeek, CalendarMove::NextWeek,
    CalendarMove::WeekStart,     CalendarMove::WeekEnd,      CalendarMove::MonthStart,
    CalendarMove::MonthEnd,      CalendarMove::QuarterStart, CalendarMove::QuarterEnd,
    CalendarMove::YearStart,     CalendarMove::YearEnd};

}  // namespace

bool Calendar(Date& date) {
  const Date today = GetWorkDate();
  const Date start = date ? date : today;
  Long shownMonth = start.month(), shownYear = start.year();
  Date selected = start;
  CalendarGrid grid;
  int selectedCell = 0;
  bool chosen = false;

  ui::WindowController w("Календарь",
                         {.icon = "calendar", .dialog = true, .atMouse = true, .resizable = false});
  auto& head = w.row();
  auto& prevMonth =
      head.button("◄", {.name = "?PREVMONTH", .tip = "Предыдущий месяц [PageUp]", .flat = true});
  std::vector<ui::Item> months, years;
  for (int m = 1; m <= 12; ++m) months.push_back({.text = MonthName(m, 5), .value = std::to_string(m)});
  for (int y = kCalendarFirstYear; y <= kCalendarLastYear; ++y)
    years.push_back({.text = std::to_string(y), .value = std::to_string(y)});
  auto& monthList = head.dropList(&shownMonth, months, {.name = "?MONTH"});
  auto& yearList = head.dropList(&shownYear, years, {.name = "?YEAR"});
  auto& nextMonth =
      head.button("►", {.name = "?NEXTMONTH", .tip = "Следующий месяц [PageDown]", .flat = true});

  auto& weekdays = w.row();
  for (const char* name : {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"})
    weekdays.prompt(name, {.align = ui::Align::Center, .width = 20});
  std::array<ui::Control*, 42> cells{};
  for (int row = 0; row < 6; ++row) {
    auto& line = w.row();
    for (int col = 0; col < 7; ++col) {
      int cell = row * 7 + col + 1;
      cells[size_t(cell - 1)] =
          &line.button("", {.name = "?DAY" + std::to_string(cell), .flat = true, .width = 20});
    }
  }
  auto& foot = w.row();
  foot.stretch();
  auto& choose = foot.button("", {.name = "?SELECT", .tip = "Выбрать дату [Enter]", .icon = "select"});
  auto& goToday = foot.button("", {.name = "?TODAY", .tip = "Сегодня [Home]", .icon = "today"});
  auto& close =
      foot.button("", {.name = "?CLOSE", .tip = "Закрыть [Esc]", .icon = "close", .isCancel = true});

  auto paintCell = [&](int cell, bool isSelected) {
    ui::Control& c = *cells[size_t(cell - 1)];
    c.setBackground(isSelected ? kSelectedBackground : ui::kNoColor);
    c.setColor(isSelected ? kSelectedText : grid.inMonth(cell) ? ui::kNoColor : kOtherMonthText);
  };
  auto selectCell = [&](int cell) {
    if (selectedCell) paintCell(selectedCell, false);
    selectedCell = cell;
    paintCell(cell, true);
    selected = grid.dateAt(cell);
  };
  // Shows month m of year y with day d selected (the last day when d is 0
  // or past the month's end).
  auto draw = [&](int y, int m, int d) {
    grid = CalendarGrid::of(y, m);
    shownYear = y;
    shownMonth = m;
    selectedCell = 0;
    for (int cell = 1; cell <= 42; ++cell) {
      ui::Control& c = *cells[size_t(cell - 1)];
      c.setText(std::to_string(grid.dayAt(cell)));
      // The working date stands out in bold wherever it shows.
      c.setFont({.bold = grid.dateAt(cell) == today && grid.inMonth(cell)});
      paintCell(cell, false);
    }
    if (d <= 0 || d > grid.days) d = grid.days;
    selectCell(grid.cellOf(d));
  };
  auto goTo = [&](Date d) { draw(d.year(), d.month(), d.day()); };
  auto move = [&](CalendarMove m) { goTo(calendarMove(m, selected, today)); };
  auto clickCell = [&](int cell) {
    if (grid.inMonth(cell)) selectCell(cell);
    else goTo(grid.dateAt(cell));  // a grey day switches to its month
  };
  auto finish = [&](bool take) {
    chosen = take;
    w.close();
  };

  for (int cell = 1; cell <= 42; ++cell)
    w.onAccepted(*cells[size_t(cell - 1)], [&, cell] { clickCell(cell); });
  w.onAccepted(monthList, [&] { draw(shownYear, shownMonth, selected.day()); });
  w.onAccepted(yearList, [&] { draw(shownYear, shownMonth, selected.day()); });
  w.onAccepted(prevMonth, [&] { move(CalendarMove::PreviousMonth); });
  w.onAccepted(nextMonth, [&] { move(CalendarMove::NextMonth); });
  w.onAccepted(choose, [&] { finish(true); });
  w.onAccepted(goToday, [&] { move(CalendarMove::Today); });
  w.onAccepted(close, [&] { finish(false); });

  using namespace key;
  const std::pair<int, CalendarMove> keys[] = {
      {Home, CalendarMove::Today},
      {PgUp, CalendarMove::PreviousMonth},
      {PgDn, CalendarMove::NextMonth},
      {Ctrl | PgUp, CalendarMove::PreviousYear},
      {Ctrl | PgDn, CalendarMove::NextYear},
      {Left, CalendarMove::PreviousDay},
      {KeypadMinus, CalendarMove::PreviousDay},
      {Minus, CalendarMove::PreviousDay},
      {Right, CalendarMove::NextDay},
      {KeypadPlus, CalendarMove::NextDay},
      {Shift | Plus, CalendarMove::NextDay},
      {Shift | Equal, CalendarMove::NextDay},
      {Up, CalendarMove::PreviousWeek},
      {Down, CalendarMove::NextWeek},
      {Shift | Up, CalendarMove::WeekStart},
      {Shift | Down, CalendarMove::WeekEnd},
      {Shift | PgUp, CalendarMove::MonthStart},
      {Shift | PgDn, CalendarMove::MonthEnd},
      // The menu names Alt+PgUp and Alt+PgDn for the quarter; both pairs work.
      {Alt | Up, CalendarMove::QuarterStart},
      {Alt | Down, CalendarMove::QuarterEnd},
      {Alt | PgUp, CalendarMove::QuarterStart},
      {Alt | PgDn, CalendarMove::QuarterEnd},
      {Shift | Home, CalendarMove::YearStart},
      {Shift | End, CalendarMove::YearEnd},
  };
  for (auto [code, m] : keys) w.onAlertKey(code, [&, m = m] { move(m); });
  w.onAlertKey(Enter, [&] { finish(true); });
  w.onAlertKey(KeypadEnter, [&] { finish(true); });
  w.onAlertKey(Esc, [&] { finish(false); });
  w.onAlertKey(MouseDouble, [&] {
    int on = w.event().control;
    for (int cell = 1; cell <= 42; ++cell)
      if (cells[size_t(cell - 1)]->id() == on) {
        clickCell(cell);
        finish(true);
      }
  });
  w.onAlertKey(MouseRight, [&] {
    int item = ui::popup(kMenu);
    if (item == 1) finish(true);
    else if (item == 2) finish(false);
    else if (item == 3) move(CalendarMove::Today);
    else if (item >= 4 && item <= 17) move(kMenuMoves[size_t(item - 4)]);
  });

  draw(start.year(), start.month(), start.day());
  w.run();
  if (chosen) date = selected;
  return chosen;
}
