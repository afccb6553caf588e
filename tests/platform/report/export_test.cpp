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
#include "tests/platform/report/export_fixture.h"

using namespace report;
namespace fs = std::filesystem;

namespace {

// ---- text ------------------------------------------------------------------

TEST_F(Exports, TextPagesAreUtf8WithShadesRulesAndColumnsOfFigures) {
  PageList pages = table(2);
  ASSERT_EQ(pages.size(), 2u);
  TextReportExporter exporter;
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
  int ends = -1, rows = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_search(lines[i], m, std::regex("\\| +([0-9 ]+\\.[0-9]{2}) \\|"))) continue;
    ++rows;
    int end = int(QString::fromStdString(lines[i].substr(0, size_t(m.position(1) + m.length(1)))).size());
    if (ends < 0) ends = end;
    EXPECT_EQ(end, ends) << lines[i];
    ASSERT_GT(i, 0u);
    EXPECT_NE(lines[i - 1].find("---"), std::string::npos) << "a rule above " << lines[i];
    EXPECT_NE(lines[i].find("Товар №"), std::string::npos);
  }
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
  EXPECT_NE(second.find("Товар №" + std::to_string((11193 - 700) / 250 + 1)), std::string::npos);
}

// ---- HTML --------------------------------------------------------------------

TEST_F(Exports, HtmlDeclaresItsCharsetAndNavigatesBetweenPages) {
  picture = (dir / "logo.png").string();
  QImage logo(20, 20, QImage::Format_RGB32);
  logo.fill(Qt::red);
  ASSERT_TRUE(logo.save(QString::fromStdString(picture)));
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
  std::snprintf(place, sizeof place, "left:%.2fpt;top:%.2fpt;", toPoints(first->textX), toPoints(first->box.y));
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
  for (const Case& c : {Case{1, false, {1, 2}}, Case{3, true, {1, 2, 1, 2, 1, 2}},
                        Case{2, false, {1, 1, 2, 2}}}) {
    fs::path out = dir / ("print-" + std::to_string(c.copies) + ".pdf");
    std::string error;
    ASSERT_TRUE(printPages(pages, {.title = "Проба", .copies = c.copies, .collate = c.collate,
                                   .outputFile = out.string()},
                           &error))
        << error;
    std::vector<int> printed;
    for (size_t p = 1;; ++p) {
      std::string t = run("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" +
                          out.string() + "' - 2>/dev/null");
      if (t.empty()) break;
      printed.push_back(t.find("Товар №1\n") != std::string::npos ? 1 : 2);
    }
    EXPECT_EQ(printed, c.expected) << c.copies << (c.collate ? " collated" : "");
  }
}

}  // namespace
