#include "reports/register_grid.h"

#include <algorithm>

using namespace report;

namespace {
const Font kHead{.name = "MS Sans Serif", .size = 6};
const Font kCell{.name = "MS Sans Serif", .size = 7};
constexpr Mil kHeadLine = 100;
}  // namespace

Mil RegisterGrid::x(int column) const {
  Mil at = 0;
  for (int i = 0; i < column; ++i) at += widths_[size_t(i)];
  return at;
}

void RegisterGrid::head(Band& band, int first, int last, Mil y, Mil height,
                        std::vector<const char*> lines) const {
  const Mil left = x(first), w = x(last + 1) - left;
  band.box({left, y, w, height});
  Mil ty = y + 15;
  for (const char* line : lines) {
    band.text(line, {left + 10, ty, w - 20, kHeadLine}, {.font = kHead, .align = Align::Center});
    ty += kHeadLine;
  }
}

Rect RegisterGrid::box(int column, int line) const {
  // By lines the row may be as low as a line and 16, so a value's box
  // keeps within it: 8 from the top, no taller than the type's line.
  const Mil top = rows_ == Rows::ByLines ? 8 : 20, height = rows_ == Rows::ByLines ? 112 : kLine;
  return {x(column) + 20, top + line * height, widths_[size_t(column)] - 40, height};
}

int RegisterGrid::cell(Band& row, int column, Use value, std::string picture, RegisterCell o) const {
  return row.field(value, std::move(picture), box(column, o.line),
                   {.name = std::move(o.name), .font = kCell, .align = o.align});
}

int RegisterGrid::wrap(Band& row, int column, Use value, std::string name) {
  const int id = row.wrap(value, box(column, 0), {.name = std::move(name), .font = kCell});
  wraps_.push_back(id);
  return id;
}

int RegisterGrid::total(Band& band, int column, Total t, std::string picture, Mil y, std::string name) const {
  return band.total(
      t, std::move(picture), {x(column) + 20, y, widths_[size_t(column)] - 40, kLine},
      {.name = std::move(name), .font = Font{.name = "MS Sans Serif", .size = 7, .bold = true}});
}

void RegisterGrid::rules(Band& row, Mil height) {
  band_ = row.id();
  minimum_ = height;
  for (size_t c = 0; c <= widths_.size(); ++c) rules_.push_back(row.line({x(int(c)), 0, 0, height}));
  under_ = row.line({0, height, right(), 0});
}

void RegisterGrid::fit(ReportLayout& layout) const {
  Mil height = minimum_;
  for (int id : wraps_) {
    const int lines = std::max(1, layout.lineCount(id));
    const Mil text = lines * layout.lineHeight(id);
    height = std::max(height, rows_ == Rows::ByLines ? text + 6 + (lines < 3 ? 10 : 6 * lines)
                                                     : layout.control(id).rect.y + text + 30);
  }
  for (int rule : rules_) layout.resize(rule, 0, height);
  layout.move(under_, 0, height);
  layout.setBandHeight(band_, height);
}
