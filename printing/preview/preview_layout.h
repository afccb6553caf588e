#pragma once
// The preview's arithmetic, apart from its window: which pages the print
// list holds, the zoom rows, and where the whole-page view puts each page.
// Sizes are window units (1/48 inch; two pixels of the page pictures).

#include <string>
#include <string_view>
#include <vector>

#include "platform/report/units.h"
#include "platform/runtime/decimal.h"

namespace report {

// The print list "2-5,9": ranges and single pages separated by commas; a
// reversed range or anything not a number selects nothing.
bool pageInList(std::string_view list, int page);

struct ZoomRow {
  int percent;  // -2 whole page, -1 page width, else a percentage
  const char* menuText;
  const char* statusText;
};
const std::vector<ZoomRow>& zoomRows();
// The first row (1-based) with that value; the row count + 1 when none.
int findZoomItem(int value);
int zoomValue(int row);

// A page's natural size in window units.
struct NaturalSize {
  int width = 0, height = 0;
};
NaturalSize naturalSize(PaperSize page);
// Height / width at four decimals, as the preview keeps it.
Decimal aspectRatio(NaturalSize size);

struct PlacedPage {
  int page = 0;  // 1-based position in the page list
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PlacedPage&) const = default;
};

// The whole-page view: pages from `first` in rows of `across`, `down` rows,
// each fitted into its slot keeping its aspect ratio.
std::vector<PlacedPage> layoutWholePages(int clientWidth, int clientHeight, int across, int down, int first,
                                         const std::vector<Decimal>& ratios);

}  // namespace report
