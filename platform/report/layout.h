#pragma once
// A report as it is declared: bands of controls placed in thousandths of an
// inch, with what the procedure changes while the report runs.
//
//   ReportLayout r({.paper = kA4, .font = {.name = "Arial", .size = 10}});
//   auto& head = r.heading(600);
//   head.text("Журнал", {0, 0, 7000, 250}, {.align = Align::Center});
//   auto& row = r.detail(200);
//   row.field(&doc.DATEX, "d06.b", {0, 0, 900, 180});
//   row.field(&doc.SUMMA, "n15.2b", {900, 0, 1500, 180});
//   auto& end = r.closing(300);
//   end.total(sum(&doc.SUMMA), "n18.2b", {900, 50, 1500, 180});
//
// Bands: a page header and a page footer on every page (and a header of
// the later pages under the page header of every page but the first); a heading printed
// once before the first detail and a closing block once after the last (one
// band or several, printed in the order declared: a table's totals and then
// what is signed under it, each going to the next page on its own); a
// continued header under the page header of every page but the first (a
// table's column numbers over the rows that go on there; a page that holds
// only the closing block's bands after the table goes without it);
// detail bands printed by the procedure; group headers and footers printed
// when the value of the group's break changes (the break is chosen when the
// report runs; a group without one spans the whole report). Controls are
// numbered 1, 2, … in the order they were declared, across all bands.
//
// Run-time changes (hide, move, resize, picture, font, band height …) take
// effect for the bands printed after them.
//
// What does not fit its box: a text or field given a smallest size
// (`minPoints`) is drawn in smaller type, down to that size, when it would
// be wider than its box; a wrapping text given one takes smaller type while
// its lines would be more than its box holds, and then wraps on. A wrapping
// text breaks its lines at blanks, a word too wide for a line of its own
// after a hyphen or a slash, and only a word that has neither between its
// characters, after it took smaller type to keep it whole (down to its
// smallest size, or two points smaller when it has none). In a
// flowing band a wrapping text that outgrows its box pushes what stands
// under it down by as much, and the rules and boxes beside it grow with it,
// so that long names never run over what follows them.

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/report/font.h"
#include "platform/report/units.h"
#include "platform/runtime/use.h"
#include "platform/runtime/value_text.h"

namespace report {

enum class ControlKind { Text, Field, WrapText, Line, Box, Ellipse, Image, Check };
enum class Align { Default, Left, Center, Right };  // Default: numbers right, the rest left
enum class BandKind { PageHeader, PageFooter, Heading, Closing, Detail, GroupHeader, GroupFooter, Continued };

enum class TotalKind { None, Sum, Count, Average, PageNumber };

// A rule drawn in dashes `length` long, `gap` apart, from its start; one
// that grows with a flowing text runs on in more dashes of the same length.
struct Dash {
  Mil length = 0, gap = 0;  // length 0: a solid rule
};

// A running total shown by a field.
struct Total {
  TotalKind kind = TotalKind::None;
  Use source = {};              // Sum, Average: the value added at each detail
  int resetGroup = 0;           // 0: over the whole report; g: restarts after group g's footer
  std::vector<int> tally = {};  // the detail bands that add to it; empty: all of them
};

inline Total sum(Use source, int resetGroup = 0) { return {TotalKind::Sum, source, resetGroup}; }
inline Total average(Use source, int resetGroup = 0) { return {TotalKind::Average, source, resetGroup}; }
inline Total count(int resetGroup = 0) { return {TotalKind::Count, {}, resetGroup}; }
inline Total pageNumber() { return {TotalKind::PageNumber}; }

struct ControlOptions {
  std::string name = {};          // for finding the control again
  std::optional<Font> font = {};  // the layout's font when not given
  Align align = Align::Default;
  uint32_t color = kNoColor;  // lines, boxes, ellipses, check boxes: the pen (black)
  uint32_t fill = kNoColor;   // boxes, ellipses: the brush (none)
  Mil lineWidth = 0;          // 0: the thinnest line the device draws
  Dash dash = {};             // lines: solid unless given
  bool hidden = false;
  Total total = {};
  int minPoints = 0;  // 0: the font's size whatever the text (but see above)
  // In a flowing band: stays where it is declared whatever grows above it
  // (a column of its own beside what flows).
  bool keepPlace = false;
};

struct Control {
  int id = 0;
  int band = 0;
  ControlKind kind = ControlKind::Text;
  Rect rect;            // within its band; lines run from (x, y) to (right, bottom)
  std::string text;     // Text, WrapText without a variable: the caption; Image: the file
  Use use;              // Field, WrapText, Check: the value shown
  std::string picture;  // Field
  Font font;
  Align align = Align::Default;
  uint32_t color = kNoColor;
  uint32_t fill = kNoColor;
  Mil lineWidth = 0;
  Dash dash;
  bool hidden = false;
  Total total;
  std::string name;
  int minPoints = 0;
  bool keepPlace = false;

