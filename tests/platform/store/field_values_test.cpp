// Fields compared by value: a form asks before giving up a record only when
// a value changed, and no value a file or another program left in a REAL
// field may stop that comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/platform/store/test_tables.h"

namespace {

struct RealPair {
  double stored, now;
  bool same;
};

TEST(FieldValues, ARealComparesAsShownAndNeverFails) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const RealPair cases[] = {
      {1e40, 1e40, true},     {-1e300, -1e300, true}, {HUGE_VAL, HUGE_VAL, true}, {nan, nan, true},
      {1e40, 0, false},       {1e40, -1e40, false},   {1e40, 1e41, false},        {nan, 0, false},
      {0.1 + 0.2, 0.3, true},  // the same to the places the program shows
      {0.1, 0.100001, false},
  };
  for (const RealPair& c : cases) {
    DocRecord a, b;
    a.R = c.stored;
    b.R = c.now;
    EXPECT_EQ(sameFields(DocTable, &a, &b), c.same) << c.stored << " and " << c.now;
  }
}

}  // namespace
