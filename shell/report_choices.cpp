/*
 * Two dialogs in which the user picks the face and colour of a report or the printer for it. Each
 * lists the possible choices, works on local copies while its window runs and writes the caller's
 * variables only after OK, so cancelling leaves them as they were. A current value that the lists
 * lack is dealt with before the window opens: a face or a colour is added as a choice, while a
 * missing printer gives way to the first installed one.
 */
#include "shell/report_choices.h"

#include <algorithm>
#include <vector>

#include "core/tell.h"
#include "platform/report/font.h"
#include "platform/report/printing.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

namespace {

// Red is in the low byte and blue in the high one: 0x0000ff is red and 0x800000 dark blue.
struct NamedColor {
  const char* name;
  uint32_t bgr;
};

// The sixteen colours of the runtime's colour dialog.
const NamedColor kColors[] = {
    {"Черный", 0x000000},       {"Темно-красный", 0x000080}, {"Зеленый", 0x008000},
    {"Оливковый", 0x008080},    {"Темно-синий", 0x800000},   {"Фиолетовый", 0x800080},
    {"Сине-зеленый", 0x808000}, {"Серый", 0x808080},         {"Серебристый", 0xc0c0c0},
    {"Красный", 0x0000ff},      {"Салатовый", 0x00ff00},     {"Желтый", 0x00ffff},
    {"Синий", 0xff0000},        {"Розовый", 0xff00ff},       {"Голубой", 0xffff00},
    {"Белый", 0xffffff},
};

}  // namespace

bool ChooseReportFont(std::string& name, uint32_t& color, std::string_view title) {
  std::vector<std::string> faces = report::fontFaces();
  // A face that is not installed goes to the head of the list, so that the current choice is still
  // there to keep.
  if (std::find(faces.begin(), faces.end(), name) == faces.end()) faces.insert(faces.begin(), name);
  std::vector<ui::Item> faceItems, colorItems;
  for (const std::string& f : faces) faceItems.push_back({.text = f});
  // The item's value is the colour written in decimal, so red, 0x0000ff, becomes 255; the custom
  // colour below follows the same form.
  for (const NamedColor& c : kColors) colorItems.push_back({.text = c.name, .value = std::to_string(c.bgr)});
  bool known = std::any_of(std::begin(kColors), std::end(kColors),
                           [&](const NamedColor& c) { return c.bgr == color; });
  if (!known) colorItems.push_back({.text = "Свой цвет", .value = std::to_string(color)});

  std::string face = name;
  // The list works on a Long, and the colour is cast back to uint32_t wherever it is used.
  Long chosenColor = Long(color);
  std::string sample = "АаБбВв 0123456789";
  bool ok = false;
  ui::WindowController w(std::string(title), {.procedure = "ChooseReportFont", .dialog = true});
  w.prompt("Шрифт:");
  auto& faceList = w.dropList(&face, faceItems, {.name = "?FACE"});
  w.prompt("Цвет:");
  auto& colorList = w.dropList(&chosenColor, colorItems, {.name = "?COLOR"});
  auto& shown = w.text(
      &sample, {}, {.name = "?SAMPLE", .font = {.family = face, .size = 10}, .color = uint32_t(chosenColor)});
  auto& buttons = w.row();
  auto& yes = buttons.button("OK", {.name = "?OK", .isDefault = true});
  auto& no = buttons.button("Отменить", {.name = "?CANCEL", .isCancel = true});
  // Reads both choices afresh, so one handler serves the face list and the colour list alike.
  auto refresh = [&] {
    shown.setFont({.family = face, .size = 10});
    shown.setColor(uint32_t(chosenColor));
  };
  w.onAccepted(faceList, refresh);
  w.onAccepted(colorList, refresh);
  w.onAccepted(yes, [&] {
    ok = true;
    w.close();
  });
  w.onAccepted(no, [&] { w.close(); });
  w.run();
  if (ok) {
    name = face;
    color = uint32_t(chosenColor);
  }
  return ok;
}

bool ChoosePrinter(std::string& printer) {
  std::vector<std::string> names = report::printerNames();
  if (names.empty()) {
    Tell(" Не установлен ни один принтер !");
    return false;
  }
  std::vector<ui::Item> items;
  for (const std::string& n : names) items.push_back({.text = n});
  // names[0] relies on the empty list having been turned away above. When the caller's printer is
  // no longer installed, pressing OK at once therefore returns the first in the list.
  std::string chosen = std::find(names.begin(), names.end(), printer) != names.end() ? printer : names[0];
  bool ok = false;
  ui::WindowController w("Выберите принтер ...", {.procedure = "ChoosePrinter", .dialog = true});
  w.prompt("Принтер:");
  w.dropList(&chosen, items, {.name = "?PRINTER"});
  auto& buttons = w.row();
  auto& yes = buttons.button("OK", {.name = "?OK", .isDefault = true});
  auto& no = buttons.button("Отменить", {.name = "?CANCEL", .isCancel = true});
  w.onAccepted(yes, [&] {
    ok = true;
    w.close();
  });
  w.onAccepted(no, [&] { w.close(); });
  w.run();
  if (ok) printer = chosen;
  return ok;
}
