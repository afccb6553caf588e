#include "platform/runtime/picture.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/value_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

int chars(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

Decimal dec(const char* text) { return *Decimal::parse(text); }

// ---- reading the picture ----------------------------------------------------

struct ReadCase {
  const char* picture;
  Picture::Kind kind;
  int width, places;
  bool blank;
};
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << '"' << c.picture << '"'; }

class PictureReading : public testing::TestWithParam<ReadCase> {};

TEST_P(PictureReading, KindWidthPlacesBlank) {
  const ReadCase& c = GetParam();
  Picture p(c.picture);
  EXPECT_EQ(p.kind(), c.kind);
  EXPECT_EQ(p.text(), c.picture);
  if (c.kind == Picture::Kind::Invalid) return;
  EXPECT_EQ(p.width(), c.width);
  EXPECT_EQ(p.places(), c.places);
  EXPECT_EQ(p.blankWhenZero(), c.blank);
}

using K = Picture::Kind;
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureReading,
    testing::Values(ReadCase{"n17.2b", K::Number, 17, 2, true}, ReadCase{"@N-15.2B", K::Number, 15, 2, true},
                    ReadCase{"n-_20.4b", K::Number, 20, 4, true}, ReadCase{"n_15`3", K::Number, 15, 3, false},
                    ReadCase{"n04", K::Number, 4, 0, false},
                    ReadCase{"n-24.2~ руб.~b", K::Number, 29, 2, true},  // literals count in characters
                    ReadCase{"N~№ ~_12B", K::Number, 14, 0, true},
                    ReadCase{"n~Лист ~_10b", K::Number, 15, 0, true}, ReadCase{"d6.b", K::Date, 10, 0, true},
                    ReadCase{"D06.", K::Date, 10, 0, false}, ReadCase{"d6b", K::Date, 10, 0, true},
                    ReadCase{"d18", K::Date, 19, 0, false}, ReadCase{"t4", K::Time, 8, 0, false},
                    ReadCase{"T4B", K::Time, 8, 0, true}, ReadCase{"t3", K::Time, 7, 0, false},
                    ReadCase{"@s40", K::String, 40, 0, false}, ReadCase{"S10", K::String, 10, 0, false},
                    ReadCase{"pЛист <<<#p", K::Number, 9, 0, false},  // a pattern: its layout's width
                    ReadCase{"@P###-##P", K::Number, 6, 0, false}, ReadCase{"", K::Invalid, 0, 0, false},
                    ReadCase{"x5", K::Invalid, 0, 0, false}, ReadCase{"n", K::Invalid, 0, 0, false},
                    ReadCase{"n.2", K::Invalid, 0, 0, false}, ReadCase{"n5.", K::Invalid, 0, 0, false},
                    ReadCase{"n5.2x", K::Invalid, 0, 0, false},
                    ReadCase{"n~руб. 5", K::Invalid, 0, 0, false},  // literal never closed
                    ReadCase{"n40.19", K::Invalid, 0, 0, false}, ReadCase{"d0", K::Invalid, 0, 0, false},
                    ReadCase{"d19", K::Invalid, 0, 0, false}, ReadCase{"d6x", K::Invalid, 0, 0, false},
                    ReadCase{"t9", K::Invalid, 0, 0, false}, ReadCase{"s", K::Invalid, 0, 0, false},
                    ReadCase{"s4x", K::Invalid, 0, 0, false},
                    ReadCase{"pЛист p", K::Invalid, 0, 0, false},      // no digit places
                    ReadCase{"pЛист ###", K::Invalid, 0, 0, false}));  // never closed

// ---- numbers -------------------------------------------------------------------

struct NumberCase {
  const char* picture;
  const char* value;
  const char* shown;
};
std::ostream& operator<<(std::ostream& os, const NumberCase& c) {
  return os << c.value << " in \"" << c.picture << '"';
}

class NumberFormat : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, ShowsTheValueAtTheFullWidth) {
  const NumberCase& c = GetParam();
  Picture p(c.picture);
  std::string shown = p.format(dec(c.value));
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(chars(shown), p.width());
  // A list's cell: the same without the blanks around it.
  EXPECT_EQ(p.shown(dec(c.value)), std::string(stripBlanks(c.shown)));
}

