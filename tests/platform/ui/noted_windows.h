#pragma once
// Two windows whose first action shows a note in a box over them, as the
// stock document form shows the note of the counterparty whose number was
// typed: a form whose number, accepted, shows the note, and a list whose
// row, chosen with Enter, shows it. Each has a default button that counts
// its presses, and a button "Проверить" that counts its own, so that a test
// knows the window has taken every event sent before it.

#include <string>

#include "platform/runtime/thread.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "tests/support/shared_value.h"

struct NotedWindow {
  const char* title;
  const char* acted;  // the control whose action shows the note
  const char* defaultButton;
};

inline constexpr NotedWindow kNotedForm{"Документ", "?NUMBER", "Да"};
inline constexpr NotedWindow kNotedList{"Список", "?LIST", "Выбрать"};
inline constexpr const char* kNoteCaption = "Сообщение";

struct NotedCounts {
  SharedValue<int> defaults, probes;
};

// Runs the form (`list` false) or the list until its default button is
// pressed.
inline void runNotedWindow(bool list, NotedCounts& counts) {
  const NotedWindow& kind = list ? kNotedList : kNotedForm;
  Long number = 0;
  ui::WindowController w(kind.title, {.dialog = true});
  ui::Control* acted = nullptr;
  if (list) {
    auto& rows = w.list({{.title = "Контрагент"}}, {.name = kind.acted});
    ui::ListPage page;
    for (const char* name : {"ЗАО Лютик", "ООО Ромашка"}) page.rows.push_back({.cells = {{.text = name}}});
    page.selected = 1;
    rows.setPage(page);
    acted = &rows;
  } else {
    acted = &w.entry(&number, "n10", {.name = kind.acted});
  }
  auto& yes = w.button(kind.defaultButton, {.isDefault = true});
  auto& probe = w.button("Проверить");
  auto count = [](SharedValue<int>& n) { n.with([](int& v) { ++v; }); };
  w.onAccepted(*acted, [] { ui::message(" Отгрузка только по предоплате", kNoteCaption); });
  w.onAccepted(yes, [&] {
    count(counts.defaults);
    w.close();
  });
  w.onAccepted(probe, [&] { count(counts.probes); });
  w.run();
}
