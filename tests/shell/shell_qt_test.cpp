// Shell windows on Qt (offscreen) as a new user meets them: counts typed
// into the banknote counter key by key, help asked for where no help pages
// are installed, the settings form through its tabs, and dialogs as wide as
// their titles.
#include <optional>
#include <string>
#include <ostream>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QWidget>

#include "core/load_setup.h"
#include "core/new_base.h"
#include "core/program_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "shell/banknote_counter.h"
#include "shell/report_choices.h"
#include "shell/setup_form.h"
#include "shell/work_date_dialogs.h"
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
    thread_ = startThread([] { Calc_Banknot(); });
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

INSTANTIATE_TEST_SUITE_P(Keys, CounterTyping,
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

// Every tab of the settings form fits the room the form opens with: the
// form never grows as the user goes through its tabs, and stays within a
// frame on a screen of 1024 × 768.
TEST_F(ShellOnQt, TheSettingsFormKeepsItsSizeThroughItsTabs) {
  int thread = startThread([] {
    LoadSetUp();
    PendingRequest = 6;
    Form_Setup();
  });
  int win = driver.waitWindow("Просмотр настройки");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  auto settled = [&] {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QSize size = backend->widget(win)->size();
    return std::to_string(size.width()) + " × " + std::to_string(size.height());
  };
  const std::string opened = settled();
  for (int tab : {2, 3, 4, 1, 2, 3}) {
    driver.chooseTab(win, "?SHEET", tab);
    EXPECT_EQ(settled(), opened) << "tab " << tab;
  }
  QSize size = backend->widget(win)->size();
  EXPECT_LE(size.width(), 1000) << opened;
  EXPECT_LE(size.height(), 700) << opened;
  driver.press(win, "?OK");
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
}

// A dialog is wide enough to show its whole title beside the title bar's
// icon and buttons.
TEST_F(ShellOnQt, DialogsAreAsWideAsTheirTitles) {
  struct Dialog {
    const char* title;
    void (*open)();
  };
  for (const Dialog& d : {Dialog{"Изменение текущей даты работы", [] { AskCurDate(); }},
                          Dialog{"Выберите шрифт и цвет для отчетов ...", [] {
                                   std::string face = "Arial";
                                   uint32_t color = 0;
                                   ChooseReportFont(face, color, "Выберите шрифт и цвет для отчетов ...");
                                 }}}) {
    int thread = startThread([open = d.open] { open(); });
    int win = driver.waitWindow(d.title);
    ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QWidget* top = backend->widget(win);
    QFont bold = top->font();
    bold.setBold(true);
    EXPECT_GE(top->width(), QFontMetrics(bold).horizontalAdvance(QString::fromUtf8(d.title)) + 100)
        << d.title;
    driver.closeBox(win);
    driver.waitClosed(win);
    EXPECT_TRUE(ended(thread));
  }
}

}  // namespace
