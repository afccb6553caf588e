#include "tests/support/page_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

#include "platform/report/pdf_export.h"
#include "platform/report/text_export.h"
#include "platform/report/text_metrics.h"
#include "platform/runtime/codepage.h"

using namespace report;

namespace {

// Measures round to whole mils; a difference below this is no fault.
constexpr Mil kSlack = 2;

// Whether a text is whole UTF-8: no stray continuation byte, no sequence
// cut short, none longer than it need be, no surrogate.
bool wholeUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = uint8_t(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? b : n == 2 ? b & 0x1f : n == 3 ? b & 0x0f : b & 0x07;
    for (size_t k = 1; k < n; ++k) {
      const auto c = uint8_t(s[i + k]);
      if ((c & 0xc0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3f);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    i += n;
  }
  return true;
}

std::string shown(const std::string& text) {
  std::string s(utf8Left(text, 40));
  if (s.size() < text.size()) s += "…";
  return "«" + s + "»";
}

// A number or date its picture could not show: the runtime fills the whole
// field with '#' rather than print a cut amount.
bool unshownValue(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1).find_first_not_of('#') == std::string_view::npos;
}

std::string where(const Page& page) { return "page " + std::to_string(page.number) + ": "; }

bool overlaps(Mil a0, Mil a1, Mil b0, Mil b1) { return std::min(a1, b1) - std::max(a0, b0) > kSlack; }

struct Segment {
  Mil x0, y0, x1, y1;  // x0 == x1 or y0 == y1
  int control;
};

// The straight rules of a page: lines across or down, and a box's sides.
std::vector<Segment> rulesOf(const Page& page) {
  std::vector<Segment> out;
  for (const Item& it : page.items) {
    const Rect& r = it.box;
    if (it.kind == ItemKind::Line && (r.width == 0 || r.height == 0)) {
      out.push_back({std::min(r.x, r.right()), std::min(r.y, r.bottom()), std::max(r.x, r.right()),
                     std::max(r.y, r.bottom()), it.control});
    } else if (it.kind == ItemKind::Box) {
      out.push_back({r.x, r.y, r.right(), r.y, it.control});
      out.push_back({r.x, r.bottom(), r.right(), r.bottom(), it.control});
      out.push_back({r.x, r.y, r.x, r.bottom(), it.control});
      out.push_back({r.right(), r.y, r.right(), r.bottom(), it.control});
    }
  }
  return out;
}

void checkGap(const Page& page, const std::vector<std::pair<const Item*, Rect>>& texts,
              std::vector<std::string>& out);

void checkPage(const Page& page, const PageCheckOptions& options, std::vector<std::string>& out) {
  const Mil m = options.printableMargin;
  const Rect printable{m, m, page.width - 2 * m, page.height - 2 * m};
  auto outside = [&](const Rect& r) {
    return r.x < printable.x - kSlack || r.y < printable.y - kSlack ||
           r.right() > printable.right() + kSlack || r.bottom() > printable.bottom() + kSlack;
  };
  std::vector<std::pair<const Item*, Rect>> texts;
  for (const Item& it : page.items) {
    if (it.kind != ItemKind::Text) {
      Rect r = it.box;
      if (r.width < 0) r = {r.right(), r.y, -r.width, r.height};
      if (r.height < 0) r = {r.x, r.bottom(), r.width, -r.height};
      if (outside(r))
        out.push_back(where(page) + "a rule or box of control " + std::to_string(it.control) +
                      " lies outside the printable area");
      continue;
    }
    if (!wholeUtf8(it.text)) {
      out.push_back(where(page) + "a text of control " + std::to_string(it.control) + " is not whole UTF-8");
      continue;
    }
    if (it.text.find("\xEF\xBF\xBD") != std::string::npos)
      out.push_back(where(page) + shown(it.text) + " holds the replacement character");
    if (unshownValue(it.text))
      out.push_back(where(page) + "control " + std::to_string(it.control) + " prints " + shown(it.text) +
                    " for a value its picture cannot show");
    const Rect ink = TextInk(page, it);
    texts.emplace_back(&it, ink);
    const std::string name = shown(it.text) + " (control " + std::to_string(it.control) + ")";
    if (it.textX < it.box.x - kSlack || ink.right() > it.box.right() + kSlack)
      out.push_back(where(page) + name + " is cut at its box: " + std::to_string(ink.width) + " wide in " +
                    std::to_string(it.box.width));
    if (ink.height > it.box.height + kSlack)
      out.push_back(where(page) + name + " is taller than its box: " + std::to_string(ink.height) +
                    " high in " + std::to_string(it.box.height));
    if (outside(ink)) out.push_back(where(page) + name + " lies outside the printable area");
  }
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const Rect &a = texts[i].second, &b = texts[j].second;
      if (overlaps(a.x, a.right(), b.x, b.right()) && overlaps(a.y, a.bottom(), b.y, b.bottom()))
        out.push_back(where(page) + shown(texts[i].first->text) + " and " + shown(texts[j].first->text) +
                      " are drawn over each other");
    }
  checkGap(page, texts, out);
  for (const Segment& s : rulesOf(page))
    for (const auto& [text, ink] : texts) {
      const bool across = s.y0 == s.y1;
      const bool crosses = across ? s.y0 > ink.y + kSlack && s.y0 < ink.bottom() - kSlack &&
                                        overlaps(s.x0, s.x1, ink.x, ink.right())
                                  : s.x0 > ink.x + kSlack && s.x0 < ink.right() - kSlack &&
                                        overlaps(s.y0, s.y1, ink.y, ink.bottom());
      if (crosses)
        out.push_back(where(page) + "a rule of control " + std::to_string(s.control) + " runs through " +
                      shown(text->text));
    }
}

