// The preview's page view as a user works it: the current page as a
// picture at its zoom, the whole-page view drawn into the room the window
// gives it, clicks into and out of a page, the zoom popup at the right
// button, and the zoom menu's check marks.
#include <atomic>

#include "tests/printing/preview/headless_report_fixture.h"
#include "platform/report/engine.h"
#include "printing/preview/report_preview.h"
#include "platform/ui/keys.h"

using namespace report;

namespace {

// `n` landscape pages of 4000 × 3000 mils (384 × 288 pixels at 96 dpi).
PageList makePages(int n) {
  Long row = 0;
  ReportLayout layout(
      {.paper = {4000, 3000}, .landscape = true, .left = 100, .top = 100, .right = 100, .bottom = 100});
  auto& detail = layout.detail(2600);
  detail.field(&row, "n_4", {0, 0, 1000, 200});
  ReportEngine engine(layout);
  for (row = 1; row <= n; ++row) engine.print(detail);
  engine.finish();
  return engine.pages();
}

class PreviewView : public HeadlessReport {
 protected:
  int open(int pages) {
    pages_ = makePages(pages);
    thread_ = startThread([this] {
      ReportPreview preview;
      preview.nameReport = "Вид";
      preview.initForReport(pages_, {});
      printed_ = preview.display(100, 1, 1, 1);
    });
    int win = driver.waitWindow("Предварительный просмотр -> (Вид)");
    driver.waitUntil([&] { return picture(win) != nullptr; });
    return win;
  }
  void close(int win) {
    driver.press(win, "?EXIT");
    EXPECT_TRUE(ended(thread_));
  }
  std::shared_ptr<const ui::Bitmap> picture(int win) { return driver.control(win, "?PAGEVIEW").bitmap; }
  bool pictureIs(int win, int width, int height) {
    return driver.waitUntil([&] {
      auto p = picture(win);
      return p && p->width == width && p->height == height;
    });
  }
  // The zoom rows whose menu item is checked.
  std::vector<int> checkedRows(int win) {
    std::vector<int> rows;
    int row = 0;
    for (auto& c : driver.window(win).controls)
      if (c.kind == ui::ControlKind::MenuItem && !c.optionValue.empty()) {
        ++row;
        if (c.value == "1") rows.push_back(row);
      }
    return rows;
  }
  void wholeView(int win, int across) {
    driver.chooseItem(win, "?ZOOMMENU", 1);
    driver.waitText(win, "?STATUS3", "Масштаб: Весь лист");
    driver.resize(win, "?PAGEVIEW", 800, 600);
    ASSERT_TRUE(pictureIs(win, 800, 600));
    driver.set(win, "?PAGESACROSS", std::to_string(across));
  }

