// A number typed into a field whose picture is wider than its variable (a
// counterparty's ten-digit number into a LONG, 300 into a BYTE) is refused
// with a word, as a character the field cannot hold is: the
// screen never shows a number the variable does not hold.
#include <ostream>
#include <string>

#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "tests/support/headless_ui.h"
#include "tests/support/shared_value.h"

using namespace ui;

namespace {

struct Typed {
  const char* field;
  const char* typed;
  const char* kept;     // what the variable holds afterwards
  const char* refusal;  // the message, nullptr when the value is taken
};
std::ostream& operator<<(std::ostream& os, const Typed& t) { return os << t.typed << " into " << t.field; }

class NumberFields : public HeadlessUi, public testing::WithParamInterface<Typed> {
 protected:
  // The variables' values as "byte long sum" whenever "Да" is pressed.
  int startWindow() {
    thread = startThread([this] {
      Byte copies = 7;
      Long number = 7;
      Dec<13, 2> sum = Decimal(7);
      WindowController w("Числа");
      w.entry(&copies, "n_3", {.name = "?COPIES"});
      w.entry(&number, "n_10b", {.name = "?NUMBER"});
      w.entry(&sum, "n-_20.2", {.name = "?SUM"});
      auto& ok = w.button("Да", {.name = "?OK", .isDefault = true});
      w.onAccepted(ok, [&] {
        seen = std::to_string(int(copies)) + " " + std::to_string(number) + " " + sum.value().toString();
      });
      w.run();
    });
    return driver.waitWindow("Числа");
  }

  int thread = 0;
  SharedValue<std::string> seen;
};

TEST_P(NumberFields, AValueTheVariableCannotHoldIsRefusedWithAWord) {
  const Typed& t = GetParam();
  const int win = startWindow();
  const std::string before = driver.value(win, t.field);
  driver.set(win, t.field, t.typed);
  if (t.refusal) {
    const int box = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(box), t.refusal);
    driver.answer(box, button::Ok);
    driver.waitValue(win, t.field, before);
  }
  driver.press(win, "?OK");
  EXPECT_TRUE(driver.waitUntil([&] { return !seen.get().empty(); }));
  EXPECT_EQ(seen.get(), t.kept);
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFields,
    testing::Values(Typed{"?COPIES", "255", "255 7 7.00", nullptr},
                    Typed{"?COPIES", "300", "7 7 7.00", " Значение 300 не помещается в это поле !"},
                    Typed{"?NUMBER", "2147483647", "7 2147483647 7.00", nullptr},
                    Typed{"?NUMBER", "9999999999", "7 7 7.00", " Значение 9999999999 не помещается в это поле !"},
                    Typed{"?SUM", "99 999 999 999,99", "7 7 99999999999.99", nullptr}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
