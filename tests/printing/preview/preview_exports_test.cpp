// The preview's toolbar and its exports as a user works them: the buttons
// in their order, saving with its progress window page by page, and the
// pictures in HTML going on past a page that cannot be written, into the
// program's own temporary folder.

#include <QImage>
#include <atomic>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include "core/work_files.h"
#include "officedoc/vantodoc.h"
#include "platform/report/engine.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "printing/preview/document_export.h"
#include "printing/preview/page_pictures.h"
#include "printing/preview/report_preview.h"
#include "tests/officedoc/recording_fake.h"
#include "tests/printing/preview/headless_report_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/shared_value.h"

using namespace report;
namespace fs = std::filesystem;

namespace {

// An exporter that stops after each page until the test lets it go on, so
// that the progress window can be read in between.
class SteppedExporter : public ReportExporter {
 public:
  std::string name() const override { return "Текст"; }
  std::string filter() const override { return "Текст|*.txt"; }
  std::string extension() const override { return "txt"; }
  std::string outputFile() const override { return {}; }
  bool write(const PageList& pages, const std::string& path, std::string*) override {
    for (size_t i = 1; i <= pages.size(); ++i) {
      pageDone(i, pages.size());
      while (allowed < int(i)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::ofstream(path) << pages.size();
    outputs_ = {path};
    return true;
  }
  std::atomic<int> allowed{0};
};

class PreviewExports : public HeadlessReport {
 protected:
  void SetUp() override {
    HeadlessReport::SetUp();
    // The program's temporary folder lies under the cache folder.
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  }
  void TearDown() override {
    setDocumentOpener(nullptr);
    unsetenv("XDG_CACHE_HOME");
  }

  // Three small pages; with `heavy` the second one carries a picture of
  // noise, which makes its page picture far bigger than the others.
  void makePages(bool heavy) {
    std::string noise = (dir / "noise.png").string();
    if (heavy) {
      QImage img(600, 450, QImage::Format_RGB32);
      std::mt19937 rng(7);
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, rng() & 0xffffff);
      ASSERT_TRUE(img.save(QString::fromStdString(noise)));
    }
    Long row = 0;
    ReportLayout layout(
        {.paper = {4000, 3000}, .landscape = true, .left = 100, .top = 100, .right = 100, .bottom = 100});
    auto& plain = layout.detail(2600);
    plain.field(&row, "n_4", {0, 0, 1000, 200});
    auto& noisy = layout.detail(2600);
    noisy.field(&row, "n_4", {0, 0, 1000, 200});
    if (heavy) noisy.image(noise, {0, 200, 3800, 2400});
    ReportEngine engine(layout);
    for (row = 1; row <= 3; ++row) engine.print(row == 2 ? noisy : plain);
    engine.finish();
    pages_ = engine.pages();
  }

  int open(std::vector<ReportExporter*> targets = {}) {
    thread_ = startThread([this, targets] {
      ReportPreview preview;
      preview.nameReport = "Остатки";
      preview.initForReport(pages_, targets);
      preview.display(100, 1, 1, 1);
    });
    return driver.waitWindow("Предварительный просмотр -> (Остатки)");
  }
  void close(int win) {
    driver.press(win, "?EXIT");
    EXPECT_TRUE(ended(thread_));
  }

  PageList pages_;
  int thread_ = 0;
};

TEST_F(PreviewExports, TheToolbarHoldsItsButtonsInTheirOrder) {
  makePages(false);
  int win = open();
  std::vector<std::string> bar;
  const ui::WindowSpec w = driver.window(win);
  int row = driver.control(win, "?TBARZOOM").parent;
  for (const auto& c : w.controls)
    if (c.parent == row && c.kind != ui::ControlKind::Stretch)
      bar.push_back(c.name.empty() ? c.text : c.name);
  EXPECT_EQ(bar,
            (std::vector<std::string>{"?TBARZOOM", "?TBARPRINT", "?TBAREXIT", "?TBARPRINTCURRENT",
                                      "?TPAGESTOPRINT", "Лист:", "?CURRENTPAGE", "Раскладка:", "?PAGESACROSS",
                                      "?PAGESDOWN", "?TBARWORD", "?TBARWRITER", "?TBAREXP"}));
  close(win);
}

TEST_F(PreviewExports, SavingShowsItsProgressPageByPage) {
  makePages(false);
  SteppedExporter text;
  int win = open({&text});
  driver.press(win, "?TBAREXP");
  std::string file = (dir / "ostatki.txt").string();
  driver.answerFile(driver.waitFileDialog(), file);
  int progress = driver.waitWindow("Сохранение отчета ...");
  EXPECT_EQ(driver.text(progress, "?FILE"), file);
  driver.waitText(progress, "?PROGRESS:PCTTEXT", "Выполнено 33%");
  EXPECT_EQ(driver.text(progress, "?PROGRESS:USERSTRING"), "Сохранение листа 2 из 3");
  EXPECT_EQ(driver.control(progress, "?PROGRESS:THERMOMETER").value, "33");
  text.allowed = 1;
  driver.waitText(progress, "?PROGRESS:PCTTEXT", "Выполнено 66%");
  text.allowed = 3;
  driver.waitClosed(progress);
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(driver.isOpen(win)) << "the preview stays open";
  close(win);
}

TEST_F(PreviewExports, PicturesGoOnPastAPageThatCannotBeWrittenInTheProgramsTemporaryFolder) {
  makePages(true);
  SharedValue<std::string> opened;
  setDocumentOpener([&](const std::string& html) {
    opened = html;
    return true;
  });
  int win = open();
  // Files of the process stop at 100 KB: the noisy page's picture cannot
  // be written, the other pages' can.
  FileSizeLimit limit(100 * 1024);
  driver.press(win, "?EXP");
  int box = driver.waitMessage("Ошибка копирования листов отчета");
  limit.lift();
  const std::string text = driver.messageText(box);
  EXPECT_TRUE(text.starts_with(" Не удалось записать лист 2 отчета в файл " + TempFolder())) << text;
  EXPECT_TRUE(text.ends_with("_2.png:\n файл слишком велик !")) << text;
  driver.answer(box, ui::button::Ok);
  ASSERT_TRUE(driver.waitUntil([&] { return !opened.get().empty(); }));
  const std::string shown = opened.get();
  EXPECT_EQ(fs::path(shown).parent_path().string() + "/", TempFolder());
  std::string base = shown.substr(0, shown.size() - 4);
  EXPECT_TRUE(fs::exists(base + "_1.png"));
  EXPECT_FALSE(fs::exists(base + "_2.png"));
  EXPECT_TRUE(fs::exists(base + "_3.png"));
  close(win);
}

TEST_F(PreviewExports, PicturesNoProgramOpensAreToldWithTheirFile) {
  makePages(false);
  SharedValue<std::string> offered;
  setDocumentOpener([&](const std::string& html) {
    offered = html;
    return false;  // no browser on the desktop
  });
  int win = open();
  driver.press(win, "?EXP");
  int box = driver.waitMessage("Просмотр отчета");
  const std::string html = offered.get();
  ASSERT_FALSE(html.empty());
  EXPECT_TRUE(fs::exists(html));
  EXPECT_EQ(
      driver.messageText(box),
      " Не найдена программа для просмотра HTML: отчет не открыт.\n\n Он сохранен в файле " + html + " !");
  driver.answer(box, ui::button::Ok);
  driver.waitClosed(box);
  EXPECT_TRUE(driver.isOpen(win));
  close(win);
}

TEST_F(PreviewExports, TheWriterDialogBoundsItsRangeAndExportsNothingOnNo) {
  makePages(false);
  int win = open();
  driver.key(win, key::F7);
  int d = driver.waitWindow("Выполнить экспорт отчета в OO Writer ?");
  EXPECT_EQ(driver.control(d, "?OPTIONPAGE").text, " Cтраницы ");
  EXPECT_EQ(driver.value(d, "?OPTIONPAGE"), "1");
  EXPECT_EQ(driver.text(d, "?WWFILENAME"), "36-значный GUID");
  EXPECT_TRUE(driver.control(d, "?WWFILENAME").disabled);
  EXPECT_EQ(driver.control(d, "?SHOWDOCUMENT").text, "Загрузить документ в OpenOffice.org Writer");
  EXPECT_EQ(driver.value(d, "?PRINTPAGE1"), "1");
  EXPECT_EQ(driver.value(d, "?PRINTPAGE2"), "3");
  EXPECT_THROW(driver.set(d, "?PRINTPAGE1", "2"), ui::DriverError) << "the range waits for its radio";

  driver.press(d, "?OPTION3");
  driver.waitUntil([&] { return !driver.control(d, "?PRINTPAGE1").disabled; });
  driver.set(d, "?PRINTPAGE1", "2");
  driver.waitUntil([&] { return driver.control(d, "?PRINTPAGE2").min == "2"; });
  EXPECT_THROW(driver.set(d, "?PRINTPAGE2", "1"), ui::DriverError) << "\"по\" stays at or above \"с\"";
  driver.set(d, "?PRINTPAGE2", "2");
  driver.waitUntil([&] { return driver.control(d, "?PRINTPAGE1").max == "2"; });
  EXPECT_THROW(driver.set(d, "?PRINTPAGE1", "3"), ui::DriverError);
  driver.press(d, "?OPTION4");
  driver.waitUntil([&] { return driver.control(d, "?PRINTPAGE1").disabled; });
  EXPECT_TRUE(driver.control(d, "?PRINTPAGE2").disabled);

  driver.press(d, "?CANCELBUTTON");
  driver.waitClosed(d);
  EXPECT_TRUE(driver.isOpen(win));
  EXPECT_FALSE(driver.isBlocked(win)) << "no progress window, no notice";
  close(win);
}

TEST_F(PreviewExports, TheWordDialogOffersANewNumberedFileEachTimeAndWantsOne) {
  makePages(false);
  int win = open();
  std::vector<std::string> offered;
  for (int i = 0; i < 2; ++i) {
    driver.press(win, i == 0 ? "?TBARWORD" : "?WORD");
    int d = driver.waitWindow("Выполнить экспорт отчета в MS Word ?");
    EXPECT_FALSE(driver.control(d, "?WWFILENAME").disabled);
    EXPECT_EQ(driver.control(d, "?SHOWDOCUMENT").text, "Загрузить документ в MS Word");
    offered.push_back(driver.text(d, "?WWFILENAME"));
    EXPECT_TRUE(std::regex_match(offered.back(), std::regex("[0-9]{8}\\.doc"))) << offered.back();
    driver.press(d, "?CANCELBUTTON");
    driver.waitClosed(d);
  }
  EXPECT_NE(offered[0], offered[1]);
  // A document without a name is not made: the name is asked for.
  driver.press(win, "?WORD");
  int d = driver.waitWindow("Выполнить экспорт отчета в MS Word ?");
  driver.set(d, "?WWFILENAME", "");
  driver.focus(d, "?SHOWDOCUMENT");
  driver.press(d, "?OKBUTTON");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.focused(d) == driver.control(d, "?WWFILENAME").id; }));
  EXPECT_TRUE(driver.isOpen(d));
  driver.press(d, "?CANCELBUTTON");
  driver.waitClosed(d);
  close(win);
}

