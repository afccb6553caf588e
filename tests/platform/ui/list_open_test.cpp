// A list window reaches the screen once, with its first page: it is not
// shown empty and then changed. What the list does while it fills (a box it
// asks, a window it opens) still stands over the list, which is on the
// screen first.
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/window_controller.h"
#include "tests/platform/ui/list_fixture.h"

using namespace ui;

namespace {

// What the screen tells its view of one window title: the rows of its list
// as it opened, and every page the list was given after that.
class OpeningsHeard : public ScreenListener {
 public:
  struct Opened {
    std::string title;
    std::vector<std::string> rows;  // the first column of its list, if any
  };
  void opened(const WindowSpec& w) override {
    std::lock_guard lock(mutex_);
    Opened o{w.title, {}};
    for (const ControlSpec& c : w.controls)
      if (c.kind == ControlKind::List)
        for (const Row& r : c.page.rows) o.rows.push_back(r.cells.empty() ? "" : r.cells[0].text);
    opened_.push_back(std::move(o));
  }
  void changed(const WindowSpec& w, const Change& c) override {
    std::lock_guard lock(mutex_);
    if (c.prop == Prop::Page) pagesAfter_.push_back(w.title);
  }
  void closed(int) override {}
  void blocked(int, bool) override {}

  std::vector<Opened> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  std::vector<std::string> pagesAfter() const {
    std::lock_guard lock(mutex_);
    return pagesAfter_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Opened> opened_;
  std::vector<std::string> pagesAfter_;
};

class ListOpen : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    backend.screen().setListener(&heard_);
    addItems({"Вишня", "Апельсин", "Банан"});
  }
  void TearDown() override {
    ListTest::TearDown();
    backend.screen().setListener(nullptr);
  }
  OpeningsHeard heard_;
};

TEST_F(ListOpen, TheWindowFirstShowsWithItsFirstPage) {
  int thread = startList();
  int win = waitList();
  const std::vector<std::string> firstPage = {"Апельсин", "Банан", "Вишня"};
  EXPECT_EQ(names(win), firstPage);
  ASSERT_EQ(heard_.opened().size(), 1u);
  EXPECT_EQ(heard_.opened()[0].rows, firstPage);
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
  EXPECT_TRUE(heard_.pagesAfter().empty());
}

// What the list's first fill opens over it, and how the test answers it.
struct OverTheFill {
  const char* name;
  const char* title;                        // of the window it opens
  std::function<void()> open;               // run after the first page is read
  std::function<void(Driver&, int)> close;  // answers or closes it
};

void PrintTo(const OverTheFill& o, std::ostream* os) { *os << o.name; }

class ListOpenUnder : public ListOpen, public ::testing::WithParamInterface<OverTheFill> {};

TEST_P(ListOpenUnder, TheListWhoseFillOpensAWindow) {
  const OverTheFill& over = GetParam();
  bool once = false;
  int thread = startList([&](ItemList& l) {
    l.list.afterReload([&] {
      if (std::exchange(once, true)) return;
      over.open();
    });
  });
  int top = over.title[0] ? driver.waitWindow(over.title) : driver.waitMessage();
  int win = waitList();
  // The list is there with its page, under what its fill opened.
  EXPECT_EQ(names(win), (std::vector<std::string>{"Апельсин", "Банан", "Вишня"}));
  EXPECT_TRUE(driver.isBlocked(win));
  const auto opened = heard_.opened();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].title, "Товары");
  EXPECT_EQ(opened[0].rows, (std::vector<std::string>{"Апельсин", "Банан", "Вишня"}));
  over.close(driver, top);
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.isBlocked(win); }));
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

INSTANTIATE_TEST_SUITE_P(Lists, ListOpenUnder,
                         ::testing::Values(OverTheFill{"AMessageBox", "",
                                                       [] { message(" Проверка !", "Сообщение"); },
                                                       [](Driver& d, int box) { d.answer(box, button::Ok); }},
                                           OverTheFill{"AnotherWindow", "Другое окно",
                                                       [] {
                                                         WindowController other("Другое окно");
                                                         other.run();
                                                       },
                                                       [](Driver& d, int other) { d.closeBox(other); }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
