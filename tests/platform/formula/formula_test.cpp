// The formula language over the eight names of a price formula: each case
// worked out by hand from the values the price-kind card starts with
// (P 10, N 5, S 2, K 100, R 15, A 20, U 0, Z 1) or the ones it names.
#include "platform/formula/formula.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The order is shared with the array in values(): the name at index i stands for the number at
// index i, so P is slot 0 and Z slot 7. Whoever moves a name must move its start value too, and
// look at the thread test, which writes v[0] and v[7] directly.
constexpr std::string_view kNames[] = {"P", "N", "S", "K", "R", "A", "U", "Z"};

Decimal D(std::string_view text) { return *Decimal::parse(text); }

// "P=12.64 U=1": the card's start values with these changed.
std::array<Decimal, 8> values(std::string_view changes) {
  std::array<Decimal, 8> v = {D("10.00"), D("5.00"), D("2.00"), D("100.000"), D("15.000"), D("20.00"), 0, 1};
  // The stream splits at blanks, so "U=1 Z=7" comes as two items. An empty text gives none, and
  // the start values go back as they are.
  std::istringstream in{std::string(changes)};
  std::string item;
  while (in >> item) {
    size_t eq = item.find('=');
    // Names are compared by exact letters, so a change writes them in capitals although the
    // formulas need not. Of two changes to one name the later stands; a name outside the list
    // changes nothing.
    for (size_t i = 0; i < std::size(kNames); ++i)
      if (item.substr(0, eq) == kNames[i]) v[i] = D(item.substr(eq + 1));
  }
  return v;
}

// Parses anew at each call and goes straight on to the evaluation. A text that does not parse is
// not caught here: its Formula passes the error on in the Result, so the Errors tests read the
// errors of both stages from one place.
formula::Result evaluate(std::string_view text, std::string_view changes = {}) {
  return formula::Formula::parse(text, kNames).evaluate(values(changes));
}

// ToDay() on a day the test names.
class Clock {
 public:
  explicit Clock(Date day) {
    // The day is captured by copy, as the lambda is called after the constructor's argument has
    // gone.
    formula::setClock([day] { return day; });
  }
  // Runs on each way out of a test, a failed ASSERT included, so the named day cannot reach the
  // next test.
  ~Clock() { formula::setClock(nullptr); }
};

// The days lie on both sides of the working week as ToDay() % 7 sees it. ToDay() is expected to be
// 75582 on this Wednesday, and 75582 % 7 is 3; Saturday gives 6 and Sunday 0. InRange(..., 1, 5)
// therefore holds from Monday to Friday.
const Date kWednesday = Date::fromYmd(2007, 12, 5);
const Date kSaturday = Date::fromYmd(2007, 12, 8);
const Date kSunday = Date::fromYmd(2007, 12, 9);

// An aggregate the case lists fill in order. The day stands last and has a default, so only the
// cases that depend on another weekday name it.
struct ValueCase {
  const char* formula;
  const char* changes;
  const char* value;
  Date day = kWednesday;
  friend std::ostream& operator<<(std::ostream& os, const ValueCase& c) {
    return os << "\"" << c.formula << "\" with " << c.changes;
  }
};

class Values : public testing::TestWithParam<ValueCase> {};

TEST_P(Values, AreWorkedOutExactly) {
  const ValueCase& c = GetParam();
  // Set before the evaluation and for each case, also those without ToDay(), so that no result
  // hangs on the date of the run.
  Clock clock(c.day);
  formula::Result r = evaluate(c.formula, c.changes);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value, D(c.value)) << r.value.toString();
}

