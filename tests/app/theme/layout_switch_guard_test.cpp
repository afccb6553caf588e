// The layout-switch guard acts only on Windows 5 or older: never here.
#include <optional>

#include <gtest/gtest.h>

#include "app/theme/layout_switch_guard.h"

using namespace theme;

TEST(LayoutSwitchGuard, ActiveOnlyOnWindowsFiveOrOlder) {
  EXPECT_TRUE(LayoutSwitchGuard(5).active());
  EXPECT_TRUE(LayoutSwitchGuard(4).active());
  EXPECT_FALSE(LayoutSwitchGuard(6).active());
  EXPECT_FALSE(LayoutSwitchGuard(std::nullopt).active());
  EXPECT_FALSE(AppLayoutSwitchGuard().active());  // this system is no Windows
}
