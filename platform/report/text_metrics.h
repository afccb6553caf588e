#pragma once
// Text measured the way the renderer draws it, in thousandths of an inch.
//
// Layout and drawing share one font (font.h) and one measure, so a wrapped
// text knows its line count before its band is placed and a right-aligned
// figure ends where it was laid out, on any device. Metrics work on any
// thread once a QGuiApplication exists (tests build one on the offscreen
// platform); each thread keeps its own cache.

#include <string>
#include <string_view>
#include <vector>

#include "platform/report/font.h"
#include "platform/report/units.h"

namespace report {

struct FontMetrics {
  Mil ascent = 0;
  Mil descent = 0;
  Mil lineHeight = 0;  // from one baseline to the next
};

FontMetrics fontMetrics(const Font& f);
Mil textWidth(const Font& f, std::string_view utf8);

// Breaks a text into the lines of a box `width` wide: every CR LF (or a lone
// LF or CR) starts a line, words wrap at blanks; a word wider than the box
// alone breaks after its last hyphen or slash that leaves a line that fits,
// and only a word without one is broken between characters, which
// `brokeWord` tells. Trailing blanks are dropped; an empty text is one empty
// line.
std::vector<std::string> wrapText(const Font& f, std::string_view utf8, Mil width, bool* brokeWord = nullptr);

}  // namespace report
