#pragma once
// The PDF exporter: the pages drawn by the renderer into a PDF file whose
// page streams are compressed and whose document information carries the
// report's texts.

#include <string>

#include "platform/report/exporter.h"

namespace report {

struct PdfSettings {
  std::string outputFile = {};  // empty: asked when exporting
  std::string title = {};
  std::string appName = {};   // the document's Creator
  std::string progName = {};  // its Producer
  std::string subject = {};
  std::string author = {};
  std::string keywords = {};
  bool pagesAsParentBookmark = false;  // one outline entry per page
};

class PdfReportExporter : public ReportExporter {
 public:
  PdfSettings settings;

  std::string name() const override { return "PDF"; }
  std::string filter() const override { return "PDF|*.pdf"; }
  std::string extension() const override { return "pdf"; }
  std::string outputFile() const override { return settings.outputFile; }
  bool write(const PageList& pages, const std::string& path, std::string* error) override;
};

// The PDF of the pages as bytes; empty with a reason when drawing failed.
// `pageDone` hears of each page drawn (pages done, all of them).
std::string renderPdf(const PageList& pages, const PdfSettings& settings, std::string* error,
                      const ReportExporter::PageProgress& pageDone = {});

}  // namespace report
