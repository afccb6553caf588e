// The preview on Qt (offscreen): the page drawn in the window, its menus,
// the whole-page view in the room the window has, and a click into a page
// through the widgets, the toolbar and the saving's windows. Pictures for
// review go to screenshots/.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <QApplication>
#include <QMenuBar>
#include <QScrollArea>

#include "platform/report/engine.h"
#include "printing/preview/report_preview.h"
#include "platform/ui/keys.h"
#include "tests/platform/report/report_fixture.h"
#include "tests/platform/ui/qt/qt_fixture.h"

using namespace report;

namespace {

class PreviewOnQt : public QtUi {
 protected:
  static void SetUpTestSuite() { ensureGuiApplication(); }

  // Three landscape pages, each with a framed heading and its number.
  static PageList makePages() {
    Long row = 0;
    ReportLayout layout({.paper = {6000, 4500},
                         .landscape = true,
                         .left = 300,
                         .top = 300,
                         .right = 300,
                         .bottom = 300,
                         .font = {.name = "Arial", .size = 12}});
    auto& detail = layout.detail(3800);
    detail.box({0, 0, 5400, 600}, {.fill = 0xeeeeee});
    detail.text("Ведомость остатков", {200, 150, 4000, 300},
                {.font = Font{.name = "Arial", .size = 16, .bold = true}});
    detail.field(&row, "n~Лист ~_3", {200, 900, 2000, 250});
    detail.line({0, 1300, 5400, 0});
    ReportEngine engine(layout);
    for (row = 1; row <= 3; ++row) engine.print(detail);
    engine.finish();
    return engine.pages();
  }

  void settle() {
    for (int i = 0; i < 30; ++i) QApplication::processEvents();
  }
  void shoot(int win, const std::string& name) {
    settle();
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(backend->screenshot(win, "screenshots/" + name + ".png"));
  }
  // Dark pixels in the view's picture as drawn: the page's text and lines.
  int darkPixels(QScrollArea* view) {
    QImage drawn = view->widget()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) dark += qGray(drawn.pixel(x, y)) < 80;
    return dark;
  }

  PageList pages_ = makePages();
};

TEST_F(PreviewOnQt, ThePageIsDrawnAndAClickInTheWholeViewOpensAPage) {
  int thread = startThread([this] {
    ReportPreview preview;
    preview.nameReport = "Ведомость";
    preview.initForReport(pages_, {});
    preview.display(100, 1, 1, 1);
  });
  int win = driver.waitWindow("Предварительный просмотр -> (Ведомость)");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  driver.resize(win, 900, 640);
  QScrollArea* view = backend->widget(win)->findChild<QScrollArea*>();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(driver.waitUntil([&] { return view->widget()->width() > 100; }));
  EXPECT_GT(darkPixels(view), 500) << "the page is on the screen, not a blank";
  auto* bar = backend->widget(win)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->actions()[0]->text(), "&Операции");
  EXPECT_EQ(bar->actions()[1]->text(), "П&росмотр");
  shoot(win, "preview_page");

  // The whole-page view, two pages across, drawn for the room it has.
  driver.chooseItem(win, "?ZOOMMENU", 1);
  driver.waitText(win, "?STATUS3", "Масштаб: Весь лист");
  driver.set(win, "?PAGESACROSS", "2");
  driver.waitText(win, "?STATUS2", "Лист 1-2 из 3");
  ASSERT_TRUE(driver.waitUntil([&] {
    auto p = driver.control(win, "?PAGEVIEW").bitmap;
    QSize room = view->maximumViewportSize();
    return p && p->width == room.width() && p->height == room.height();
  }));
  shoot(win, "preview_whole");
  // A click on the second page, through the widgets.
  auto p = driver.control(win, "?PAGEVIEW").bitmap;
  driver.click(win, "?PAGEVIEW", p->width * 3 / 4, p->height / 4, key::MouseLeft);
  driver.waitText(win, "?STATUS2", "Лист 2 из 3");
  EXPECT_EQ(driver.text(win, "?STATUS3"), "Масштаб: 100%");
  shoot(win, "preview_page_two");
  driver.press(win, "?EXIT");
  EXPECT_TRUE(ended(thread));
}

// An exporter that waits after its first page, so that its progress window
// can be looked at.
class HeldExporter : public ReportExporter {
 public:
  std::string name() const override { return "Текст"; }
  std::string filter() const override { return "Текст|*.txt"; }
  std::string extension() const override { return "txt"; }
  std::string outputFile() const override { return {}; }
  bool write(const PageList& pages, const std::string&, std::string*) override {
    for (size_t i = 1; i <= pages.size(); ++i) {
      pageDone(i, pages.size());
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  std::atomic<bool> go{false};
};

TEST_F(PreviewOnQt, TheToolbarAndTheSavingsChooserAndProgress) {
  HeldExporter text, other;
  int thread = startThread([&] {
    ReportPreview preview;
    preview.nameReport = "Ведомость";
    preview.initForReport(pages_, {&text, &other});
    preview.display(100, 1, 1, 1);
  });
  int win = driver.waitWindow("Предварительный просмотр -> (Ведомость)");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  driver.resize(win, 900, 640);
  shoot(win, "preview_toolbar");
  driver.press(win, "?SAVEAS");
  int chooser = driver.waitWindow("Сохранение отчета");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(chooser) != nullptr; }));
  shoot(chooser, "preview_save_chooser");
  driver.press(chooser, "?OK");
  int files = driver.waitFileDialog();
  driver.answerFile(files, (std::filesystem::temp_directory_path() / "vedomost.txt").string());
  int progress = driver.waitWindow("Сохранение отчета ...");
  driver.waitText(progress, "?PROGRESS:PCTTEXT", "Выполнено 33%");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(progress) != nullptr; }));
  shoot(progress, "preview_save_progress");
  text.go = true;
  driver.waitClosed(progress);
  driver.press(win, "?EXIT");
  EXPECT_TRUE(ended(thread));
}

TEST_F(PreviewOnQt, TheDocumentExportsDialog) {
  int thread = startThread([&] {
    ReportPreview preview;
    preview.nameReport = "Ведомость";
    preview.initForReport(pages_, {});
    preview.display(100, 1, 1, 1);
  });
  int win = driver.waitWindow("Предварительный просмотр -> (Ведомость)");
  for (const char* kind : {"Word", "Writer"}) {
    driver.key(win, kind == std::string("Word") ? key::F4 : key::F7);
    int d = driver.waitWindow(kind == std::string("Word") ? "Выполнить экспорт отчета в MS Word ?"
                                                          : "Выполнить экспорт отчета в OO Writer ?");
    ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(d) != nullptr; }));
    driver.press(d, "?OPTION3");
    driver.waitUntil([&] { return !driver.control(d, "?PRINTPAGE1").disabled; });
    shoot(d, std::string("preview_export_") + kind);
    driver.press(d, "?CANCELBUTTON");
    driver.waitClosed(d);
  }
  driver.press(win, "?EXIT");
  EXPECT_TRUE(ended(thread));
}

}  // namespace
