// The first start's window: it shows its progress, fills the database and
// closes itself; over a database in use it closes at once.
#include <atomic>

#include "shell/new_base_window.h"
#include "tests/shell/settings_fixture.h"

namespace {

using NewBaseWindow = SettingsWindowsTest;

TEST_F(NewBaseWindow, FillsTheDatabaseAndClosesItself) {
  std::atomic<NewBaseOutcome> outcome{NewBaseOutcome::Failed};
  int thread = startThread([&] { outcome = CreateNewBase(); });
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(outcome.load(), NewBaseOutcome::Filled);
  EXPECT_TRUE(backend.screen().windows().empty());
  EXPECT_EQ(backend.waitCursorDepth(), 0);
  ASSERT_EQ(Tovar().useFile(), Status::Ok);
  EXPECT_EQ(Tovar().file().records(), 3);
}

TEST_F(NewBaseWindow, DatabaseInUseIsLeftAlone) {
  auto& shet = Shet();
  shet.clear();
  shet.rec.NUMBER = 1;
  ASSERT_EQ(shet.insert(), Status::Ok);
  std::atomic<NewBaseOutcome> outcome{NewBaseOutcome::Failed};
  int thread = startThread([&] { outcome = CreateNewBase(); });
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(outcome.load(), NewBaseOutcome::NotEmpty);
  ASSERT_EQ(Tovar().useFile(), Status::Ok);
  EXPECT_EQ(Tovar().file().records(), 0);
}

}  // namespace