  bool isText() const {
    return kind == ControlKind::Text || kind == ControlKind::Field || kind == ControlKind::WrapText ||
           kind == ControlKind::Check;
  }
  bool isRule() const {
    return kind == ControlKind::Line || kind == ControlKind::Box || kind == ControlKind::Ellipse;
  }
};

// The font control `c` draws `text` in: its own, or smaller down to its
// `minPoints` when the text would not fit its box.
Font fittedFont(const Control& c, std::string_view text);

struct PageSetup {
  PaperSize paper = kA4;
  bool landscape = false;
  Mil left = 250, top = 250, right = 250, bottom = 250;  // margins
  Font font = {};                                        // the layout's font
  bool printWhenEmpty = true;                            // heading and closing print even without a detail
};

class ReportLayout;

class Band {
 public:
  int id() const { return id_; }
  BandKind kind() const { return kind_; }
  int group() const { return group_; }
  Mil height() const { return height_; }
  Mil width() const { return width_; }  // 0: the page's width
  bool hidden() const { return hidden_; }
  // Never printed apart from the detail band before it: a band that does
  // not fit where that detail ends takes the detail to the next page.
  bool keptWithPrevious() const { return keepWithPrevious_; }
  // What outgrows its box pushes down what stands under it.
  bool flows() const { return flows_; }
  const std::vector<int>& controls() const { return controls_; }

  int text(std::string caption, Rect r, ControlOptions o = {});
  int field(Use use, std::string picture, Rect r, ControlOptions o = {});
  // A field showing a running total (o.total is set from `t`).
  int total(Total t, std::string picture, Rect r, ControlOptions o = {});
  // Wrapping texts: of a variable, or of a fixed caption.
  int wrap(Use use, Rect r, ControlOptions o = {});
  int wrapText(std::string caption, Rect r, ControlOptions o = {});
  int line(Rect r, ControlOptions o = {});
  int box(Rect r, ControlOptions o = {});
  int ellipse(Rect r, ControlOptions o = {});
  int image(std::string file, Rect r, ControlOptions o = {});
  int check(std::string caption, Use use, Rect r, ControlOptions o = {});

 private:
  friend class ReportLayout;
  int add(ControlKind kind, Rect r, std::string text, Use use, std::string picture, ControlOptions o);

  ReportLayout* layout_ = nullptr;
  int id_ = 0;
  BandKind kind_ = BandKind::Detail;
  int group_ = 0;
  Mil height_ = 0;
  Mil width_ = 0;
  bool hidden_ = false;
  bool keepWithPrevious_ = false;
  bool flows_ = false;
  std::vector<int> controls_;
};

class ReportLayout {
 public:
  explicit ReportLayout(PageSetup setup = {});
  ReportLayout(const ReportLayout&) = delete;
  ReportLayout& operator=(const ReportLayout&) = delete;

  // ---- declaration ----
  Band& pageHeader(Mil height);
  Band& pageFooter(Mil height);
  // Under the page header of every page but the first (a multi-page form's
  // document and sheet number).
  Band& laterPageHeader(Mil height);
  Band& heading(Mil height);
  // A band of the closing block, after those declared before it.
  Band& closing(Mil height);
  Band& continued(Mil height);
  // The table whose column heading stands in `band` from `top` down goes on
  // from page to page: every page after the first that holds its rows
  // repeats that part of the band over them (as a continued header would),
  // and the closing block's first band and every group footer that shows a
  // total are kept with the rows above them, so that a total never stands
  // on a page without the last of the rows it adds up. Declared after the
  // closing block and the groups' footers.
  void continueTable(int band, Mil top);
  // A detail band; one narrower than half the page (width > 0) is a label:
  // labels fill a row left to right before the next row starts.
  Band& detail(Mil height, Mil width = 0);
  // A group, nested inside the groups declared before it; returns its number.
  int group(Use breakOn = {});
  Band& groupHeader(int group, Mil height);
  Band& groupFooter(int group, Mil height);

