#pragma once
// A window of the Service menu in a test: a fresh database, the window run
// as the menu starts it, "Да" pressed and every box it shows answered.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/messages.h"
#include "tests/directories/directory_fixture.h"

class ServiceTest : public DirectoryTest {
 protected:
  // Starts `procedure` on a thread of its own, lets `settle` fill its window
  // `title`, presses "Да" and answers each box until the procedure ends: the
  // warning (caption "Предупреждение") with `answer`, a notice with its only
  // button. What the boxes said, the warning as "warning".
  std::vector<std::string> runWindow(void (*procedure)(), const char* title,
                                     const std::function<void(int)>& settle = {},
                                     int answer = ui::button::Yes) {
    int t = startThread([procedure] { procedure(); });
    int win = driver.waitWindow(title);
    if (settle) settle(win);
    driver.press(win, "?OKBUTTON");
    std::vector<std::string> said;
    while (driver.waitUntil([&] { return !threadAlive(t) || box() != 0; }) && threadAlive(t)) {
      const int b = box();
      if (!b) continue;
      const bool warning = driver.window(b).title == "Предупреждение";
      said.push_back(warning ? "warning" : driver.messageText(b));
      driver.answer(b, warning ? answer : driver.window(b).controls.back().id);
      driver.waitClosed(b);
    }
    EXPECT_TRUE(ended(t));
    return said;
  }

 private:
  int box() {
    for (auto& w : backend.screen().windows())
      if (w.kind == ui::WindowKind::Message) return w.id;
    return 0;
  }
};
