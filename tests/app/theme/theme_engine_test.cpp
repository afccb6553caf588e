// The theme engine: whether a visual style is in force, and the colours of
// its table by theme and colour scheme.
#include <cstdlib>
#include <ostream>
#include <string>

#include "look_fixture.h"
#include "app/theme/theme_engine.h"

using namespace theme;

namespace {

// One style and the colour column lunaScheme() must pick for it. The name doubles as the last part
// of the test's name, so it has to be unique among the rows and made of letters and digits.
struct SchemeCase {
  const char* name;
  VisualStyle style;
  ColorScheme scheme;
};

// GoogleTest prints a parameter through this operator when a test fails; without it the struct
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& os, const SchemeCase& c) { return os << c.name; }

class SchemeChoice : public ::testing::TestWithParam<SchemeCase> {};

// lunaScheme() is asked directly, without an engine or a probe, so the result depends on the three
// fields of the style alone.
TEST_P(SchemeChoice, LunaColumnOnlyForLunaAndItsThreeSchemes) {
  EXPECT_EQ(lunaScheme(GetParam().style), GetParam().scheme);
}

// The first three rows match Luna: a directory before the file name is ignored, and so are blanks
// after the scheme, so "Metallic  " gives Metallic. The rows after them each spoil one thing in an
// otherwise matching style and must fall back to Classic.
INSTANTIATE_TEST_SUITE_P(
    Engine, SchemeChoice,
    ::testing::Values(
        SchemeCase{"NormalColor", {true, "Luna.msstyles", "NormalColor"}, ColorScheme::NormalColor},
        SchemeCase{"HomeStead",
                   {true, "C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", "HomeStead"},
                   ColorScheme::HomeStead},
        SchemeCase{"MetallicTrailingBlanks", {true, "Luna.msstyles", "Metallic  "}, ColorScheme::Metallic},
        SchemeCase{"OtherScheme", {true, "Luna.msstyles", "Royale"}, ColorScheme::Classic},
        SchemeCase{"SchemeCaseMatters", {true, "Luna.msstyles", "metallic"}, ColorScheme::Classic},
        SchemeCase{"LeadingBlankMatters", {true, "Luna.msstyles", " Metallic"}, ColorScheme::Classic},
        SchemeCase{"FileNameCaseMatters", {true, "luna.msstyles", "NormalColor"}, ColorScheme::Classic},
        SchemeCase{"OtherTheme", {true, "Royale.msstyles", "NormalColor"}, ColorScheme::Classic},
        SchemeCase{"NoVisualStyle", {false, "Luna.msstyles", "NormalColor"}, ColorScheme::Classic}),
    [](const auto& info) { return std::string(info.param.name); });

// The four colours windows paint with, and entry 2, in each column.
struct ColorCase {
  const char* scheme;
  int index;
  QColor color;  // invalid: the classic desktop colour of `slot`
  // Read only when the colour is invalid, so rows with a fixed colour leave it at 0.
  int slot = 0;
};

// This suite has no name generator, so its tests are merely numbered; a text such as "HomeStead
// entry 12" tells which row failed.
std::ostream& operator<<(std::ostream& os, const ColorCase& c) {
  return os << c.scheme << " entry " << c.index;
}

// LookTest is already a GoogleTest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ColorTable : public LookTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(ColorTable, EntryHasTheColumnsColour) {
  const ColorCase& c = GetParam();
  std::string scheme = c.scheme;
  // "Classic" stands for no visual style at all and never reaches luna(). "Royale" does reach it,
  // and gives an active Luna style whose scheme has no column.
  setLook(scheme == "Classic" ? VisualStyle{} : luna(scheme));
  // Classic entries that follow the desktop are compared with what the engine reports at run time,
  // since those colours are not fixed numbers here.
  QColor expected = c.color.isValid() ? c.color : engine().SystemColor(c.slot);
  EXPECT_EQ(engine().ThemeColor(c.index), expected);
}

// Entry 13 is the same grey in all four columns, and it stays a fixed colour in Classic, where 11,
// 12 and 14 follow the desktop.
INSTANTIATE_TEST_SUITE_P(Engine, ColorTable,
                         ::testing::Values(ColorCase{"NormalColor", 11, QColor(198, 219, 255)},
                                           ColorCase{"NormalColor", 12, QColor(239, 235, 222)},
                                           ColorCase{"NormalColor", 13, QColor(132, 130, 132)},
                                           ColorCase{"NormalColor", 14, QColor(148, 154, 173)},
                                           ColorCase{"HomeStead", 11, QColor(247, 243, 231)},
                                           ColorCase{"HomeStead", 12, QColor(239, 239, 222)},
                                           ColorCase{"HomeStead", 13, QColor(132, 130, 132)},
                                           ColorCase{"HomeStead", 14, QColor(148, 162, 123)},
                                           ColorCase{"Metallic", 11, QColor(247, 243, 247)},
                                           ColorCase{"Metallic", 12, QColor(222, 227, 231)},
                                           ColorCase{"Metallic", 13, QColor(132, 130, 132)},
                                           ColorCase{"Metallic", 14, QColor(156, 154, 181)},
                                           ColorCase{"Classic", 11, QColor(), syscolor::ButtonFace},
                                           ColorCase{"Classic", 12, QColor(), syscolor::ButtonFace},
                                           ColorCase{"Classic", 13, QColor(132, 130, 132)},
                                           ColorCase{"Classic", 14, QColor(), syscolor::AppWorkspace},
                                           ColorCase{"NormalColor", 2, QColor(0, 0, 0)},
                                           ColorCase{"Classic", 2, QColor(0, 0, 0)},
                                           // A Luna scheme of another name keeps the classic values.
                                           ColorCase{"Royale", 12, QColor(), syscolor::ButtonFace}));

