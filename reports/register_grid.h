#pragma once
// The ruled table of a register: its columns' edges, the heading's cells
// (one column or several under a common head), a row's values and rules,
// and the row grown to its tallest wrapping text before it prints.

#include <string>
#include <vector>

#include "platform/report/layout.h"

// How a value stands in its cell.
struct RegisterCell {
  std::string name = {};  // the field's name, for finding it again
  int line = 0;           // the row's line it stands on, 0 the first
  report::Align align = report::Align::Default;
};

class RegisterGrid {
 public:
  static constexpr report::Mil kLine = 170;  // a line of the rows' 7-point type

  // How high a row grows: 30 under its tallest text's box; or, for the
  // registers of goods lines, its tallest text's lines from the row's top
  // with 6 and then 10 under one or two lines, 6 a line under more (their
  // values stand right at the row's top, in boxes of one line).
  enum class Rows { Spaced, ByLines };

  explicit RegisterGrid(std::vector<report::Mil> widths, Rows rows = Rows::Spaced)
      : widths_(std::move(widths)), rows_(rows) {}

  report::Mil x(int column) const;  // 0-based
  report::Mil right() const { return x(int(widths_.size())); }

  // A boxed heading cell over columns first … last at `y`, its lines
  // centred one under the other from its top.
  void head(report::Band& band, int first, int last, report::Mil y, report::Mil height,
            std::vector<const char*> lines) const;
  // A value of a row in `column`.
  int cell(report::Band& row, int column, Use value, std::string picture, RegisterCell o = {}) const;
  // A wrapping text of a row in `column`; the row grows with it.
  int wrap(report::Band& row, int column, Use value, std::string name = {});
  // A wrapping text the row placed itself (a type of its own): the row
  // grows with it as well.
  void grows(int wrap) { wraps_.push_back(wrap); }
  // A total or a fixed text of a closing band in `column`.
  int total(report::Band& band, int column, report::Total t, std::string picture, report::Mil y,
            std::string name = {}) const;
  // The row's rules at every column edge and the rule under it, the row
  // being `height` high at least.
  void rules(report::Band& row, report::Mil height);
  // For the record now in the buffers, before the row prints: the rules
  // as high as the tallest wrapping text's lines, the row that high.
  void fit(report::ReportLayout& layout) const;

 private:
  report::Rect box(int column, int line) const;

  std::vector<report::Mil> widths_;
  Rows rows_;
  std::vector<int> wraps_, rules_;
  int under_ = 0, band_ = 0;
  report::Mil minimum_ = 0;
};