INSTANTIATE_TEST_SUITE_P(
    Amounts, NumberFormat,
    testing::Values(
        // digit groups of three with a blank; "_" drops them
        NumberCase{"n17.2b", "1234567.891", "     1 234 567.89"},
        NumberCase{"n12", "1234567", "   1 234 567"}, NumberCase{"n12", "123", "         123"},
        NumberCase{"n12", "1000", "       1 000"}, NumberCase{"n-_15.2b", "-1234.5", "       -1234.50"},
        NumberCase{"n_10b", "42", "        42"}, NumberCase{"@n-_20.4b", "-0.0001", "             -0.0001"},
        NumberCase{"n-_30.2", "-123456789012345678.99", "        -123456789012345678.99"},
        // zero fill, asterisk fill
        NumberCase{"n04", "7", "0007"}, NumberCase{"n02", "5", "05"}, NumberCase{"N02", "12", "12"},
        NumberCase{"n06", "123456", "123456"},  // no groups among zeros
        NumberCase{"n-04", "-7", "-007"}, NumberCase{"n*10.2", "1234.5", "**1 234.50"},
        // decimal comma
        NumberCase{"n_15`3", "12.3456", "         12,346"}, NumberCase{"n_10`2b", "-1234.5", "  -1234,50"},
        // rounding half away from zero
        NumberCase{"n10.2", "2.345", "      2.35"}, NumberCase{"n10.2", "-2.345", "     -2.35"},
        NumberCase{"n10.2", "2.344999", "      2.34"}, NumberCase{"n_5", "2.5", "    3"},
        NumberCase{"n-_5", "-2.5", "   -3"}, NumberCase{"n_7.0~ %~b", "18.5", "     19 %"},
        // blank when zero, also when the value rounds to zero; never "-0.00"
        NumberCase{"n17.2b", "0", "                 "}, NumberCase{"n17.2", "0", "             0.00"},
        NumberCase{"n10.2b", "-0.004", "          "}, NumberCase{"n10.2", "-0.004", "      0.00"},
        NumberCase{"n02b", "0", "  "}, NumberCase{"n1b", "7", "7"}, NumberCase{"n1b", "0", " "},
        NumberCase{"N_5B", "0", "     "}, NumberCase{"n-24.2~ руб.~b", "0", "                             "},
        // a negative value keeps its minus even where the picture has no "-"
        NumberCase{"n5", "-12", "  -12"}, NumberCase{"n17.2b", "-1500", "        -1 500.00"},
        NumberCase{"n_7~ дн.~", "-4", "     -4 дн."},
        // literals: the prefix sits at the figures, the padding goes before it
        NumberCase{"n-24.2~ руб.~b", "-1500", "               -1 500.00 руб."},
        NumberCase{"n22.2~ руб.~b", "1234567.5", "          1 234 567.50 руб."},
        NumberCase{"N~№ ~_12B", "123", "         № 123"}, NumberCase{"n~Лист ~_10b", "3", "         Лист 3"},
        // patterns: "<" drops a leading zero and the text closes up
        NumberCase{"pЛист <<<#p", "3", "   Лист 3"}, NumberCase{"pЛист <<<#p", "1024", "Лист 1024"},
        NumberCase{"pЛист <<<#p", "0", "   Лист 0"},
        NumberCase{"pЛист <<<#p", "12.5", "  Лист 13"},  // the whole value, rounded
        NumberCase{"p###-##p", "1234", "012-34"}, NumberCase{"p<<#-##p", "-1234", "-12-34"},
        NumberCase{"n_7~ дн.~", "0", "      0 дн."}, NumberCase{"@n_5~ %~b", "18", "   18 %"},
        NumberCase{"n-8.2~ %~b", "-12.5", "  -12.50 %"},
        // what does not fit shows as '#' across the whole field
        NumberCase{"n3", "-123", "###"}, NumberCase{"n_5", "123456", "#####"},
        NumberCase{"n7", "1234567", "#######"},  // 9 with its groups
        NumberCase{"n_3~ дн.~", "1000", "#######"},
        NumberCase{"n-_10.2", "-99999999.99", "##########"},  // the minus counts
        NumberCase{"n04", "12345", "####"}, NumberCase{"n10.2~ руб.~", "1000000", "###############"},
        NumberCase{"pЛист <<<#p", "10000", "#########"}));

TEST(NumberFormat, ValuesTooLargeForTheScaleOverflow) {
  Decimal huge = Decimal::fromUnits(Decimal::Units(1) << 120, 0);
  EXPECT_EQ(Picture("n-_40.18").format(huge), std::string(40, '#'));
}