TEST_F(PreviewExports, AOnePageReportOffersNoPageChoice) {
  Long row = 1;
  ReportLayout layout({.paper = {4000, 3000}});
  auto& band = layout.detail(200);
  band.field(&row, "n_4", {0, 0, 1000, 200});
  ReportEngine engine(layout);
  engine.print(band);
  engine.finish();
  pages_ = engine.pages();
  int win = open();
  driver.key(win, key::F4);
  int d = driver.waitWindow("Выполнить экспорт отчета в MS Word ?");
  EXPECT_TRUE(driver.control(d, "?OPTIONPAGE").disabled);
  EXPECT_THROW(driver.press(d, "?OPTION2"), ui::DriverError);
  driver.press(d, "?CANCELBUTTON");
  driver.waitClosed(d);
  close(win);
}

// Without an office the document cannot be made, and the user is told so,
// the Word export as well as the Writer one.
TEST_F(PreviewExports, WithoutAnOfficeEachExportSaysSo) {
  makePages(false);
  OfficeOptions none;
  none.programFolder = (dir / "no-office").string();
  VantoOOClassType::SetOptions(none);
  int win = open();
  for (const char* command : {"?WRITER", "?WORD"}) {
    SCOPED_TRACE(command);
    driver.press(win, command);
    int d = driver.waitWindow(command == std::string("?WORD") ? "Выполнить экспорт отчета в MS Word ?"
                                                              : "Выполнить экспорт отчета в OO Writer ?");
    driver.press(d, "?OKBUTTON");
    int box = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(box), " Неудачная попытка запуска OpenOffice.org Writer !");
    driver.answer(box, ui::button::Ok);
    driver.waitUntil([&] { return !driver.isBlocked(win); });
  }
  VantoOOClassType::SetOptions(OfficeOptions());
  close(win);
}

