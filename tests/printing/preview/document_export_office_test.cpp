// The preview's document exports through a real office: each taken page is
// one picture on a page of its own, a landscape report gives landscape
// pages, and the written document is announced or opened. The documents
// are read back without the office that wrote them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "officedoc/vantodoc.h"
#include "platform/report/engine.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "printing/preview/document_export.h"
#include "printing/preview/report_preview.h"
#include "tests/officedoc/office_fixture.h"
#include "tests/printing/preview/headless_report_fixture.h"
#include "tests/support/odf_reader.h"

using namespace report;
namespace fs = std::filesystem;

namespace {

class DocumentExport : public HeadlessReport {
 protected:
  void SetUp() override {
    HeadlessReport::SetUp();
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    VantoOOClassType::SetOptions(testOfficeOptions());
    SetOfficeDocumentViewer([this](const std::string& file) {
      std::lock_guard lock(shownLock);
      shown.push_back(file);
    });
  }
  void TearDown() override {
    SetOfficeDocumentViewer({});
    SetLoadExportedDocument(true);
    unsetenv("XDG_CACHE_HOME");
  }

  // A two-page landscape report printed twice: four entries, page n showing
  // "Лист n" of the report.
  int open() {
    Long row = 0;
    ReportLayout layout({.paper = {11690, 8270}, .landscape = true});
    auto& band = layout.detail(8000);
    band.field(&row, "n_4", {500, 500, 2000, 300});
    ReportEngine engine(layout);
    for (row = 1; row <= 2; ++row) engine.print(band);
    engine.finish();
    pages_ = engine.pages();
    const PageList once = pages_;
    pages_.insert(pages_.end(), once.begin(), once.end());
    thread_ = startThread([this] {
      ReportPreview preview;
      preview.nameReport = "Копии";
      preview.landscape = true;
      preview.initForReport(pages_, {});
      preview.display(100, 1, 1, 1);
    });
    return driver.waitWindow("Предварительный просмотр -> (Копии)");
  }

  // An office may take longer to start than a window to open.
  bool waitLong(const std::function<bool()>& done) {
    for (int i = 0; i < 6; ++i)
      if (driver.waitUntil(done)) return true;
    return false;
  }

  int waitBox(const std::string& caption) {
    int box = 0;
    waitLong([&] {
      for (auto& w : backend.screen().windows())
        if (w.kind == ui::WindowKind::Message) box = w.id;
      return box != 0;
    });
    EXPECT_NE(box, 0) << "no notice";
    if (box) {
      EXPECT_EQ(driver.window(box).title, caption);
    }
    return box;
  }

  // Each picture frame of the document as its size, and its pages.
  static void expectPages(const std::string& odt, size_t count) {
    std::vector<std::string> pictures = odf::read("pictures", odt);
    ASSERT_EQ(pictures.size(), count) << odt;
    for (const std::string& p : pictures) EXPECT_TRUE(p.starts_with("embedded|")) << p;
    std::vector<odf::Page> pages = odf::pages(odt);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages[0].orientation, "landscape");
    EXPECT_GT(pages[0].width, pages[0].height);
    EXPECT_EQ(pages[0].left + pages[0].right + pages[0].top + pages[0].bottom, 0);
  }

  // The page of each picture of the document as the office prints it.
  std::vector<int> picturePages(const std::string& odt) {
    const fs::path pdf = dir / "printed.pdf";
    std::ofstream(pdf, std::ios::binary) << convertIndependently(odt, "pdf", "pdf");
    std::vector<int> pages;
    FILE* p = popen(("pdfimages -list '" + pdf.string() + "' 2>/dev/null").c_str(), "r");
    char line[512];
    for (int n = 0; p && std::fgets(line, sizeof line, p); ++n)
      if (n >= 2) pages.push_back(std::atoi(line));  // after the two heading lines
    if (p) pclose(p);
    return pages;
  }

  PageList pages_;
  int thread_ = 0;
  std::mutex shownLock;
  std::vector<std::string> shown;
};

TEST_F(DocumentExport, WriterTakesTheEvenPagesAndNamesTheDocument) {
  int win = open();
  driver.press(win, "?TBARWRITER");
  int d = driver.waitWindow("Выполнить экспорт отчета в OO Writer ?");
  driver.press(d, "?OPTION4");
  driver.press(d, "?SHOWDOCUMENT");  // off: the notice instead
  driver.waitValue(d, "?SHOWDOCUMENT", "0");
  driver.press(d, "?OKBUTTON");
  int box = waitBox("Формирование OO Writer-файла");
  ASSERT_NE(box, 0);
  const std::string text = driver.messageText(box);
  driver.answer(box, ui::button::Ok);
  const std::string prefix = "Документ ", suffix = " успешно создан !";
  ASSERT_TRUE(text.starts_with(prefix) && text.ends_with(suffix)) << text;
  const std::string odt = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  EXPECT_EQ(fs::path(odt).parent_path(), dir / "cache" / "Tallix" / "Work" / "tmp");
  EXPECT_EQ(fs::path(odt).filename().string().size(), 36u + 4);
  expectPages(odt, 2);
  // One page break, before the second picture's paragraph.
  std::vector<std::string> breaks = odf::read("breaks", odt);
  EXPECT_EQ(std::count(breaks.begin(), breaks.end(), "page"), 1);
  // A picture the size of the page stays on its page.
  EXPECT_EQ(picturePages(odt), (std::vector<int>{1, 2}));
  {
    std::lock_guard lock(shownLock);
    EXPECT_TRUE(shown.empty());
  }
  driver.press(win, "?EXIT");
  EXPECT_TRUE(ended(thread_));
}

TEST_F(DocumentExport, WordWritesItsFormatAndOpensTheDocument) {
  int win = open();
  driver.key(win, key::F4);
  int d = driver.waitWindow("Выполнить экспорт отчета в MS Word ?");
  driver.press(d, "?OPTION3");
  driver.waitUntil([&] { return !driver.control(d, "?PRINTPAGE1").disabled; });
  driver.set(d, "?PRINTPAGE1", "2");
  const std::string typed = (dir / "Остатки").string();
  driver.set(d, "?WWFILENAME", typed);
  EXPECT_EQ(driver.value(d, "?SHOWDOCUMENT"), "1");
  driver.press(d, "?OKBUTTON");
  waitLong([&] {
    std::lock_guard lock(shownLock);
    return !shown.empty();
  });
  ASSERT_EQ(shown, std::vector<std::string>{typed + ".doc"});
  std::ifstream in(shown[0], std::ios::binary);
  std::string magic(8, '\0');
  in.read(magic.data(), 8);
  EXPECT_EQ(magic, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) << "MS Word's compound file";
  const std::string odt = (dir / "converted.odt").string();
  std::ofstream(odt, std::ios::binary) << convertIndependently(shown[0], "odt", "odt");
  expectPages(odt, 3);  // pages 2 to 4
  EXPECT_EQ(picturePages(shown[0]), (std::vector<int>{1, 2, 3}));
  driver.press(win, "?EXIT");
  EXPECT_TRUE(ended(thread_));
}

}  // namespace
