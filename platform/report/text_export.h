#pragma once
// The text exporter: pages as plain UTF-8 text on a grid of characters,
// rules drawn with the settings' characters and filled boxes with shades.
//
// The grid has 12 columns to the inch. Every text line of a page gets a line
// of its own, every rule between text lines too, in the page's order from
// top to bottom. A text stays in its cell (its box, between the rules that
// bound it), in lines of the cell's width broken as the page breaks them,
// the lines of a wrapping text read as one; where a cell needs more lines
// than the page gave it, rows are put in before what stands under it, and
// the rules down the table run on through them. A right-aligned text keeps
// its cell's right edge, so columns of figures stay columns. Pages follow
// one another with a form feed, or go to files of their own.

#include <string>

#include "platform/report/exporter.h"

namespace report {

struct TextSettings {
  std::string outputFile = {};
  bool pagesAsDifferentFiles = false;                                    // name_1.txt, name_2.txt …
  int leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0;  // characters, lines
  int pageLength = 0;  // lines a page is padded or cut to; 0: as long as it is
  std::string checkBox = "[X]", uncheckedBox = "[_]";
  std::string leftLine = "|", rightLine = "|", topLine = "-", bottomLine = "-";
  std::string leftTop = "+", rightTop = "+", leftBottom = "+", rightBottom = "+";
  // Fills of boxes from the lightest to the darkest.
  std::string fill[5] = {" ", "░", "▒", "▓", "█"};
};

class TextReportExporter : public ReportExporter {
 public:
  TextSettings settings;

  std::string name() const override { return "Текст"; }
  std::string filter() const override { return "Текст|*.txt"; }
  std::string extension() const override { return "txt"; }
  std::string outputFile() const override { return settings.outputFile; }
  bool write(const PageList& pages, const std::string& path, std::string* error) override;
};

// One page as text lines (without the page separator).
std::string pageAsText(const Page& page, const TextSettings& settings);

}  // namespace report
