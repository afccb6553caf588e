#pragma once
// The HTML exporter: the report as one HTML page in UTF-8 holding every
// report page at its size, texts and rules where the display list has them,
// with a navigation bar above each page (first, previous, next, last, and a
// list of the pages with a button that goes to the chosen one). Pictures of
// the report go into a folder beside the page.

#include <string>

#include "platform/report/exporter.h"

namespace report {

struct HtmlSettings {
  std::string outputFile = {};
  std::string documentName = {};  // the page's title
  std::string navFirst = "First", navLast = "Last", navNext = "Next", navPrior = "Previous";
  std::string navPage0 = "Choose";    // the list's first entry
  std::string navPageText = "Page_";  // a page's name in the list: the text and its number
  std::string navGoPage = "Go";
  bool createSubdirectory = true;        // pictures in a folder of their own
  std::string imagesFolder = "_Images";  // added to the page's name for that folder
};

class HtmlReportExporter : public ReportExporter {
 public:
  HtmlSettings settings;

  std::string name() const override { return "HTML"; }
  std::string filter() const override { return "HTML|*.htm;*.html"; }
  std::string extension() const override { return "htm"; }
  std::string outputFile() const override { return settings.outputFile; }
  bool write(const PageList& pages, const std::string& path, std::string* error) override;
};

// Text made safe for HTML.
std::string htmlEscape(const std::string& s);

}  // namespace report