// Operators of one rank go from the left: 2 * 3 % 4 is 6 % 4 = 2, where 2 * (3 % 4) would be 6.
// "and" binds tighter than "Or": 1 Or 0 and 0 is 1 Or 0 = 1. A quotient keeps twelve places, so 1
// / 3 * 3 is 0.333333333333 * 3 = 0.999999999999. A remainder takes the sign of the dividend, and
// "and" yields 1 or 0, not one of its operands.
INSTANTIATE_TEST_SUITE_P(
    Precedence, Values,
    testing::Values(ValueCase{"2 + 3 * 4", "", "14"}, ValueCase{"(2 + 3) * 4", "", "20"},
                    ValueCase{"10 - 4 - 3", "", "3"}, ValueCase{"2 * 3 % 4", "", "2"},
                    ValueCase{"2 + 7 % 3", "", "3"}, ValueCase{"-2 * 3 + 1", "", "-5"},
                    ValueCase{"- - 2", "", "2"}, ValueCase{"-P", "", "-10"}, ValueCase{"1 + 2 = 3", "", "1"},
                    ValueCase{"P * 2 > 19.99", "", "1"}, ValueCase{"P <> 10", "", "0"},
                    ValueCase{"P <= 10 and P >= 10", "", "1"}, ValueCase{"P < 10 Or P > 10", "", "0"},
                    ValueCase{"1 Or 0 and 0", "", "1"}, ValueCase{"(1 Or 0) and 0", "", "0"},
                    ValueCase{"0 and 1 Or 1", "", "1"}, ValueCase{"2 and 3", "", "1"},
                    ValueCase{"(K - R) * A / 100", "", "17"}, ValueCase{"10 / 4", "", "2.5"},
                    ValueCase{"10 / 3", "", "3.333333333333"}, ValueCase{"1 / 3 * 3", "", "0.999999999999"},
                    ValueCase{"7 % 3", "", "1"}, ValueCase{"-7 % 3", "", "-1"},
                    ValueCase{"7.5 % 2", "", "1.5"}, ValueCase{".5 + 1.", "", "1.5"},
                    ValueCase{"P * 1.1", "", "11"}, ValueCase{"0.1 + 0.2 = 0.3", "", "1"},
                    ValueCase{"P * N * S * K * R * A", "", "3000000"}, ValueCase{"U + Z", "U=1 Z=7", "8"}));

// The texts of the card's help tab.
INSTANTIATE_TEST_SUITE_P(
    Functions, Values,
    testing::Values(ValueCase{"Int(12.64)", "", "12"}, ValueCase{"Int(-12.64)", "", "-12"},
                    ValueCase{"Round(12.64 , 0.1)", "", "12.6"}, ValueCase{"Round(12.64 , 1)", "", "13"},
                    ValueCase{"Round(12.65 , 0.1)", "", "12.7"},
                    ValueCase{"Round(-12.65 , 0.1)", "", "-12.7"},
                    ValueCase{"Round(12.64 , 0.05)", "", "12.65"}, ValueCase{"Round(1234 , 100)", "", "1200"},
                    ValueCase{"Round(12.64 , -1)", "", "13"}, ValueCase{"Choose(100 > 90, 20, 30)", "", "20"},
                    ValueCase{"Choose(100 < 90, 20, 30)", "", "30"},
                    ValueCase{"Choose(3, 1, 50, 100, 2000, 3000, 8500)", "", "100"},
                    ValueCase{"Choose(5, 1, 50, 100, 2000, 3000, 8500)", "", "3000"},
                    ValueCase{"Choose(5.9, 1, 50, 100, 2000, 3000, 8500)", "", "3000"},
                    ValueCase{"Choose(0, 1, 50, 100)", "", "100"},
                    ValueCase{"Choose(7, 1, 50, 100)", "", "100"},
                    ValueCase{"Choose(-1, 1, 50, 100)", "", "100"}, ValueCase{"Choose(2, 20, 30)", "", "30"},
                    ValueCase{"InRange(100, 90, 110)", "", "1"}, ValueCase{"InRange(90, 90, 110)", "", "1"},
                    ValueCase{"InRange(110.01, 90, 110)", "", "0"}, ValueCase{"ToDay()", "", "75582"},
                    ValueCase{"InRange(ToDay() % 7,1,5)", "", "1"},
                    ValueCase{"InRange(ToDay() % 7,1,5)", "", "0", kSaturday},
                    ValueCase{"InRange(ToDay() % 7,1,5)", "", "0", kSunday}));

