#pragma once
// The words poppler reads in a PDF file, each with its box on the page, for
// tests that hold a drawn text against where the display list put it.

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/report/report_fixture.h"

struct PdfWord {
  double xMin, yMin, xMax, yMax;  // points from the page's top left
  std::string text;               // as pdftotext writes it, HTML-escaped
};

// pdftotext -bbox: one <page> per page, one <word> per word.
inline std::vector<std::vector<PdfWord>> PdfWords(const std::string& pdf) {
  const std::string html = CommandOutput("pdftotext -bbox '" + pdf + "' - 2>&1");
  std::vector<std::vector<PdfWord>> pages;
  static const std::regex page("<page "),
      word(
          "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  std::istringstream in(html);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, page)) pages.emplace_back();
    if (std::regex_search(line, m, word) && !pages.empty())
      pages.back().push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
  }
  return pages;
}
