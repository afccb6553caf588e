// The HTML and text exports and printing, read back from the files.
#include <filesystem>
#include <fstream>
#include <regex>

#include <QFile>
#include <QImage>

#include "platform/report/engine.h"
#include "platform/report/html_export.h"
#include "platform/report/printing.h"
#include "platform/report/text_export.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/value_text.h"
#include "tests/platform/report/export_fixture.h"

using namespace report;
namespace fs = std::filesystem;

namespace {

// ---- text ------------------------------------------------------------------

TEST_F(Exports, TextPagesAreUtf8WithShadesRulesAndColumnsOfFigures) {
  PageList pages = table(2);
  ASSERT_EQ(pages.size(), 2u);
  TextReportExporter exporter;
  // With these settings a rule leaving the top left corner reads "/-" and one reaching the top
  // right corner "-\", which the searches below look for.
  exporter.settings.leftTop = "/";
  exporter.settings.rightTop = "\\";
  exporter.settings.leftBottom = "\\";
  exporter.settings.rightBottom = "/";
  fs::path file = dir / "report.txt";
  std::string error;
  ASSERT_TRUE(exporter.write(pages, file.string(), &error)) << error;
  std::string text = slurp(file);

  // One form feed between the two pages; UTF-8 throughout.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1);
  EXPECT_NE(text.find("Прайс-лист <опт & розница>"), std::string::npos);
  EXPECT_NE(text.find("█"), std::string::npos) << "a black box is filled with full blocks";
  // In UTF-8 the full block is E2 96 88 and these Cyrillic letters start with D0 or D1, so a DB
  // byte could only be the block in an OEM code page.
  EXPECT_EQ(text.find('\xdb'), std::string::npos) << "no OEM bytes";
  EXPECT_NE(text.find("/-"), std::string::npos);
  EXPECT_NE(text.find("-\\"), std::string::npos);
  EXPECT_NE(text.find("[X] в наличии"), std::string::npos);
  EXPECT_NE(text.find("[_] в наличии"), std::string::npos);

  // Figures right-aligned in one column; every row between two rules.
  std::vector<std::string> lines;
  std::string page1 = text.substr(0, text.find('\f'));
  for (size_t b = 0, e; b < page1.size(); b = e + 1) {
    e = page1.find('\n', b);
    lines.push_back(page1.substr(b, e - b));
  }
  // `ends` is the column where the first price stops, -1 until a row is met; later rows must match
  // it.
  int ends = -1, rows = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    // A table row is known by its price: a rule, blanks, digits that may be grouped by blanks, two
    // decimals, then one blank and a rule.
    if (!std::regex_search(lines[i], m, std::regex("\\| +([0-9 ]+\\.[0-9]{2}) \\|"))) continue;
    ++rows;
    // The match position counts bytes, and Cyrillic takes two a letter, so the text up to the
    // price's end is converted to be counted in characters.
    int end = int(QString::fromStdString(lines[i].substr(0, size_t(m.position(1) + m.length(1)))).size());
    if (ends < 0) ends = end;
    EXPECT_EQ(end, ends) << lines[i];
    ASSERT_GT(i, 0u);
    EXPECT_NE(lines[i - 1].find("---"), std::string::npos) << "a rule above " << lines[i];
    EXPECT_NE(lines[i].find("Товар №"), std::string::npos);
  }
  // 10493 / 250 is 41. Without this count, a pattern that matched nothing would let the loop pass
  // with no check made.
  EXPECT_EQ(rows, int((11193 - 700) / 250));
}

TEST_F(Exports, TextPagesAsFilesOfTheirOwn) {
  PageList pages = table(2);
  TextReportExporter exporter;
  exporter.settings.pagesAsDifferentFiles = true;
  exporter.settings.leftMargin = 2;
  std::string error;
  ASSERT_TRUE(exporter.write(pages, (dir / "list.txt").string(), &error)) << error;
  EXPECT_EQ(exporter.outputFiles(),
            (std::vector<std::string>{(dir / "list_1.txt").string(), (dir / "list_2.txt").string()}));
  std::string second = slurp(dir / "list_2.txt");
  EXPECT_EQ(second.find('\f'), std::string::npos);
  // The first page holds rows 1 to 41, so row 42 shows that this file has the second page.
  EXPECT_NE(second.find("Товар №" + std::to_string((11193 - 700) / 250 + 1)), std::string::npos);
}