// The seven sample formulas of the card, each on both sides of its condition.
INSTANTIATE_TEST_SUITE_P(
    Samples, Values,
    testing::Values(
        ValueCase{"Choose(InRange(ToDay() % 7,1,5), P * 1.2 , P - S)", "", "12"},
        ValueCase{"Choose(InRange(ToDay() % 7,1,5), P * 1.2 , P - S)", "", "8", kSunday},
        ValueCase{"Choose((K - R) < 100, P * 1.2 , P * 1.1)", "", "12"},
        ValueCase{"Choose((K - R) < 100, P * 1.2 , P * 1.1)", "K=115", "11"},
        ValueCase{"Choose(Int(P) = 0 , P * 1.1 , Round( P * 1.07 , 0.1))", "P=0.50", "0.55"},
        ValueCase{"Choose(Int(P) = 0 , P * 1.1 , Round( P * 1.07 , 0.1))", "P=12.64", "13.5"},
        ValueCase{"Choose(((P - Int(P)) <> 0) and (P > 1), Round(P , 1) , P)", "P=12.64", "13"},
        ValueCase{"Choose(((P - Int(P)) <> 0) and (P > 1), Round(P , 1) , P)", "P=0.64", "0.64"},
        ValueCase{"Choose(((P - Int(P)) <> 0) and (P > 1), Round(P , 1) , P)", "P=12", "12"},
        ValueCase{"Choose(((P * 1.1) < 10) Or ((P * 1.1) > 1000),(P * 1.1) - S,P * 1.1)", "P=5", "3.5"},
        ValueCase{"Choose(((P * 1.1) < 10) Or ((P * 1.1) > 1000),(P * 1.1) - S,P * 1.1)", "P=100", "110"},
        ValueCase{"Choose(((P * 1.1) < 10) Or ((P * 1.1) > 1000),(P * 1.1) - S,P * 1.1)", "P=1000", "1098"},
        ValueCase{"Choose(U = 1 , 0 , Round( P + N , 0.01))", "", "15"},
        ValueCase{"Choose(U = 1 , 0 , Round( P + N , 0.01))", "U=1", "0"},
        ValueCase{"Choose(U = 1 , 0 , Round( P + N , 0.01))", "N=0.004", "10"},
        ValueCase{"P * (1 + Choose(Z,0.01,0.02,0.05,0.07,0.09,0.1,0.12,0.15,0.17,0.2))", "", "10.1"},
        ValueCase{"P * (1 + Choose(Z,0.01,0.02,0.05,0.07,0.09,0.1,0.12,0.15,0.17,0.2))", "Z=3", "10.5"},
        ValueCase{"P * (1 + Choose(Z,0.01,0.02,0.05,0.07,0.09,0.1,0.12,0.15,0.17,0.2))", "Z=10", "12"},
        // A new item has category 0: out of range, the last and highest markup.
        ValueCase{"P * (1 + Choose(Z,0.01,0.02,0.05,0.07,0.09,0.1,0.12,0.15,0.17,0.2))", "Z=0", "12"},
        ValueCase{"P * (1 + Choose(Z,0.01,0.02,0.05,0.07,0.09,0.1,0.12,0.15,0.17,0.2))", "Z=11", "12"}));

// Keywords, functions and names without regard to case; blanks anywhere
// between the parts; only the chosen value is worked out.
INSTANTIATE_TEST_SUITE_P(
    Writing, Values,
    testing::Values(ValueCase{"choose(u = 1, 0, round(p + n, 0.01))", "", "15"},
                    ValueCase{"CHOOSE(U = 1 , 0 , ROUND( P + N , 0.01))", "", "15"},
                    ValueCase{"INT(12.64) + inrange(1, 0, 2) + today() - ToDay()", "", "13"},
                    ValueCase{"1 AND 0 or 1", "", "1"}, ValueCase{"   P * 1.2   ", "", "12"},
                    ValueCase{"P*1.2", "", "12"}, ValueCase{"\tP\t*\t1.2", "", "12"},
                    ValueCase{"Choose(P = 0, 0, 100 / P)", "P=0", "0"},
                    ValueCase{"Choose(1, 5, P / 0)", "", "5"}, ValueCase{"P <> 0 and 1 / P > 1", "P=0", "0"},
                    ValueCase{"P <> 0 Or 1 / P > 1", "", "1"}));

