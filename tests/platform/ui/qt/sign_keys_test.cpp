// The main keyboard's plus and minus, as a laptop without a keypad gives
// them (Shift+= and "-" on a US or Russian layout, keys of their own or
// shifted on others), do what the keypad's do wherever they would type
// nothing: a date's calendar, an amount's calculator, a window's "[+]" and
// "[-]" commands. In a text, or a number that may be negative, they are
// typed.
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

enum class Does { Calendar, Calculator, Command, Types, Nothing };

struct SignCase {
  const char* name;
  const char* focus;
  Qt::Key key;                 // Qt::Key_Plus or Qt::Key_Minus, with its text
  Qt::KeyboardModifiers mods;  // Shift where the layout shifts it
  Does does;
  friend std::ostream& operator<<(std::ostream& os, const SignCase& c) { return os << c.name; }
};

class QtSignKeys : public QtUi, public ::testing::WithParamInterface<SignCase> {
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

TEST_P(QtSignKeys, DoWhatTheKeypadsDoUnlessTyped) {
  const SignCase& c = GetParam();
  const bool plus = c.key == Qt::Key_Plus;
  Date date = Date::fromYmd(2008, 1, 1);
  Dec<15, 2> amount = Decimal(2), balance = Decimal(0);
  Text<20> text, person;
  std::atomic<int> commands{0}, others{0};
  const int t = startThread([&] {
    WindowController w("Знаки", {.dialog = true});
    w.entry(&date, "d06.b", {.name = "?DATE"});
    w.entry(&amount, "n15.2", {.name = "?AMOUNT"});
    w.entry(&balance, "n-15.2b", {.name = "?BALANCE"});
    w.entry(&text, "s20", {.name = "?TEXT"});
    w.entry(&person, "s20", {.name = "?PERSON", .picker = Picker::Lookup});
    auto& list = w.list({{.title = "Строка"}}, {.name = "?LIST"});
    // The "[+]" and "[-]" commands of the list, as the stock form's
    // "Выписать [+]" and "Удалить все [-]".
    w.alertKey(key::KeypadPlus);
    w.alertKey(key::KeypadMinus);
    w.onFieldEvent(list, event::AlertKey, [&](const Event& e) {
      if (e.param == (plus ? key::KeypadPlus : key::KeypadMinus)) ++commands;
      else ++others;
    });
    auto& done = w.button("Выход", {.name = "?DONE", .isCancel = true});
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  const int win = driver.waitWindow("Знаки");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  driver.focus(win, c.focus);
  QWidget* focus = widgetOf(win, c.focus);
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::focusWidget() == focus; }));
  auto* line = qobject_cast<QLineEdit*>(focus);
  const QString before = line ? line->text() : QString();

  pressKey(c.key, c.mods, plus ? "+" : "-");
  switch (c.does) {
    case Does::Calendar: driver.waitText(win, "?DATE", "31.01.2008"); break;
    case Does::Calculator: driver.waitText(win, "?AMOUNT", "4.00"); break;
    case Does::Command: EXPECT_TRUE(driver.waitUntil([&] { return commands == 1; })); break;
    case Does::Types:
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->text(), before + (plus ? "+" : "-"));
      break;
    case Does::Nothing:
      ASSERT_NE(line, nullptr);
      EXPECT_EQ(line->text(), before);
      break;
  }
  driver.press(win, "?DONE");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(commands, c.does == Does::Command ? 1 : 0);
  EXPECT_EQ(others, 0);
  EXPECT_EQ(date, c.does == Does::Calendar ? Date::fromYmd(2008, 1, 31) : Date::fromYmd(2008, 1, 1));
}

constexpr Qt::KeyboardModifiers kShifted = Qt::ShiftModifier;  // Shift+= (US, Russian)
constexpr Qt::KeyboardModifiers kOwnKey = Qt::NoModifier;      // a layout's own key

INSTANTIATE_TEST_SUITE_P(
    Keys, QtSignKeys,
    ::testing::Values(SignCase{"DatePlusShifted", "?DATE", Qt::Key_Plus, kShifted, Does::Calendar},
                      SignCase{"DatePlusOwnKey", "?DATE", Qt::Key_Plus, kOwnKey, Does::Calendar},
                      SignCase{"AmountPlusShifted", "?AMOUNT", Qt::Key_Plus, kShifted, Does::Calculator},
                      SignCase{"ListPlusShifted", "?LIST", Qt::Key_Plus, kShifted, Does::Command},
                      SignCase{"ListPlusOwnKey", "?LIST", Qt::Key_Plus, kOwnKey, Does::Command},
                      SignCase{"TextPlusShifted", "?TEXT", Qt::Key_Plus, kShifted, Does::Types},
                      SignCase{"LookupTextPlusShifted", "?PERSON", Qt::Key_Plus, kShifted, Does::Types},
                      SignCase{"ListMinus", "?LIST", Qt::Key_Minus, kOwnKey, Does::Command},
                      SignCase{"ListMinusShifted", "?LIST", Qt::Key_Minus, kShifted, Does::Command},
                      SignCase{"TextMinus", "?TEXT", Qt::Key_Minus, kOwnKey, Does::Types},
                      SignCase{"SignedAmountMinus", "?BALANCE", Qt::Key_Minus, kOwnKey, Does::Types},
                      SignCase{"AmountMinus", "?AMOUNT", Qt::Key_Minus, kOwnKey, Does::Nothing},
                      SignCase{"DateMinus", "?DATE", Qt::Key_Minus, kOwnKey, Does::Nothing}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