// A register's page in characters: every text stays in its cell, a long
// name wraps down its column (its hyphen where the page broke it, its words
// whole), the rules down the table run on beside it, the amounts stand
// under their heading at its right edge, and the heading's words do not
// run together.
TEST_F(Exports, TextCellsStayInTheirColumnsAndWrapAsThePageDoes) {
  const std::vector<std::string> names = {
      "Общество с ограниченной ответственностью «Научно-производственное объединение "
      "«Уралтрансмашстройкомплект»» (филиал в городе Екатеринбурге)",
      "ИП Семёнов-Тянь-Шанский Пётр Петрович", "Касса"};
  // These locals hide the fixture's members of the same names; the test lays out its own table and
  // does not call `table`.
  std::string name;
  Decimal amount;
  ReportLayout layout({.font = {.name = "MS Sans Serif", .size = 7}});
  // Columns: the party (from 0), the receipt (from 2000), the expense (from
  // 3200) to 4400.
  const Mil x[] = {0, 2000, 3200, 4400};
  auto& head = layout.heading(300);
  head.box({0, 0, x[3], 300});
  const char* heads[] = {"От кого получено или кому выдано", "Приход (руб.)", "Расход (руб.)"};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) head.line({x[i], 0, 0, 300});
    head.text(heads[i], {x[i] + 20, 60, x[i + 1] - x[i] - 40, 180},
              {.font = Font{.name = "MS Sans Serif", .size = 6, .bold = true}, .align = Align::Center});
  }
  auto& row = layout.detail(220);
  const int party = row.wrap(&name, {x[0] + 40, 20, x[1] - x[0] - 80, 180});
  row.field(&amount, "n-20.2b", {x[1] + 40, 20, x[2] - x[1] - 80, 180});
  std::vector<int> rules;
  for (Mil at : x) rules.push_back(row.line({at, 0, 0, 220}));
  const int under = row.line({0, 220, x[3], 0});
  ReportEngine engine(layout);
  for (size_t i = 0; i < names.size(); ++i) {
    name = names[i];
    amount = Decimal::fromUnits(123456789 * Long(i + 1), 2);
    // Measured after `name` is set, since the wrapped item reads it through its pointer. The 40 is
    // 20 above the text and 20 below: if a line were 120 high, three would give 400, while one
    // would give 160 and be raised to 220.
    const Mil h = std::max<Mil>(220, Mil(layout.lineCount(party)) * layout.lineHeight(party) + 40);
    // The height is set anew for each row, so a short name does not keep the height of the long
    // one before it. The upright rules, the line under the row and the band all take the same `h`,
    // which keeps the rules unbroken beside a wrapped name.
    for (int r : rules) layout.resize(r, 0, h);
    layout.move(under, 0, h);
    layout.setBandHeight(row.id(), h);
    engine.print(row);
  }
  engine.finish();
  const std::string text = pageAsText(engine.pages()[0].load(), TextSettings{});
  // With one char32_t a character, an index into a line is its column, which UTF-8 bytes would not
  // give for Cyrillic.
  std::vector<std::u32string> lines;
  for (size_t b = 0, e; b < text.size(); b = e + 1) {
    e = text.find('\n', b);
    lines.push_back(QString::fromStdString(text.substr(b, e - b)).toStdU32String());
  }
  // The rules down the table: where the heading's line shows them.
  size_t headLine = 0;
  while (headLine < lines.size() && lines[headLine].find(U"Приход") == std::u32string::npos) ++headLine;
  // If no line has the word, the test ends here, before `lines[headLine]` is read.
  ASSERT_LT(headLine, lines.size()) << text;
  std::vector<size_t> edges;
  for (size_t c = 0; c < lines[headLine].size(); ++c)
    if (lines[headLine][c] == U'|') edges.push_back(c);
  ASSERT_EQ(edges.size(), 4u) << text;
  std::u32string parties, figures;
  size_t last = headLine;
  bool underHeading = false;
  for (size_t i = headLine; i < lines.size(); ++i) {
    const std::u32string& l = lines[i];
    if (l.size() <= edges[0] || (l[edges[0]] != U'|' && l[edges[0]] != U'+')) continue;
    last = i;
    for (size_t e : edges)
      EXPECT_TRUE(l.size() > e && (l[e] == U'|' || l[e] == U'+')) << "rule cut at line " << i << ":\n"
                                                                  << text;
    auto cell = [&](int k) {
      return l.substr(edges[size_t(k)] + 1, edges[size_t(k) + 1] - edges[size_t(k)] - 1);
    };
    // A rule across is no cell; the first after the heading's line ends it.
    const bool rule = cell(0).find_first_not_of(U"- ") == std::u32string::npos;
    if (rule && i > headLine) underHeading = true;
    if (!underHeading || rule) continue;
    parties += cell(0) + U" ";
    figures += cell(1);
  }
  EXPECT_GT(last, headLine + 6) << "the long name takes lines of its own:\n" << text;
  // Wrapping changes where blanks fall, so they are removed from both sides before comparing. Any
  // other character lost, repeated or added still makes the comparison fail.
  auto squeezed = [](std::u32string s) {
    std::u32string out;
    for (char32_t c : s)
      if (c != U' ') out += c;
    return out;
  };
  std::string all;
  for (const std::string& n : names) all += n;
  EXPECT_EQ(QString::fromStdU32String(squeezed(parties)).toStdString(),
            QString::fromStdString(all).remove(' ').toStdString());
  for (int i = 1; i <= 3; ++i) {
    // The expected figure is formatted with the field's own picture, so the test does not fix the
    // grouping itself. The amounts are 1234567.89, 2469135.78 and 3703703.67, and each must stand
    // unbroken in the column.
    const std::string figure(stripBlanks(
        displayText("n-20.2b", ValueKind::Number, Decimal::fromUnits(123456789 * i, 2).toString())));
    EXPECT_NE(QString::fromStdU32String(figures).toStdString().find(figure), std::string::npos)
        << figure << "\n"
        << text;
  }
  // The heading's words each whole in their cells.
  const std::string heading = QString::fromStdU32String(lines[headLine]).toStdString();
  EXPECT_NE(heading.find("Приход"), std::string::npos) << heading;
  EXPECT_NE(heading.find("Расход"), std::string::npos) << heading;
}

