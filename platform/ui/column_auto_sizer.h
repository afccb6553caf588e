#pragma once
// The framework's fitting of a list's columns to their contents, on
// request: the popup menu's "Подогнать ширину колонок", or a double click on
// a header's divider (the GUI side fits that column to the rows it holds).
// A column is made as wide as its title and the rows of the page shown, a
// sample of the view, never as wide as every row of a large list would
// need; and never wider than its picture.
//
//   ui::ColumnAutoSizer sizer(list);

#include "platform/ui/browse_list.h"

namespace ui {

class ColumnAutoSizer {
 public:
  explicit ColumnAutoSizer(BrowseListManager& list);
  ColumnAutoSizer(const ColumnAutoSizer&) = delete;
  ColumnAutoSizer& operator=(const ColumnAutoSizer&) = delete;

  // Fits one column (1-based), or every one; the columns' order and the
  // hidden ones stay.
  void fit(int column = 0);

 private:
  BrowseListManager& list_;
};

}  // namespace ui
