// Characters typed into a list find the row the user means: a word typed
// after a pause, after a move of the selection or after a form is looked for
// on its own, and a text no row begins with leaves the selection where it
// is. What "Изменить" then opens is the row Enter would pick.
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/events.h"
#include "tests/platform/ui/list_fixture.h"
#include "tests/support/shared_value.h"

using namespace ui;
using namespace std::chrono_literals;

namespace {

class ListLocator : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    addItems({"Рис", "Сахар", "Соль", "Товар 1", "Чай"});
    thread_ = startList([this](ItemList& l) {
      l.list.updateButtons(&l.insert, &l.change, &l.remove);
      l.list.setForm([this, &l](int) {
        opened_.with([&](std::vector<std::string>& v) { v.push_back(l.items.rec.NAME.str()); });
        return response::Cancelled;
      });
    });
    win_ = waitList();
    EXPECT_TRUE(driver.waitUntil([&] { return names(win_).size() == 5; }));
  }
  void TearDown() override {
    driver.closeBox(win_);
    EXPECT_TRUE(ended(thread_));
    ListTest::TearDown();
  }

  // Types each string as a key of its own, as the GUI sends them.
  void type(const std::vector<std::string>& keys) {
    for (const auto& k : keys) driver.typeInto(win_, kList, k);
  }
  bool selects(const std::string& name) {
    return driver.waitUntil([&] { return selectedName(win_) == name; });
  }
  // The row the list stands on once every key before has been taken:
  // "Изменить" opens its form on it.
  std::string opened() {
    const size_t before = opened_.get().size();
    driver.press(win_, "?CHANGE");
    EXPECT_TRUE(driver.waitUntil([&] { return opened_.get().size() > before; }));
    return opened_.get().empty() ? std::string() : opened_.get().back();
  }

  int thread_ = 0, win_ = 0;
  SharedValue<std::vector<std::string>> opened_;
};

TEST_F(ListLocator, KeysTypedTogetherMakeOneWordAndAfterAPauseANewOne) {
  type({"с", "а", "х"});
  EXPECT_EQ(opened(), "Сахар");
  type({"с", "о"});
  ASSERT_TRUE(selects("Соль"));
  std::this_thread::sleep_for(1200ms);  // the user stops to read
  type({"ч"});
  EXPECT_EQ(opened(), "Чай");
}

// Each way the selection moves or a form comes back between the words.
struct Between {
  const char* name;
  std::function<void(ui::Driver&, int win)> act;
  size_t forms = 0;  // the forms it opens
  friend std::ostream& operator<<(std::ostream& os, const Between& b) { return os << b.name; }
};

class ListLocatorBetween : public ListLocator, public ::testing::WithParamInterface<Between> {};

TEST_P(ListLocatorBetween, StartsTheTypingAfresh) {
  type({"с", "о"});
  ASSERT_TRUE(selects("Соль"));
  GetParam().act(driver, win_);
  ASSERT_TRUE(driver.waitUntil([&] { return opened_.get().size() == GetParam().forms; }));
  type({"ч"});
  EXPECT_EQ(opened(), "Чай");
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ListLocatorBetween,
    ::testing::Values(
        Between{"AClickOnARow", [](ui::Driver& d, int win) { d.chooseRow(win, kList, 1); }},
        Between{"AKeyPastThePage", [](ui::Driver& d, int win) { d.scroll(win, kList, scroll::LineDown); }},
        Between{"APickWithEnter", [](ui::Driver& d, int win) { d.activateRow(win, kList, 3); }, 1},
        Between{"AnUpdateForm", [](ui::Driver& d, int win) { d.press(win, "?CHANGE"); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListLocator, ATextNoRowBeginsWithLeavesTheSelectionWhereItIs) {
  type({"с", "о"});
  ASSERT_TRUE(selects("Соль"));
  type({"ч"});  // "соч"
  EXPECT_EQ(opened(), "Соль");
  type({"ж"});  // a word of its own after the form
  EXPECT_EQ(opened(), "Соль");
}

}  // namespace
