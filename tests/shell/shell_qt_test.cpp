// Shell windows on Qt (offscreen) as a new user meets them: counts typed
// into the banknote counter key by key, and help asked for where no help
// pages are installed.
#include <optional>
#include <ostream>

#include "core/new_base.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "shell/banknote_counter.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/shell/settings_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

// A new database in a folder of the test's own, windows on Qt.
class ShellOnQt : public QtUi {
 protected:
  void SetUp() override {
    folder_.emplace("shell-qt", ScratchFolder::Enter);
    SettingsTestSetUp::before(folder_->path());
    ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    SettingsTestSetUp::after();
    closeThreadDatabases();
    folder_.reset();
  }

  int openCounter() {
    thread_ = startThread(Calc_Banknot);
    int win = driver.waitWindow("Счетчик банкнот");
    EXPECT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    return win;
  }
  void close(int win) {
    driver.press(win, "Закрыть");
    driver.waitClosed(win);
    EXPECT_TRUE(ended(thread_));
  }

  int thread_ = 0;

 private:
  std::optional<ScratchFolder> folder_;
};

struct TypedCount {
  const char* typed;
  const char* count;  // what the field holds once left
  const char* sum;    // the line's sum as shown
  friend std::ostream& operator<<(std::ostream& os, const TypedCount& c) {
    return os << '"' << c.typed << '"';
  }
};

class CounterTyping : public ShellOnQt, public ::testing::WithParamInterface<TypedCount> {};

// The count's picture holds six figures: the key that would make a seventh
// is refused while typing, and what was typed before it stays.
TEST_P(CounterTyping, KeepsWhatTheCountsPictureHolds) {
  int win = openCounter();
  driver.type(win, "?LOC:B1000", GetParam().typed);
  driver.waitText(win, "?LOC:SB1000", GetParam().sum);
  EXPECT_EQ(driver.value(win, "?LOC:B1000"), GetParam().count);
  close(win);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CounterTyping,
    ::testing::Values(TypedCount{"1234567", "123456", "123 456 000.00 руб."},
                      TypedCount{"999999", "999999", "999 999 000.00 руб."},
                      TypedCount{"12ab3", "123", "123 000.00 руб."},
                      TypedCount{"-5", "5", "5 000.00 руб."}));

TEST_F(ShellOnQt, HelpWithoutItsPagesSaysItIsNotInstalled) {
  int win = openCounter();
  driver.press(win, "Справка");
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box), " Справка программы не установлена !");
  driver.answer(box, ui::button::Ok);
  driver.waitClosed(box);
  driver.key(win, key::F1);
  box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box), " Справка программы не установлена !");
  driver.answer(box, ui::button::Ok);
  driver.waitClosed(box);
  EXPECT_EQ(backend->lastHelpTopic(), "BanknotInfo.htm");
  close(win);
}

}  // namespace
