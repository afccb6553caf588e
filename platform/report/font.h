#pragma once
// The font of a report control and its Qt counterpart.
//
// Reports name the fonts of the runtime's world ("MS Sans Serif", "Arial",
// "Times New Roman"); the program ships fontconfig aliases that resolve them
// to metric-compatible faces (Liberation Sans and Serif), so a page keeps
// its line breaks and column widths. The aliases must be loaded before Qt
// first looks a family up: a QApplication loads them as it is made unless
// the program began loading them beside it (ui::runApplication), and every
// measuring or drawing call here makes sure of it too.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/report/units.h"

class QFont;
class QColor;

namespace report {

struct Font {
  std::string name = "MS Sans Serif";
  int size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  uint32_t color = kBlack;  // 0x00BBGGRR
  bool operator==(const Font&) const = default;
};

// Loads the program's font aliases into fontconfig, with fontconfig's own
// configuration first, once per process; a second caller waits for the
// first. Safe on any thread while the environment does not change.
void installFontAliases();

// Qt's font database filled from fontconfig, with the aliases: what the
// first text drawn would do. On any thread once the QApplication exists.
void fillFontDatabase();

// The faces a report can name: the runtime's own first (they resolve to
// their metric twins), then the installed ones.
std::vector<std::string> fontFaces();

// The Qt font drawn in a painter whose unit is a thousandth of an inch: its
// pixel size is the point size in those units, without hinting, so that a
// text measures the same on the screen, on paper and in a PDF.
QFont qtFont(const Font& f);
QColor qtColor(uint32_t bgr);

}  // namespace report
