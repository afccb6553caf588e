#pragma once
// The framework's sorting of a list by its column headers: a click on a
// header sorts the list by that column within the tab's range and filter and
// with the tab's locator, a second click the other way round, a third goes
// back to the tab's order; choosing another tab drops it.
//
// Given a settings key (the procedure's name), the sorter keeps the sort in
// the settings store as the value "SortHeader_<list>" under that key when
// the window closes, and sorts by it again when the list opens: the column's
// number, negative when descending, 0 for the tab's order. Without a key the
// sort lasts as long as the window.
//
//   ui::HeaderSorter sorter(list, {.key = "Browse_Client"});

#include <string>

#include "platform/ui/browse_list.h"

namespace ui {

struct HeaderSortOptions {
  std::string key = {};  // settings key; empty: nothing kept
  int list = 1;          // the list's number in its window, for the value's name
};

class HeaderSorter {
 public:
  explicit HeaderSorter(BrowseListManager& list, HeaderSortOptions options = {});
  HeaderSorter(const HeaderSorter&) = delete;
  HeaderSorter& operator=(const HeaderSorter&) = delete;

  // The value's name in the settings store.
  std::string valueName() const;
  // Writes the list's sort now (the window's closing does it).
  void save() const;

 private:
  BrowseListManager& list_;
  HeaderSortOptions options_;
};

}  // namespace ui
