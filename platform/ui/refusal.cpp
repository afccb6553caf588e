/*
 * Builds the sentence shown when a field will not take what was typed. refusalText gets the
 * field's name from fieldTitle, chooses the wording by the kind of value the field holds, and
 * tells a missing value from a wrong one. The functions work only from the specs passed in and
 * keep no state between calls.
 */
#include "platform/ui/refusal.h"

#include "platform/runtime/codepage.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/picture.h"
#include "platform/ui/display.h"

namespace ui {
namespace {

// A control of these kinds standing between a prompt and the field claims the prompt for itself,
// so fieldTitle forgets the prompt there.
bool takesFocus(ControlKind kind) {
  switch (kind) {
    case ControlKind::Entry:
    case ControlKind::TextBox:
    case ControlKind::Check:
    case ControlKind::Radio:
    case ControlKind::Spin:
    case ControlKind::DropList:
    case ControlKind::Combo:
    case ControlKind::Button:
    case ControlKind::List:
    case ControlKind::Tree: return true;
    default: return false;
  }
}

std::string trimmed(std::string_view s) { return std::string(stripBlanks(s)); }

// A prompt's own ending (the colon of "Дата:") is not part of the name.
std::string promptName(std::string_view text) {
  std::string name = trimmed(plainCaption(text));
  while (!name.empty() && (name.back() == ':' || name.back() == '.')) name.pop_back();
  // The blank left before a removed ending goes too: "Дата :" first becomes "Дата " and then
  // "Дата".
  return trimmed(name);
}

Picture::Kind kindOf(const ControlSpec& c) {
  // A picture decides over the declared value kind.
  if (!c.picture.empty()) return Picture(c.picture).kind();
  switch (c.valueKind) {
    case ValueKind::Date: return Picture::Kind::Date;
    case ValueKind::Time: return Picture::Kind::Time;
    case ValueKind::Number: return Picture::Kind::Number;
    default: return Picture::Kind::String;
  }
}

}  // namespace

std::string fieldTitle(const WindowSpec& window, const ControlSpec& field) {
  // The prompt declared last before the field, nothing that takes the
  // focus between them.
  const ControlSpec* prompt = nullptr;
  for (const ControlSpec& c : window.controls) {
    if (c.id == field.id) break;
    if (c.kind == ControlKind::Prompt && !c.hidden) prompt = &c;
    else if (takesFocus(c.kind)) prompt = nullptr;
  }
  if (prompt) {
    std::string name = promptName(prompt->text);
    // A prompt with nothing left after trimming, such as a lone colon, falls through to the tip.
    if (!name.empty()) return name;
  }
  // Only the first line of the tip is used; with no line break, find gives npos and substr takes
  // it whole.
  std::string tip = field.tip.substr(0, field.tip.find('\n'));
  return trimmed(tip);
}

std::string refusalText(const WindowSpec& window, const ControlSpec& field, std::string_view typed) {
  const std::string title = fieldTitle(window, field);
  const std::string where = title.empty() ? " в этом поле" : " в поле «" + title + "»";
  const std::string value = trimmed(typed);
  // A required field refuses a value that stands for none (a zero).
  const auto raw = parseInput(field, value);
  // Text that does not parse leaves number empty, so it is reported as wrong, not as missing.
  const auto number = raw ? Decimal::parse(*raw) : std::nullopt;
  const bool missing = value.empty() || (field.required && number && number->isZero());
  switch (kindOf(field)) {
    case Picture::Kind::Date:
      if (missing) return " Не указана дата" + where + " !";
      return " Неверная дата «" + value + "»" + where + " !";
    case Picture::Kind::Time:
      if (missing) return " Не указано время" + where + " !";
      return " Неверное время «" + value + "»" + where + " !";
    case Picture::Kind::Number:
      if (missing) return " Не указано число" + where + " !";
      return " Неверное число «" + value + "»" + where + " !";
    default:
      // Only an empty text is missing here: "0" may parse as zero, yet it is something the user
      // wrote and is quoted back.
      if (value.empty()) return title.empty() ? " Это поле должно быть заполнено !"
                                              : " Поле «" + title + "» должно быть заполнено !";
      return " Значение «" + value + "» не может быть записано" + where + " !";
  }
}

}  // namespace ui
