#include "platform/runtime/decimal.h"

#include <gtest/gtest.h>

#include <compare>
#include <optional>
#include <stdexcept>

static Decimal D(const char* text) { return *Decimal::parse(text); }

#include <ostream>

struct RoundCase {
  const char* value;
  int scale;
  const char* rounded;
  const char* truncated;
};
std::ostream& operator<<(std::ostream& os, const RoundCase& c) { return os << c.value << " to " << c.scale; }

class DecimalRounding : public testing::TestWithParam<RoundCase> {};

TEST_P(DecimalRounding, HalfAwayFromZero) {
  const RoundCase& c = GetParam();
  EXPECT_EQ(D(c.value).rounded(c.scale).toString(), c.rounded);
  EXPECT_EQ(D(c.value).truncated(c.scale).toString(), c.truncated);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalRounding,
    testing::Values(RoundCase{"10.006", 2, "10.01", "10.00"}, RoundCase{"10.005", 2, "10.01", "10.00"},
                    RoundCase{"10.0049", 2, "10.00", "10.00"}, RoundCase{"-10.005", 2, "-10.01", "-10.00"},
                    RoundCase{"-0.5", 0, "-1", "0"}, RoundCase{"0.5", 0, "1", "0"},
                    RoundCase{"2.4999", 0, "2", "2"}, RoundCase{"1234.05", 4, "1234.05", "1234.05"}));

TEST(Decimal, ExactArithmetic) {
  EXPECT_EQ((D("0.1") + D("0.2")).toString(), "0.3");
  EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
  EXPECT_EQ((D("1234.05") - 1234).toString(), "0.05");
  EXPECT_EQ((Decimal(3) * 1000 + Decimal(7) * D("0.01")).toString(), "3000.07");
  EXPECT_EQ((D("12.345") * D("3.2")).toString(), "39.5040");
  EXPECT_EQ(Decimal::divide(10, 3, 2).toString(), "3.33");
  EXPECT_EQ(Decimal::divide(20, 3, 2).toString(), "6.67");
  EXPECT_EQ(Decimal::divide(-20, 3, 2).toString(), "-6.67");
  EXPECT_EQ(Decimal::divide(D("1.5"), D("0.25"), 0).toString(), "6");
  EXPECT_EQ(Decimal::divide(1, 0, 2).toString(), "0.00");
  EXPECT_EQ(D("999999999999999999.999").rounded(2).toString(), "1000000000000000000.00");
}

TEST(Decimal, ComparesAcrossScales) {
  EXPECT_EQ(D("1.50"), D("1.5"));
  EXPECT_LT(D("1.49"), D("1.5"));
  EXPECT_GT(D("-1.4"), D("-1.5"));
  EXPECT_EQ(Decimal(0), D("-0.000"));
}

TEST(Decimal, TextAndDouble) {
  EXPECT_EQ(D(" -1234.05 ").toString(), "-1234.05");
  EXPECT_EQ(D("12,5").toString(), "12.5");
  EXPECT_EQ(D(".5").toString(), "0.5");
  EXPECT_FALSE(Decimal::parse("1.2.3"));
  EXPECT_FALSE(Decimal::parse("12a"));
  EXPECT_FALSE(Decimal::parse(""));
  EXPECT_FALSE(Decimal::parse("-"));
  EXPECT_EQ(Decimal::fromDouble(1234.05, 2).toString(), "1234.05");
  EXPECT_EQ(Decimal::fromDouble(0.1 + 0.2, 2).toString(), "0.30");
  EXPECT_EQ(Decimal::fromDouble(2.675, 2).toString(), "2.68");  // shortest text 2.675
  EXPECT_EQ(Decimal::fromDouble(5e-324, 4).toString(), "0.0000") << "the smallest double is zero";
  EXPECT_EQ(Decimal::fromDouble(-1e-30, 2).toString(), "0.00");
  EXPECT_DOUBLE_EQ(D("1234.05").toDouble(), 1234.05);
  EXPECT_EQ(D("1234.99").toInt(), 1234);
  EXPECT_EQ(D("-1234.99").toInt(), -1234);
}

