/*
 * Computes what the preview needs without touching a window: page selection, zoom rows and the
 * places of pages. Page sizes go through naturalSize and aspectRatio, and the ratios then feed
 * layoutWholePages. Nothing is kept between calls but the constant zoom table.
 */
#include "printing/preview/preview_layout.h"

#include <charconv>

#include "platform/runtime/codepage.h"

namespace report {
namespace {

// A whole number, or -1 for anything else.
long long number(std::string_view s) {
  s = stripBlanks(s);
  if (s.empty()) return -1;
  long long n = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), n);
  // The whole text must be used up: "5x" gives -1, and so does a number too large for the type.
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? n : -1;
}

}  // namespace

bool pageInList(std::string_view list, int page) {
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    size_t dash = item.find('-');
    if (dash != std::string_view::npos) {
      // An open end such as "-5" or "3-" leaves one side empty, which reads as -1 and selects
      // nothing.
      long long a = number(item.substr(0, dash)), b = number(item.substr(dash + 1));
      if (a > 0 && b > 0 && b >= a && a <= page && page <= b) return true;
    } else if (number(item) == page) {
      return true;
    }
  }
  return false;
}

const std::vector<ZoomRow>& zoomRows() {
  static const std::vector<ZoomRow> rows = {
      {-2, "Весь лист", "Масштаб: Весь лист"}, {-1, "По ширине", "Масштаб: По ширине"},
      {50, "50% Масштаб", "Масштаб: 50%"},     {75, "75% Масштаб", "Масштаб: 75%"},
      {100, "100% Масштаб", "Масштаб: 100%"},  {200, "200% Масштаб", "Масштаб: 200%"},
      {300, "300% Масштаб", "Масштаб: 300%"},
  };
  return rows;
}

int findZoomItem(int value) {
  const auto& rows = zoomRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].percent == value) return int(i + 1);
  return int(rows.size() + 1);
}

int zoomValue(int row) {
  const auto& rows = zoomRows();
  return row >= 1 && row <= int(rows.size()) ? rows[size_t(row - 1)].percent : 0;
}

NaturalSize naturalSize(PaperSize page) {
  // Fractions are cut off: 8268 by 11693 becomes 396 by 561.
  return {int(page.width * 48 / 1000), int(page.height * 48 / 1000)};
}

Decimal aspectRatio(NaturalSize size) {
  if (size.width <= 0) return Decimal(1);
  return Decimal::divide(Decimal(size.height), Decimal(size.width), 4);
}

std::vector<PlacedPage> layoutWholePages(int clientWidth, int clientHeight, int across, int down, int first,
                                         const std::vector<Decimal>& ratios) {
  std::vector<PlacedPage> placed;
  across = std::max(1, across);
  down = std::max(1, down);
  // Gaps of 3 units stand before, between and after the pages: a width of 409 with two across
  // leaves (409 - 9) / 2 = 200 for each.
  const int slotWidth = (clientWidth - (3 * across + 3)) / across;
  const int slotHeight = (clientHeight - (3 * down + 3)) / down;
  int h = slotHeight;  // the first page fits the slot, the next ones the page before
  int y = 3;
  for (int row = 0; row < down; ++row) {
    int x = 3, rowHeight = 0;
    for (int col = 0; col < across; ++col) {
      int page = first + row * across + col;
      // The block may reach past the last page; the places left over stay empty.
      if (page < 1 || page > int(ratios.size())) return placed;
      const Decimal& ar = ratios[size_t(page - 1)];
      int width, height;
      // With h 300 and a slot 200 wide the limit is 1.5. A page of ratio 2 is bound by height and
      // becomes 150 by 300; one of ratio 1 is bound by width and becomes 200 by 200.
      if (Decimal::divide(Decimal(h), Decimal(slotWidth), 4) < ar) {
        width = int(Decimal::divide(Decimal(h), ar, 4).toInt());
        height = h;
      } else {
        width = slotWidth;
        height = int((Decimal(slotWidth) * ar).toInt());
      }
      placed.push_back({page, x, y, width, height});
      x += width + 3;
      rowHeight = height;
      h = height;
    }
    y += rowHeight + 3;
  }
  return placed;
}

}  // namespace report
