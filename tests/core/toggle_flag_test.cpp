#include "core/toggle_flag.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(ToggleFlag, FlipsBetweenZeroAndOne) {
  uint8_t flag = 0;
  ToggleFlag(flag);
  EXPECT_EQ(flag, 1);
  ToggleFlag(flag);
  EXPECT_EQ(flag, 0);

  // Any other value counts as set.
  for (uint8_t other : {uint8_t(5), uint8_t(255)}) {
    flag = other;
    ToggleFlag(flag);
    EXPECT_EQ(flag, 0) << int(other);
  }
  int32_t wide = -1;
  ToggleFlag(wide);
  EXPECT_EQ(wide, 0);
}
