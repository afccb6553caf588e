#include "shell/calculator.h"

#include <array>
#include <string>

#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "shell/calculator_model.h"

Decimal Calculator(const Decimal& start) {
  using M = CalculatorModel;
  M model(start);
  std::string display = model.display(), memory = model.memory();
  bool take = false;

  ui::WindowController w("Калькулятор", {.icon = "calculator", .dialog = true, .resizable = false});
  w.text(&display, {},
         {.name = "?DISPLAY",
          .align = ui::Align::Right,
          .font = {.size = 14, .bold = true},
          .background = 0xFFFFFF});
  auto& memoryRow = w.row();
  memoryRow.prompt("Память:");
  memoryRow.text(&memory, {}, {.name = "?MEMORY"});
  memoryRow.stretch();

  struct Key {
    int button;
    const char* caption;
    const char* tip;
  };
  // The keypad as it is laid out, five to a row.
  const std::array<std::array<Key, 5>, 6> layout = {{
      {{{M::MemoryRecall, "MR", "Вызвать из памяти"},
        {M::MemoryStore, "M", "Сохранить в память"},
        {M::MemoryAdd, " M+", "Добавить к содержимому памяти"},
        {M::Clear, "C", "Сбросить"},
        {M::Pi, "π", "Получить значение числа Пи"}}},
      {{{M::Digit0 + 7, "&7", ""},
        {M::Digit0 + 8, "&8", ""},
        {M::Digit0 + 9, "&9", ""},
        {M::Divide, "/", "Разделить"},
        {M::Root, "√", "Квадратный корень"}}},
      {{{M::Digit0 + 4, "&4", ""},
        {M::Digit0 + 5, "&5", ""},
        {M::Digit0 + 6, "&6", ""},
        {M::Multiply, "*", "Умножить"},
        {M::Square, "x²", "Возвести в квадрат"}}},
      {{{M::Digit0 + 1, "&1", ""},
        {M::Digit0 + 2, "&2", ""},
        {M::Digit0 + 3, "&3", ""},
        {M::Subtract, "-", "Отнять"},
        {M::Reciprocal, "1/x", "Обратное значение"}}},
      {{{M::Digit0, "&0", ""},
        {M::Point, "&.", ""},
        {M::Sign, "+/-", "Сменить знак"},
        {M::Add, "+", "Сложить"},
        {M::Percent, "%", "Процент"}}},
      {{{M::Lg, "lg", "Логарифм по основанию 10"},
        {M::Ln, "ln", "Натуральный логарифм"},
        {M::Power, "exp", "Экспонента"},
        {M::Times10, "10x", "Умножить на 10"},
        {M::Equals, "=", "Вычислить [ENTER]"}}},
  }};
  std::array<ui::Control*, M::Copy + 1> buttons{};
  for (auto& line : layout) {
    auto& row = w.row();
    for (const Key& k : line)
      buttons[size_t(k.button)] =
          &row.button(k.caption, {.name = "?BUTTON" + std::to_string(k.button), .tip = k.tip, .width = 24});
  }
  auto& bottom = w.row();
  buttons[M::Copy] =
      &bottom.button("", {.name = "?COPY", .tip = "Копировать в ClipBoard Windows [Alt+C]", .icon = "copy"});
  bottom.stretch();
  buttons[M::Take] = &bottom.button(
      "OK", {.name = "?TAKE", .tip = "Закрыть калькулятор и перенести результат [Ctrl+ENTER]", .icon = "ok"});

  auto press = [&](int button) {
    if (button == M::Take) {
      take = true;
      w.close();
      return;
    }
    if (button == M::Copy) ui::copyToClipboard(model.display());
    model.press(button);
    display = model.display();
    memory = model.memory();
    if (button >= M::Clear) buttons[M::Digit0]->focus();
  };
  for (int b = M::Digit0; b <= M::Copy; ++b) w.onAccepted(*buttons[size_t(b)], [&, b] { press(b); });
  // The keyboard's keys press the buttons they stand for: a character the
  // same whether the main keyboard or the numeric keypad typed it, and
  // whether the layout needs Shift for it ("/" on a Russian one, "+", "*"
  // and "%" on most).
  using namespace key;
  auto character = [&](int code, int button) {
    for (int modifiers : {0, Shift, Keypad, Keypad | Shift})
      w.onAlertKey(modifiers | code, [&, button] { press(button); });
  };
  for (int d = 0; d <= 9; ++d) character('0' + d, M::Digit0 + d);
  const std::pair<int, int> characters[] = {
      {Period, M::Point},      {0x2c, M::Point},  {Plus, M::Add},     {Minus, M::Subtract},
      {Asterisk, M::Multiply}, {0x2f, M::Divide}, {Equal, M::Equals}, {0x25, M::Percent},
  };
  for (auto [code, button] : characters) character(code, button);
  const std::pair<int, int> keys[] = {
      {Enter, M::Equals},        {Keypad | KeypadEnter, M::Equals},
      {Ctrl | Enter, M::Take},   {Ctrl | Keypad | KeypadEnter, M::Take},
      {Backspace, M::Backspace}, {Alt | 'C', M::Copy},
      {Delete, M::Clear},
  };
  for (auto [code, button] : keys) w.onAlertKey(code, [&, button = button] { press(button); });
  w.onAlertKey(Esc, [&] { w.close(); });

  w.run();
  return take ? model.value() : start;
}

void Run_Calculator() { Calculator(Decimal()); }