struct ErrorCase {
  const char* formula;
  const char* error;
  friend std::ostream& operator<<(std::ostream& os, const ErrorCase& c) {
    return os << "\"" << c.formula << "\"";
  }
};

class Errors : public testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, AreTextsForTheUser) {
  const ErrorCase& c = GetParam();
  formula::Result r = evaluate(c.formula);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error, c.error);
  EXPECT_TRUE(r.value.isZero());
}

// One level past the limit of 64 that the error text names. These strings stand at namespace scope
// because the cases keep only their c_str() pointers.
const std::string kDeepParentheses = std::string(65, '(') + "1" + std::string(65, ')');
const std::string kNotTooDeep = std::string(63, '(') + "1" + std::string(63, ')');
// Signs nest as well: each minus has the next one as its operand, so 65 of them go as deep as 65
// brackets.
const std::string kManyMinuses = std::string(65, '-') + "1";
// A sum without a single bracket. 1+1+1 is ((1+1)+1), one level deeper with each term, so 70
// additions pass the limit though nothing in the text looks nested.
std::string LongChain() {
  std::string s = "1";
  for (int i = 0; i < 70; ++i) s += "+1";
  return s;
}
const std::string kLongChain = LongChain();

// Positions count from 1: in "(P + 1 2" the stray 2 is the eighth character. What follows a name
// decides its error: X is an unknown name, but Max( and P( are unknown functions, and Int without
// a bracket is a known one left incomplete. The Cyrillic letter has to be shown whole, though it
// takes two bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Parsing, Errors,
    testing::Values(
        ErrorCase{"", " Формула расчета не задана !"}, ErrorCase{"     ", " Формула расчета не задана !"},
        ErrorCase{"(P + 1", " Не хватает закрывающей скобки !"},
        ErrorCase{"Round(P, 1", " Не хватает закрывающей скобки !"},
        ErrorCase{"(P + 1 2", " Ожидается закрывающая скобка в позиции 8 !"},
        ErrorCase{"Round(P 1)", " Ожидается запятая или закрывающая скобка в позиции 9 !"},
        ErrorCase{"P + 1)", " Лишняя закрывающая скобка в позиции 6 !"},
        ErrorCase{"P 2", " Лишний текст в позиции 3 !"},
        ErrorCase{"P * 1.2 P", " Лишний текст в позиции 9 !"},
        ErrorCase{"X * 2", " Неизвестное имя «X» в позиции 1 !"},
        ErrorCase{"P * Price", " Неизвестное имя «Price» в позиции 5 !"},
        ErrorCase{"Max(P, 2)", " Неизвестная функция «Max» в позиции 1 !"},
        ErrorCase{"P(2)", " Неизвестная функция «P» в позиции 1 !"},
        ErrorCase{"Int * 2", " После имени функции Int нужна открывающая скобка !"},
        ErrorCase{"ToDay % 7", " После имени функции ToDay нужна открывающая скобка !"},
        ErrorCase{"Int()", " Неверное число аргументов у функции Int !"},
        ErrorCase{"Int(P, 2)", " Неверное число аргументов у функции Int !"},
        ErrorCase{"Round(P)", " Неверное число аргументов у функции Round !"},
        ErrorCase{"Choose(1, 2)", " Неверное число аргументов у функции Choose !"},
        ErrorCase{"InRange(1, 2)", " Неверное число аргументов у функции InRange !"},
        ErrorCase{"ToDay(1)", " Неверное число аргументов у функции ToDay !"},
        ErrorCase{"P * ", " Формула не закончена !"}, ErrorCase{"P and", " Формула не закончена !"},
        ErrorCase{"P * * 2", " Ожидается число, имя или скобка в позиции 5 !"},
        ErrorCase{"and P", " Ожидается число, имя или скобка в позиции 1 !"},
        ErrorCase{"Round(P, )", " Ожидается число, имя или скобка в позиции 10 !"},
        ErrorCase{"P # 2", " Недопустимый символ «#» в позиции 3 !"},
        // A Cyrillic letter that looks like a Latin one.
        ErrorCase{"Р * 1.2", " Недопустимый символ «Р» в позиции 1 !"},
        ErrorCase{"P * 1,2", " Лишняя запятая в позиции 6 (дробная часть числа отделяется точкой) !"},
        ErrorCase{"P + .", " Недопустимый символ «.» в позиции 5 !"},
        ErrorCase{"P * 1.2.3", " Недопустимый символ «.» в позиции 8 !"},
        ErrorCase{"1234567890123456789", " Слишком длинное число в позиции 1 !"},
        ErrorCase{"P * 0.0000000000000000001", " Слишком длинное число в позиции 5 !"},
        ErrorCase{kDeepParentheses.c_str(), " Слишком сложная формула: вложенность больше 64 !"},
        ErrorCase{kManyMinuses.c_str(), " Слишком сложная формула: вложенность больше 64 !"},
        ErrorCase{kLongChain.c_str(), " Слишком сложная формула: вложенность больше 64 !"}));

