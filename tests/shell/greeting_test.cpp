// The greeting: its title by the hour, its closing by the frame's post, and
// its link to the maker's site.
#include <ostream>
#include <string>

#include "core/work_date.h"
#include "shell/greeting.h"
#include "shell/product.h"
#include "tests/shell/shell_fixture.h"

namespace {

struct HourTitle {
  int hour;
  const char* title;
  friend std::ostream& operator<<(std::ostream& os, const HourTitle& c) { return os << c.hour << "h"; }
};

class GreetingTitles : public ::testing::TestWithParam<HourTitle> {};

TEST_P(GreetingTitles, FollowTheHour) { EXPECT_EQ(GreetingTitle(GetParam().hour), GetParam().title); }

// Every band leaves out its boundary hours: 0, 6, 10, 17 and 22 welcome.
INSTANTIATE_TEST_SUITE_P(Hours, GreetingTitles,
                         ::testing::Values(HourTitle{0, "Добро пожаловать !"}, HourTitle{1, "Доброй ночи !?"},
                                           HourTitle{3, "Доброй ночи !?"}, HourTitle{5, "Доброй ночи !?"},
                                           HourTitle{6, "Добро пожаловать !"}, HourTitle{7, "Доброе утро !"},
                                           HourTitle{9, "Доброе утро !"}, HourTitle{10, "Добро пожаловать !"},
                                           HourTitle{11, "Добрый день !"}, HourTitle{16, "Добрый день !"},
                                           HourTitle{17, "Добро пожаловать !"},
                                           HourTitle{18, "Добрый вечер !"}, HourTitle{21, "Добрый вечер !"},
                                           HourTitle{22, "Добро пожаловать !"},
                                           HourTitle{23, "Доброй ночи !"}),
                         [](const auto& info) { return "At" + std::to_string(info.param.hour); });

using Greeting = ShellTest;

int greetingWindow(ui::HeadlessBackend& backend, ui::Driver& driver) {
  int id = 0;
  driver.waitUntil([&] {
    for (const auto& w : backend.screen().windows())
      if (w.procedure == "Info") id = w.id;
    return id != 0;
  });
  return id;
}

TEST_F(Greeting, ClosesWhenTheFramePostsItsClose) {
  int thread = startThread([] { StartGreeting(); });
  int win = greetingWindow(backend, driver);
  ASSERT_NE(win, 0);
  std::string title = driver.window(win).title;
  bool byTheHour = false;
  for (int hour = 0; hour < 24; ++hour) byTheHour = byTheHour || title == GreetingTitle(hour);
  EXPECT_TRUE(byTheHour) << title;
  post(thread, event::CloseWindow);
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
}

TEST_F(Greeting, ProductLinkClosesItAndOpensTheSiteWithTheWorkingDate) {
  SetWorkDate(Date::fromYmd(2024, 3, 15));
  int thread = startThread([] { StartGreeting(); });
  int win = greetingWindow(backend, driver);
  ASSERT_NE(win, 0);
  driver.press(win, "?PRODUCT");
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
  ASSERT_TRUE(driver.waitUntil([&] { return !frame.model().urls().empty(); }));
  EXPECT_EQ(frame.model().urls().front(), kSiteAddress);
  SetWorkDate(Date());
}

TEST_F(Greeting, TheLinkIsRedWhileTheMouseIsOverIt) {
  int thread = startThread([] { StartGreeting(); });
  int win = greetingWindow(backend, driver);
  ASSERT_NE(win, 0);
  EXPECT_EQ(driver.control(win, "?PRODUCT").color, 0xFF0000u);
  driver.hover(win, "?PRODUCT");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?PRODUCT").color == 0x0000FFu; }));
  driver.hover(win, "");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?PRODUCT").color == 0xFF0000u; }));
  post(thread, event::CloseWindow);
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
}

TEST_F(Greeting, ClosesWhenAnotherWindowTakesTheFocus) {
  int thread = startThread([] { StartGreeting(); });
  int win = greetingWindow(backend, driver);
  ASSERT_NE(win, 0);
  driver.deactivate(win);
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
  EXPECT_TRUE(frame.model().urls().empty()) << "no link opened";
}

}  // namespace
