#pragma once
// A period asked in a window: its start and end dates, each with a prompt
// before it and its calendar button after it.
//
//   auto& row = w.row();
//   auto& from = row.row();
//   auto& to = row.row();
//   row.stretch();
//   ui::PeriodControls p = ui::periodFields(from, to,
//       {.date = &start, .prompt = "Период с", .entry = {.name = "?LOC:DATE_1"},
//        .calendar = {.name = "?BCALEND1", .icon = "calendar"}},
//       {.date = &end, .prompt = "по", .entry = {.name = "?LOC:DATE_2"},
//        .calendar = {.name = "?BCALEND2", .icon = "calendar"}});
//
// Tab goes from the start to the end and only then to the calendars: a
// keyboard user types "01.12.2026 Tab 31.12.2026" and both dates are taken,
// where a calendar button between them took the end date typed. The focus
// goes in the order the controls are declared, so each half of the period
// is a row (or any group) of its own, made by the caller before the dates:
// the start's calendar, declared after the end date, still stands beside
// the start. A half may take more after the period (a stretch).

#include <string>

#include "platform/ui/window.h"

namespace ui {

// One end of a period.
struct PeriodEnd {
  Use date;
  std::string prompt = {};  // none when empty
  ControlOptions promptOptions = {};
  ControlOptions entry = {};  // the date's entry (or spin box)
  ControlOptions calendar = {};
};

struct PeriodControls {
  Control* startPrompt = nullptr;  // null without a prompt
  Control* start = nullptr;
  Control* startCalendar = nullptr;
  Control* endPrompt = nullptr;
  Control* end = nullptr;
  Control* endCalendar = nullptr;
};

// The dates as entries of the picture "d6.b"; given `days`, as spin boxes
// stepping a day at a time over that range.
PeriodControls periodFields(Group& startHalf, Group& endHalf, PeriodEnd start, PeriodEnd end,
                            const Range* days = nullptr);

}  // namespace ui
