/*
 * Turns a sequence of printed detail bands into finished pages. print finds which groups broke,
 * places their footers and headers, adds the detail to the totals and hands it to place, which
 * decides whether the band still fits and opens or closes pages around it. layBand turns a band's
 * controls into items on page_, and note records where the band stood. The cursor y_ runs between
 * top_ and bottom_, which openPage sets and continueTable may lower the top of. closePage hands
 * page_ to the spool, so finish must be called to get the last page out.
 */
#include "platform/report/engine.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "platform/report/text_metrics.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/value_text.h"

namespace report {
namespace {

// Takes off spaces and line ends only; a tab at the end stays.
std::string rightTrimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

std::string trimmed(std::string s) {
  s = rightTrimmed(std::move(s));
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// An alignment set on the control wins. Otherwise totals, controls with a number picture and
// fields without a picture that hold a number stand right, and the rest left.
Align effectiveAlign(const ReportLayout& layout, const Control& c) {
  if (c.align != Align::Default) return c.align;
  bool number = c.total.kind != TotalKind::None || layout.numberPicture(c.id) ||
                (c.kind == ControlKind::Field && c.picture.empty() && c.use.kind() == ValueKind::Number);
  return number ? Align::Right : Align::Left;
}

// An unbound use, or a text that does not parse as a number, counts as 0, so it adds nothing to a
// sum and leaves a check box empty.
Decimal parsed(const Use& use) {
  if (!use.bound()) return Decimal(0);
  if (const std::optional<Decimal> n = use.number()) return *n;
  auto d = Decimal::parse(use.get());
  return d ? *d : Decimal(0);
}

}  // namespace

ReportEngine::ReportEngine(ReportLayout& layout, std::shared_ptr<PageSpool> spool)
    : layout_(layout), spool_(spool ? std::move(spool) : PageSpool::create()) {
  // Only sums, counts and averages get an entry, so tally and resetTotals can walk the whole map
  // without asking for the kind.
  for (int id = 1; id <= layout_.controlCount(); ++id) {
    TotalKind k = layout_.control(id).total.kind;
    if (k == TotalKind::Sum || k == TotalKind::Count || k == TotalKind::Average) totals_[id] = {};
  }
}

// Lists what the spool holds by now; the page still being laid out is not among them.
PageList ReportEngine::pages() const {
  PageList list;
  for (int i = 0; i < spool_->size(); ++i) list.emplace_back(spool_, i);
  return list;
}

// ---- the run ------------------------------------------------------------

void ReportEngine::start() {
  // Placing the heading opens the first page; without a heading that prints, the page opens at the
  // next band that does.
  started_ = true;
  if (Band* h = layout_.headingBand()) place(*h);
}

// One value a group, outermost first. An unbound break gives an empty text each time, so it never
// differs from the last one.
std::vector<std::string> ReportEngine::breakValues() const {
  std::vector<std::string> v;
  for (int g = 1; g <= layout_.groupCount(); ++g)
    v.push_back(layout_.breakOf(g).bound() ? layout_.breakOf(g).get() : std::string());
  return v;
}

void ReportEngine::print(const Band& detail) {
  if (finished_) return;
  if (!started_) start();
  const int groups = layout_.groupCount();
  std::vector<std::string> now = breakValues();
  if (!groupsStarted_) {
    groupsStarted_ = true;
    for (int g = 1; g <= groups; ++g)
      if (Band* h = layout_.groupHeaderBand(g)) place(*h);
  } else {
    // The first group that differs breaks all groups inside it too. With three groups and a change
    // in the second, the footers go 3, 2 and the headers 2, 3.
    int broken = 0;
    for (int g = 1; g <= groups && !broken; ++g)
      if (now[size_t(g - 1)] != lastBreaks_[size_t(g - 1)]) broken = g;
    if (broken) {
      for (int g = groups; g >= broken; --g) {
        // The footer is placed before its totals are cleared and before the new detail is tallied,
        // so it shows the sums of the group that has ended.
        if (Band* f = layout_.groupFooterBand(g)) place(*f);
        resetTotals(g);
      }
      for (int g = broken; g <= groups; ++g)
        if (Band* h = layout_.groupHeaderBand(g)) place(*h);
    }
  }
  lastBreaks_ = std::move(now);
  // Tallied before it is placed, so a running total inside the detail includes its own row. A
  // hidden detail is tallied and counted as well, though place prints nothing for it.
  tally(detail);
  place(detail);
  ++details_;
}

void ReportEngine::finish() {
  if (finished_) return;
  if (!started_) {
    // Without any detail, the heading and closing bands are printed only if the setup asks for it;
    // otherwise the report ends with no page added.
    if (!layout_.setup().printWhenEmpty) {
      finished_ = true;
      return;
    }
    start();
  }
  // Inner groups close first. Nothing is reset here, so the closing bands read the totals as the
  // last details left them.
  if (groupsStarted_)
    for (int g = layout_.groupCount(); g >= 1; --g)
      if (Band* f = layout_.groupFooterBand(g)) place(*f);
  for (Band* c : layout_.closingBands()) place(*c);
  if (pageOpen_) closePage();
  finished_ = true;
}

// ---- totals ---------------------------------------------------------------

void ReportEngine::tally(const Band& detail) {
  // An empty tally list takes in every detail band; otherwise only the bands whose ids it names
  // count. A count never reads its source.
  for (auto& [id, run] : totals_) {
    const Total& t = layout_.control(id).total;
    if (!t.tally.empty() && std::find(t.tally.begin(), t.tally.end(), detail.id()) == t.tally.end()) continue;
    ++run.count;
    if (t.kind != TotalKind::Count) run.sum += parsed(t.source);
  }
}

// A total whose resetGroup is another group's number keeps running.
void ReportEngine::resetTotals(int group) {
  for (auto& [id, run] : totals_)
    if (layout_.control(id).total.resetGroup == group) run = {};
}

Decimal ReportEngine::totalValue(int control) const {
  const Control& c = layout_.control(control);
  switch (c.total.kind) {
    case TotalKind::PageNumber: return Decimal(pageNumber_);
    case TotalKind::Sum:
    case TotalKind::Count:
    case TotalKind::Average: {
      auto it = totals_.find(control);
      if (it == totals_.end()) return Decimal(0);
      const Running& r = it->second;
      if (c.total.kind == TotalKind::Sum) return r.sum;
      if (c.total.kind == TotalKind::Count) return Decimal(r.count);
      // Guards the division: an average over no details shows 0. Without a number picture it gets
      // two places more than the sum has: 10.5 over 4 is taken at three places, 2.625.
      if (r.count == 0) return Decimal(0);
      // The quotient is taken at the picture's places, so it is rounded once.
      int places = layout_.numberPicture(control) ? Picture(c.picture).places() : r.sum.scale() + 2;
      return Decimal::divide(r.sum, Decimal(r.count), places);
    }
    case TotalKind::None: break;
  }
  return Decimal(0);
}

std::string ReportEngine::totalText(const Control& c) const { return layout_.shown(c.id, totalValue(c.id)); }

// ---- placing --------------------------------------------------------------

bool ReportEngine::isLabel(const Band& band) const {
  // A detail at most half as wide as the body is a label: with a body of 8000, a width of 4000 is
  // one and 4001 is not. Width 0 means an ordinary row.
  return band.kind() == BandKind::Detail && band.width() > 0 && 2 * band.width() <= layout_.body().width;
}

// In a band that does not flow, a text's growth only counts once it passes the declared height.
// Take a band 500 high with a text at 100, 200 high, grown to 450: it prints 550 high. If the band
// flows, all below the text moves down by the 250 it grew, giving 750.
Mil ReportEngine::printedHeight(const Band& band) const {
  Mil h = band.height();
  for (int id : band.controls()) {
    const Control& c = layout_.control(id);
    if (c.hidden) continue;
    Mil height = c.rect.height;
    if (c.kind == ControlKind::WrapText && !band.flows())
      height = std::max(height, Mil(layout_.lineCount(id)) * layout_.lineHeight(id));
    h = std::max(h, c.rect.y + height);
  }
  if (band.flows()) h += flowOf(band).at(h);
  return h;
}

// Each step already holds the shifts above it, so the largest one that applies is taken, not their
// sum.
Mil ReportEngine::Flow::at(Mil y) const {
  Mil shift = 0;
  for (const auto& [from, by] : steps)
    if (from <= y) shift = std::max(shift, by);
  return shift;
}

// Sorting by foot makes sure that any text ending above another's top has its step recorded before
// that top is looked up. If one text from 0 to 200 grows by 250, its step is (200, 250); a second
// from 300 to 500 growing by 100 starts 250 lower and gives (500, 350).
ReportEngine::Flow ReportEngine::flowOf(const Band& band) const {
  // Wrapping texts in the order of their boxes' feet: a text's growth moves
  // everything from its foot on, on top of what moved its own top.
  std::vector<int> wraps;
  for (int id : band.controls()) {
    const Control& c = layout_.control(id);
    if (!c.hidden && !c.keepPlace && c.kind == ControlKind::WrapText) wraps.push_back(id);
  }
  std::sort(wraps.begin(), wraps.end(), [&](int a, int b) {
    return layout_.control(a).rect.bottom() < layout_.control(b).rect.bottom();
  });
  Flow flow;
  for (int id : wraps) {
    const Rect& r = layout_.control(id).rect;
    const Mil grown = Mil(layout_.lineCount(id)) * layout_.lineHeight(id) - r.height;
    if (grown <= 0) continue;
    const Mil shift = flow.at(r.y) + grown;
    // Texts side by side do not add up: if one with the same foot has already pushed by 250, a
    // neighbour that grew by 100 adds no step.
    if (shift > flow.at(r.bottom())) flow.steps.emplace_back(r.bottom(), shift);
  }
  return flow;
}

// Every band except page headers, page footers and the continued header comes through here. Labels
// fill a row from left to right; other bands take the body's full width and move the cursor down
// by their printed height.
void ReportEngine::place(const Band& band) {
  if (band.hidden() || band.height() <= 0) return;
  if (!pageOpen_) {
    openPage();
    // Must follow openPage at once, since it is the first band on the page that decides whether
    // the table's header is repeated.
    continueTable(band);
  }
  const Mil h = printedHeight(band);
  const Rect body = layout_.body();
  if (isLabel(band)) {
    // A body of 8000 and labels of 2600 give three across, at offsets 0, 2600 and 5200.
    const int across = std::max(1, int(body.width / band.width()));
    if (labelBand_ != band.id() || labelColumn_ == 0) {
      endLabelRow();
      // A row of labels is tested for room when its first label comes. The label fields are set
      // only after this, because closing the page clears them.
      if (y_ + h > bottom_ && y_ > top_) newPage(band);
      labelBand_ = band.id();
      labelTop_ = y_;
      labelHeight_ = 0;
    }
    layBand(band, body.x + labelColumn_ * band.width(), labelTop_);
    note(band, {body.x + labelColumn_ * band.width(), labelTop_, band.width(), h});
    labelHeight_ = std::max(labelHeight_, h);
    // The cursor stays under the tallest label so far, so whatever follows a part-filled row
    // starts below it.
    y_ = labelTop_ + labelHeight_;
    if (++labelColumn_ >= across) labelColumn_ = 0;
    return;
  }
  endLabelRow();
  const bool kept = band.keptWithPrevious() && lastDetailY_ >= 0;
  // A band too high for an empty page is placed there all the same: at y_ == top_ a new page would
  // give no more room, and testing only the height would leave blank pages.
  if (y_ + h > bottom_ && y_ > top_) {
    // The row goes along only when the page keeps a row of its own: a
    // table's heading never ends a page without a row under it.
    if (kept && detailsOnPage_ > 1) newPageWithLastDetail();
    else newPage(band);
  }
  // Taken after a possible page change, since they index the lists of the page the band really
  // lands on.
  const size_t first = page_.items.size(), firstBand = page_.bands.size();
  const Mil at = y_;
  layBand(band, body.x, y_);
  note(band, {body.x, at, body.width, h});
  y_ += h;
  // newPage leaves lastDetailY_ at -1, while newPageWithLastDetail sets it to the moved row. That
  // is why a kept band tests it again here: it joins the row only if the row is on the same page.
  if (band.kind() == BandKind::Detail) {
    ++detailsOnPage_;
    lastDetailItem_ = first;
    lastDetailBand_ = firstBand;
    lastDetailY_ = at;
    lastDetailHeight_ = h;
  } else if (kept && lastDetailY_ >= 0) {
    // A band kept with the row (a group's totals) goes along with it too
    // when a later kept band (the report's totals) takes the row away.
    lastDetailHeight_ = y_ - lastDetailY_;
  } else {
    lastDetailItem_ = 0;
    lastDetailBand_ = 0;
    lastDetailY_ = -1;
    lastDetailHeight_ = 0;
  }
}

void ReportEngine::note(const Band& band, Rect box, std::optional<BandRole> role) {
  // A band that draws nothing (one that only opens the first page) is none.
  if (std::none_of(band.controls().begin(), band.controls().end(),
                   [&](int id) { return !layout_.control(id).hidden; }))
    return;
  PlacedBand b;
  switch (band.kind()) {
    case BandKind::PageHeader: b.role = BandRole::PageHeader; break;
    case BandKind::PageFooter: b.role = BandRole::PageFooter; break;
    case BandKind::Heading: b.role = BandRole::Heading; break;
    case BandKind::Closing: b.role = BandRole::Closing; break;
    case BandKind::Detail: b.role = BandRole::Row; break;
    case BandKind::GroupHeader: b.role = BandRole::GroupHeader; break;
    case BandKind::GroupFooter: b.role = BandRole::GroupFooter; break;
    case BandKind::Continued: b.role = BandRole::Continued; break;
  }
  // A given role replaces the band's own: a heading repeated on a later page is recorded as
  // Continued.
  if (role) b.role = *role;
  b.box = box;
  b.band = band.id();
  for (int id : band.controls()) {
    const Control& c = layout_.control(id);
    const TotalKind k = c.total.kind;
    // A page number is a total by kind, but it does not mark the band as showing one.
    if (!c.hidden && (k == TotalKind::Sum || k == TotalKind::Count || k == TotalKind::Average))
      b.totals = true;
  }
  page_.bands.push_back(b);
}

// Called before the kept band is laid, so all items from lastDetailItem_ on belong to the row and
// its kept bands. They are moved rather than laid out again, because the layout is read at the
// time of placing and may show other values by now.
void ReportEngine::newPageWithLastDetail() {
  // The row (and what was kept with it) as laid out, moved to the top of
  // the next page's rows, their fonts looked up again in that page's list.
  const std::vector<Font> fonts = page_.fonts;
  std::vector<Item> row(std::make_move_iterator(page_.items.begin() + ptrdiff_t(lastDetailItem_)),
                        std::make_move_iterator(page_.items.end()));
  // The row must be off the list before closePage, which sends the page to the spool.
  page_.items.resize(lastDetailItem_);
  std::vector<PlacedBand> bands(page_.bands.begin() + ptrdiff_t(lastDetailBand_), page_.bands.end());
  page_.bands.resize(lastDetailBand_);
  // Saved now because openPage sets lastDetailY_ back to -1.
  const Mil from = lastDetailY_, height = lastDetailHeight_;
  closePage();
  openPage();
  continueTable(true);
  // Usually negative: a row that stood at 9000 and now starts at 1500 moves by -7500. Only y
  // changes, as the body's left edge is the same.
  const Mil shift = y_ - from;
  lastDetailItem_ = page_.items.size();
  for (Item& it : row) {
    it.box.y += shift;
    it.baseline += shift;
    if (it.kind == ItemKind::Text) it.font = page_.fontIndex(fonts[size_t(it.font)]);
    page_.items.push_back(std::move(it));
  }
  lastDetailBand_ = page_.bands.size();
  for (PlacedBand& b : bands) {
    b.box.y += shift;
    page_.bands.push_back(b);
  }
  lastDetailY_ = y_;
  y_ += height;
  // The moved row counts as the new page's first, so another kept band that does not fit will not
  // take it along again unless a second row has joined it.
  detailsOnPage_ = 1;
}

void ReportEngine::newPage(const Band& band) {
  closePage();
  openPage();
  continueTable(band);
}

void ReportEngine::continueTable(const Band& first) {
  // The closing block's bands after the table (signatures) stand on a page
  // of their own without the table's column numbers.
  continueTable(first.kind() != BandKind::Closing || first.keptWithPrevious());
}

// The pending mark is cleared whatever the answer, so the first band settles it for the whole
// page; a table that does not go on leaves the header out rather than putting it off.
void ReportEngine::continueTable(bool tableGoesOn) {
  if (!continuedPending_) return;
  continuedPending_ = false;
  if (!tableGoesOn) return;
  const Rect body = layout_.body();
  if (Band* continued = layout_.continuedBand()) {
    layBand(*continued, body.x, y_);
    const Mil h = printedHeight(*continued);
    note(*continued, {body.x, y_, body.width, h});
    y_ += h;
  } else if (Band* heading = layout_.repeatedBand()) {
    // The heading's part from the table's top down to its lowest control:
    // the rows go on right under its grid.
    const Mil top = layout_.repeatedTop();
    // The heading is laid out as a whole band for its shifts, though only its controls from top
    // down are drawn.
    const Flow flow = heading->flows() ? flowOf(*heading) : Flow{};
    Mil foot = top;
    for (int id : heading->controls()) {
      const Control& c = layout_.control(id);
      if (c.hidden || c.rect.y < top) continue;
      Mil height = c.rect.height;
      if (c.kind == ControlKind::WrapText && !heading->flows())
        height = std::max(height, Mil(layout_.lineCount(id)) * layout_.lineHeight(id));
      foot = std::max(foot, c.rect.y + height);
    }
    // Lifts the heading so that its table's top lands on y_. With top at 800 and the lowest
    // control ending at 1100, the band is laid at y_ - 800 and takes 300. If a text above the
    // table grew by 250, layBand moves the table down by that much, and the lift of 1050 takes it
    // back.
    const Mil lift = top + flow.at(top);
    layBand(*heading, body.x, y_ - lift, top);
    const Mil h = foot + flow.at(foot) - lift;
    note(*heading, {body.x, y_, body.width, h}, BandRole::Continued);
    y_ += h;
  }
  // The repeated header is not the page's own content: with top_ below it, an oversized band goes
  // right under it instead of opening one more page.
  top_ = y_;
}

// y_ needs no change here, since place has kept it below the row.
void ReportEngine::endLabelRow() {
  labelBand_ = 0;
  labelColumn_ = 0;
}

void ReportEngine::clearPage() {
  // Emptied in place: the next page takes as many items, and growing their
  // room anew a page moved each item several times.
  page_.fonts.clear();
  page_.items.clear();
  page_.bands.clear();
  page_.number = 0;
  page_.width = page_.height = 0;
}

void ReportEngine::openPage() {
  const PaperSize size = layout_.pageSize();
  const Rect body = layout_.body();
  clearPage();
  // Counted up before any header is laid, so a page number in the header already shows this page.
  page_.number = ++pageNumber_;
  page_.width = size.width;
  page_.height = size.height;
  pageOpen_ = true;
  y_ = body.y;
  for (Band* header : {layout_.pageHeaderBand(), pageNumber_ > 1 ? layout_.laterPageHeaderBand() : nullptr}) {
    if (!header || header->hidden() || header->height() <= 0) continue;
    layBand(*header, body.x, y_);
    const Mil h = printedHeight(*header);
    note(*header, {body.x, y_, body.width, h});
    y_ += h;
  }
  // The continued header waits for the page's first band: see continueTable.
  Band* continued = layout_.continuedBand();
  // A continued band that is hidden or has no height switches the repeat off altogether; the
  // heading is repeated only if the layout has no continued band.
  continuedPending_ = pageNumber_ > 1 && (continued ? !continued->hidden() && continued->height() > 0
                                                    : layout_.repeatedBand() != nullptr);
  top_ = y_;
  lastDetailY_ = -1;
  detailsOnPage_ = 0;
  Band* footer = layout_.pageFooterBand();
  // Keeps the footer's room free from the start: with the body ending at 10500 and a footer of
  // 500, rows stop at 10000.
  bottom_ = body.bottom() - (footer && !footer->hidden() ? footer->height() : 0);
}

void ReportEngine::closePage() {
  endLabelRow();
  Band* footer = layout_.pageFooterBand();
  if (footer && !footer->hidden() && footer->height() > 0) {
    const Mil h = printedHeight(*footer);
    const Rect body = layout_.body();
    // The footer is set up from the body's bottom, not at the cursor, so it stands at the foot of
    // a short last page too.
    layBand(*footer, body.x, body.bottom() - h);
    note(*footer, {body.x, body.bottom() - h, body.width, h});
  }
  spool_->add(page_);
  clearPage();
  pageOpen_ = false;
}

void ReportEngine::layText(const Control& c, const Font& font, const std::string& raw, Rect box, int line) {
  Align align = effectiveAlign(layout_, c);
  // Text on the left keeps its leading spaces as an indent; they would put right or centred text
  // out of place. What is blank after trimming makes no item and adds no font to the page.
  std::string text = align == Align::Left ? rightTrimmed(raw) : trimmed(raw);
  if (text.empty()) return;
  FontMetrics m = fontMetrics(font);
  Item it;
  it.kind = ItemKind::Text;
  it.box = box;
  it.text = std::move(text);
  it.font = page_.fontIndex(font);
  it.textWidth = textWidth(font, it.text);
  // In a box from 1000 to 3000, a text 600 wide starts at 2400 on the right and at 1700 in the
  // centre. One wider than its box starts left of the box in both cases.
  it.textX = align == Align::Right    ? box.right() - it.textWidth
             : align == Align::Center ? box.x + (box.width - it.textWidth) / 2
                                      : box.x;
  it.baseline = box.y + m.ascent;
  it.control = c.id;
  it.line = line;
  page_.items.push_back(std::move(it));
}

// The caller passes only rules with a dash length above 0; otherwise the loop could fail to move
// on.
void ReportEngine::layDashes(const Control& c, Rect r, uint32_t pen) {
  // Laid out here, after the rule has grown, so that every dash keeps its
  // length however long the rule became.
  const bool down = r.width == 0;
  const Mil length = down ? r.height : r.width;
  for (Mil at = 0; at < length; at += c.dash.length + c.dash.gap) {
    // The last dash is cut at the rule's end: dashes of 100 with gaps of 50 on a length of 200
    // give 0 to 100 and 150 to 200.
    const Mil piece = std::min(c.dash.length, length - at);
    Item it;
    it.kind = ItemKind::Line;
    it.box = down ? Rect{r.x, r.y + at, 0, piece} : Rect{r.x + at, r.y, piece, 0};
    it.color = pen;
    it.lineWidth = c.lineWidth;
    it.control = c.id;
    page_.items.push_back(std::move(it));
  }
}

// The x and y given are where the band's corner would be, even when from skips its upper part.
// Controls are laid in the band's order, which is also their order on the page.
void ReportEngine::layBand(const Band& band, Mil x, Mil y, Mil from) {
  const Flow flow = band.flows() ? flowOf(band) : Flow{};
  for (int id : band.controls()) {
    const Control& c = layout_.control(id);
    if (c.hidden || c.rect.y < from) continue;
    Rect r{x + c.rect.x, y + c.rect.y, c.rect.width, c.rect.height};
    // Controls that keep their place ignore the shifts. A rule from 100 to 600 beside a text that
    // ends at 300 and grew by 250 has a top shift of 0 and a foot shift of 250, so it becomes 250
    // longer.
    if (!flow.steps.empty() && !c.keepPlace) {
      // A rule or box that spans a grown text grows with it.
      const Mil top = flow.at(c.rect.y), foot = flow.at(c.rect.bottom());
      r.y += top;
      if (c.isRule() || c.kind == ControlKind::Image) r.height += foot - top;
    }
    const uint32_t pen = c.color == kNoColor ? kBlack : c.color;
    switch (c.kind) {
      case ControlKind::Text: layText(c, fittedFont(c, c.text), c.text, r); break;
      case ControlKind::Field: {
        const std::string shown = c.total.kind != TotalKind::None ? totalText(c) : layout_.valueText(id);
        layText(c, fittedFont(c, shown), shown, r);
        break;
      }
      case ControlKind::WrapText: {
        const Font font = layout_.fittedFont(id);
        const Mil lh = fontMetrics(font).lineHeight;
        const std::vector<std::string>& lines = layout_.lines(id);
        // Lines are placed by their index, so a blank one, which makes no item, still leaves its
        // gap and the next keeps its number.
        for (size_t i = 0; i < lines.size(); ++i)
          layText(c, font, lines[i], {r.x, r.y + Mil(i) * lh, r.width, lh}, int(i));
        break;
      }
      case ControlKind::Check: {
        FontMetrics m = fontMetrics(c.font);
        // The square is never higher than the font's ascent, and takes that height if the control
        // has none. The caption starts one and a half sides in: 180 for a side of 120.
        Mil side = std::min(r.height > 0 ? r.height : m.ascent, m.ascent);
        Item box;
        box.kind = ItemKind::Check;
        box.box = {r.x, r.y, side, side};
        box.color = pen;
        box.checked = parsed(c.use) != Decimal(0);
        box.control = id;
        page_.items.push_back(std::move(box));
        Mil gap = side + side / 2;
        layText(c, c.font, c.text, {r.x + gap, r.y, std::max(0, r.width - gap), r.height});
        break;
      }
      case ControlKind::Line:
        // Only upright and level rules are cut into dashes; a slanting line is drawn as one whole
        // item.
        if (c.dash.length > 0 && (r.width == 0 || r.height == 0)) {
          layDashes(c, r, pen);
          break;
        }
        [[fallthrough]];
      case ControlKind::Box:
      case ControlKind::Ellipse:
      case ControlKind::Image: {
        Item it;
        it.kind = c.kind == ControlKind::Line      ? ItemKind::Line
                  : c.kind == ControlKind::Box     ? ItemKind::Box
                  : c.kind == ControlKind::Ellipse ? ItemKind::Ellipse
                                                   : ItemKind::Image;
        it.box = r;
        it.color = pen;
        it.fill = c.fill;
        it.lineWidth = c.lineWidth;
        if (c.kind == ControlKind::Image) it.text = c.text;
        it.control = id;
        page_.items.push_back(std::move(it));
        break;
      }
    }
  }
}

}  // namespace report
