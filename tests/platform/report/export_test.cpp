// The HTML, text and picture exports and printing, read back from the files.
#include <filesystem>
#include <fstream>
#include <regex>

#include <QFile>
#include <QImage>

#include "platform/report/engine.h"
#include "platform/report/html_export.h"
#include "platform/report/page_pictures.h"
#include "platform/report/printing.h"
#include "platform/report/text_export.h"
#include "report_fixture.h"

using namespace report;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) pclose(p);
  return out;
}

class Exports : public ReportTest {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("report-exports-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A ruled table of three rows on each of `pages` pages, with a filled box.
  PageList table(int pages, bool withImage = false) {
    layout = std::make_unique<ReportLayout>(PageSetup{.font = {.name = "Arial", .size = 10}});
    auto& head = layout->pageHeader(700);
    head.box({0, 0, 6000, 400}, {.fill = 0x000000});
    head.text("Прайс-лист <опт & розница>", {100, 450, 5000, 200});
    if (withImage) head.image(picture, {6200, 0, 500, 500});
    auto& row = layout->detail(250);
    row.line({0, 0, 6000, 0});
    row.line({0, 0, 0, 250});
    row.line({4000, 0, 0, 250});
    row.line({6000, 0, 0, 250});
    row.field(&name, "s40", {100, 30, 3800, 200});
    row.field(&price, "n12.2", {4000, 30, 1900, 200});
    row.check("в наличии", &inStock, {6100, 30, 1500, 200});
    engine = std::make_unique<ReportEngine>(*layout);
    const Mil perPage = 11193 - 700;
    for (int i = 0; i < pages * int(perPage / 250); ++i) {
      name = "Товар №" + std::to_string(i + 1);
      price = Decimal::fromUnits(100000 + i, 2);
      inStock = i % 2;
      engine->print(row);
    }
    engine->finish();
    return engine->pages();
  }

  fs::path dir;
  std::string picture;
  std::string name;
  Decimal price;
  Byte inStock = 0;
  std::unique_ptr<ReportLayout> layout;
  std::unique_ptr<ReportEngine> engine;
};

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
  const Item* first = findText(pages[0].load(), "Товар №1");
  ASSERT_NE(first, nullptr);
  char place[80];
  std::snprintf(place, sizeof place, "left:%.2fpt;top:%.2fpt;", toPoints(first->textX), toPoints(first->box.y));
  EXPECT_NE(html.find(place), std::string::npos) << place;
}

// ---- pictures in HTML ------------------------------------------------------------

TEST_F(Exports, PicturesInHtmlNeverOverwriteAnEarlierExport) {
  PageList pages = table(2);
  pages.push_back(pages[0]);  // a second copy of page 1
  PicturesExport first = exportPagesAsPictures(pages, dir.string());
  ASSERT_TRUE(first.ok()) << first.error;
  std::string firstHtml = slurp(first.html);
  EXPECT_NE(firstHtml.find("<meta charset=\"utf-8\">"), std::string::npos);
  ASSERT_EQ(first.pictures.size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    std::string png = first.pictures[size_t(i - 1)];
    EXPECT_TRUE(png.ends_with("_" + std::to_string(i) + ".png"));
    EXPECT_EQ(png.substr(0, png.rfind('_')), first.html.substr(0, first.html.size() - 4));
    // A link that a browser on Linux opens, and valid attributes.
    EXPECT_NE(firstHtml.find("<p><img src=\"file://" + png + "\" width=\"794\" height=\"1123\" alt=\"Страница " +
                             std::to_string(i) + "\"></p>"),
              std::string::npos)
        << firstHtml;
    EXPECT_EQ(QImage(QString::fromStdString(png)).width(), 1240);
  }
  EXPECT_EQ(fs::path(first.html).filename().string().size(), 12u);  // eight digits and ".htm"

  // The same pages again: new names, the first export untouched.
  for (int i = 0; i < 5; ++i) {
    PicturesExport again = exportPagesAsPictures(pages, dir.string());
    ASSERT_TRUE(again.ok());
    EXPECT_NE(again.html, first.html);
  }
  EXPECT_EQ(slurp(first.html), firstHtml);
}

TEST_F(Exports, PicturesInHtmlStopAtAFileThatCannotBeMade) {
  PageList pages = table(1);
  // A "folder" that is a file: nothing can be made in it.
  fs::path notAFolder = dir / "file";
  std::ofstream(notAFolder) << "x";
  PicturesExport result = exportPagesAsPictures(pages, notAFolder.string());
  EXPECT_EQ(result.failure, PicturesExport::Failure::CreateHtml);
  EXPECT_FALSE(result.error.empty());
  EXPECT_TRUE(result.pictures.empty());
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