// These texts all parse; the errors come from the numbers. Choose(2, 5, P / 0) fails because 2
// picks the division, while the same shape with 1 gives 5 in the list above. Each long factor is
// accepted as a number, and only their product does not fit.
INSTANTIATE_TEST_SUITE_P(
    Evaluation, Errors,
    testing::Values(ErrorCase{"P / 0", " Деление на ноль !"}, ErrorCase{"P / (N - 5)", " Деление на ноль !"},
                    ErrorCase{"P % 0", " Деление на ноль !"},
                    ErrorCase{"Choose(2, 5, P / 0)", " Деление на ноль !"},
                    ErrorCase{"Round(P, 0)", " Точность округления равна нулю !"},
                    ErrorCase{"999999999999999999 * 999999999999999999 * 999999999999999999",
                              " Слишком большое число при вычислении !"}));

TEST(Formula, ParsedOnceAndEvaluatedForManyValues) {
  // U = 1 gives 1 and picks the first choice, 0. Otherwise it gives 0, an index out of range, for
  // which Choose takes its last choice, the rounded sum. This is how the formulas write "if, then,
  // else".
  formula::Formula f = formula::Formula::parse("Choose(U = 1 , 0 , Round( P + N , 0.01))", kNames);
  ASSERT_TRUE(f.valid());
  // 1.005 lies halfway between 1.00 and 1.01 and goes up. Binary floating point holds it slightly
  // below the half and would give 1.00.
  EXPECT_EQ(f.evaluate(values("P=1.005 N=0")).value, D("1.01"));
  EXPECT_EQ(f.evaluate(values("U=1")).value, 0);
  EXPECT_EQ(f.evaluate(values("")).value, 15);
  formula::Formula broken = formula::Formula::parse("(P", kNames);
  EXPECT_FALSE(broken.valid());
  EXPECT_EQ(broken.error(), " Не хватает закрывающей скобки !");
  EXPECT_EQ(formula::Formula().error(), " Формула расчета не задана !");
}

TEST(Formula, NestingUpToTheLimitIsEvaluated) {
  formula::Result r = evaluate(kNotTooDeep);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value, 1);
}

// One parsed formula, two threads, each with its own values.
TEST(Formula, ThreadsEvaluateWithTheirOwnValues) {
  // Parsed once and shared without a lock. The values travel as an argument, so evaluate must keep
  // nothing of them in the Formula, or the threads would read one another's numbers.
  formula::Formula f = formula::Formula::parse("P * 2 + Z", kNames);
  // Each thread writes its own element and the test reads them after the joins, so plain bools
  // will do.
  bool ok[2] = {true, true};
  auto work = [&](int t) {
    for (int i = 0; i < 20000; ++i) {
      auto v = values("");
      // The ranges do not meet: P runs from 0 to 99 in thread 0 and from 1000 to 1099 in thread 1.
      // With t = 1 and i = 7, P is 1007 and Z is 1, so the result must be 2015, and a number from
      // the other thread would show.
      v[0] = Decimal(t * 1000 + i % 100);
      v[7] = Decimal(t);
      if (f.evaluate(v).value != Decimal((t * 1000 + i % 100) * 2 + t)) ok[t] = false;
    }
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_TRUE(ok[0]);
  EXPECT_TRUE(ok[1]);
}

}  // namespace
