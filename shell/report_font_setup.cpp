/*
 * Lets the user change the face and colour that reports start from, and shows the choice on a
 * normal, a bold and an italic sample. The stored font is read into two locals, name and color,
 * which the buttons change and refreshSamples paints. Nothing reaches the settings store until the
 * "Да" button writes both locals together, so leaving by "Нет" needs no undoing.
 */
#include "shell/report_font_setup.h"

#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/report_font.h"
#include "core/tables.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "shell/report_choices.h"

void SetupReportFont() {
  constexpr const char* kHelp = "FontSetup.htm";
  TableOpen setupOpen(SetUp());
  LoadSetUp();

  const ReportFont stored = ReadReportFont(AppSettingsStore());
  Text<40> name = stored.name;
  uint32_t color = stored.color;

  ui::WindowController w("Изменить шрифт по умолчанию для отчетов ?",
                         {.procedure = "SetupReportFont", .help = kHelp, .dialog = true, .resizable = false});
  auto& nameRow = w.row();
  nameRow.prompt("Наименование:");
  nameRow.entry(&name, "s40", {.name = "?LOC:FONTNAME"});
  auto& samples = w.group("Образец:");
  struct Sample {
    const char* text;
    bool bold, italic;
  };
  // Static because refreshSamples reads the styles by index: shown is filled from this array in
  // the same order, so shown[1] is the bold sample.
  static const Sample kSamples[] = {
      {"Обычный", false, false}, {"Жирный", true, false}, {"Курсив", false, true}};
  std::vector<ui::Control*> shown;
  for (const Sample& s : kSamples) shown.push_back(&samples.prompt(s.text, {.name = s.text}));
  // Each sample keeps its own style; only the face and colour follow the choice.
  auto refreshSamples = [&] {
    for (size_t i = 0; i < shown.size(); ++i) {
      shown[i]->setColor(color);
      shown[i]->setFont(
          {.family = name.str(), .size = 10, .bold = kSamples[i].bold, .italic = kSamples[i].italic});
    }
  };
  // Paints the stored font once before the window opens; afterwards the samples change only
  // through the two choice buttons.
  refreshSamples();

  auto& choices = w.row();
  auto& choose = choices.button("Выбрать шрифт", {.icon = "preferences-desktop-font"});
  auto& defaults = choices.button("По умолчанию", {.icon = "document-revert"});
  auto& buttons = w.row();
  buttons.stretch();
  auto& yes = buttons.button("Да", {.tip = "Сохранить настройку шрифта", .icon = "ok", .isDefault = true});
  auto& no = buttons.button("Нет", {.tip = "Отказаться от изменений", .icon = "cancel", .isCancel = true});
  w.helpButton(buttons, {.tip = "Справка"});

  auto blankIsDefault = [&] {
    if (name.isBlank()) name = kDefaultReportFontName;
  };
  // A blank name is replaced before the dialog opens, so that it starts from a real face, and
  // again afterwards in case a blank one came back. The colour is passed directly, since
  // ChooseReportFont leaves it alone on cancel.
  w.onAccepted(choose, [&] {
    blankIsDefault();
    std::string face = name.str();
    if (ChooseReportFont(face, color, "Выберите шрифт и цвет для отчетов ...")) name = face;
    blankIsDefault();
    refreshSamples();
    w.display();
  });
  w.onAccepted(defaults, [&] {
    name = kDefaultReportFontName;
    // Zero is black, the same value the colour dialog lists as "Черный".
    color = 0;
    refreshSamples();
  });
  w.onAccepted(yes, [&] {
    // A failed write is not told: the report dialog falls back to the default.
    WriteReportFont(AppSettingsStore(), {name.str(), color});
    w.close();
  });
  w.onAccepted(no, [&] { w.close(); });
  w.run();
}