  PageList pages_;
  int thread_ = 0;
  std::atomic<bool> printed_{false};
};

TEST_F(PreviewView, TheCurrentPageIsAPictureAtItsZoomAndTheWholeViewFillsItsRoom) {
  int win = open(3);
  EXPECT_TRUE(pictureIs(win, 384, 288)) << "100% at 96 dots to the inch";
  EXPECT_EQ(driver.control(win, "?PAGEVIEW").fit, ui::ImageFit::Natural);
  EXPECT_EQ(checkedRows(win), (std::vector<int>{5}));
  driver.chooseItem(win, "?ZOOMMENU", 6);  // 200%
  EXPECT_TRUE(pictureIs(win, 768, 576));
  EXPECT_EQ(checkedRows(win), (std::vector<int>{6}));
  // The whole-page view is drawn for the room the window reports.
  driver.chooseItem(win, "?ZOOMMENU", 1);
  driver.resize(win, "?PAGEVIEW", 700, 500);
  EXPECT_TRUE(pictureIs(win, 700, 500));
  EXPECT_EQ(driver.control(win, "?PAGEVIEW").fit, ui::ImageFit::Whole);
  driver.resize(win, "?PAGEVIEW", 640, 480);
  EXPECT_TRUE(pictureIs(win, 640, 480)) << "resizing lays the view out again";
  // The page's width: the layer fits the picture to the room's width.
  driver.chooseItem(win, "?ZOOMMENU", 2);
  driver.waitText(win, "?STATUS3", "Масштаб: По ширине");
  EXPECT_EQ(driver.control(win, "?PAGEVIEW").fit, ui::ImageFit::Width);
  EXPECT_EQ(checkedRows(win), (std::vector<int>{2}));
  close(win);
  EXPECT_FALSE(printed_);
}

TEST_F(PreviewView, AClickOnAPageOfTheWholeViewOpensItAtFullSizeAndAnotherGoesBack) {
  int win = open(3);
  wholeView(win, 2);
  driver.waitText(win, "?STATUS2", "Лист 1-2 из 3");
  // Two pages across 400 × 300 window units: the second from x 201, y 3,
  // 195 wide and 146 high; y 100 pixels is 47 units into it, 32%.
  driver.click(win, "?PAGEVIEW", 500, 100, key::MouseLeft);
  driver.waitText(win, "?STATUS3", "Масштаб: 100%");
  EXPECT_EQ(driver.text(win, "?STATUS2"), "Лист 2 из 3");
  EXPECT_EQ(driver.control(win, "?PAGEVIEW").scrollX, 0);
  EXPECT_EQ(driver.control(win, "?PAGEVIEW").scrollY, 32);
  driver.click(win, "?PAGEVIEW", 10, 10, key::MouseLeft);
  driver.waitText(win, "?STATUS3", "Масштаб: Весь лист");
  EXPECT_EQ(driver.text(win, "?STATUS2"), "Лист 1-2 из 3");
  // Between the pages there is no page to click: the view stays whole. The
  // next page, pressed after the click, shows once the click is handled (the
  // second page was current, so the view moves on by one).
  driver.click(win, "?PAGEVIEW", 400, 590, key::MouseLeft);
  driver.press(win, "?NEXT");
  driver.waitText(win, "?STATUS2", "Лист 2-3 из 3");
  EXPECT_EQ(driver.text(win, "?STATUS3"), "Масштаб: Весь лист");
  close(win);
}

TEST_F(PreviewView, TheRightButtonOffersTheZoomsAndOpensTheChosenOneAtThePoint) {
  int win = open(2);
  driver.click(win, "?PAGEVIEW", 192, 216, key::MouseRight);  // the middle, three quarters down
  int menu = driver.waitMenu();
  std::vector<std::string> items;
  for (auto& c : driver.window(menu).controls) items.push_back(c.text + (c.optionValue.empty() ? "" : " +"));
  EXPECT_EQ(items, (std::vector<std::string>{"Весь лист", "По ширине", "50% Масштаб", "75% Масштаб",
                                             "100% Масштаб +", "200% Масштаб", "300% Масштаб"}));
  driver.answer(menu, 6);  // 200%
  driver.waitText(win, "?STATUS3", "Масштаб: 200%");
  EXPECT_EQ(driver.control(win, "?PAGEVIEW").scrollX, 50);
  EXPECT_EQ(driver.control(win, "?PAGEVIEW").scrollY, 75);
  // Dismissed, the popup changes nothing.
  driver.click(win, "?PAGEVIEW", 10, 10, key::MouseRight);
  driver.closeBox(driver.waitMenu());
  driver.press(win, "?TBARZOOM");
  int again = driver.waitMenu();
  EXPECT_EQ(driver.window(again).controls[5].optionValue, "checked") << "200% still the zoom";
  driver.answer(again, 1);
  driver.waitText(win, "?STATUS3", "Масштаб: Весь лист");
  close(win);
}

// The arrows scroll a zoomed page from where it stands: across by 52 and
// down by 15 of the 255 steps of each scroll bar; PgDn turns the page.
TEST_F(PreviewView, TheArrowKeysScrollTheZoomedPageAndPageDownTurnsIt) {
  int win = open(2);
  driver.chooseItem(win, "?ZOOMMENU", 6);  // 200%
  driver.waitText(win, "?STATUS3", "Масштаб: 200%");
  auto scrolled = [&](int x, int y) {
    return driver.waitUntil([&] {
      auto c = driver.control(win, "?PAGEVIEW");
      return c.scrollX == x && c.scrollY == y;
    });
  };
  struct Step {
    int key, x, y;
  };
  for (Step s : {Step{key::Right, 20, 0},
                 {key::Right, 40, 0},
                 {key::Down, 40, 6},
                 {key::Left, 20, 6},
                 {key::Left, 0, 6},
                 {key::Left, 0, 6},
                 {key::Up, 0, 0}}) {
    driver.key(win, s.key);
    EXPECT_TRUE(scrolled(s.x, s.y)) << "after key " << std::hex << s.key;
  }
  driver.key(win, key::PgDn);
  driver.waitText(win, "?STATUS2", "Лист 2 из 2");
  close(win);
}

}  // namespace
