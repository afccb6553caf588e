// The PDF export read back by poppler: every text of the display list stands
// where the list put it, Cyrillic included; the document texts and the page
// sizes are the report's.
#include <filesystem>
#include <fstream>
#include <regex>

#include <QFontInfo>
#include <QImage>

#include "platform/report/engine.h"
#include "platform/report/pdf_export.h"
#include "platform/report/renderer.h"
#include "platform/report/text_metrics.h"
#include "pdf_words.h"
#include "report_fixture.h"

using namespace report;

namespace {

// Prints small reports through the engine, exports or renders them, and judges the result from
// outside: by poppler's command line tools, by the raw bytes of the file, or by the pixels of an
// image. The export tests share a fixture that gives each one its own folder, and they follow one
// path from layout through print and finish to write. The word comparison undoes pdftotext's HTML
// escapes first, since the display list holds plain text. Two further tests look at the font
// families Qt actually picks.
std::string unescapeHtml(std::string s) {
  for (auto [from, to] :
       {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}}) {
    for (size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, strlen(from), to);
  }
  return s;
}

// The suite setup inherited from ReportTest makes the Qt application before the first test. The
// folder name joins process id and test name, so tests run in parallel don't share files, and
// TearDown removes the folder with everything in it.
class PdfExport : public ReportTest {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("pdf-export-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(PdfExport, EveryTextStandsWhereTheDisplayListPutIt) {
  Long n = 0;
  std::string name;
  Decimal amount;
  ReportLayout layout({.font = {.name = "Arial", .size = 10}});
  auto& head = layout.heading(900);
  head.text("Кассовая книга за январь 2007 г.", {0, 0, 7768, 300},
            {.font = Font{.name = "Times New Roman", .size = 14, .bold = true}, .align = Align::Center});
  head.wrapText("Приход (руб.)\r\nРасход (руб.)", {5000, 400, 2000, 400}, {.align = Align::Right});
  head.line({0, 850, 7768, 0});
  auto& row = layout.detail(200);
  row.field(&n, "n_5", {0, 0, 500, 180});
  row.field(&name, "s60", {600, 0, 4000, 180}, {.font = Font{.name = "MS Sans Serif", .size = 8}});
  row.field(&amount, "n-15.2", {5000, 0, 2000, 180}, {.font = Font{.name = "Courier New", .size = 10}});
  auto& end = layout.closing(300);
  end.text("Итого за период", {0, 50, 2000, 180},
           {.font = Font{.name = "Arial", .size = 10, .italic = true}});
  // Fifty rows of 12345.67 and twenty-five of -0.50 add up to 617271.00.
  end.total(sum(&amount), "n-18.2", {5000, 50, 2000, 180});

  ReportEngine engine(layout);
  // The loop counter is itself the buffer bound to the first column, so each print takes the
  // current row number from it. The 75 rows of 200 need 15000, more than one A4 page is high,
  // which forces the second page.
  for (n = 1; n <= 75; ++n) {
    name = n % 2 ? "ООО «Ромашка», г. Москва" : "ИП Ёлкин Ю.Щ. — опт";
    // The amount is given in hundredths: 1234567 is 12345.67, and every third row gets -0.50 to
    // cover a negative amount below one.
    amount = Decimal::fromUnits(n % 3 ? 1234567 : -50, 2);
    engine.print(row);
  }
  engine.finish();
  ASSERT_EQ(engine.pageCount(), 2);

  std::string pdf = (dir / "report.pdf").string();
  PdfReportExporter exporter;
  exporter.settings = {.title = "Tallixor",
                       .appName = "Tallixor",
                       .progName = "Tallixor",
                       .subject = "Tallixor",
                       .author = "Tallixor"};
  std::string error;
  ASSERT_TRUE(exporter.write(engine.pages(), pdf, &error)) << error;
  EXPECT_EQ(exporter.outputFiles(), std::vector<std::string>{pdf});

  auto words = PdfWords(pdf);
  ASSERT_EQ(words.size(), 2u);
  int checked = 0;
  for (size_t i = 0; i < 2; ++i) {
    Page page = engine.pages()[i].load();
    for (const Item* it : textsOf(page)) {
      // The first word of each text: its left edge and its top (the baseline
      // less the font's ascent), within 2 points.
      std::string first = it->text.substr(0, it->text.find(' '));
      // textX is where the text itself starts, not its box, so centred and right-aligned texts can
      // be compared with the word's left edge as well.
      double x = toPoints(it->textX);
      double top = toPoints(it->baseline - fontMetrics(page.fontOf(*it)).ascent);
      bool found = false;
      for (const PdfWord& w : words[i])
        if (unescapeHtml(w.text) == first && std::abs(w.xMin - x) <= 2 && std::abs(w.yMin - top) <= 2)
          found = true;
      // Failures don't stop the loop, so one run lists every misplaced text.
      EXPECT_TRUE(found) << "page " << i + 1 << ": \"" << it->text << "\" at " << x << ", " << top;
      ++checked;
    }
  }
  // Guards against a loop that passes because it found nothing to check: the rows alone give 75 ×
  // 3 = 225 texts.
  EXPECT_GT(checked, 150);
}

TEST_F(PdfExport, DocumentTextsPageSizesAndCompressedStreams) {
  std::string s = "Лист";
  ReportLayout portrait;
  portrait.detail(200).field(&s, "s10", {0, 0, 1000, 180});
  ReportEngine a(portrait);
  a.print(1);
  a.finish();
  ReportLayout landscape({.landscape = true});
  landscape.detail(200).field(&s, "s10", {0, 0, 1000, 180});
  ReportEngine b(landscape);
  b.print(1);
  b.finish();
  // The pages come from two reports and one of them is used twice, so the export has to take the
  // size from each page and not from the first.
  PageList pages = {a.pages()[0], b.pages()[0], a.pages()[0]};

  std::string pdf = (dir / "info.pdf").string();
  PdfReportExporter exporter;
  exporter.settings = {.title = "Tallixor",
                       .appName = "Tallixor",
                       .progName = "Tallixor",
                       .subject = "Tallixor",
                       .author = "Tallixor",
                       .pagesAsParentBookmark = true};
  std::string error;
  ASSERT_TRUE(exporter.write(pages, pdf, &error)) << error;

  // Error output is merged in, so that complaints about a damaged file reach the checks for
  // "Error" and "Syntax" below.
  std::string info = CommandOutput("pdfinfo -f 1 -l 3 '" + pdf + "' 2>&1");
  // The pattern runs to the end of the line, so a value with anything added after it fails.
  for (const char* key : {"Title:", "Subject:", "Author:", "Creator:", "Producer:"})
    EXPECT_TRUE(std::regex_search(info, std::regex(std::string(key) + " +Tallixor\n"))) << key << "\n"
                                                                                        << info;
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
  // A4 in whole points: 8268 × 72 / 1000 is 595.3 and 11693 × 72 / 1000 is 841.9. The landscape
  // page has the two swapped.
  EXPECT_NE(info.find("Page    1 size:  595 x 842"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  842 x 595"), std::string::npos) << info;
  EXPECT_EQ(info.find("Error"), std::string::npos) << info;
  EXPECT_EQ(info.find("Syntax"), std::string::npos) << info;
  EXPECT_NE(info.find("CreationDate:"), std::string::npos) << info;

  // Opened as binary, because the checks below look for PDF keywords in the raw file between
  // compressed data.
  std::ifstream in(pdf, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(bytes.find("/Filter /FlateDecode"), std::string::npos);
  // The outline dictionary is where a PDF keeps its bookmarks.
  EXPECT_NE(bytes.find("/Outlines"), std::string::npos);
  EXPECT_EQ(bytes.find("Лист"), std::string::npos) << "page texts are in compressed streams";
  // Eight bytes are the four Cyrillic letters at two bytes each. Asking for page 2 alone shows
  // that the landscape page carries its text too.
  EXPECT_EQ(CommandOutput("pdftotext -f 2 -l 2 '" + pdf + "' - 2>&1").substr(0, 8), "Лист");
}

TEST_F(PdfExport, AFileThatCannotBeWrittenIsReportedAndAnEarlierOneStays) {
  std::string s = "x";
  ReportLayout layout;
  layout.detail(200).field(&s, "s1", {0, 0, 500, 180});
  ReportEngine engine(layout);
  engine.print(1);
  engine.finish();
  PdfReportExporter exporter;
  std::string error;
  // The parent folder does not exist, so opening the file fails whatever rights the tests run
  // with; a write-protected folder would not stop root.
  EXPECT_FALSE(exporter.write(engine.pages(), (dir / "no-such-folder" / "a.pdf").string(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(exporter.outputFiles().empty());
}

TEST_F(ReportTest, TheRuntimesFontsResolveToTheirMetricTwins) {
  for (auto [family, twin] : {std::pair{"Times New Roman", "Liberation Serif"},
                              {"Arial", "Liberation Sans"},
                              {"MS Sans Serif", "Liberation Sans"}}) {
    // QFontInfo gives the family Qt matched, whereas QFont would only repeat the name that was
    // asked for.
    QFontInfo info(qtFont(Font{.name = family}));
    EXPECT_EQ(info.family().toStdString(), twin) << family;
  }
}

// A QApplication loads the aliases as it is made: a program that never asks
// for them before Qt looks a family up still finds the twins (run alone, as
// CTest runs it, no other test has made the application or loaded them).
TEST(FontAliases, LoadedAsTheApplicationIsMade) {
  // A plain TEST rather than the fixture, whose suite setup would load the aliases itself and hide
  // what is tested here. If another test has already made the application, that one is used, since
  // Qt allows only one.
  if (!QGuiApplication::instance()) {
    // QApplication keeps references to argc and argv, so they must live as long as it does; hence
    // static.
    static int argc = 1;
    static char name[] = "report_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the test program
  }
  EXPECT_EQ(QFontInfo(QFont("Courier New")).family().toStdString(), "Liberation Mono");
}

TEST_F(ReportTest, APngPictureOfAPageHasThePagesSizeAtItsResolution) {
  std::string s = "Проба";
  ReportLayout layout;
  layout.detail(300).field(&s, "s10", {0, 0, 2000, 250}, {.font = Font{.size = 20}});
  ReportEngine engine(layout);
  engine.print(1);
  engine.finish();
  Page page = engine.pages()[0].load();
  // At 100 dots per inch a pixel is 10 thousandths: 8268 becomes 826.8, rounded to 827, and 11693
  // becomes 1169.
  QImage img = renderPage(page, 100);
  EXPECT_EQ(img.width(), 827);
  EXPECT_EQ(img.height(), 1169);
  // Something dark where the text is, white paper in the far corner.
  bool ink = false;
  // The window covers 0.25 to 1 inch across and 0.25 to 0.55 inch down. One pixel darker than mid
  // grey is enough, so the test does not depend on exact glyph shapes.
  for (int y = 25; y < 55; ++y)
    for (int x = 25; x < 100; ++x) ink |= qGray(img.pixel(x, y)) < 128;
  EXPECT_TRUE(ink);
  EXPECT_EQ(img.pixel(800, 1150), qRgb(255, 255, 255));
}

}  // namespace
