#include "printing/number_in_words.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

std::string words(int64_t number, size_t length = 255) {
  std::string text = "leftover";
  NumberInWords(number, text, length);
  return text;
}

struct NumberCase {
  int64_t number;
  const char* text;
};
std::ostream& operator<<(std::ostream& os, const NumberCase& c) { return os << c.number; }

class NumberWordsCase : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberWordsCase, Text) { EXPECT_EQ(words(GetParam().number), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Units, NumberWordsCase,
                         testing::Values(NumberCase{1, "Один"}, NumberCase{2, "Два"},
                                         NumberCase{10, "Десять"}, NumberCase{12, "Двенадцать"},
                                         NumberCase{20, "Двадцать"}, NumberCase{21, "Двадцать один"},
                                         NumberCase{100, "Сто"}, NumberCase{115, "Сто пятнадцать"},
                                         NumberCase{909, "Девятьсот девять"}));

INSTANTIATE_TEST_SUITE_P(
    Groups, NumberWordsCase,
    testing::Values(NumberCase{1000, "Одна тысяча"}, NumberCase{2001, "Две тысячи один"},
                    NumberCase{5000, "Пять тысяч"}, NumberCase{11000, "Одиннадцать тысяч"},
                    NumberCase{21000, "Двадцать одна тысяча"}, NumberCase{22000, "Двадцать две тысячи"},
                    NumberCase{100000, "Сто тысяч"}, NumberCase{1000000, "Один миллион"},
                    NumberCase{2000000, "Два миллиона"}, NumberCase{5000000, "Пять миллионов"},
                    NumberCase{1000000000, "Один миллиард"}, NumberCase{3000000000, "Три миллиарда"},
                    NumberCase{1000001001, "Один миллиард одна тысяча один"},
                    NumberCase{999999999998,
                               "Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
                               "девятьсот девяносто девять тысяч девятьсот девяносто восемь"}));

INSTANTIATE_TEST_SUITE_P(OutOfRange, NumberWordsCase,
                         testing::Values(NumberCase{0, ""}, NumberCase{-5, ""}, NumberCase{999999999999, ""},
                                         NumberCase{1000000000000, ""}));

TEST(NumberInWords, CutsToTheCallersLengthInCharacters) {
  EXPECT_EQ(words(21000, 8), "Двадцать");
  EXPECT_EQ(words(21000, 10), "Двадцать о");
  EXPECT_EQ(words(21000, 9), "Двадцать");  // no blank left at the cut
  EXPECT_EQ(words(21000, 0), "");
  EXPECT_EQ(words(21000, 100), "Двадцать одна тысяча");
}

// A quantity's words state the number its figures show, fraction and all.
TEST(QuantityInWords, StatesTheNumberTheFiguresShow) {
  const std::pair<const char*, const char*> cases[] = {
      {"5", "Пять"},
      {"3", "Три"},
      {"2.5", "Две целых пять десятых"},
      {"1.1", "Одна целая одна десятая"},
      {"21.21", "Двадцать одна целая двадцать одна сотая"},
      {"2.50", "Две целых пять десятых"},
      {"0.125", "Ноль целых сто двадцать пять тысячных"},
      {"11.011", "Одиннадцать целых одиннадцать тысячных"},
      {"123456789", "Сто двадцать три миллиона четыреста пятьдесят шесть тысяч семьсот восемьдесят девять"},
      {"0", ""},
      {"-2", ""},
  };
  for (const auto& [number, text] : cases)
    EXPECT_EQ(QuantityInWords(*Decimal::parse(number)), text) << number;
}

}  // namespace
