#include "shell/new_base_window.h"

#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

NewBaseOutcome CreateNewBase() {
  constexpr int kSteps = 20;
  NewBaseOutcome outcome = NewBaseOutcome::NotEmpty;
  ui::WindowController w("Создание новой Базы Данных ...",
                         {.procedure = "CreateNewBase", .help = "OneStart.htm", .dialog = true,
                          .resizable = false});
  auto& group = w.group(" Выполнение операции ");
  auto& progress = group.progress({.name = "?PROGRESS", .width = 200});
  w.onOpen([&] {
    int done = 0;
    {
      ui::WaitCursor wait;
      outcome = FillNewBase([&] {
        progress.setPercent(++done * 100 / kSteps);
        w.flush();  // the work runs inside this handler: show each step now
      });
    }
    w.close();
  });
  w.run();
  return outcome;
}
