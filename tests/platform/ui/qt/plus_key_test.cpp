// The main keyboard's plus, as a laptop without a keypad gives it (Shift+=
// on a US or Russian layout, a key of its own on others), does what the
// keypad's plus does wherever it would type nothing: a date's calendar, an
// amount's calculator, a window's "[+]" command. In a text it is typed.
#include <atomic>
#include <ostream>
#include <string>

#include <QLineEdit>

#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"
#include "platform/ui/events.h"
#include "platform/ui/hooks.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_controller.h"
#include "tests/platform/ui/qt/qt_fixture.h"

namespace {

using namespace ui;

enum class Does { Calendar, Calculator, Command, Types };

struct PlusCase {
  const char* name;
  const char* focus;
  Qt::KeyboardModifiers mods;  // with Qt::Key_Plus and the text "+"
  Does does;
  friend std::ostream& operator<<(std::ostream& os, const PlusCase& c) { return os << c.name; }
};

class QtPlusKey : public QtUi, public ::testing::WithParamInterface<PlusCase> {
 protected:
  void SetUp() override {
    setDatePicker([](Date& d) {
      d = Date::fromYmd(2008, 1, 31);
      return true;
    });
    setNumberPicker([](const Decimal& v) { return v * 2; });
  }
  void TearDown() override {
    setDatePicker({});
    setNumberPicker({});
  }
};

TEST_P(QtPlusKey, DoesWhatTheKeypadPlusDoesUnlessTyped) {
  const PlusCase& c = GetParam();
  Date date = Date::fromYmd(2008, 1, 1);
  Dec<15, 2> amount = Decimal(2);
  Text<20> text, person;
  std::atomic<int> commands{0};
  const int t = startThread([&](const ThreadParams&) {
    WindowController w("Плюс", {.dialog = true});
    w.entry(&date, "d06.b", {.name = "?DATE"});
    w.entry(&amount, "n15.2", {.name = "?AMOUNT"});
    w.entry(&text, "s20", {.name = "?TEXT"});
    w.entry(&person, "s20", {.name = "?PERSON", .picker = Picker::Lookup});
    auto& list = w.list({{.title = "Строка"}}, {.name = "?LIST"});
    // The "[+]" command of the list, as the stock form's "Выписать [+]".
    w.alertKey(key::KeypadPlus);
    w.onFieldEvent(list, event::AlertKey, [&](const Event& e) {
      if (e.param == key::KeypadPlus) ++commands;
    });
    auto& done = w.button("Выход", {.name = "?DONE", .isCancel = true});
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  const int win = driver.waitWindow("Плюс");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  driver.focus(win, c.focus);
  QWidget* focus = widgetOf(win, c.focus);
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::focusWidget() == focus; }));

  pressKey(Qt::Key_Plus, c.mods, "+");
  switch (c.does) {
    case Does::Calendar: driver.waitText(win, "?DATE", "31.01.2008"); break;
    case Does::Calculator: driver.waitText(win, "?AMOUNT", "4.00"); break;
    case Does::Command: EXPECT_TRUE(driver.waitUntil([&] { return commands == 1; })); break;
    case Does::Types: {
      auto* line = qobject_cast<QLineEdit*>(focus);
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->text(), "+");
      break;
    }
  }
  driver.press(win, "?DONE");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(commands, c.does == Does::Command ? 1 : 0);
  EXPECT_EQ(date, c.does == Does::Calendar ? Date::fromYmd(2008, 1, 31) : Date::fromYmd(2008, 1, 1));
}

constexpr Qt::KeyboardModifiers kShifted = Qt::ShiftModifier;  // Shift+= (US, Russian)
constexpr Qt::KeyboardModifiers kOwnKey = Qt::NoModifier;      // a layout's own "+" key

INSTANTIATE_TEST_SUITE_P(Keys, QtPlusKey,
                         ::testing::Values(PlusCase{"DateShifted", "?DATE", kShifted, Does::Calendar},
                                           PlusCase{"DateOwnKey", "?DATE", kOwnKey, Does::Calendar},
                                           PlusCase{"AmountShifted", "?AMOUNT", kShifted, Does::Calculator},
                                           PlusCase{"ListShifted", "?LIST", kShifted, Does::Command},
                                           PlusCase{"ListOwnKey", "?LIST", kOwnKey, Does::Command},
                                           PlusCase{"TextShifted", "?TEXT", kShifted, Does::Types},
                                           PlusCase{"LookupTextShifted", "?PERSON", kShifted, Does::Types}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
