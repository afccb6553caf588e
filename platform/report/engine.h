#pragma once
// The report engine: lays a running report out into pages.
//
// The procedure prints detail bands as it walks its records; the engine puts
// the heading before the first, breaks groups when their break values change
// (footers of the old groups, then headers of the new ones), keeps the running
// totals (exact decimals), starts a new page when a band does not fit (page
// footer, then page header), places label bands side by side, and at the end
// prints the last group footers and the closing block. Every finished page
// goes to the spool at once, so memory stays flat however long the report is.
//
// What a control shows is read when its band is placed: a total in a
// closing block is the report's total, a page number the page the band lands
// on. A band kept with the detail before it (a table's totals row) that
// does not fit takes that detail's row along to the next page (with the
// bands kept with that row before it, a group's totals), which opens
// with the page header and the continued header as every page after the
// first does; it leaves the row where it is when the row is the only one on
// its page, so that a table's heading never ends a page without a row. A
// page that holds only the closing block's bands after the table (its
// signatures) has no continued header. A band's printed height is its declared height, grown to the lowest
// visible control (a wrapping text grows to its lines); a band of height 0,
// or a hidden one, is not printed.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/report/display_list.h"
#include "platform/report/layout.h"
#include "platform/report/page_spool.h"
#include "platform/runtime/decimal.h"

namespace report {

class ReportEngine {
 public:
  // Pages go to `spool`, or to a new one in the temporary folder.
  explicit ReportEngine(ReportLayout& layout, std::shared_ptr<PageSpool> spool = nullptr);
  ReportEngine(const ReportEngine&) = delete;
  ReportEngine& operator=(const ReportEngine&) = delete;

  void print(const Band& detail);
  void print(int band) { print(layout_.band(band)); }
  // The last group footers, the closing block and the last page footer.
  void finish();
  bool finished() const { return finished_; }

  int detailCount() const { return details_; }
  int pageCount() const { return spool_->size(); }  // finished pages
  int currentPage() const { return pageNumber_; }   // the page being laid out
  PageList pages() const;
  const std::shared_ptr<PageSpool>& spool() const { return spool_; }

  // What a total field would show now.
  Decimal totalValue(int control) const;
  // The height a band takes if it is printed now.
  Mil printedHeight(const Band& band) const;

 private:
  struct Running {
    Decimal sum;
    long long count = 0;
  };

  void start();
  void place(const Band& band);
  // The band's controls from `from` down (all of them at 0) as if its top
  // stood at `y`.
  void layBand(const Band& band, Mil x, Mil y, Mil from = 0);
  // The band as placed, for the page's list of bands.
  void note(const Band& band, Rect box, std::optional<BandRole> role = {});
  void newPageWithLastDetail();
  // A new page for `band`, the table's column numbers on it when it goes on.
  void newPage(const Band& band);
  void continueTable(const Band& first);
  void continueTable(bool tableGoesOn);
  void layDashes(const Control& c, Rect r, uint32_t pen);
  void layText(const Control& c, const Font& font, const std::string& text, Rect box, int line = 0);
  // A flowing band's texts grown past their boxes: from each declared
  // height on, how far its band moves down.
  struct Flow {
    std::vector<std::pair<Mil, Mil>> steps;  // (declared y, shift from there on)
    Mil at(Mil y) const;
  };
  Flow flowOf(const Band& band) const;
  void openPage();
  void closePage();
  void clearPage();
  void endLabelRow();
  void tally(const Band& detail);
  void resetTotals(int group);
  std::string totalText(const Control& c) const;
  bool isLabel(const Band& band) const;
  std::vector<std::string> breakValues() const;

  ReportLayout& layout_;
  std::shared_ptr<PageSpool> spool_;
  std::map<int, Running> totals_;

  bool started_ = false, groupsStarted_ = false, finished_ = false;
  int details_ = 0;
  std::vector<std::string> lastBreaks_;

  bool pageOpen_ = false;
  int pageNumber_ = 0;
  Page page_;
  Mil y_ = 0, top_ = 0, bottom_ = 0;  // cursor, first free line and limit of the page's details
  // The detail band placed last on this page, with the bands kept with it
  // after it: where their items and bands begin, where the row stood and
  // how high they are together; none once another band follows them.
  size_t lastDetailItem_ = 0, lastDetailBand_ = 0;
  Mil lastDetailY_ = -1, lastDetailHeight_ = 0;
  int detailsOnPage_ = 0;
  // The continued header is due on this page, under the page header, unless
  // the page's first band is one that follows the table.
  bool continuedPending_ = false;

  int labelBand_ = 0, labelColumn_ = 0;
  Mil labelTop_ = 0, labelHeight_ = 0;
};

}  // namespace report
