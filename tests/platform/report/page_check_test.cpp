// The page check the printed forms go through: each fault it names found on
// a page that has it and on no other, and the ink it measures standing where
// poppler reads the drawn text in the PDF of the same page.
#include <cmath>
#include <filesystem>
#include <unistd.h>

#include "platform/report/engine.h"
#include "platform/report/pdf_export.h"
#include "platform/report/text_metrics.h"
#include "pdf_words.h"
#include "report_fixture.h"
#include "tests/support/page_check.h"

using namespace report;

namespace {

// Builds small pages by hand and passes them to CheckPages, then compares the findings with what
// each table entry expects. One test varies the drawn items, another the sequence of bands over
// several pages. A third test leaves the hand-built pages: it lets the engine lay out real lines,
// exports them and sets TextInk against the boxes pdftotext gives. Coordinates are thousandths of
// an inch from the page's top left, converted to points only for that last comparison.
const Font kFont{.name = "MS Sans Serif", .size = 8};

// A text drawn at the left of `box`, on its first line, as the engine draws one.
Item textItem(Page& page, std::string text, Rect box, const Font& font = kFont) {
  // The font goes into the page's own table and the item keeps just its index, so the item has to
  // be pushed onto the same page that was passed in. The width is the measured one, not limited to
  // the box, which lets a caller make a text that overflows. The text is moved in last because
  // textWidth still reads it.
  Item it;
  it.kind = ItemKind::Text;
  it.box = box;
  it.font = page.fontIndex(font);
  it.textX = box.x;
  it.textWidth = textWidth(font, text);
  it.baseline = box.y + fontMetrics(font).ascent;
  it.text = std::move(text);
  return it;
}

// A height of 0 makes a horizontal rule and a width of 0 a vertical one.
Item rule(Rect r) {
  Item it;
  it.kind = ItemKind::Line;
  it.box = r;
  return it;
}

// A4 upright: 210 mm is 8268 thousandths of an inch and 297 mm is 11693.
Page a4() { return Page{.number = 1, .width = 8268, .height = 11693}; }

struct Fault {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture anything; each works on
  // the page it is given.
  void (*make)(Page&);
  // Null means the page must give no finding.
  const char* finding;  // what the one finding says, in part
};

const Fault kFaults[] = {
    {"a clean page", [](Page&) {}, nullptr},
    {"a text wider than its box",
     [](Page& p) {
       // The box is 600 wide, about 43 points, far too narrow for 26 characters at 8 points.
       p.items.push_back(textItem(p, "Смирнов Алексей Викторович", {1000, 3000, 600, 160}));
     },
     "is cut at its box"},
    {"a text taller than its box",
     [](Page& p) {
       // A height of 60 is about 4.3 points, less than a line of the 8 point font, while the width
       // of 2000 leaves room, so only the height is at fault.
       p.items.push_back(textItem(p, "Итого", {1000, 3000, 2000, 60}));
     },
     "is taller than its box"},
    {"two texts over each other",
     [](Page& p) {
       p.items.push_back(textItem(p, "Поставщик", {1000, 3000, 2000, 160}));
       // The boxes span 3000 to 3160 and 3050 to 3210, so they share 110 in height, and the second
       // starts only 100 to the right of the first.
       p.items.push_back(textItem(p, "Плательщик", {1100, 3050, 2000, 160}));
     },
     "are drawn over each other"},
    {"a text past the paper's edge",
     [](Page& p) {
       // Only 68 of the paper's 8268 are left to the right of 8200. The box itself is wide enough,
       // which keeps the cut-at-its-box finding out of this case.
       p.items.push_back(textItem(p, "Продавец", {8200, 3000, 2000, 160}));
     },
     "outside the printable area"},
    {"a rule past the printable area",
     [](Page& p) {
       // The rule is still on the sheet, 93 above its foot at 11693, so this case needs a
       // printable area smaller than the paper.
       p.items.push_back(rule({100, 11600, 3000, 0}));
     },
     "outside the printable area"},
    {"a rule through a text",
     [](Page& p) {
       p.items.push_back(textItem(p, "по ОКПО", {1000, 3000, 2000, 160}));
       // At 3060 the rule lies inside the text's box, 3000 to 3160, and it runs from 900 to 2400,
       // past the text's left edge.
       p.items.push_back(rule({900, 3060, 1500, 0}));
     },
     "runs through «по ОКПО»"},
    {"a row's rules that start under the heading's grid",
     [](Page& p) {
       p.items.push_back(rule({1000, 5000, 3000, 0}));
       // The upright begins at 5040, 40 below the heading's rule at 5000, and no horizontal rule
       // closes its upper end.
       p.items.push_back(rule({1000, 5040, 0, 300}));
       p.items.push_back(rule({1000, 5340, 3000, 0}));
     },
     "the grid does not close"},
    {"a first row whose rules stand under the heading's grid",
     [](Page& p) {
       p.items.push_back(rule({1000, 5000, 3000, 0}));
       p.items.push_back(rule({1000, 5040, 3000, 0}));
       p.items.push_back(rule({1000, 5040, 0, 300}));
       // The row has its own top rule at 5040, so its upright is closed there. What remains is the
       // gap of 40 between two horizontal rules, and the band's box marks 5040 as the top of a
       // row.
       p.bands.push_back({.role = BandRole::Row, .box = {1000, 5040, 3000, 300}});
     },
     "the grids do not meet"},
    {"a first row that meets the heading's grid",
     [](Page& p) {
       p.items.push_back(rule({1000, 5000, 3000, 0}));
       p.items.push_back(rule({1000, 5000, 0, 300}));
       p.items.push_back(rule({1000, 5300, 3000, 0}));
       // The counterpart of the case before: band, upright and heading rule share the top at 5000,
       // with no second rule between them.
       p.bands.push_back({.role = BandRole::Row, .box = {1000, 5000, 3000, 300}});
     },
     nullptr},
    {"a character cut in two",
     [](Page& p) {
       // Seven Cyrillic letters take 14 bytes in UTF-8; keeping 13 leaves the last letter with its
       // first byte alone.
       p.items.push_back(textItem(p, std::string("Сидоров").substr(0, 13), {1000, 3000, 2000, 160}));
     },
     "is not whole UTF-8"},
    {"the replacement character",
     [](Page& p) {
       // These three bytes are valid UTF-8 for U+FFFD, so the check for broken sequences can't
       // catch them and a separate finding is needed.
       p.items.push_back(textItem(p, "Торговый до\xEF\xBF\xBD", {1000, 3000, 2000, 160}));
     },
     "holds the replacement character"},
};

TEST_F(ReportTest, ThePageCheckNamesEachFaultOnlyWhereItIs) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.name);
    Page page = a4();
    // What every page around the fault holds: a ruled row with its text,
    // which is no fault.
    page.items.push_back(textItem(page, "Наименование товара", {1000, 1000, 3000, 160}));
    // The rule lies 20 below the text's box, which ends at 1160, so it does not run through the
    // text.
    page.items.push_back(rule({1000, 1180, 3000, 0}));
    page.items.push_back(rule({950, 980, 0, 220}));
    f.make(page);
    const std::vector<std::string> found = CheckPages({page});
    if (!f.finding) {
      // The message is evaluated only when the expectation fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(found.empty()) << found.front();
      continue;
    }
    // Exactly one finding is wanted, so a fault that sets off a second check fails too. ASSERT
    // also protects the found[0] below, and ends the whole test, leaving later cases unrun.
    ASSERT_EQ(found.size(), 1u) << (found.empty() ? "nothing found" : found[0] + " …");
    EXPECT_NE(found[0].find(f.finding), std::string::npos) << found[0];
    // rfind with position 0 tests that the finding starts with the page number.
    EXPECT_EQ(found[0].rfind("page 1: ", 0), 0u) << found[0];
  }
}

