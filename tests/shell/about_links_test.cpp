// The About window's links: blue, red while the mouse is over them.
#include "core/work_date.h"
#include "shell/about.h"
#include "shell/product.h"
#include "tests/shell/shell_fixture.h"

namespace {

using AboutLinks = ShellTest;

TEST_F(AboutLinks, AreRedWhileTheMouseIsOverThem) {
  int thread = startThread([] { About({.build = Date::fromYmd(2007, 11, 22), .storageKind = 1}); });
  int win = driver.waitWindow("О программе ...");
  driver.chooseTab(win, "?SHEET", 3);
  auto colour = [&](const char* link) { return driver.control(win, link).color; };
  EXPECT_EQ(colour(kSiteAddress), 0xFF0000u);
  driver.hover(win, kSiteAddress);
  ASSERT_TRUE(driver.waitUntil([&] { return colour(kSiteAddress) == 0x0000FFu; }));
  driver.hover(win, kMirrorAddress);
  ASSERT_TRUE(driver.waitUntil([&] { return colour(kMirrorAddress) == 0x0000FFu; }));
  EXPECT_TRUE(driver.waitUntil([&] { return colour(kSiteAddress) == 0xFF0000u; }));
  driver.closeBox(win);
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
}

}  // namespace
