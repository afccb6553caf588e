#pragma once
// The report preview: the pages of a report run on screen, paged through and
// zoomed, with the choice of what goes to the printer (a list of pages and
// ranges, odd and even pages, the current page alone) and the exports.
//
// The page list belongs to the report run; the preview only takes entries
// out of it. With copies one page stands in the list more than once, and
// taking one entry out never takes the page from another (page_spool.h).
//
// A long report's preview opens with the pages laid out so far and lays
// out the rest behind them, between its events (PageFeed), on the report's
// own thread: the page count and "Лист 1 из N" grow as pages come; paging
// to a page not laid out yet waits for it; printing, the exports and the
// pages to print wait for the last page, so they see every page; closing
// the preview ends the layout.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/exporter.h"
#include "platform/report/page_spool.h"
#include "printing/preview/preview_layout.h"

class SettingsStore;

namespace ui {
class WindowController;
}

namespace report {

// Whether printing has somewhere to go: a printer, or the thread's file.
bool PrinterAvailable();
// The question printing asks without a printer: the pages saved as PDF
// instead.
std::string NoPrinterQuestion();
// The pictures' HTML page that no program of the desktop could open, told
// with where it lies.
std::string HtmlNotOpenedText(const std::string& file);

// The pages of a report still being laid out while its preview shows the
// first ones.
class PageFeed {
 public:
  enum class State { More, Done, Failed };
  virtual ~PageFeed() = default;
  // Lays out pages until `until` at least a record at a time, each finished
  // page put at the end of the page list; Done once the last is there (with
  // its copies), Failed when the layout ended on a failure the user has
  // been told of: nothing is printed then.
  virtual State layOut(std::chrono::steady_clock::time_point until) = 0;
};

class ReportPreview {
 public:
  ReportPreview();
  ~ReportPreview();
  ReportPreview(const ReportPreview&) = delete;
  ReportPreview& operator=(const ReportPreview&) = delete;

  // ---- what the report run and its procedure set ----
  int countCopy = 1;         // the page list is printed this many times
  bool landscape = false;    // the report's pages are landscape
  std::string nameReport;    // shown in the caption
  bool pagesToVid1 = true;   // odd pages are printed
  bool pagesToVid2 = true;   // even pages are printed
  std::string pagesToPrint;  // the print list, "1-" + count when the window opens

  void setIniManager(SettingsStore& store) { iniManager_ = &store; }
  // `feed`, when given, lays out the pages the list does not hold yet.
  void initForReport(PageList& pages, std::vector<ReportExporter*> targets, PageFeed* feed = nullptr);

  // Runs the window; true when what is left in the page list is to be
  // printed. An empty page list opens nothing and gives false.
  bool display(int zoom = 100, int firstPage = 1, int across = 1, int down = 1);

  // ---- the page list ----
  bool pageInList(int page) const { return report::pageInList(pagesToPrint, page); }
  void setDefaultPagesToPrint();
  // Takes out every entry whose page is not to be printed.
  void dropPagesNotToPrint();
  // Takes entry `page` (1-based) out of the list; false when there is none.
  bool deletePage(int page);
  int pageCount() const { return pages_ ? int(pages_->size()) : 0; }

  // ---- the view ----
  int currentPage() const { return currentPage_; }
  int firstPage() const { return firstPage_; }
  int zoomIndex() const { return zoomIndex_; }
  // The client area the view is laid out in, in window units.
  int clientWidth = 440, clientHeight = 300;

 private:
  class Window;
  friend class Window;

  PageList* pages_ = nullptr;
  std::vector<ReportExporter*> targets_;
  PageFeed* feed_ = nullptr;  // while pages are still being laid out
  SettingsStore* iniManager_ = nullptr;
  int currentPage_ = 1, firstPage_ = 1, pagesAcross_ = 1, pagesDown_ = 1;
  int zoomIndex_ = 5;
  bool printOk_ = false;
};

}  // namespace report