// A Word document is never written over one of the same name unasked.
TEST_F(PreviewExports, TheWordExportAsksBeforeReplacingAFile) {
  makePages(false);
  const fs::path existing = dir / "Остатки.doc";
  std::ofstream(existing) << "keep";
  int win = open();
  driver.press(win, "?TBARWORD");
  int d = driver.waitWindow("Выполнить экспорт отчета в MS Word ?");
  driver.set(d, "?WWFILENAME", (dir / "Остатки").string());
  driver.press(d, "?OKBUTTON");
  int box = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.messageText(box), " Файл " + existing.string() + " уже есть.\nЗаменить его ?");
  driver.answer(box, ui::button::No);
  driver.waitClosed(box);
  EXPECT_FALSE(driver.isBlocked(win)) << "no progress window: nothing is written";
  std::string kept;
  std::ifstream(existing) >> kept;
  EXPECT_EQ(kept, "keep");
  close(win);
}

// A page the office does not take is told, and the document is not
// announced as made.
TEST_F(PreviewExports, APageTheDocumentRefusesIsTold) {
  makePages(false);
  fake::Installed office;
  auto& s = *office.state;
  s.answer("createInstance(com.sun.star.frame.Desktop)", fake::Answer::object("desktop"));
  s.answer("LoadComponentFromURL", fake::Answer::object("doc"));
  s.answer("getCurrentController", fake::Answer::object("ctrl"));
  s.answer("doc.getText", fake::Answer::object("text"));
  s.answer("createTextCursor", fake::Answer::object("cursor"));
  s.answer("getViewCursor", fake::Answer::object("view"));
  s.answer("createInstance(com.sun.star.drawing.GraphicObjectShape)", fake::Answer::nothing());
  SetLoadExportedDocument(false);
  int win = open();
  driver.press(win, "?TBARWRITER");
  int d = driver.waitWindow("Выполнить экспорт отчета в OO Writer ?");
  driver.press(d, "?OKBUTTON");
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box), " Не удалось вставить лист 1 отчета в документ !");
  driver.dismiss(box);
  EXPECT_TRUE(driver.waitUntil([&] { return !driver.isBlocked(win); })) << "no notice of a document made";
  SetLoadExportedDocument(true);
  close(win);
}

}  // namespace
