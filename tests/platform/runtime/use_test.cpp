// A use variable takes a typed value only when it can hold it: a number cut
// to the variable's bits would be stored as another number than the one on
// the screen.
#include "platform/runtime/use.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct SetCase {
  const char* variable;  // the kind of variable the case writes
  const char* raw;
  const char* stored;  // nullptr: refused, the variable keeps 7
};
std::ostream& operator<<(std::ostream& os, const SetCase& c) { return os << c.raw << " into " << c.variable; }

// The variable's value as text after Use::set of the case's raw value.
std::pair<bool, std::string> setInto(const SetCase& c) {
  const std::string kind = c.variable;
  if (kind == "Byte") {
    Byte v = 7;
    bool taken = Use(&v).set(c.raw);
    return {taken, std::to_string(int(v))};
  }
  if (kind == "Long") {
    Long v = 7;
    bool taken = Use(&v).set(c.raw);
    return {taken, std::to_string(v)};
  }
  if (kind == "int64") {
    int64_t v = 7;
    bool taken = Use(&v).set(c.raw);
    return {taken, std::to_string(v)};
  }
  Dec<13, 2> v = Decimal(7);
  bool taken = Use(&v).set(c.raw);
  return {taken, v.value().toString()};
}

class UseSet : public testing::TestWithParam<SetCase> {};

TEST_P(UseSet, TakesOnlyWhatTheVariableHolds) {
  const SetCase& c = GetParam();
  std::pair<bool, std::string> got;
  ASSERT_NO_THROW(got = setInto(c));
  if (!c.stored) {
    EXPECT_FALSE(got.first) << "taken as " << got.second;
    EXPECT_TRUE(got.second == "7" || got.second == "7.00") << got.second;
    return;
  }
  EXPECT_TRUE(got.first);
  EXPECT_EQ(got.second, c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    Values, UseSet,
    testing::Values(SetCase{"Byte", "255", "255"}, SetCase{"Byte", "0", "0"}, SetCase{"Byte", "12.00", "12"},
                    SetCase{"Byte", "300", nullptr}, SetCase{"Byte", "256", nullptr},
                    SetCase{"Byte", "-1", nullptr}, SetCase{"Long", "2147483647", "2147483647"},
                    SetCase{"Long", "-2147483648", "-2147483648"}, SetCase{"Long", "", "0"},
                    SetCase{"Long", "9999999999", nullptr}, SetCase{"Long", "2147483648", nullptr},
                    SetCase{"Long", "1000000000000000000000000000000", nullptr},
                    SetCase{"int64", "9223372036854775807", "9223372036854775807"},
                    SetCase{"int64", "9223372036854775808", nullptr},
                    SetCase{"dec(13.2)", "1234.005", "1234.01"}));

}  // namespace