TEST(NumberFormat, IntegersAndShorthands) {
  EXPECT_EQ(Picture("n_6b").format(123456LL), "123456");
  EXPECT_EQ(format(dec("1234.5"), "@n-15.2b"), "       1 234.50");
  EXPECT_EQ(format(dec("1234.5"), "N-15.2B"), "       1 234.50");
}

struct ParseCase {
  const char* picture;
  const char* input;
  std::optional<const char*> value;  // nullopt: refused
};
std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
  return os << '"' << c.input << "\" in \"" << c.picture << '"';
}

class NumberParse : public testing::TestWithParam<ParseCase> {};

TEST_P(NumberParse, TakesWhatTheUserTyped) {
  const ParseCase& c = GetParam();
  Picture p(c.picture);
  std::optional<Decimal> got = p.parseNumber(c.input);
  if (!c.value) {
    EXPECT_FALSE(got) << got->toString();
    return;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(got->toString(), *c.value);  // at the picture's places
}

INSTANTIATE_TEST_SUITE_P(
    Entries, NumberParse,
    testing::Values(ParseCase{"n17.2b", "1 234 567,89", "1234567.89"},
                    ParseCase{"n17.2b", "1234567.89", "1234567.89"},
                    ParseCase{"n17.2b", "  1234.5 ", "1234.50"},
                    ParseCase{"n17.2b", "1\u00a0234,5", "1234.50"},  // no-break blank from a spreadsheet
                    ParseCase{"n17.2b", "", "0.00"}, ParseCase{"n17.2b", "   ", "0.00"},
                    ParseCase{"n17.2b", ",5", "0.50"}, ParseCase{"n17.2b", "+5", "5.00"},
                    ParseCase{"n17.2", "1.005", "1.01"},  // rounded like the display
                    // rounded once, at the picture's places: never first at another
                    ParseCase{"n17.2", "0.004999999999999999995", "0.00"},
                    ParseCase{"n-17.2", "-0,00499999999999999999999", "0.00"},
                    ParseCase{"n17.2", "0.0050000000000000000001", "0.01"},
                    ParseCase{"n-17.2", "-0,005", "-0.01"}, ParseCase{"n17.2", "12,", "12.00"},
                    ParseCase{"n_6b", "2.5", "3"}, ParseCase{"n-17.2b", "-5", "-5.00"},
                    ParseCase{"n-17.2b", "- 5", "-5.00"}, ParseCase{"n-17.2b", "-0", "0.00"},
                    ParseCase{"n_15`3", "1,5", "1.500"}, ParseCase{"n_15`3", "1.5", "1.500"},
                    ParseCase{"n04", "0007", "7"}, ParseCase{"n*10.2", "***12.00", "12.00"},
                    ParseCase{"n-24.2~ руб.~b", "-1 500.00 руб.", "-1500.00"},
                    ParseCase{"n-24.2~ руб.~b", "1500руб.", "1500.00"},
                    ParseCase{"N~№ ~_12B", "№ 123", "123"}, ParseCase{"N~№ ~_12B", "123", "123"},
                    ParseCase{"n_5~ %~b", "18 %", "18"}, ParseCase{"n_6b", "123456", "123456"},
                    // refused
                    ParseCase{"n17.2b", "-5", std::nullopt},     // the picture has no sign
                    ParseCase{"n_6b", "1234567", std::nullopt},  // wider than the picture
                    ParseCase{"n-_10.2", "-99999999.99", std::nullopt},
                    ParseCase{"n17.2", "12a", std::nullopt}, ParseCase{"n17.2", "1.2.3", std::nullopt},
                    ParseCase{"n17.2", "1,2.3", std::nullopt}, ParseCase{"n17.2", ".", std::nullopt},
                    ParseCase{"n-17.2", "-", std::nullopt}, ParseCase{"n-17.2", "--5", std::nullopt},
                    ParseCase{"n-17.2", "5-", std::nullopt}, ParseCase{"n17.2", "1.2 3", std::nullopt},
                    ParseCase{"n17.2", "1e5", std::nullopt},
                    ParseCase{"n17.2", "1234567890123456789012345678901234567890", std::nullopt},
                    ParseCase{"n-17.2", "-99999999999999999999999999999999999999.5", std::nullopt},
                    ParseCase{"d6.b", "5", std::nullopt},  // not a number picture
                    ParseCase{"pЛист <<<#p", "Лист 12", "12"}, ParseCase{"p###-##p", "012-34", "1234"},
                    ParseCase{"p###-##p", "", "0"}, ParseCase{"p###-##p", "abc", std::nullopt}));

TEST(NumberRoundTrip, ParsingWhatWasShownGivesTheRoundedValue) {
  const char* pictures[] = {"n17.2b", "n-_15.2b",  "n-24.2~ руб.~b", "N~№ ~_12B", "n_15`3", "n04",
                            "n*12.2", "@n-_20.4b", "n-8.2~ %~b",     "n_7~ дн.~", "n-15"};
  const char* values[] = {"0",       "1",           "-1",           "0.005",  "-0.005", "12.345", "-12.345",
                          "999.999", "1234567.891", "-1234567.891", "100000", "7",      "0.0001"};
  for (const char* pictureText : pictures) {
    Picture p(pictureText);
    for (const char* valueText : values) {
      SCOPED_TRACE(std::string(valueText) + " in " + pictureText);
      Decimal v = dec(valueText);
      Decimal expected = v.withScale(p.places());
      std::string shown = p.format(v);
      if (shown.find('#') != std::string::npos) {
        EXPECT_FALSE(p.parseNumber(expected.toString())) << "an entry the field cannot show";
        continue;
      }
      std::optional<Decimal> back = p.parseNumber(shown);
      if (expected.sign() < 0 && shown.find('-') != std::string::npos &&
          Picture(pictureText).text().find('-') == std::string::npos) {
        EXPECT_FALSE(back) << "a sign the picture does not allow";
        continue;
      }
      ASSERT_TRUE(back) << '"' << shown << '"';
      EXPECT_EQ(*back, expected);
    }
  }
}

// ---- typing into an entry ---------------------------------------------------------

struct TypingCase {
  const char* picture;
  const char* typed;
  bool fits;
};
std::ostream& operator<<(std::ostream& os, const TypingCase& c) {
  return os << '"' << c.typed << "\" in \"" << c.picture << '"';
}

class Typing : public testing::TestWithParam<TypingCase> {};

TEST_P(Typing, GoesOnWhileTheTextCanStillBecomeANumberOfThePicture) {
  EXPECT_EQ(typingFits(GetParam().picture, GetParam().typed), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Typing,
    testing::Values(
        TypingCase{"n_6b", "123456", true}, TypingCase{"n_6b", "1234567", false},  // a seventh figure
        TypingCase{"n_6b", "12a", false}, TypingCase{"n_6b", "-", false},          // the picture has no sign
        TypingCase{"n_6b", "", true}, TypingCase{"n-17.2b", "-", true},  // the start of a negative number
        TypingCase{"n17.2b", "12.", true}, TypingCase{"n17.2b", "12,3", true},
        TypingCase{"n17.2b", "1.2.", false}, TypingCase{"n-_10.2", "-999999.9", true},
        TypingCase{"n-_10.2", "-9999999", false},  // no room left for the kopecks
        TypingCase{"n-24.2~ руб.~b", "1 500.00 руб.", true},
        TypingCase{"d6.b", "31.13.", true},  // dates are judged whole
        TypingCase{"s10", "Петров", true}, TypingCase{"", "anything", true}));

// ---- dates ---------------------------------------------------------------------

struct DateCase {
  const char* picture;
  int y, m, d;
  const char* shown;
};
std::ostream& operator<<(std::ostream& os, const DateCase& c) {
  return os << c.y << '-' << c.m << '-' << c.d << " in \"" << c.picture << '"';
}

class DateFormat : public testing::TestWithParam<DateCase> {};

TEST_P(DateFormat, ShowsTheDate) {
  const DateCase& c = GetParam();
  Picture p(c.picture);
  std::string shown = p.format(Date::fromYmd(c.y, c.m, c.d));
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(chars(shown), p.width());
  // A list's cell: the same without the blanks around it.
  EXPECT_EQ(p.shown(Date::fromYmd(c.y, c.m, c.d)), std::string(stripBlanks(c.shown)));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, DateFormat,
    testing::Values(
        // the program's own pictures
        DateCase{"d6.b", 2004, 5, 9, " 9.05.2004"}, DateCase{"@d6.b", 2004, 5, 9, " 9.05.2004"},
        DateCase{"D6.b", 2004, 5, 9, " 9.05.2004"}, DateCase{"d6.", 2004, 5, 9, " 9.05.2004"},
        DateCase{"D6.", 2004, 5, 9, " 9.05.2004"}, DateCase{"d6b", 2004, 5, 9, " 9.05.2004"},
        DateCase{"d6", 2004, 5, 9, " 9.05.2004"}, DateCase{"d06.b", 2004, 5, 9, "09.05.2004"},
        DateCase{"@d06.b", 2004, 5, 9, "09.05.2004"}, DateCase{"D06.b", 2004, 5, 9, "09.05.2004"},
        DateCase{"D06.B", 2004, 5, 9, "09.05.2004"}, DateCase{"d06.", 2004, 5, 9, "09.05.2004"},
        DateCase{"D06.", 2004, 5, 9, "09.05.2004"}, DateCase{"d6.b", 2004, 12, 31, "31.12.2004"},
        DateCase{"d06.b", 1801, 1, 1, "01.01.1801"}, DateCase{"d06.b", 9999, 12, 31, "31.12.9999"},
        // separators
        DateCase{"d6/", 2004, 5, 9, " 9/05/2004"}, DateCase{"d06-", 2004, 5, 9, "09-05-2004"},
        DateCase{"d6_", 2004, 5, 9, " 9 05 2004"},
        // the other standard pictures
        DateCase{"d1", 2004, 5, 9, " 5.09.04"}, DateCase{"d01", 2004, 5, 9, "05.09.04"},
        DateCase{"d2/", 2004, 11, 9, "11/09/2004"}, DateCase{"d3", 2004, 5, 9, " мая 9, 2004"},
        DateCase{"d4", 2004, 9, 30, "сентября 30, 2004"}, DateCase{"d5", 2004, 5, 9, " 9.05.04"},
        DateCase{"d7", 2004, 5, 9, " 9 мая 04"}, DateCase{"d8", 2004, 2, 19, "19 фев 2004"},
        DateCase{"d9", 2004, 5, 9, "04.05.09"}, DateCase{"d10", 2004, 5, 9, "2004.05.09"},
        DateCase{"d11", 2004, 5, 9, "040509"}, DateCase{"d12", 2004, 5, 9, "20040509"},
        DateCase{"d13", 2004, 5, 9, " 5.04"}, DateCase{"d14", 2004, 5, 9, " 5.2004"},
        DateCase{"d15", 2004, 5, 9, "04.05"}, DateCase{"d16", 2004, 5, 9, "2004.05"},
        DateCase{"d17", 2004, 5, 9, "09.05.2004"}, DateCase{"d18", 2004, 5, 9, "      9 мая 2004 г."}));

TEST(DateFormat, NoDateIsBlankAndImpossibleDaysAreMarked) {
  for (const char* picture : {"d6.b", "d06.", "D06.B", "d6", "d18"}) {
    Picture p(picture);
    EXPECT_EQ(p.format(Date()), std::string(size_t(p.width()), ' ')) << picture;
    EXPECT_EQ(p.format(Date(-5)), std::string(size_t(p.width()), '#')) << picture;
    EXPECT_EQ(p.format(Date::fromYmd(10000, 1, 1)), std::string(size_t(p.width()), '#')) << picture;
    EXPECT_EQ(p.shown(Date()), "") << picture;
    EXPECT_EQ(p.shown(Date(-5)), std::string(size_t(p.width()), '#')) << picture;
  }
}

TEST(DateFormat, ValuesOfOtherKinds) {
  // A day number in a date picture and a date in a number picture.
  EXPECT_EQ(Picture("d06.").format(Decimal(75569)), "22.11.2007");
  EXPECT_EQ(Picture("d06.").format(std::string_view("75569")), "22.11.2007");
  EXPECT_EQ(Picture("n_10").format(Date(75569)), "     75569");
  EXPECT_EQ(Picture("n_10").shown(Date(75569)), "75569");
  EXPECT_EQ(format(Date(75569), "@d6."), "22.11.2007");
}

struct DateParseCase {
  const char* picture;
  const char* input;
  int y, m, d;  // y == 0: refused
};
std::ostream& operator<<(std::ostream& os, const DateParseCase& c) {
  return os << '"' << c.input << "\" in \"" << c.picture << '"';
}

class DateParse : public testing::TestWithParam<DateParseCase> {};

TEST_P(DateParse, TakesWhatTheUserTyped) {
  const DateParseCase& c = GetParam();
  std::optional<Date> got = Picture(c.picture).parseDate(c.input);
  if (c.y == 0) {
    EXPECT_FALSE(got) << got->year() << '-' << got->month() << '-' << got->day();
    return;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, Date::fromYmd(c.y, c.m, c.d));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DateParse,
    testing::Values(
        DateParseCase{"d6.b", "9.5.2004", 2004, 5, 9}, DateParseCase{"d6.b", "09.05.2004", 2004, 5, 9},
        DateParseCase{"d6.b", " 9.05.2004", 2004, 5, 9}, DateParseCase{"d06.b", "09.05.04", 2004, 5, 9},
        DateParseCase{"d06.b", "9/5/2004", 2004, 5, 9}, DateParseCase{"d06.b", "9-5-2004", 2004, 5, 9},
        DateParseCase{"d06.b", "9 5 2004", 2004, 5, 9}, DateParseCase{"d06.b", "09052004", 2004, 5, 9},
        DateParseCase{"d06.b", "090504", 2004, 5, 9},
        // two-digit years: 00-49 this century, 50-99 the last
        DateParseCase{"d6.b", "1.1.00", 2000, 1, 1}, DateParseCase{"d6.b", "1.1.49", 2049, 1, 1},
        DateParseCase{"d6.b", "1.1.50", 1950, 1, 1}, DateParseCase{"d6.b", "1.1.99", 1999, 1, 1},
        DateParseCase{"d6.b", "29.02.2024", 2024, 2, 29}, DateParseCase{"D06.", "31.12.9999", 9999, 12, 31},
        // other pictures read their own order
        DateParseCase{"d2", "5/9/2004", 2004, 5, 9}, DateParseCase{"d10", "2004.05.09", 2004, 5, 9},
        DateParseCase{"d12", "20040509", 2004, 5, 9}, DateParseCase{"d14", "5.2004", 2004, 5, 1},
        DateParseCase{"d8", "9 мая 2004", 2004, 5, 9}, DateParseCase{"d8", "9 Май 2004", 2004, 5, 9},
        DateParseCase{"d8", "9 МАЯ 04", 2004, 5, 9}, DateParseCase{"d4", "сентября 30, 2004", 2004, 9, 30},
        DateParseCase{"d18", "9 мая 2004 г.", 2004, 5, 9},
        // refused: the calendar has no such day, or it is not a date
        DateParseCase{"d6.b", "31.02.2024", 0, 0, 0}, DateParseCase{"d6.b", "29.02.2023", 0, 0, 0},
        DateParseCase{"d6.b", "32.01.2024", 0, 0, 0}, DateParseCase{"d6.b", "0.01.2024", 0, 0, 0},
        DateParseCase{"d6.b", "1.13.2024", 0, 0, 0}, DateParseCase{"d6.b", "1.0.2024", 0, 0, 0},
        DateParseCase{"d6.b", "1.1.204", 0, 0, 0}, DateParseCase{"d6.b", "1.1.1800", 0, 0, 0},
        DateParseCase{"d6.b", "1.1.2024.5", 0, 0, 0}, DateParseCase{"d6.b", "9", 0, 0, 0},
        DateParseCase{"d6.b", "123.1.2024", 0, 0, 0},
        DateParseCase{"d6.b", "9 мая 2004", 0, 0, 0},  // names only in name pictures
        DateParseCase{"d8", "9 мак 2004", 0, 0, 0}, DateParseCase{"d6.b", "9.5.2004г", 0, 0, 0},
        DateParseCase{"d6.b", "9;5;2004", 0, 0, 0}, DateParseCase{"d6.b", "0905200", 0, 0, 0},
        DateParseCase{"n10", "9.5.2004", 0, 0, 0}));

TEST(DateParse, BlankIsNoDateAndAMissingYearIsThisYear) {
  Picture p("d6.b");
  EXPECT_EQ(p.parseDate(""), Date());
  EXPECT_EQ(p.parseDate("   "), Date());
  int year = Date::today().year();
  EXPECT_EQ(p.parseDate("9.5"), Date::fromYmd(year, 5, 9));
  EXPECT_EQ(p.parseDate("0905"), Date::fromYmd(year, 5, 9));
  EXPECT_FALSE(Picture("d10").parseDate("5.9"));  // the year leads there
}

TEST(DateRoundTrip, EveryPictureReadsWhatItShows) {
  const int dates[][3] = {{2004, 5, 9}, {1999, 12, 31}, {2024, 2, 29},
                          {2000, 1, 1}, {2049, 11, 30}, {1950, 10, 1}};
  for (int number = 1; number <= 18; ++number) {
    for (const char* zero : {"", "0"}) {
      const std::string text = std::string("d") + zero + std::to_string(number);
      Picture p(text);
      ASSERT_EQ(p.kind(), Picture::Kind::Date) << text;
      const bool hasDay = number < 13 || number > 16;
      for (const auto& ymd : dates) {
        Date date = Date::fromYmd(ymd[0], ymd[1], ymd[2]);
        std::string shown = p.format(date);
        std::optional<Date> back = p.parseDate(shown);
        ASSERT_TRUE(back) << text << " \"" << shown << '"';
        EXPECT_EQ(*back, hasDay ? date : Date::fromYmd(ymd[0], ymd[1], 1)) << text << " \"" << shown << '"';
      }
    }
  }
}

// ---- times ---------------------------------------------------------------------

struct TimeCase {
  const char* picture;
  int h, m, s, hundredths;
  const char* shown;
};
std::ostream& operator<<(std::ostream& os, const TimeCase& c) {
  return os << c.h << ':' << c.m << ':' << c.s << " in \"" << c.picture << '"';
}

class TimeFormat : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeFormat, ShowsTheTime) {
  const TimeCase& c = GetParam();
  Picture p(c.picture);
  std::string shown = p.format(Time::fromHms(c.h, c.m, c.s, c.hundredths));
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(chars(shown), p.width());
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, TimeFormat,
    testing::Values(TimeCase{"t4", 9, 5, 3, 0, " 9:05:03"}, TimeCase{"t4b", 17, 30, 0, 0, "17:30:00"},
                    TimeCase{"T4B", 9, 5, 3, 0, " 9:05:03"}, TimeCase{"t04", 9, 5, 3, 0, "09:05:03"},
                    TimeCase{"t04", 0, 0, 0, 0, "00:00:00"},     // midnight is a time, not "no time"
                    TimeCase{"t4", 23, 59, 59, 99, "23:59:59"},  // hundredths cut, never 24:00:00
                    TimeCase{"t4.", 9, 5, 3, 0, " 9.05.03"}, TimeCase{"t1", 9, 5, 3, 0, " 9:05"},
                    TimeCase{"t2", 9, 5, 3, 0, "0905"}, TimeCase{"t3", 17, 30, 0, 0, " 5:30PM"},
                    TimeCase{"t3", 0, 15, 0, 0, "12:15AM"}, TimeCase{"t3", 12, 0, 0, 0, "12:00PM"},
                    TimeCase{"t5", 9, 5, 3, 0, "090503"}, TimeCase{"t6", 9, 5, 3, 0, " 9:05:03AM"},
                    TimeCase{"t7", 9, 5, 3, 0, " 9:05"}, TimeCase{"t8", 9, 5, 3, 0, " 9:05:03"}));

TEST(TimeFormat, NoTimeIsBlankAndImpossibleTimesAreMarked) {
  for (const char* picture : {"t4", "t4b", "T4B", "t04", "t3"}) {
    Picture p(picture);
    EXPECT_EQ(p.format(Time()), std::string(size_t(p.width()), ' ')) << picture;
    EXPECT_EQ(p.format(Time(Time::kPerDay + 1)), std::string(size_t(p.width()), '#')) << picture;
    EXPECT_EQ(p.format(Time(-7)), std::string(size_t(p.width()), '#')) << picture;
  }
  EXPECT_EQ(format(Time::fromHms(9, 5), "t04"), "09:05:00");
}

struct TimeParseCase {
  const char* picture;
  const char* input;
  int h, m, s;  // h < 0: refused
};
std::ostream& operator<<(std::ostream& os, const TimeParseCase& c) {
  return os << '"' << c.input << "\" in \"" << c.picture << '"';
}

class TimeParse : public testing::TestWithParam<TimeParseCase> {};

TEST_P(TimeParse, TakesWhatTheUserTyped) {
  const TimeParseCase& c = GetParam();
  std::optional<Time> got = Picture(c.picture).parseTime(c.input);
  if (c.h < 0) {
    EXPECT_FALSE(got) << got->value();
    return;
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, Time::fromHms(c.h, c.m, c.s));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TimeParse,
    testing::Values(TimeParseCase{"t4", "9:05", 9, 5, 0}, TimeParseCase{"t4", "09:05:03", 9, 5, 3},
                    TimeParseCase{"t4", " 9:05:03", 9, 5, 3}, TimeParseCase{"t4", "9.05", 9, 5, 0},
                    TimeParseCase{"t4", "9", 9, 0, 0}, TimeParseCase{"t4", "930", 9, 30, 0},
                    TimeParseCase{"t4", "1730", 17, 30, 0}, TimeParseCase{"t4", "173005", 17, 30, 5},
                    TimeParseCase{"t04", "0:00", 0, 0, 0}, TimeParseCase{"t4", "23:59:59", 23, 59, 59},
                    TimeParseCase{"t3", "5:30 PM", 17, 30, 0}, TimeParseCase{"t3", "12:15AM", 0, 15, 0},
                    TimeParseCase{"t3", "12:15pm", 12, 15, 0}, TimeParseCase{"t4", "24:00", -1, 0, 0},
                    TimeParseCase{"t4", "9:60", -1, 0, 0}, TimeParseCase{"t4", "9:05:60", -1, 0, 0},
                    TimeParseCase{"t4", "1:2:3:4", -1, 0, 0}, TimeParseCase{"t4", "1234567", -1, 0, 0},
                    TimeParseCase{"t4", "13PM", -1, 0, 0}, TimeParseCase{"t4", "9:05 утра", -1, 0, 0},
                    TimeParseCase{"t4", "9:0x", -1, 0, 0}, TimeParseCase{"d6.", "9:05", -1, 0, 0}));

TEST(TimeParse, BlankIsNoTime) {
  EXPECT_EQ(Picture("t4b").parseTime(""), Time());
  EXPECT_EQ(Picture("t4b").parseTime("  "), Time());
}

TEST(TimeRoundTrip, EveryPictureReadsWhatItShows) {
  const int times[][3] = {{0, 0, 0}, {9, 5, 3}, {12, 0, 0}, {12, 59, 1}, {17, 30, 45}, {23, 59, 59}};
  for (int number = 1; number <= 8; ++number) {
    for (const char* zero : {"", "0"}) {
      const std::string text = std::string("t") + zero + std::to_string(number);
      Picture p(text);
      const bool seconds = number == 4 || number == 5 || number == 6 || number == 8;
      for (const auto& hms : times) {
        std::string shown = p.format(Time::fromHms(hms[0], hms[1], hms[2]));
        std::optional<Time> back = p.parseTime(shown);
        ASSERT_TRUE(back) << text << " \"" << shown << '"';
        EXPECT_EQ(*back, Time::fromHms(hms[0], hms[1], seconds ? hms[2] : 0))
            << text << " \"" << shown << '"';
      }
    }
  }
}

// ---- strings and invalid pictures --------------------------------------------

TEST(StringFormat, CutsAndPadsByCharacters) {
  EXPECT_EQ(Picture("s5").format(std::string_view("абвгдеж")), "абвгд");
  EXPECT_EQ(Picture("s5").format(std::string_view("аб")), "аб   ");
  EXPECT_EQ(Picture("@s3").format(std::string_view("№1")), "№1 ");
  EXPECT_EQ(Picture("S10").format(std::string_view("")), std::string(10, ' '));
  EXPECT_EQ(Picture("s0").format(std::string_view("как есть")), "как есть");
  EXPECT_EQ(Picture("s8").format(dec("-12.50")), "-12.50  ");
}

TEST(InvalidPicture, ShowsValuesPlainlyAndParsesNothing) {
  Picture p("q17");
  EXPECT_EQ(p.kind(), Picture::Kind::Invalid);
  EXPECT_EQ(p.format(dec("-1234.50")), "-1234.50");
  EXPECT_EQ(p.format(Date::fromYmd(2004, 5, 9)), "09.05.2004");
  EXPECT_EQ(p.format(std::string_view("текст")), "текст");
  EXPECT_FALSE(p.parseNumber("1"));
  EXPECT_FALSE(p.parseDate("9.5.2004"));
  EXPECT_FALSE(p.parseTime("9:05"));
}

TEST(NumberFormat, TextInANumberPicture) {
  EXPECT_EQ(Picture("n10.2").format(std::string_view("1234.5")), "  1 234.50");
  EXPECT_EQ(Picture("n10.2").format(std::string_view("нет")), "нет");  // never shown as 0
}

}  // namespace
