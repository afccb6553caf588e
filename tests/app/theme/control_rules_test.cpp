// Small rules of the themed controls: sort marks of column titles, fonts of
// check boxes, the look of their boxes, the widths of buttons, line heights.
#include <ostream>

#include <QString>

#include <gtest/gtest.h>

#include "app/theme/control_rules.h"

using namespace theme;

namespace {

// A raw title, the text left to show and the sort mark: 0 for none, 1 for the signs +, > and », 2
// for the signs -, < and «.
struct SortCase {
  const char* title;
  const char* shown;
  int mark;
};

std::ostream& operator<<(std::ostream& os, const SortCase& c) {
  return os << '"' << c.title << "\" -> \"" << c.shown << "\" mark " << c.mark;
}

class SortMark : public ::testing::TestWithParam<SortCase> {};

// Both strings are UTF-8 literals and are decoded the same way, so Cyrillic letters and the « »
// signs compare as whole characters.
TEST_P(SortMark, TitleLosesItsMarkAndShowsItsArrow) {
  SortedTitle t = parseSortMark(QString::fromUtf8(GetParam().title));
  EXPECT_EQ(t.title, QString::fromUtf8(GetParam().shown));
  EXPECT_EQ(t.mark, GetParam().mark);
}

// A leading "<" alone gives mark 2, yet "<Код>" stays whole, since it is closed by ">" and has no
// sign inside. "<+>" shows that a title may become empty and still carry its mark. Only one mark
// is taken off: "»Цена[-]" loses the "»" and keeps "[-]" as text.
INSTANTIATE_TEST_SUITE_P(
    Header, SortMark,
    ::testing::Values(SortCase{"<+Наименование>", "Наименование", 1}, SortCase{"<-Дата>", "Дата", 2},
                      SortCase{"<Код>", "<Код>", 0},  // a bracketed title without a sign
                      SortCase{"<+>", "", 1}, SortCase{">Сумма", "Сумма", 1}, SortCase{"»Сумма", "Сумма", 1},
                      SortCase{"<Сумма", "Сумма", 2}, SortCase{"«Сумма", "Сумма", 2},
                      SortCase{"Цена[+]", "Цена", 1}, SortCase{"Цена[-]", "Цена", 2},
                      SortCase{"»Цена[-]", "Цена[-]", 1},  // the leading mark is tested first
                      SortCase{"Цена [x]", "Цена [x]", 0}, SortCase{"Количество", "Количество", 0},
                      SortCase{"", "", 0}));

// The style holds a weight in its low bits, with the flags 0x1000, 0x2000 and 0x4000 above it.
struct FontCase {
  long style;
  FontLook look;
};

std::ostream& operator<<(std::ostream& os, const FontCase& c) {
  return os << "style 0x" << std::hex << c.style;
}

class FontWeight : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontWeight, StyleGivesTheDrawnFont) { EXPECT_EQ(fontFromStyle(GetParam().style), GetParam().look); }

// Of the weights tried, 100, 400 and 700 come through, while 0, 500, 600 and 900 all fall back to
// 400. The three flags set the second, third and fourth members of FontLook independently of the
// weight, so 700 | 0x1000 gives weight 700 with the first flag on.
INSTANTIATE_TEST_SUITE_P(
    CheckBox, FontWeight,
    ::testing::Values(FontCase{400, {400}}, FontCase{700, {700}}, FontCase{100, {100}},
                      // Medium is not thin: its bits include those of 100.
                      FontCase{500, {400}}, FontCase{600, {400}}, FontCase{900, {400}}, FontCase{0, {400}},
                      FontCase{700 | 0x1000, {700, true}}, FontCase{400 | 0x2000, {400, false, true}},
                      FontCase{100 | 0x4000, {100, false, false, true}},
                      FontCase{700 | 0x1000 | 0x2000 | 0x4000, {700, true, true, true}}));

// States 1 to 4 belong to an unchecked box and 5 to 8 to a checked one, in the order normal,
// hovered, pressed, disabled.
struct BoxCase {
  bool checked, enabled, pressed, hovered;
  int state;
};

std::ostream& operator<<(std::ostream& os, const BoxCase& c) {
  return os << (c.checked ? "checked" : "unchecked") << (c.enabled ? "" : " disabled")
            << (c.pressed ? " pressed" : "") << (c.hovered ? " hovered" : "");
}

class BoxState : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxState, StateOfTheBox) {
  const BoxCase& c = GetParam();
  EXPECT_EQ(checkBoxState(c.checked, c.enabled, c.pressed, c.hovered), c.state);
}

// Disabled outranks pressed, and pressed outranks hovered: unchecked, pressed and hovered gives 3,
// and the same box disabled gives 4.
INSTANTIATE_TEST_SUITE_P(
    CheckBox, BoxState,
    ::testing::Values(BoxCase{false, true, false, false, 1}, BoxCase{false, true, false, true, 2},
                      BoxCase{false, true, true, true, 3}, BoxCase{false, false, true, true, 4},
                      BoxCase{true, true, false, false, 5}, BoxCase{true, true, false, true, 6},
                      BoxCase{true, true, true, false, 7}, BoxCase{true, false, true, false, 8},
                      BoxCase{true, false, false, true, 8}));

TEST(ButtonWidths, SpinButtonsAre13WideUpTo28PixelsThenHalfTheInnerHeightPlusOne) {
  // The expected widths fit an inner height four pixels less than the full one: 40 gives 36 / 2 +
  // 1 = 19, and 29 gives 25 / 2 + 1 = 13 by whole-number division. At 20 the same sum would be 9,
  // so the minimum of 13 applies.
  struct {
    int height, width;
  } cases[] = {{20, 13}, {28, 13}, {29, 13}, {30, 14}, {40, 19}, {60, 29}};
  for (auto c : cases) EXPECT_EQ(spinButtonWidth(c.height), c.width) << "height " << c.height;
}

TEST(ButtonWidths, DropButtonOfAnInPlaceEditorIsSquare) {
  EXPECT_EQ(comboButtonWidth(22, false), 17);
  // For an in-place editor the frame takes two pixels off the height, so 22 gives 20 and 18 gives
  // 16; the ordinary button of the same height 22 is 17 wide.
  EXPECT_EQ(comboButtonWidth(22, true), 20);  // as wide as it is high inside the frame
  EXPECT_EQ(comboButtonWidth(18, true), 16);
}

TEST(LineHeight, LowLinesTakeTheWindowsDefault) {
  // The limit lies between 9 and 10: a height of 9 gives way to the default of 16, while 10 stands
  // although it is below that default.
  EXPECT_EQ(themedLineHeight(9, 16), 16);
  EXPECT_EQ(themedLineHeight(0, 16), 16);
  EXPECT_EQ(themedLineHeight(10, 16), 10);
  EXPECT_EQ(themedLineHeight(9, 0), 9);  // a window without a default changes nothing
}

}  // namespace
