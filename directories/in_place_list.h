#pragma once
// The list of a small directory edited in place, as the program's small
// directories all are (payment and counterparty kinds, countries, units,
// warranty periods, goods kinds, attributes, makers): no card, the cells
// edited in the list; "Копия" primes a new row from the highlighted one;
// "Выбрать" when a caller asks for a choice (request 4); nothing but
// showing when asked to view (request 6); a popup item mirroring "Копия";
// columns fitted, sorted by a click on their headers, the window resized
// with its list.
//
//   InPlaceList list(w, Country(), {{.title = "Наименование", .field = COU::NAME, …,
//                                    .edit = {.on = true, .required = true}}, …},
//                    {.tab = "По &наименованию", .key = COU::BY_NAME, .locator = COU::NAME},
//                    {.request = request, .select = true, .copyNeedsRows = true});
//   w.run();
//   LastResponse = Byte(list.response());

#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"

struct InPlaceOptions {
  int request = 0;                 // what the window was asked: 4 a choice, 6 only to show
  bool select = false;             // a "Выбрать" button, shown when asked for a choice
  bool askOnTab = false;           // Tab past the last cell asks before saving a changed row
  bool copyNeedsRows = false;      // "Копия" disabled while the list is empty
  bool copyLast = false;           // "Копия" after the update buttons rather than before them
  ui::ControlOptions list = {};    // the list control's name ("?BROWSE:1" when none)
  std::string buttons = {};        // appended to the buttons' names: one list's apart from another's
  ui::Container* place = nullptr;  // a tab of the window's sheet; the window when none
  ui::Size least = {};             // the window's least size, dialog units
};

class InPlaceList {
 public:
  InPlaceList(ui::WindowController& w, TableObject& table, std::vector<ui::BrowseColumn> columns,
              ui::BrowseOrder order, InPlaceOptions o);

  ui::BrowseListManager& list() { return list_; }
  ui::Control& copy() { return *copy_; }
  int response() const { return list_.response(); }

 private:
  ui::BrowseListManager list_;
  ui::ControlResizer resizer_;
  ui::ColumnAutoSizer sizer_;
  ui::HeaderSorter sorter_;
  ui::Control* copy_ = nullptr;
};
