/*
 * Checks how AmountInWords turns a Decimal into Russian words for roubles with the kopecks in
 * digits. The helper words() runs one amount through it and returns the text, and the
 * parameterized suite compares that text with tables of amounts, options and expected results. The
 * plain tests below call for what such a table does not show: the function also rewrites the
 * caller's amount, empties the output for amounts it does not write, and limits the length in
 * characters.
 */
#include "core/amount_in_words.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Dereferences the parse result without looking at it, so the text must be a well-formed number.
Decimal dec(const char* text) { return *Decimal::parse(text); }

constexpr AmountWordsOptions kPlain{};
constexpr AmountWordsOptions kNoZeroKopecks{.omitZeroKopecks = true};
constexpr AmountWordsOptions kNoPoint{.noFinalPoint = true};
constexpr AmountWordsOptions kBoth{.omitZeroKopecks = true, .noFinalPoint = true};

// Works on a local copy of the amount, so the rounding done to the caller's value does not show
// here; the tests that need to see it call AmountInWords themselves.
std::string words(const char* amount, AmountWordsOptions options = kPlain, size_t length = 255) {
  Decimal a = dec(amount);
  // The output starts out filled, so a call that appended to it or left it untouched would fail
  // the comparison.
  std::string out = "leftover";
  AmountInWords(a, out, length, options);
  return out;
}

struct WordsCase {
  const char* amount;
  AmountWordsOptions options;
  const char* text;
};
// GoogleTest prints a failing parameter through this operator; a switch is named only when it is
// on, so a plain case reads as its amount alone.
std::ostream& operator<<(std::ostream& os, const WordsCase& c) {
  return os << c.amount << (c.options.omitZeroKopecks ? " no-zero-kopecks" : "")
            << (c.options.noFinalPoint ? " no-point" : "");
}

class AmountWords : public testing::TestWithParam<WordsCase> {};

TEST_P(AmountWords, Text) {
  const WordsCase& c = GetParam();
  EXPECT_EQ(words(c.amount, c.options), c.text);
}

// The last two digits choose the ending, not the last one alone: 21 and 101 end in "рубль", while
// 11 and 111 take "рублей" although they also end in 1. An amount below one rouble still writes
// its rouble part, as "Ноль рублей".
INSTANTIATE_TEST_SUITE_P(Roubles, AmountWords,
                         testing::Values(WordsCase{"0.5", kPlain, "Ноль рублей 50 копеек."},
                                         WordsCase{"0.01", kBoth, "Ноль рублей 01 копейка"},
                                         WordsCase{"1", kPlain, "Один рубль 00 копеек."},
                                         WordsCase{"2", kPlain, "Два рубля 00 копеек."},
                                         WordsCase{"5", kPlain, "Пять рублей 00 копеек."},
                                         WordsCase{"10", kPlain, "Десять рублей 00 копеек."},
                                         WordsCase{"11", kPlain, "Одиннадцать рублей 00 копеек."},
                                         WordsCase{"19", kPlain, "Девятнадцать рублей 00 копеек."},
                                         WordsCase{"21", kPlain, "Двадцать один рубль 00 копеек."},
                                         WordsCase{"40", kPlain, "Сорок рублей 00 копеек."},
                                         WordsCase{"101", kPlain, "Сто один рубль 00 копеек."},
                                         WordsCase{"111", kPlain, "Сто одиннадцать рублей 00 копеек."},
                                         WordsCase{"120", kPlain, "Сто двадцать рублей 00 копеек."},
                                         WordsCase{"234", kPlain,
                                                   "Двести тридцать четыре рубля 00 копеек."}));

// Each group of three digits takes its own noun, and the numeral agrees with it: "Одна тысяча" and
// "Две тысячи" are feminine, "Один миллион" and "Два миллиарда" masculine. A group of zeros is
// passed over, so 3002000 goes from "две тысячи" straight to "рублей", and 1000001 does not
// mention thousands.
INSTANTIATE_TEST_SUITE_P(
    Groups, AmountWords,
    testing::Values(
        WordsCase{"1000", kPlain, "Одна тысяча рублей 00 копеек."},
        WordsCase{"1001", kPlain, "Одна тысяча один рубль 00 копеек."},
        WordsCase{"2000", kPlain, "Две тысячи рублей 00 копеек."},
        WordsCase{"5000", kPlain, "Пять тысяч рублей 00 копеек."},
        WordsCase{"12000", kPlain, "Двенадцать тысяч рублей 00 копеек."},
        WordsCase{"21000", kPlain, "Двадцать одна тысяча рублей 00 копеек."},
        WordsCase{"1234.05", kPlain, "Одна тысяча двести тридцать четыре рубля 05 копеек."},
        WordsCase{"1000000", kPlain, "Один миллион рублей 00 копеек."},
        WordsCase{"1000001", kPlain, "Один миллион один рубль 00 копеек."},
        WordsCase{"3002000", kPlain, "Три миллиона две тысячи рублей 00 копеек."},
        WordsCase{"5000000", kPlain, "Пять миллионов рублей 00 копеек."},
        WordsCase{"1000000000", kPlain, "Один миллиард рублей 00 копеек."},
        WordsCase{"2000000000", kPlain, "Два миллиарда рублей 00 копеек."},
        WordsCase{"11000000000", kPlain, "Одиннадцать миллиардов рублей 00 копеек."},
        WordsCase{"999999999998.99", kPlain,
                  "Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
                  "девятьсот девяносто девять тысяч девятьсот девяносто восемь рублей 99 копеек."},
        // Below the limit before rounding, so it is written, rounded up to it.
        WordsCase{"999999999998.995", kPlain,
                  "Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
                  "девятьсот девяносто девять тысяч девятьсот девяносто девять рублей 00 копеек."}));