// ---- HTML --------------------------------------------------------------------

TEST_F(Exports, HtmlDeclaresItsCharsetAndNavigatesBetweenPages) {
  // `table` hands this path to the layout, so it is set, and the file saved, before the pages are
  // made.
  picture = (dir / "logo.png").string();
  QImage logo(20, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(QString::fromStdString(picture)));
  // Three pages keep the links apart: from page 1, next leads to page 2 and last to page 3, while
  // with two pages both would lead to page 2.
  PageList pages = table(3, true);
  HtmlReportExporter exporter;
  exporter.settings.documentName = "Прайс-лист";
  exporter.settings.navFirst = "Первый";
  exporter.settings.navLast = "Последний";
  exporter.settings.navNext = "Следующий";
  exporter.settings.navPrior = "Предыдущий";
  exporter.settings.navPage0 = "Выбрать";
  exporter.settings.navPageText = "Лист_";
  exporter.settings.navGoPage = "Загрузить";
  fs::path file = dir / "price.htm";
  std::string error;
  ASSERT_TRUE(exporter.write(pages, file.string(), &error)) << error;
  std::string html = slurp(file);
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<title>Прайс-лист</title>"), std::string::npos);
  EXPECT_NE(html.find("Прайс-лист &lt;опт &amp; розница&gt;"), std::string::npos);
  for (int p = 1; p <= 3; ++p) {
    EXPECT_NE(html.find("id=\"page" + std::to_string(p) + "\""), std::string::npos);
    EXPECT_NE(html.find(">Лист_" + std::to_string(p) + "</option>"), std::string::npos);
  }
  EXPECT_NE(html.find("<a href=\"#page2\">Следующий</a>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"#page3\">Последний</a>"), std::string::npos);
  EXPECT_NE(html.find(">Загрузить</button>"), std::string::npos);
  // The picture is copied beside the page and named relatively.
  EXPECT_NE(html.find("src=\"price_Images/1_logo.png\""), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "price_Images" / "1_logo.png"));
  // A text at its place: left and top in points.
  const auto page = pages[0].load();
  const Item* first = findText(page, "Товар №1");
  ASSERT_NE(first, nullptr);
  char place[80];
  // The expected style comes from the page's own item: left is where the text starts, not its box,
  // and both values have two decimals.
  std::snprintf(place, sizeof place, "left:%.2fpt;top:%.2fpt;", toPoints(first->textX),
                toPoints(first->box.y));
  EXPECT_NE(html.find(place), std::string::npos) << place;
}

// ---- printing ------------------------------------------------------------------

TEST_F(Exports, PrintingMakesCopiesCollatedOrNot) {
  PageList pages = table(2);
  ASSERT_EQ(pages.size(), 2u);
  struct Case {
    int copies;
    bool collate;
    std::vector<int> expected;  // the pages printed, by their number
  };
  // Three collated copies repeat the whole set; two uncollated ones repeat each page before going
  // on to the next.
  for (const Case& c :
       {Case{1, false, {1, 2}}, Case{3, true, {1, 2, 1, 2, 1, 2}}, Case{2, false, {1, 1, 2, 2}}}) {
    // The name depends only on the number of copies, which differs in each case; two cases with
    // the same number would share a file.
    fs::path out = dir / ("print-" + std::to_string(c.copies) + ".pdf");
    std::string error;
    ASSERT_TRUE(printPages(
        pages, {.title = "Проба", .copies = c.copies, .collate = c.collate, .outputFile = out.string()},
        &error))
        << error;
    std::vector<int> printed;
    for (size_t p = 1;; ++p) {
      // Past the last page pdftotext writes nothing to standard output and its message is
      // discarded, so an empty string ends the loop.
      std::string t = run("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" +
                          out.string() + "' - 2>/dev/null");
      if (t.empty()) break;
      // Page one holds rows 1 to 41 and page two 42 to 82, so row 1 marks page one and a page
      // without it counts as 2. The newline asks for the whole name, not the start of №10.
      printed.push_back(t.find("Товар №1\n") != std::string::npos ? 1 : 2);
    }
    EXPECT_EQ(printed, c.expected) << c.copies << (c.collate ? " collated" : "");
  }
}

}  // namespace