  // ---- the report as it stands ----
  const PageSetup& setup() const { return setup_; }
  PaperSize pageSize() const;  // as printed
  Rect body() const;           // the page within its margins
  int controlCount() const { return int(controls_.size()); }
  // Asked for every control of every band placed: inline.
  Control& control(int id) {
    if (id < 1 || id > controlCount()) noSuchControl();
    return controls_[size_t(id - 1)];
  }
  const Control& control(int id) const {
    if (id < 1 || id > controlCount()) noSuchControl();
    return controls_[size_t(id - 1)];
  }
  int find(const std::string& name) const;  // 0 when none
  Band& band(int id);
  const Band& band(int id) const;
  int bandCount() const { return int(bands_.size()); }
  int groupCount() const { return int(breaks_.size()); }
  const Use& breakOf(int group) const { return breaks_[size_t(group - 1)]; }
  Band* pageHeaderBand() { return pageHeader_; }
  Band* pageFooterBand() { return pageFooter_; }
  Band* laterPageHeaderBand() { return laterPageHeader_; }
  Band* headingBand() { return heading_; }
  Band* closingBand() { return closings_.empty() ? nullptr : closings_.front(); }  // the first
  const std::vector<Band*>& closingBands() const { return closings_; }
  Band* continuedBand() { return continued_; }
  // The band whose part from `repeatedTop()` down repeats on every page the
  // table goes on to; none when the table has none or a continued header.
  Band* repeatedBand() { return repeated_; }
  Mil repeatedTop() const { return repeatedTop_; }
  Band* groupHeaderBand(int group) { return groupHeaders_[size_t(group - 1)]; }
  Band* groupFooterBand(int group) { return groupFooters_[size_t(group - 1)]; }

  // ---- run-time changes ----
  void show(int id, bool shown = true);
  void hide(int id) { show(id, false); }
  void move(int id, Mil x, Mil y);
  void resize(int id, Mil width, Mil height);
  void setText(int id, std::string text);
  void setPicture(int id, std::string picture);
  void setFont(int id, Font font);
  void setFontSize(int id, int points);
  void setColor(int id, uint32_t color);  // texts: the font's colour; rules: the pen
  void setLineWidth(int id, Mil width);
  void setBandHeight(int band, Mil height);  // 0: the band is not printed
  void showBand(int band, bool shown = true);
  void keepWithPrevious(int band, bool keep = true);
  void flow(int band, bool flows = true);
  void setBreak(int group, Use breakOn);
  void setLandscape(bool landscape);
  // The report font of the settings: every text control takes the font name
  // and the colour; every line, box and ellipse takes the colour and, when
  // `lineWidth` is above 0, that width; images stay as declared.
  void applyReportFont(const std::string& name, uint32_t color, Mil lineWidth = 0);

  // ---- what a control shows now ----
  // The text of a text, field or check box control (a total shows its
  // picture's zero until the engine fills it).
  std::string valueText(int id) const;
  // A wrapping text laid out in its box, measured as the renderer draws it.
  const std::vector<std::string>& lines(int id) const;
  int lineCount(int id) const;
  Mil lineHeight(int id) const;
  // The font a text is drawn in now: its own, or smaller down to its
  // `minPoints` when it would not fit its box.
  Font fittedFont(int id) const;
  // A value shown in a control's picture (a running total's among them).
  std::string shown(int id, const Decimal& value) const;
  // Whether the control's picture is a number's.
  bool numberPicture(int id) const;

 private:
  friend class Band;
  [[noreturn]] static void noSuchControl();
  // A wrapping text's type and lines: a row's height, its grid and its
  // drawing ask for them several times, and wrapping measures a lot. The
  // texts a control wrapped are kept by their text while its font, box and
  // smallest size stay (a register names the same few accounts and
  // counterparties on thousands of rows); those not asked for again go
  // once many others have come.
  struct Fit {
    Font fitted;
    std::vector<std::string> lines;
  };
  struct Wrapped {
    Font font;
    Rect box;
    int minPoints = 0;
    std::string text = {};     // the text last asked for
    const Fit* fit = nullptr;  // its fit, in `fits`
    std::unordered_map<std::string, Fit> fits = {}, older = {};
  };
  const Fit& wrapped(int id) const;
  mutable std::unordered_map<int, Wrapped> wrapped_;
  // Each control's picture read once: every row shows its values in it.
  struct Format {
    std::string picture;
    ValueKind kind = ValueKind::Text;
    DisplayFormat format;
    bool number = false;  // a number's picture
  };
  // The format of the values a control shows: of its variable's kind, or
  // a number's for a total.
  const Format& formatOf(const Control& c) const;
  mutable std::vector<std::optional<Format>> formats_;
  Band& addBand(BandKind kind, Mil height, Mil width = 0, int group = 0);

  PageSetup setup_;
  std::deque<Band> bands_;
  std::deque<Control> controls_;
  std::vector<Use> breaks_;
  std::vector<Band*> groupHeaders_, groupFooters_;
  Band* pageHeader_ = nullptr;
  Band* pageFooter_ = nullptr;
  Band* laterPageHeader_ = nullptr;
  Band* heading_ = nullptr;
  std::vector<Band*> closings_;
  Band* continued_ = nullptr;
  Band* repeated_ = nullptr;
  Mil repeatedTop_ = 0;
};

}  // namespace report