// A rule down that starts a little under a rule across it, with nothing
// between: a row's grid that does not close on the heading above it.
void checkGrid(const Page& page, std::vector<std::string>& out) {
  constexpr Mil kNear = 100;
  const std::vector<Segment> rules = rulesOf(page);
  for (const Segment& d : rules) {
    if (d.x0 != d.x1 || d.y1 - d.y0 <= kSlack) continue;
    const auto touches = [&](const Segment& a) {
      return a.y0 == a.y1 && a.x0 - kSlack <= d.x0 && d.x0 <= a.x1 + kSlack &&
             std::abs(a.y0 - d.y0) <= kSlack;
    };
    if (std::any_of(rules.begin(), rules.end(), touches)) continue;
    const Segment* above = nullptr;
    for (const Segment& a : rules)
      if (a.y0 == a.y1 && a.x0 - kSlack <= d.x0 && d.x0 <= a.x1 + kSlack && a.y0 < d.y0 - kSlack &&
          a.y0 >= d.y0 - kNear && (!above || a.y0 > above->y0))
        above = &a;
    if (!above) continue;
    const bool bridged = std::any_of(rules.begin(), rules.end(), [&](const Segment& b) {
      return b.x0 == b.x1 && std::abs(b.x0 - d.x0) <= kSlack && b.y0 <= above->y0 + kSlack &&
             b.y1 >= d.y0 - kSlack;
    });
    if (!bridged)
      out.push_back(where(page) + "a rule of control " + std::to_string(d.control) + " starts " +
                    std::to_string(d.y0 - above->y0) + " under the rule of control " +
                    std::to_string(above->control) + " above it: the grid does not close");
  }
}

// A table's first row on a page whose rule across stands a little under
// the heading's grid above it over the same stretch, with no text between:
// the grids do not meet, and the foot of the heading prints as a doubled
// rule.
void checkGap(const Page& page, const std::vector<std::pair<const Item*, Rect>>& texts,
              std::vector<std::string>& out) {
  constexpr Mil kNear = 100, kTable = 1500;  // a table's rules across are long
  const auto row = std::find_if(page.bands.begin(), page.bands.end(),
                                [](const PlacedBand& b) { return b.role == BandRole::Row; });
  if (row == page.bands.end()) return;
  const Mil top = row->box.y;
  const std::vector<Segment> rules = rulesOf(page);
  for (const Segment& a : rules) {
    if (a.y0 != a.y1 || a.x1 - a.x0 < kTable || a.y0 > top + kSlack || a.y0 < top - kNear) continue;
    for (const Segment& b : rules) {
      if (b.y0 != b.y1 || b.y0 - a.y0 <= kSlack || b.y0 - a.y0 >= kNear || b.y0 < top - kSlack) continue;
      const Mil from = std::max(a.x0, b.x0), to = std::min(a.x1, b.x1);
      if (to - from < kTable) continue;
      const bool between = std::any_of(texts.begin(), texts.end(), [&](const auto& t) {
        const Rect& ink = t.second;
        return overlaps(ink.x, ink.right(), from, to) && overlaps(ink.y, ink.bottom(), a.y0, b.y0);
      });
      if (!between)
        out.push_back(where(page) + "the first row's rule of control " + std::to_string(b.control) +
                      " runs " + std::to_string(b.y0 - a.y0) + " under the heading's rule of control " +
                      std::to_string(a.control) + ": the grids do not meet");
    }
  }
}

