// Long work asking whether the close-down has come, without taking it or
// any other event from the windows' loops.
#include "platform/ui/close_down.h"

#include <gtest/gtest.h>

#include "platform/runtime/thread.h"
#include "platform/ui/thread_events.h"

namespace {

TEST(CloseDown, IsSeenWithoutTakingItFromTheWindows) {
  AdoptThread thread;
  EXPECT_FALSE(ui::closeDownArrived());
  post(currentThread(), event::User + 5);
  EXPECT_FALSE(ui::closeDownArrived());
  post(currentThread(), event::CloseDown);
  EXPECT_TRUE(ui::closeDownArrived());
  EXPECT_TRUE(ui::closeDownArrived());
  // Both still there for the loop that runs next, in their order.
  auto all = [](const Event&) { return ui::detail::Route::Take; };
  auto now = [] { return std::chrono::steady_clock::now(); };
  auto a = ui::detail::nextEvent(all, now());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->code, event::User + 5);
  auto b = ui::detail::nextEvent(all, now());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->code, event::CloseDown);
  EXPECT_FALSE(ui::detail::nextEvent(all, now()));
}

}  // namespace