// A table over pages: the rows of a page after the first stand under the
// table's heading again, and a total stands under rows of its page.
TEST_F(ReportTest, ThePageCheckFindsATableGoneOnBareAndATotalOnItsOwn) {
  using Bands = std::vector<std::vector<PlacedBand>>;
  // Only the role and the totals flag are set; these cases depend on the order of bands, not on
  // their boxes.
  auto band = [](BandRole role, bool totals = false) { return PlacedBand{.role = role, .totals = totals}; };
  struct Case {
    const char* name;
    Bands pages;
    const char* finding;
  };
  // The last two cases differ in where the rows are: totals with no row beside them are a fault
  // when the rows stayed on page 1, but not when the report has no row at all.
  const Case cases[] = {
      {"a table that goes on under its heading",
       {{band(BandRole::Heading), band(BandRole::Row), band(BandRole::Row)},
        {band(BandRole::Continued), band(BandRole::GroupHeader), band(BandRole::Row),
         band(BandRole::GroupFooter, true), band(BandRole::Closing, true), band(BandRole::Closing)},
        {band(BandRole::Closing)}},
       nullptr},
      {"rows on the next page without the heading",
       {{band(BandRole::Heading), band(BandRole::Row)}, {band(BandRole::PageHeader), band(BandRole::Row)}},
       "page 2: the table goes on without its heading"},
      {"the totals alone on the next page",
       {{band(BandRole::Heading), band(BandRole::Row)}, {band(BandRole::Closing, true)}},
       "page 2: a total stands without a row"},
      {"a report without a row prints its totals",
       {{band(BandRole::Heading), band(BandRole::Closing, true)}},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Page> pages;
    for (const std::vector<PlacedBand>& bands : c.pages) {
      Page p = a4();
      // Taken before the page is pushed, so the numbers run from 1 and the second page is the
      // "page 2" of the findings.
      p.number = int(pages.size()) + 1;
      p.bands = bands;
      pages.push_back(p);
    }
    const std::vector<std::string> found = CheckPages(pages);
    if (!c.finding) {
      EXPECT_TRUE(found.empty()) << found.front();
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << (found.empty() ? "nothing found" : found[0] + " …");
    EXPECT_NE(found[0].find(c.finding), std::string::npos) << found[0];
  }
}

// The measured ink of every text is where poppler finds the drawn words: the
// first word's left edge, the last word's right edge and the line's top and
// foot within a point, in the fonts and sizes the forms use.
TEST_F(ReportTest, ThePageChecksInkIsWherePopplerReadsTheDrawnText) {
  struct Line {
    const char* text;
    Font font;
  };
  const Line lines[] = {
      {"Общество с ограниченной ответственностью «Уралтрансмашстройкомплект»",
       {.name = "MS Sans Serif", .size = 8}},
      {"Преображенская Александра Владимировна", {.name = "MS Sans Serif", .size = 9, .bold = true}},
      {"ТОВАРНАЯ НАКЛАДНАЯ № 1024", {.name = "MS Sans Serif", .size = 14, .bold = true}},
      {"10 000 000.00", {.name = "MS Sans Serif", .size = 6}},
      {"Итого к оплате: Десять миллионов рублей 00 копеек", {.name = "Times New Roman", .size = 10}},
      {"ИНН 66О8012345", {.name = "Arial", .size = 7}},
  };
  std::vector<std::string> texts;
  // The list is filled completely before its elements' addresses go to the fields; growing it
  // later could move the strings.
  for (const Line& l : lines) texts.push_back(l.text);
  ReportLayout layout;
  auto& band = layout.heading(300 * Mil(std::size(lines)));
  // Each line starts 300 lower, so the search by height finds its own words, and 150 further
  // right. That step is 10.8 points, so words taken from a neighbouring line would miss the
  // tolerance of 1 point.
  for (size_t i = 0; i < std::size(lines); ++i)
    band.field(&texts[i], "s120", {Mil(200 + 150 * i), Mil(300 * i), 7000, 300}, {.font = lines[i].font});
  ReportEngine engine(layout);
  // No row is printed; finishing is enough to bring out the heading band that holds the lines.
  engine.finish();
  const Page page = engine.pages()[0].load();
  ASSERT_EQ(textsOf(page).size(), std::size(lines));

  const std::filesystem::path pdf =
      std::filesystem::temp_directory_path() / ("page-check-" + std::to_string(getpid()) + ".pdf");
  PdfReportExporter exporter;
  std::string error;
  ASSERT_TRUE(exporter.write(engine.pages(), pdf.string(), &error)) << error;
  std::vector<PdfWord> words;
  for (const std::vector<PdfWord>& onPage : PdfWords(pdf.string()))
    words.insert(words.end(), onPage.begin(), onPage.end());
  std::filesystem::remove(pdf);

  for (const Item* t : textsOf(page)) {
    SCOPED_TRACE(t->text);
    const Rect ink = TextInk(page, *t);
    const double top = toPoints(ink.y), foot = toPoints(ink.bottom());
    // The words poppler puts on this text's line.
    double left = 1e9, right = -1, wordTop = 1e9, wordFoot = -1;
    // A word belongs to the line if the two overlap in height; edges that merely touch don't
    // count. The union of the matching boxes gives the line's extent.
    for (const PdfWord& w : words)
      if (w.yMin < foot && w.yMax > top) {
        left = std::min(left, w.xMin);
        right = std::max(right, w.xMax);
        wordTop = std::min(wordTop, w.yMin);
        wordFoot = std::max(wordFoot, w.yMax);
      }
    // The right edge is still -1 when no word matched, and the start values of 1e9 would make the
    // comparisons below meaningless.
    ASSERT_GE(right, 0) << "poppler reads no word there";
    EXPECT_NEAR(left, toPoints(ink.x), 1.0);
    EXPECT_NEAR(right, toPoints(ink.right()), 1.0);
    EXPECT_NEAR(wordTop, top, 1.0);
    EXPECT_NEAR(wordFoot, foot, 1.0);
  }
}

}  // namespace