// A text that is no number of 128 bits is refused like any text that is no
// number: a typed or imported field of forty digits must not throw at its
// reader.
TEST(Decimal, ParseRefusesDigitsBeyondWhatItHolds) {
  struct Case {
    const char* text;
    const char* value;  // nullptr: refused
  };
  const Case cases[] = {
      {"1234567890123456789012345678901234567890", nullptr},
      {"-1234567890123456789012345678901234567890", nullptr},
      {"99999999999999999999999999999999999999.5", nullptr},
      {"12345678901234567890123.123456789012345678", nullptr},
      {"170141183460469231731.6873037158841057275", nullptr},  // rounding off the 19th decimal
      {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
      {"00000000000000000000000000000000000000000012.5", "12.5"},
      {"0.0000000000000000005", "0.000000000000000001"},
      {"-0.0000000000000000004999", "0.000000000000000000"},
  };
  for (const Case& c : cases) {
    std::optional<Decimal> got;
    ASSERT_NO_THROW(got = Decimal::parse(c.text)) << c.text;
    if (!c.value) {
      EXPECT_FALSE(got) << c.text << " gave " << got->toString();
    } else {
      ASSERT_TRUE(got) << c.text;
      EXPECT_EQ(got->toString(), c.value) << c.text;
    }
  }
}

// Values of many whole digits against ones of many decimals: widening one to
// the other's scale would overflow, the order is still the values'.
TEST(Decimal, ComparesValuesTooWideToShareAScale) {
  const Decimal big = Decimal::fromUnits(pow10Units(30), 0), tiny = Decimal::fromUnits(12345, 10);
  const Decimal bigAndAHalf = Decimal::fromUnits(pow10Units(30) * 10 + 5, 1);
  struct Case {
    Decimal a, b;
    std::strong_ordering order;
  };
  const Case cases[] = {
      {big, tiny, std::strong_ordering::greater},
      {tiny, big, std::strong_ordering::less},
      {-big, -tiny, std::strong_ordering::less},
      {-tiny, -big, std::strong_ordering::greater},
      {big, Decimal::fromUnits(pow10Units(20), 18), std::strong_ordering::greater},
      {D("1000000000000000000000"), D("100000000000000000000.000000000000000001"), std::strong_ordering::greater},
      {D("170141183460469231732"), D("170141183460469231731.687303715884105727"), std::strong_ordering::greater},
      // the same whole part: the fractions tell
      {D("170141183460469231731.7"), D("170141183460469231731.687303715884105727"), std::strong_ordering::greater},
      {D("-170141183460469231731.6"), D("-170141183460469231731.687303715884105727"), std::strong_ordering::greater},
      {bigAndAHalf, big, std::strong_ordering::greater},
  };
  for (const Case& c : cases) {
    std::strong_ordering got = std::strong_ordering::equal;
    ASSERT_NO_THROW(got = c.a <=> c.b) << c.a.toString() << " <=> " << c.b.toString();
    EXPECT_TRUE(got == c.order) << c.a.toString() << " <=> " << c.b.toString();
  }
  EXPECT_NE(big, tiny);
}

TEST(Decimal, OverflowThrowsInsteadOfWrapping) {
  Decimal big = Decimal::fromUnits(pow10Units(37), 0);
  EXPECT_THROW(big * 100, std::overflow_error);
  EXPECT_THROW(big + big * 9 + big * 9, std::overflow_error);
  for (double v : {1e40, -1e40, 1e300}) EXPECT_THROW(Decimal::fromDouble(v, 2), std::overflow_error) << v;
}

TEST(Dec, FieldRoundsToItsPlaces) {
  Dec<13, 2> sum = D("10.006");
  EXPECT_EQ(sum.value().toString(), "10.01");
  Dec<15, 3> qty;
  qty = D("2.5");
  EXPECT_EQ(Decimal(sum) * qty, D("25.025"));
  Dec<21, 3> wide = D("123456789012345678.125");
  EXPECT_EQ(wide.value().toString(), "123456789012345678.125");
}
