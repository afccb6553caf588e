// One Enter, one action: Enter in a form's typed number takes the number
// and presses the default button at once, and the number's handler shows a
// note over the form. The press, sent before the note was on screen, is not
// done once the note is answered, whether with Enter or Esc: the form stays
// open, and the user's next Enter does press the button.
#include <ostream>
#include <string>

#include "platform/ui/keys.h"
#include "tests/platform/ui/noted_windows.h"
#include "tests/support/headless_ui.h"

using namespace ui;

namespace {

struct Answer {
  const char* name;
  int key;
  friend std::ostream& operator<<(std::ostream& os, const Answer& a) { return os << a.name; }
};

class NotedForm : public HeadlessUi, public ::testing::WithParamInterface<Answer> {};

TEST_P(NotedForm, TheEnterThatShowedTheNotePressesNothingMore) {
  NotedCounts counts;
  const int t = startThread([&] { runNotedWindow(false, counts); });
  const int w = driver.waitWindow(kNotedForm.title);
  driver.typeWithoutLeaving(w, kNotedForm.acted, "9");
  driver.key(w, key::Enter);
  driver.key(driver.waitMessage(kNoteCaption), GetParam().key);
  // The form has taken every event sent before once it has taken the probe.
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.isOpen(w) || !driver.isBlocked(w); }));
  if (driver.isOpen(w)) driver.press(w, "Проверить");
  ASSERT_TRUE(driver.waitUntil([&] { return counts.probes.get() + counts.defaults.get() > 0; }));
  EXPECT_EQ(counts.defaults.get(), 0) << "the form was saved under its note";
  EXPECT_TRUE(driver.isOpen(w));
  EXPECT_EQ(driver.value(w, kNotedForm.acted), "9");

  driver.key(w, key::Enter);
  EXPECT_TRUE(ended(t));
  EXPECT_EQ(counts.defaults.get(), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, NotedForm,
                         ::testing::Values(Answer{"Enter", key::Enter}, Answer{"Esc", key::Esc}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