// The two switches are independent. Leaving out zero kopecks has no effect on 1.5, which keeps its
// "50 копеек", and the final point is dropped or kept whether or not kopecks are written.
INSTANTIATE_TEST_SUITE_P(Switches, AmountWords,
                         testing::Values(WordsCase{"1", kNoZeroKopecks, "Один рубль."},
                                         WordsCase{"1", kBoth, "Один рубль"},
                                         WordsCase{"1", kNoPoint, "Один рубль 00 копеек"},
                                         WordsCase{"1.5", kNoZeroKopecks, "Один рубль 50 копеек."},
                                         WordsCase{"1000", kBoth, "Одна тысяча рублей"}));

// Covers both sides of each change of ending: 10 to 14 take "копеек" whatever their last digit,
// while 21, 22 and 24 follow it again.
TEST(AmountInWords, KopeckEndings) {
  struct {
    int kopecks;
    const char* ending;
  } cases[] = {{0, "копеек"},   {1, "копейка"},  {2, "копейки"},  {3, "копейки"},  {4, "копейки"},
               {5, "копеек"},   {10, "копеек"},  {11, "копеек"},  {12, "копеек"},  {14, "копеек"},
               {20, "копеек"},  {21, "копейка"}, {22, "копейки"}, {24, "копейки"}, {25, "копеек"},
               {91, "копейка"}, {94, "копейки"}, {99, "копеек"}};
  for (const auto& c : cases) {
    // Kopecks below ten need the leading zero: 1 must become "7.01", since "7.1" would mean ten
    // kopecks.
    const std::string amount = "7." + std::string(c.kopecks < 10 ? "0" : "") + std::to_string(c.kopecks);
    // Skips "7.", which is two characters long because the rouble part is a single digit.
    const std::string kopecks = amount.substr(2);
    EXPECT_EQ(words(amount.c_str()), "Семь рублей " + kopecks + " " + c.ending + ".") << amount;
  }
}

// The range is open at both ends: zero and 999999999999 are already outside it.
TEST(AmountInWords, OutOfRangeGivesNothingAndLeavesTheAmount) {
  for (const char* amount :
       {"0", "0.00", "-1", "-0.01", "999999999999", "999999999999.00", "1000000000000"}) {
    Decimal a = dec(amount);
    std::string out = "leftover";
    AmountInWords(a, out, 255, kPlain);
    EXPECT_EQ(out, "") << amount;
    EXPECT_EQ(a, dec(amount)) << amount;
    // The scale is compared as well as the value: had the amount been rounded before the range
    // check, "-1" would come back with two decimals.
    EXPECT_EQ(a.scale(), dec(amount).scale()) << amount;
  }
}

// The amount is passed by reference and comes back rounded to two decimals. A half goes up and may
// carry into the roubles, so 2.995 becomes 3.00 and is written as "Три рубля".
TEST(AmountInWords, RoundsTheCallersAmountToKopecks) {
  struct {
    const char* before;
    const char* after;
    const char* text;
  } cases[] = {
      {"10.006", "10.01", "Десять рублей 01 копейка."},
      {"10.004", "10.00", "Десять рублей 00 копеек."},
      {"2.995", "3.00", "Три рубля 00 копеек."},
      {"1", "1.00", "Один рубль 00 копеек."},
  };
  for (const auto& c : cases) {
    Decimal a = dec(c.before);
    std::string out;
    AmountInWords(a, out, 255, kPlain);
    EXPECT_EQ(out, c.text) << c.before;
    // Compared as text so that the decimals count too: "1" has to come back as "1.00".
    EXPECT_EQ(a.toString(), c.after) << c.before;
  }
}

TEST(AmountInWords, CutsToTheLengthInCharacters) {
  // Cyrillic letters take two bytes: the cut counts characters and never
  // splits one; a blank left at the cut is dropped.
  EXPECT_EQ(words("1000", kPlain, 7), "Одна ты");
  // Five characters reach the blank after "Одна", so only four are left once it is dropped.
  EXPECT_EQ(words("1000", kPlain, 5), "Одна");
  EXPECT_EQ(words("1000", kPlain, 0), "");
  // A length beyond the end of the text neither pads nor changes it.
  EXPECT_EQ(words("1000", kPlain, 1000), "Одна тысяча рублей 00 копеек.");
}

}  // namespace
