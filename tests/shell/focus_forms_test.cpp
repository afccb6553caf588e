// Which windows mark the control that holds the focus: the forms that the
// user types into (the settings form, the banknote counter), not the lists.
#include "core/load_setup.h"
#include "core/new_base.h"
#include "core/program_state.h"
#include "shell/banknote_counter.h"
#include "shell/setup_form.h"
#include "shell/setup_list.h"
#include "tests/shell/settings_fixture.h"

namespace {

class FocusForms : public SettingsWindowsTest {
 protected:
  void SetUp() override {
    SettingsWindowsTest::SetUp();
    ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  }
  bool highlights(const char* title, std::function<void()> procedure) {
    int thread = startThread([procedure] { procedure(); });
    int win = driver.waitWindow(title);
    bool has = driver.window(win).focusHighlighter;
    driver.closeBox(win);
    driver.waitClosed(win);
    EXPECT_TRUE(ended(thread));
    return has;
  }
};

TEST_F(FocusForms, FormsMarkTheFocusedControlAndListsDoNot) {
  EXPECT_TRUE(highlights("Счетчик банкнот", [] { Calc_Banknot(); }));
  EXPECT_TRUE(highlights("Просмотр настройки", [] {
    LoadSetUp();
    PendingRequest = 6;
    Form_Setup();
  }));
  EXPECT_FALSE(highlights("Настройки программы", [] { Browse_Setup(); }));
}

}  // namespace
