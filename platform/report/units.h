#pragma once
// Report measures: thousandths of an inch, as report layouts are drawn.

#include <cstdint>

namespace report {

using Mil = int32_t;  // a thousandth of an inch

constexpr double kMilsPerInch = 1000.0;
constexpr double kMilsPerPoint = 1000.0 / 72.0;

constexpr double toPoints(Mil m) { return m * 72.0 / 1000.0; }

struct Rect {
  Mil x = 0, y = 0, width = 0, height = 0;
  constexpr Mil right() const { return x + width; }
  constexpr Mil bottom() const { return y + height; }
  bool operator==(const Rect&) const = default;
};

// A sheet of paper, portrait; a landscape page turns it.
struct PaperSize {
  Mil width = 0, height = 0;
  bool operator==(const PaperSize&) const = default;
};

constexpr PaperSize kA4{8268, 11693};  // 210 × 297 mm
constexpr PaperSize kLetter{8500, 11000};

// Colours are 0x00BBGGRR, as the runtime gives them.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kNoColor = 0xffffffff;

}  // namespace report
