/*
 * Formats one amount under one numeric code and compares the printed text exactly. Each PayCase
 * carries the amount as text, and the single parameterized test parses it to a Decimal, so no
 * binary rounding enters before FormatPayAmount sees it. Three suites feed that test: the codes on
 * an amount with kopecks, the same codes on a whole amount, and limits of rounding, grouping and
 * size. Codes 0 and 19 lie on either side of the 1 to 18 range and print like code 14, kopecks
 * after a hyphen.
 */
#include "core/pay_amount.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct PayCase {
  const char* amount;
  int code;
  const char* text;
};
// GoogleTest prints the parameter through this operator when a case fails; amount and code
// together are enough to find the row.
std::ostream& operator<<(std::ostream& os, const PayCase& c) { return os << c.amount << " code " << c.code; }

class PayAmount : public testing::TestWithParam<PayCase> {};

TEST_P(PayAmount, Picture) {
  const PayCase& c = GetParam();
  // The parse result is dereferenced unchecked, so an amount in the tables must be text that
  // Decimal::parse accepts.
  EXPECT_EQ(FormatPayAmount(*Decimal::parse(c.amount), c.code), c.text);
}

// Codes 1 to 3 leave the kopecks out, and only 3 of them ends in "=". A comma groups thousands in
// some codes but stands before the kopecks in 16 to 18, and 18 also puts a blank before its "=".
INSTANTIATE_TEST_SUITE_P(
    WithKopecks, PayAmount,
    testing::Values(PayCase{"7654321.09", 0, "7654321-09"}, PayCase{"7654321.09", 1, "7,654,321"},
                    PayCase{"7654321.09", 2, "7654321"}, PayCase{"7654321.09", 3, "7,654,321="},
                    PayCase{"7654321.09", 4, "7654321-09"}, PayCase{"7654321.09", 5, "7,654,321.09"},
                    PayCase{"7654321.09", 6, "7654321.09"}, PayCase{"7654321.09", 7, "7,654,321.09="},
                    PayCase{"7654321.09", 8, "7654321.09="}, PayCase{"7654321.09", 9, "7,654,321=09"},
                    PayCase{"7654321.09", 10, "7654321=09"}, PayCase{"7654321.09", 11, "7,654,321 09"},
                    PayCase{"7654321.09", 12, "7654321 09"}, PayCase{"7654321.09", 13, "7,654,321-09"},
                    PayCase{"7654321.09", 14, "7654321-09"}, PayCase{"7654321.09", 15, "7654321-09="},
                    PayCase{"7654321.09", 16, "7654321,09"}, PayCase{"7654321.09", 17, "7654321,09="},
                    PayCase{"7654321.09", 18, "7654321,09 ="}, PayCase{"7654321.09", 19, "7654321-09"},
                    PayCase{"7654321.09", -1, "7654321-09"}));

// Code 4 is the one whose shape depends on the kopecks: 7654321.09 gives "7654321-09", but
// 7654321.00 gives "7654321=". The last two rows show that an amount written without a fraction
// prints like one written with ".00".
INSTANTIATE_TEST_SUITE_P(
    WholeAmount, PayAmount,
    testing::Values(PayCase{"7654321.00", 0, "7654321-00"}, PayCase{"7654321.00", 1, "7,654,321"},
                    PayCase{"7654321.00", 2, "7654321"}, PayCase{"7654321.00", 3, "7,654,321="},
                    PayCase{"7654321.00", 4, "7654321="}, PayCase{"7654321.00", 5, "7,654,321.00"},
                    PayCase{"7654321.00", 6, "7654321.00"}, PayCase{"7654321.00", 7, "7,654,321.00="},
                    PayCase{"7654321.00", 8, "7654321.00="}, PayCase{"7654321.00", 9, "7,654,321=00"},
                    PayCase{"7654321.00", 10, "7654321=00"}, PayCase{"7654321.00", 11, "7,654,321 00"},
                    PayCase{"7654321.00", 12, "7654321 00"}, PayCase{"7654321.00", 13, "7,654,321-00"},
                    PayCase{"7654321.00", 14, "7654321-00"}, PayCase{"7654321.00", 15, "7654321-00="},
                    PayCase{"7654321.00", 16, "7654321,00"}, PayCase{"7654321.00", 17, "7654321,00="},
                    PayCase{"7654321.00", 18, "7654321,00 ="}, PayCase{"7654321.00", 19, "7654321-00"},
                    PayCase{"7654321", 4, "7654321="}, PayCase{"7654321", 5, "7,654,321.00"}));

// Rounding comes before the split into roubles and kopecks, so 9.999 carries over to "10-00", and
// the half in 0.005 goes up to 0.01. Code 1 then drops kopecks without rounding:
// 123456789012345.67 still ends in 345. That amount has 17 significant digits, more than the 15 a
// double is sure to hold.
INSTANTIATE_TEST_SUITE_P(Edges, PayAmount,
                         testing::Values(PayCase{"100.05", 4, "100-05"}, PayCase{"100.00", 4, "100="},
                                         PayCase{"100.05", 0, "100-05"}, PayCase{"100.05", 19, "100-05"},
                                         // Kopecks are exact: never 04 for 05.
                                         PayCase{"1234.05", 14, "1234-05"}, PayCase{"0.29", 6, "0.29"},
                                         PayCase{"0.07", 13, "0-07"}, PayCase{"0", 1, "0"},
                                         PayCase{"0", 5, "0.00"},
                                         // Grouping at every length.
                                         PayCase{"999", 1, "999"}, PayCase{"1000", 1, "1,000"},
                                         PayCase{"100000.5", 5, "100,000.50"},
                                         // An amount beyond kopecks is taken to the nearest kopeck first.
                                         PayCase{"9.999", 14, "10-00"}, PayCase{"9.994", 14, "9-99"},
                                         PayCase{"0.005", 6, "0.01"},
                                         // A long amount keeps every digit.
                                         PayCase{"123456789012345.67", 1, "123,456,789,012,345"},
                                         PayCase{"123456789012345.67", 7, "123,456,789,012,345.67="},
                                         PayCase{"-5.25", 6, "-5.25"}));

}  // namespace
