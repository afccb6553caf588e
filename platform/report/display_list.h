#pragma once
// A laid-out page: what the engine placed, in thousandths of an inch from the
// paper's top left corner. The preview, the printer and every export draw
// these lists, and tests read them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/font.h"
#include "platform/report/units.h"

namespace report {

enum class ItemKind : uint8_t { Text, Line, Box, Ellipse, Image, Check };

struct Item {
  ItemKind kind = ItemKind::Text;
  // Text: the line's box (the control's width, one line high); Line: from
  // (x, y) to (right, bottom); the others: their frame.
  Rect box = {};
  std::string text = {};     // Text: one line; Image: the picture's file
  int font = -1;             // Text: index into Page::fonts
  Mil textX = 0;             // Text: where the drawn text starts (after alignment)
  Mil baseline = 0;          // Text: the baseline
  Mil textWidth = 0;         // Text: measured width of the drawn text
  uint32_t color = kBlack;   // Line, Box, Ellipse, Check: the pen
  uint32_t fill = kNoColor;  // Box, Ellipse
  Mil lineWidth = 0;         // 0: the thinnest line the device draws
  bool checked = false;      // Check
  int control = 0;           // the layout control that made it
  int line = 0;              // Text: the line's place in its wrapping text, 0 the first
  bool operator==(const Item&) const = default;
};

// What a band of the layout became on a page: tests read from these whether
// a table's heading goes on over its rows and whether a total stands with
// the rows it adds up.
enum class BandRole : uint8_t {
  PageHeader,
  PageFooter,
  Heading,
  Closing,
  Row,
  GroupHeader,
  GroupFooter,
  Continued
};

struct PlacedBand {
  BandRole role = BandRole::Row;
  Rect box = {};        // where it stands, the page's width of the body across
  bool totals = false;  // shows a running total (a sum, a count, an average)
  int band = 0;         // the layout's band
  bool operator==(const PlacedBand&) const = default;
};

struct Page {
  int number = 0;             // 1-based, within its report
  Mil width = 0, height = 0;  // as printed: landscape pages are wider than high
  std::vector<Font> fonts = {};
  std::vector<Item> items = {};
  std::vector<PlacedBand> bands = {};  // in the order they were placed

  bool landscape() const { return width > height; }
  // The index of `f` in fonts, added when new.
  int fontIndex(const Font& f);
  const Font& fontOf(const Item& text) const { return fonts[size_t(text.font)]; }
  bool operator==(const Page&) const = default;
};

// The page as bytes (for the spool) and back; a damaged record throws
// std::runtime_error.
std::string serializePage(const Page& page);
Page deserializePage(std::string_view bytes);

}  // namespace report
