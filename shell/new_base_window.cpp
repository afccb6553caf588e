#include "shell/new_base_window.h"

#include <chrono>

#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

NewBaseOutcome CreateNewBase() {
  constexpr int kSteps = 20;
  constexpr std::chrono::milliseconds kProgressStep{40};
  // The filling is mostly over within a few hundredths of a second: the
  // window shows where it takes longer (a slow disk), not as a flash.
  constexpr int kShowAfterMs = 500;
  NewBaseOutcome outcome = NewBaseOutcome::NotEmpty;
  ui::WindowController w("Создание новой Базы Данных ...", {.procedure = "CreateNewBase",
                                                            .help = "OneStart.htm",
                                                            .dialog = true,
                                                            .resizable = false,
                                                            .showAfterMs = kShowAfterMs});
  auto& group = w.group(" Выполнение операции ");
  auto& progress = group.progress({.name = "?PROGRESS", .width = 200});
  w.onOpen([&] {
    int done = 0;
    auto shown = std::chrono::steady_clock::now();
    {
      ui::WaitCursor wait;
      outcome = FillNewBase([&] {
        ++done;
        // The work runs inside this handler: each step is shown now, unless
        // the last was shown a moment ago (a progress bar repaints at once,
        // and a fast fill would hold the frame back with twenty of them).
        auto now = std::chrono::steady_clock::now();
        if (done < kSteps && now - shown < kProgressStep) return;
        shown = now;
        progress.setPercent(done * 100 / kSteps);
        w.flush();
      });
    }
    w.close();
  });
  w.run();
  return outcome;
}