// Whether a style is in force and which column applies are two separate answers: Royale is active
// and still yields Classic, so an active style doesn't imply Luna colours.
TEST_F(LookTest, VisualStyleInForceOnlyWhileTheProbeSaysSo) {
  setLook(luna());
  EXPECT_TRUE(engine().IsThemeActive());
  setLook({});
  EXPECT_FALSE(engine().IsThemeActive());
  // Another visual style is in force, but its colours are the classic ones.
  setLook({true, "Royale.msstyles", "NormalColor"});
  EXPECT_TRUE(engine().IsThemeActive());
  EXPECT_EQ(engine().currentScheme(), ColorScheme::Classic);
  EXPECT_EQ(engine().ThemeColor(12), engine().SystemColor(syscolor::ButtonFace));
}

TEST_F(LookTest, ProbeIsAskedAnewOnEveryCall) {
  std::string scheme = "NormalColor";
  // The probe holds the string by reference, so assigning to it changes the next answer without
  // another setProbe(). An engine that kept the first answer would still give 239, 235, 222 after
  // the switch to Metallic.
  engine().setProbe([&scheme] { return luna(scheme); });
  EXPECT_EQ(engine().ThemeColor(12), QColor(239, 235, 222));
  scheme = "Metallic";
  EXPECT_EQ(engine().ThemeColor(12), QColor(222, 227, 231));
  EXPECT_EQ(engine().CurrentThemeName(), std::make_pair(std::string("Luna.msstyles"), scheme));
}

// Callers may pass an index without checking its range: 0 and 29 must come back as a valid black,
// not as an invalid colour.
TEST_F(LookTest, IndexesOutsideTheTableGiveBlack) {
  EXPECT_EQ(engine().ThemeColor(0), QColor(0, 0, 0));
  EXPECT_EQ(engine().ThemeColor(29), QColor(0, 0, 0));
}

TEST(DefaultProbe, ReadsTheEnvironment) {
  ::unsetenv("WORK_VISUAL_STYLE");
  // The variable is cleared beforehand so that a value inherited from the shell can't decide the
  // result. Unset means an active Luna with NormalColor, "off" means no style, and a scheme name
  // picks that scheme. The environment belongs to the whole process, hence the second clearing at
  // the end.
  VisualStyle byDefault = environmentVisualStyle();
  EXPECT_TRUE(byDefault.active);
  EXPECT_EQ(lunaScheme(byDefault), ColorScheme::NormalColor);
  ::setenv("WORK_VISUAL_STYLE", "off", 1);
  EXPECT_FALSE(environmentVisualStyle().active);
  ::setenv("WORK_VISUAL_STYLE", "HomeStead", 1);
  EXPECT_EQ(lunaScheme(environmentVisualStyle()), ColorScheme::HomeStead);
  ::unsetenv("WORK_VISUAL_STYLE");
}

struct ColorRefCase {
  const char* name;
  // Wide enough to hold both 0x8000000F and its negative 32-bit form as different numbers.
  long long value;
  QColor expected;  // invalid: the button face
  int slot = syscolor::ButtonFace;
};

std::ostream& operator<<(std::ostream& os, const ColorRefCase& c) { return os << c.name; }

class ColorRef : public LookTest, public ::testing::WithParamInterface<ColorRefCase> {};

// The engine is passed in because a value may name a system colour, which has to be looked up.
TEST_P(ColorRef, RuntimeColourBecomesScreenColour) {
  const ColorRefCase& c = GetParam();
  QColor expected = c.expected.isValid() ? c.expected : engine().SystemColor(c.slot);
  EXPECT_EQ(ToColorRef(c.value, engine()), expected);
}

// Plain values carry blue in the high byte: 0xC0FFFF is blue 0xC0 = 192, green 255, red 255. With
// the top bit set, the low part is a system colour slot: 0x8000000F is slot 15. The same bits read
// as a signed 32-bit number are -2147483648 + 15 = -2147483633, which must give the same colour.
// The value -1 also has its top bit set but means no colour, and gives the button face.
INSTANTIATE_TEST_SUITE_P(Engine, ColorRef,
                         ::testing::Values(ColorRefCase{"NoneIsButtonFace", -1, QColor()},
                                           ColorRefCase{"BlueInBgrOrder", 0x00FF0000, QColor(0, 0, 255)},
                                           ColorRefCase{"LightYellow", 0xC0FFFF, QColor(255, 255, 192)},
                                           ColorRefCase{"SystemButtonFace", 0x8000000F, QColor()},
                                           ColorRefCase{"SystemGreyText", 0x80000011, QColor(),
                                                        syscolor::GrayText},
                                           ColorRefCase{"SystemAsNegativeLong", -2147483633LL, QColor()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
