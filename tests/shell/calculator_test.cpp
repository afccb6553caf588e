// The calculator: its arithmetic button by button, and the window.
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "shell/calculator.h"
#include "shell/calculator_model.h"
#include "tests/support/headless_ui.h"

namespace {

using M = CalculatorModel;

struct Sequence {
  const char* what;
  const char* keys;      // buttons by their face, blank-separated
  const char* expected;  // the display afterwards
};

std::ostream& operator<<(std::ostream& os, const Sequence& s) { return os << s.what; }

int buttonOf(const std::string& face) {
  if (face.size() == 1 && face[0] >= '0' && face[0] <= '9') return M::Digit0 + face[0] - '0';
  static const std::vector<std::pair<std::string, int>> faces = {
      {".", M::Point},       {"C", M::Clear},      {"pi", M::Pi},          {"+/-", M::Sign},
      {"sq", M::Square},     {"sqrt", M::Root},    {"1/x", M::Reciprocal}, {"10x", M::Times10},
      {"%", M::Percent},     {"lg", M::Lg},        {"ln", M::Ln},          {"MR", M::MemoryRecall},
      {"M", M::MemoryStore}, {"M+", M::MemoryAdd}, {"+", M::Add},          {"-", M::Subtract},
      {"*", M::Multiply},    {"/", M::Divide},     {"exp", M::Power},      {"=", M::Equals},
      {"<-", M::Backspace}};
  for (auto& [f, b] : faces)
    if (f == face) return b;
  ADD_FAILURE() << "no button " << face;
  return 0;
}

class CalculatorSequences : public ::testing::TestWithParam<Sequence> {};

TEST_P(CalculatorSequences, Display) {
  M model;
  std::istringstream in(GetParam().keys);
  for (std::string face; in >> face;) model.press(buttonOf(face));
  EXPECT_EQ(model.display(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalculatorSequences,
    ::testing::Values(Sequence{"percent_of_the_first_operand", "2 0 0 + 1 0 %", "220"},
                      Sequence{"division_by_zero_leaves_zero", "7 / 0 =", "0"},
                      Sequence{"point_first", ". 5", "0.5"},
                      Sequence{"second_point_is_ignored", "1 . 5 . 2", "1.52"},
                      Sequence{"point_after_an_operation_starts_afresh", "1 . 5 + . 5 =", "2"},
                      Sequence{"exact_decimal_sum", ". 1 + . 2 =", "0.3"},
                      Sequence{"operations_chain_left_to_right", "2 + 3 * 4 =", "20"},
                      Sequence{"subtract_takes_first_minus_shown", "1 0 - 4 =", "6"},
                      Sequence{"third_fits_the_display", "1 / 3 =", "0.33333333333333"},
                      Sequence{"clear_in_second_operand_completes_with_zero", "5 + 3 C", "5"},
                      Sequence{"clear_twice_drops_the_operation", "5 + C C 2 =", "2"},
                      Sequence{"square_root", "9 sqrt", "3"},
                      Sequence{"root_of_negative_leaves_display", "2 +/- sqrt", "-2"},
                      Sequence{"log_of_zero_leaves_display", "0 lg", "0"},
                      Sequence{"ln_of_negative_leaves_display", "1 +/- ln", "-1"},
                      Sequence{"common_log", "1 0 0 0 lg", "3"},
                      Sequence{"reciprocal_of_zero_leaves_display", "0 1/x", "0"},
                      Sequence{"reciprocal", "4 1/x", "0.25"},
                      Sequence{"power_shown_number_is_the_base", "2 exp 1 0 =", "100"},
                      Sequence{"times_ten", "5 10x", "50"}, Sequence{"square", "1 2 sq", "144"},
                      Sequence{"memory_store_and_recall", "3 M 4 + MR =", "7"},
                      Sequence{"memory_add", "3 M 4 M+ MR", "7"}, Sequence{"pi", "pi", "3.141592654"},
                      Sequence{"backspace_takes_the_last_digit_back", "1 2 3 <- 4", "124"},
                      Sequence{"backspace_past_the_point_keeps_it_typed", "1 . 5 <- 7", "1.7"},
                      Sequence{"backspace_takes_an_unshown_point_back", "1 . <- 7", "17"},
                      Sequence{"backspace_of_the_last_digit_leaves_zero", "5 <- <- 3", "3"},
                      Sequence{"backspace_leaves_a_result_alone", "2 + 3 = <-", "5"},
                      Sequence{"display_holds_sixteen_characters", "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8",
                               "1234567890123456"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(CalculatorModelStart, ZeroShowsNothingAndAValueShowsItself) {
  EXPECT_EQ(M().display(), "");
  EXPECT_EQ(M(Decimal::fromUnits(1250, 2)).display(), "12.5");
  EXPECT_EQ(M(Decimal::fromUnits(1250, 2)).value(), Decimal::fromUnits(125, 1));
}

class CalculatorWindow : public HeadlessUi {
 protected:
  int open(Decimal start) {
    thread = startThread([this, start] { result = Calculator(start); });
    return driver.waitWindow("Калькулятор");
  }
  int thread = 0;
  Decimal result;
};

TEST_F(CalculatorWindow, CloseBoxGivesBackTheValuePassedIn) {
  int win = open(Decimal(42));
  EXPECT_EQ(driver.text(win, "?DISPLAY"), "42");
  driver.press(win, "&1");
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(result, Decimal(42));
}

TEST_F(CalculatorWindow, TakeGivesTheShownNumber) {
  int win = open(Decimal());
  EXPECT_EQ(driver.text(win, "?DISPLAY"), "");
  driver.key(win, '1');
  driver.key(win, key::Keypad | key::Period);
  driver.key(win, '5');
  driver.key(win, key::Keypad | key::Asterisk);
  driver.press(win, "&2");
  driver.key(win, key::Enter);
  driver.waitText(win, "?DISPLAY", "3");
  driver.key(win, key::Alt | 'C');
  EXPECT_TRUE(driver.waitUntil([&] { return backend.clipboard() == "3"; }));
  driver.key(win, key::Ctrl | key::Enter);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(result, Decimal(3));
}

// The keys as Qt hands them: the keypad's Enter marked as the keypad's,
// "%" with Shift.
TEST_F(CalculatorWindow, KeypadEnterPercentAndBackspaceAreKeysToo) {
  int win = open(Decimal());
  for (int code : {int('2'), int('0'), int('0'), key::KeypadPlus, int('1'), int('5'), key::Backspace,
                   int('0'), key::Shift | 0x25})
    driver.key(win, code);
  driver.waitText(win, "?DISPLAY", "220");
  driver.key(win, key::Keypad | key::KeypadEnter);
  driver.key(win, key::Ctrl | key::Keypad | key::KeypadEnter);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(result, Decimal(220));
}

// Every key of the keypad works from the main keyboard too, with or
// without the Shift a layout needs for it: "8/2" Enter is 4, never 82, and
// "=" computes as Enter does.
TEST_F(CalculatorWindow, TheMainKeyboardComputesAsTheKeypadDoes) {
  using namespace key;
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* shown;
  } cases[] = {
      {"slash", {'8', 0x2f, '2', Enter}, "4"},
      {"slash with Shift", {'8', Shift | 0x2f, '2', Enter}, "4"},
      {"keypad slash", {'9', Keypad | 0x2f, '3', Keypad | KeypadEnter}, "3"},
      {"equals", {'6', Asterisk, '7', Equal}, "42"},
      {"equals with Shift", {'6', Shift | Asterisk, '7', Shift | Equal}, "42"},
      {"comma as the point", {'1', 0x2c, '5', Plus, '1', Equal}, "2.5"},
      {"keypad digits", {Keypad | '2', Keypad | '0', Keypad | Minus, Keypad | '5', Equal}, "15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int win = open(Decimal());
    for (int code : c.keys) driver.key(win, code);
    driver.waitText(win, "?DISPLAY", c.shown);
    EXPECT_EQ(driver.text(win, "?DISPLAY"), c.shown);
    driver.closeBox(win);
    ASSERT_TRUE(ended(thread));
  }
}

}  // namespace