// A table that goes on over pages: every page after the first that holds
// its rows repeats its heading over them (when the first page's rows stood
// under a heading of the report's, not the page header's), and a band with
// a total stands under rows of its page.
void checkTables(const std::vector<Page>& pages, std::vector<std::string>& out) {
  bool rows = false, headed = false;
  for (const Page& p : pages)
    for (const PlacedBand& b : p.bands) rows = rows || b.role == BandRole::Row;
  for (const Page& p : pages) {
    const PlacedBand* before = nullptr;
    bool rowSeen = false;
    for (const PlacedBand& b : p.bands) {
      if (b.role == BandRole::Row && !rowSeen) {
        rowSeen = true;
        if (p.number == pages.front().number) {
          headed = before && before->role == BandRole::Heading;
        } else if (headed && !(before && before->role == BandRole::Continued)) {
          out.push_back(where(p) + "the table goes on without its heading over its rows");
        }
      }
      if (b.role != BandRole::GroupHeader && b.role != BandRole::Row) before = &b;
      if (b.totals && rows && !rowSeen)
        out.push_back(where(p) + "a total stands without a row of its table above it");
    }
  }
}

}  // namespace

Rect TextInk(const Page& page, const Item& text) {
  const FontMetrics m = fontMetrics(page.fontOf(text));
  return {text.textX, text.baseline - m.ascent, text.textWidth, m.ascent + m.descent};
}

std::vector<std::string> CheckPages(const std::vector<Page>& pages, const PageCheckOptions& options) {
  std::vector<std::string> out;
  for (const Page& p : pages) {
    checkPage(p, options, out);
    checkGrid(p, out);
  }
  checkTables(pages, out);
  return out;
}

namespace {

// With WORK_CHECKED_PAGES naming a folder, every run the check is given
// goes there as a PDF and as text named after its test, for a developer to
// render (pdftoppm) and look at.
void keepForLooking(const std::vector<Page>& pages) {
  const char* folder = std::getenv("WORK_CHECKED_PAGES");
  if (!folder || !*folder || pages.empty()) return;
  static std::map<std::string, int> runs;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "pages";
  for (char& c : name)
    if (c == '/') c = '_';
  name += "-" + std::to_string(++runs[name]);
  auto spool = PageSpool::create();
  for (const Page& p : pages) spool->add(p);
  PageList list;
  for (int i = 0; i < spool->size(); ++i) list.emplace_back(spool, i);
  PdfReportExporter pdf;
  TextReportExporter text;
  std::string error;
  if (!pdf.write(list, std::string(folder) + "/" + name + ".pdf", &error) ||
      !text.write(list, std::string(folder) + "/" + name + ".txt", &error))
    ADD_FAILURE() << "the checked pages were not kept: " << error;
}

}  // namespace

::testing::AssertionResult PassPageCheck(const std::vector<Page>& pages, const PageCheckOptions& options) {
  if (pages.empty()) return ::testing::AssertionFailure() << "no page to check";
  keepForLooking(pages);
  const std::vector<std::string> findings = CheckPages(pages, options);
  if (findings.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failed = ::testing::AssertionFailure();
  failed << findings.size() << " findings on " << pages.size() << " pages:";
  for (const std::string& f : findings) failed << "\n  " << f;
  return failed;
}

std::vector<Page> LoadPages(const PageList& pages) {
  std::vector<Page> out;
  for (const PageRef& p : pages) out.push_back(p.load());
  return out;
}
