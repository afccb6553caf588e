/*
 * Keeps a report's declaration as numbered bands and controls and answers what a control shows at
 * the moment: its text, its wrapped lines and the type it fits in. Bands append their controls to
 * the layout's one list, and ids are positions counted from 1, so nothing may be removed or
 * reordered. Run-time setters just write into the stored objects; the caches of formats and
 * wrapped texts compare what they were built from at each request, so the setters need not clear
 * them. A table is set to continue only after the closing block and group footers exist.
 */
#include "platform/report/layout.h"

#include <stdexcept>

#include "platform/report/text_metrics.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/value_text.h"

namespace report {

namespace {

// A wrapping text's type and its lines in it: a word is broken between
// characters only in the smallest type it may take (down to its smallest
// size, or two points smaller when it has none), and smaller type that
// still breaks it is no better than its own.
Font fitWrapping(const Control& c, std::string_view shown, std::vector<std::string>* lines) {
  Font f = c.font;
  const std::string text(shown);
  // Without a smallest size the type may drop by two points but not below 6: 10 gives 8, 7 gives
  // 6. Type already at 5 stays at 5, so the limit is never above the start and the loop ends.
  const int least =
      c.minPoints > 0 ? std::min(c.minPoints, f.size) : std::min(f.size, std::max(6, f.size - 2));
  const Mil room = std::max(c.rect.height, Mil(1));
  std::vector<std::string> own;
  for (;; --f.size) {
    bool brokeWord = false;
    std::vector<std::string> wrapped = wrapText(f, text, c.rect.width, &brokeWord);
    if (f.size == c.font.size) own = wrapped;
    // Only a control with a smallest size shrinks for height. In a box 300 high, three lines of
    // 150 need 450 and ask for smaller type.
    const bool overflows = c.minPoints > 0 && Mil(wrapped.size()) * fontMetrics(f).lineHeight > room;
    if ((!brokeWord && !overflows) || f.size <= least) {
      // The word broke even in the smallest type, so shrinking gained nothing; the first pass's
      // size and lines are returned.
      if (c.minPoints <= 0 && brokeWord && f.size < c.font.size) {
        f.size = c.font.size;
        wrapped = std::move(own);
      }
      if (lines) *lines = std::move(wrapped);
      return f;
    }
  }
}

}  // namespace

// ---- Band ----------------------------------------------------------------

int Band::add(ControlKind kind, Rect r, std::string text, Use use, std::string picture, ControlOptions o) {
  Control c;
  // Ids run across all bands: id n stands at index n - 1 of controls_.
  c.id = int(layout_->controls_.size()) + 1;
  c.band = id_;
  c.kind = kind;
  c.rect = r;
  c.text = std::move(text);
  c.use = std::move(use);
  c.picture = std::move(picture);
  c.font = o.font ? *o.font : layout_->setup_.font;
  c.align = o.align;
  c.color = o.color;
  c.fill = o.fill;
  c.lineWidth = o.lineWidth;
  c.dash = o.dash;
  c.hidden = o.hidden;
  c.total = std::move(o.total);
  c.name = std::move(o.name);
  c.minPoints = o.minPoints;
  c.keepPlace = o.keepPlace;
  layout_->controls_.push_back(std::move(c));
  controls_.push_back(layout_->controls_.back().id);
  return controls_.back();
}

int Band::text(std::string caption, Rect r, ControlOptions o) {
  return add(ControlKind::Text, r, std::move(caption), {}, {}, std::move(o));
}
int Band::field(Use use, std::string picture, Rect r, ControlOptions o) {
  return add(ControlKind::Field, r, {}, std::move(use), std::move(picture), std::move(o));
}
int Band::total(Total t, std::string picture, Rect r, ControlOptions o) {
  o.total = std::move(t);
  return add(ControlKind::Field, r, {}, {}, std::move(picture), std::move(o));
}
int Band::wrap(Use use, Rect r, ControlOptions o) {
  return add(ControlKind::WrapText, r, {}, std::move(use), {}, std::move(o));
}
int Band::wrapText(std::string caption, Rect r, ControlOptions o) {
  return add(ControlKind::WrapText, r, std::move(caption), {}, {}, std::move(o));
}
int Band::line(Rect r, ControlOptions o) { return add(ControlKind::Line, r, {}, {}, {}, std::move(o)); }
int Band::box(Rect r, ControlOptions o) { return add(ControlKind::Box, r, {}, {}, {}, std::move(o)); }
int Band::ellipse(Rect r, ControlOptions o) { return add(ControlKind::Ellipse, r, {}, {}, {}, std::move(o)); }
int Band::image(std::string file, Rect r, ControlOptions o) {
  // The file name is kept as the control's text, so setText on an image changes its file.
  return add(ControlKind::Image, r, std::move(file), {}, {}, std::move(o));
}
int Band::check(std::string caption, Use use, Rect r, ControlOptions o) {
  return add(ControlKind::Check, r, std::move(caption), std::move(use), {}, std::move(o));
}

// ---- ReportLayout ----------------------------------------------------------

ReportLayout::ReportLayout(PageSetup setup) : setup_(std::move(setup)) {}

Band& ReportLayout::addBand(BandKind kind, Mil height, Mil width, int group) {
  // bands_ is a deque, so references handed out here and the pointers kept to special bands stay
  // valid as more bands are added.
  Band& b = bands_.emplace_back();
  b.layout_ = this;
  b.id_ = int(bands_.size());
  b.kind_ = kind;
  b.height_ = height;
  b.width_ = width;
  b.group_ = group;
  return b;
}

Band& ReportLayout::pageHeader(Mil height) { return *(pageHeader_ = &addBand(BandKind::PageHeader, height)); }
Band& ReportLayout::pageFooter(Mil height) { return *(pageFooter_ = &addBand(BandKind::PageFooter, height)); }
Band& ReportLayout::laterPageHeader(Mil height) {
  return *(laterPageHeader_ = &addBand(BandKind::PageHeader, height));
}
Band& ReportLayout::heading(Mil height) { return *(heading_ = &addBand(BandKind::Heading, height)); }
Band& ReportLayout::closing(Mil height) {
  return *closings_.emplace_back(&addBand(BandKind::Closing, height));
}
Band& ReportLayout::continued(Mil height) { return *(continued_ = &addBand(BandKind::Continued, height)); }
Band& ReportLayout::detail(Mil height, Mil width) { return addBand(BandKind::Detail, height, width); }

int ReportLayout::group(Use breakOn) {
  // The three vectors grow together, so index group - 1 is valid in each; a group without a header
  // or footer keeps a null pointer.
  breaks_.push_back(std::move(breakOn));
  groupHeaders_.push_back(nullptr);
  groupFooters_.push_back(nullptr);
  return int(breaks_.size());
}

Band& ReportLayout::groupHeader(int group, Mil height) {
  if (group < 1 || group > groupCount()) throw std::out_of_range("no such report group");
  return *(groupHeaders_[size_t(group - 1)] = &addBand(BandKind::GroupHeader, height, 0, group));
}

Band& ReportLayout::groupFooter(int group, Mil height) {
  if (group < 1 || group > groupCount()) throw std::out_of_range("no such report group");
  return *(groupFooters_[size_t(group - 1)] = &addBand(BandKind::GroupFooter, height, 0, group));
}

PaperSize ReportLayout::pageSize() const {
  PaperSize p = setup_.paper;
  // Swaps only when the paper's shape disagrees with the setting: 8000 by 11000 in landscape
  // becomes 11000 by 8000, while 11000 by 8000 stays as it is.
  if (setup_.landscape != (p.width > p.height)) std::swap(p.width, p.height);
  return p;
}

Rect ReportLayout::body() const {
  PaperSize p = pageSize();
  // Margins belong to the sides of the page as printed, after any swap: a width of 8000 with
  // margins of 250 leaves 7500.
  return {setup_.left, setup_.top, p.width - setup_.left - setup_.right,
          p.height - setup_.top - setup_.bottom};
}

void ReportLayout::noSuchControl() { throw std::out_of_range("no such report control"); }

int ReportLayout::find(const std::string& name) const {
  for (const Control& c : controls_)
    if (c.name == name) return c.id;
  return 0;
}

Band& ReportLayout::band(int id) {
  if (id < 1 || id > bandCount()) throw std::out_of_range("no such report band");
  return bands_[size_t(id - 1)];
}
const Band& ReportLayout::band(int id) const {
  if (id < 1 || id > bandCount()) throw std::out_of_range("no such report band");
  return bands_[size_t(id - 1)];
}

void ReportLayout::show(int id, bool shown) { control(id).hidden = !shown; }
void ReportLayout::move(int id, Mil x, Mil y) {
  control(id).rect.x = x;
  control(id).rect.y = y;
}
void ReportLayout::resize(int id, Mil width, Mil height) {
  control(id).rect.width = width;
  control(id).rect.height = height;
}
void ReportLayout::setText(int id, std::string text) { control(id).text = std::move(text); }
void ReportLayout::setPicture(int id, std::string picture) { control(id).picture = std::move(picture); }
void ReportLayout::setFont(int id, Font font) { control(id).font = std::move(font); }
void ReportLayout::setFontSize(int id, int points) { control(id).font.size = points; }
void ReportLayout::setColor(int id, uint32_t color) {
  Control& c = control(id);
  // A check box counts as text, so its font takes the colour.
  if (c.isText()) c.font.color = color;
  else c.color = color;
}
void ReportLayout::setLineWidth(int id, Mil width) { control(id).lineWidth = width; }
void ReportLayout::setBandHeight(int id, Mil height) { band(id).height_ = height; }
void ReportLayout::showBand(int id, bool shown) { band(id).hidden_ = !shown; }
void ReportLayout::keepWithPrevious(int id, bool keep) { band(id).keepWithPrevious_ = keep; }
void ReportLayout::flow(int id, bool flows) { band(id).flows_ = flows; }
void ReportLayout::continueTable(int id, Mil top) {
  repeated_ = &band(id);
  repeatedTop_ = top;
  if (Band* totals = closingBand()) totals->keepWithPrevious_ = true;
  for (Band* footer : groupFooters_) {
    if (!footer) continue;
    // Totals are looked up as they stand now, so a footer declared later is missed. A page number
    // adds up no rows and does not bind its footer.
    for (int c : footer->controls())
      if (control(c).total.kind != TotalKind::None && control(c).total.kind != TotalKind::PageNumber)
        footer->keepWithPrevious_ = true;
  }
}

void ReportLayout::setBreak(int group, Use breakOn) {
  if (group < 1 || group > groupCount()) throw std::out_of_range("no such report group");
  breaks_[size_t(group - 1)] = std::move(breakOn);
}
void ReportLayout::setLandscape(bool landscape) { setup_.landscape = landscape; }

void ReportLayout::applyReportFont(const std::string& name, uint32_t color, Mil lineWidth) {
  // An empty name means no report font, and the colour and width are then ignored too.
  if (name.empty()) return;
  for (Control& c : controls_) {
    if (c.isText()) {
      c.font.name = name;
      c.font.color = color;
    } else if (c.isRule()) {
      c.color = color;
      if (lineWidth > 0) c.lineWidth = lineWidth;
    }
  }
}

std::string ReportLayout::valueText(int id) const {
  const Control& c = control(id);
  switch (c.kind) {
    case ControlKind::Text:
    case ControlKind::Check: return c.text;
    case ControlKind::Field:
    case ControlKind::WrapText: {
      // A bound variable takes precedence over the caption. Number and date are tried first so
      // that they reach the format with their own type.
      if (!c.use.bound()) return c.text;
      const DisplayFormat& format = formatOf(c).format;
      if (const std::optional<Decimal> n = c.use.number()) return format.text(*n);
      if (const std::optional<Date> d = c.use.date()) return format.text(*d);
      return format.text(c.use.get());
    }
    default: return {};
  }
}

std::string ReportLayout::shown(int id, const Decimal& value) const {
  return formatOf(control(id)).format.text(value);
}

bool ReportLayout::numberPicture(int id) const {
  const Control& c = control(id);
  return !c.picture.empty() && formatOf(c).number;
}

const ReportLayout::Format& ReportLayout::formatOf(const Control& c) const {
  // A total has no variable to take a kind from, so it counts as a number.
  const ValueKind kind = c.total.kind != TotalKind::None ? ValueKind::Number : c.use.kind();
  // Slot 0 stays unused. Growing the vector moves its elements, so a returned reference must be
  // used before formats of other controls are asked for.
  if (formats_.size() <= size_t(c.id)) formats_.resize(size_t(c.id) + 1);
  std::optional<Format>& f = formats_[size_t(c.id)];
  if (!f || f->picture != c.picture || f->kind != kind)
    f.emplace(Format{.picture = c.picture,
                     .kind = kind,
                     .format = DisplayFormat(c.picture, kind),
                     .number = !c.picture.empty() && Picture(c.picture).kind() == Picture::Kind::Number});
  return *f;
}

const ReportLayout::Fit& ReportLayout::wrapped(int id) const {
  constexpr size_t kKept = 2048;
  const Control& c = control(id);
  std::string text = valueText(id);
  Wrapped& w = wrapped_[id];
  // The whole box is compared, so moving the control also drops its kept texts.
  if (w.font != c.font || w.box != c.rect || w.minPoints != c.minPoints) {
    w = Wrapped{.font = c.font, .box = c.rect, .minPoints = c.minPoints};
  } else if (w.fit && w.text == text) {
    return *w.fit;
  }
  auto it = w.fits.find(text);
  if (it == w.fits.end()) {
    if (auto old = w.older.find(text); old != w.older.end()) {
      // Moving the node back saves a text still in use from the next round of dropping, without
      // wrapping it again.
      it = w.fits.insert(w.older.extract(old)).position;
    } else {
      // Two generations: the 2049th new text turns the first 2048 into the older set, and the set
      // before that is dropped. A text comes back from there only when it is asked for again.
      if (w.fits.size() >= kKept) w.older = std::move(w.fits), w.fits.clear();
      Fit fit;
      fit.fitted = fitWrapping(c, text, &fit.lines);
      it = w.fits.emplace(text, std::move(fit)).first;
    }
  }
  w.text = std::move(text);
  // Map nodes stay put when the map grows or is moved, so this pointer holds until its text is
  // dropped or the font, box or smallest size changes.
  w.fit = &it->second;
  return *w.fit;
}

const std::vector<std::string>& ReportLayout::lines(int id) const { return wrapped(id).lines; }

int ReportLayout::lineCount(int id) const { return int(wrapped(id).lines.size()); }

Mil ReportLayout::lineHeight(int id) const { return fontMetrics(fittedFont(id)).lineHeight; }

Font ReportLayout::fittedFont(int id) const {
  const Control& c = control(id);
  return c.kind == ControlKind::WrapText ? wrapped(id).fitted : report::fittedFont(c, valueText(id));
}

Font fittedFont(const Control& c, std::string_view shown) {
  if (!c.isText()) return c.font;
  if (c.kind == ControlKind::WrapText) return fitWrapping(c, shown, nullptr);
  Font f = c.font;
  if (c.minPoints <= 0 || c.minPoints >= f.size) return f;
  // One line is fitted by width alone. With size 10 and smallest 7 the sizes 10, 9 and 8 are
  // measured, and 7 is taken even if the text is still too wide.
  const std::string text(clipBlanks(shown));
  while (f.size > c.minPoints && textWidth(f, stripBlanks(text)) > c.rect.width) --f.size;
  return f;
}

}  // namespace report
