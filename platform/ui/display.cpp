/*
 * Answers from a control's spec, a key code or a caption alone and keeps no state. Values go to
 * the runtime with the picture, kind and width; the rest are rules on the spec, on the key typed
 * or on the "&" marks of a caption.
 */
#include "platform/ui/display.h"

#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/value_text.h"
#include "platform/ui/keys.h"

namespace ui {

std::string displayText(const ControlSpec& c, std::string_view raw) {
  // The leading :: is needed: inside ui the plain name finds this function instead.
  return ::displayText(c.picture, c.valueKind, raw);
}

std::optional<std::string> parseInput(const ControlSpec& c, std::string_view typed) {
  return ::parseInput(c.picture, c.valueKind, c.maxChars, typed);
}

Picker effectivePicker(const ControlSpec& c) {
  if (c.readOnly) return Picker::None;
  // A spin box of days opens the calendar as a date entry does.
  if (c.kind == ControlKind::Spin) return c.valueKind == ValueKind::Date ? Picker::Calendar : Picker::None;
  if (c.kind != ControlKind::Entry) return Picker::None;
  // An explicit picker wins over the kind and picture, a date kind over the picture, and the
  // picture over a number kind: a number shown by a date picture gets the calendar.
  if (c.picker != Picker::Auto) return c.picker;
  if (c.valueKind == ValueKind::Date) return Picker::Calendar;
  if (!c.picture.empty()) {
    Picture p(c.picture);
    if (p.kind() == Picture::Kind::Date) return Picker::Calendar;
    if (p.kind() == Picture::Kind::Number) return Picker::Calculator;
  }
  return c.valueKind == ValueKind::Number ? Picker::Calculator : Picker::None;
}

bool isListKey(const ControlSpec& c, int code) {
  if (c.kind != ControlKind::List && c.kind != ControlKind::Tree) return false;
  // A nonzero row means a cell is being edited, and the keys belong to its editor.
  if (c.page.editor.row != 0) return false;
  return code == key::Insert || code == key::Delete || code == (key::Ctrl | key::Enter);
}

namespace {

// Whether a text of this picture and kind takes the typed sign: any text
// does, a number its minus where the picture allows one.
bool takesSign(int sign, const std::string& picture, ValueKind kind) {
  if (picture.empty()) return kind == ValueKind::Text || (sign == key::Minus && kind == ValueKind::Number);
  const Picture p(picture);
  if (p.kind() == Picture::Kind::String) return true;
  return sign == key::Minus && p.kind() == Picture::Kind::Number && typingFits(picture, "-");
}

}  // namespace

int keypadAlike(int code, const ControlSpec* focus) {
  const int sign = key::base(code);
  // Shift is let through because typing a plus needs it; with another modifier, such as Ctrl, the
  // key stays as it is.
  if ((sign != key::Plus && sign != key::Minus) || (code & key::ModifierMask & ~key::Shift)) return code;
  if (focus && !focus->readOnly && !focus->disabled) {
    switch (focus->kind) {
      case ControlKind::Entry:
        if (takesSign(sign, focus->picture, focus->valueKind)) return code;
        break;
      case ControlKind::Combo:
      case ControlKind::TextBox: return code;
      case ControlKind::List:
      case ControlKind::Tree: {
        const CellEditor& ed = focus->page.editor;
        if (ed.row != 0 && !ed.spin && takesSign(sign, ed.picture, ed.valueKind)) return code;
        break;
      }
      default: break;
    }
  }
  // Built from the base key, so a Shift held for the plus is dropped.
  return key::Keypad | sign;
}

std::string plainCaption(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // A doubled mark gives one "&" and skips both; a single one is dropped, at the end too.
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string hotLetter(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    size_t len = 1;
    unsigned char lead = static_cast<unsigned char>(text[i + 1]);
    // The lead byte gives the letter's length in UTF-8: "р" is D1 80, and 0xd1 means two bytes.
    if (lead >= 0xf0) len = 4;
    else if (lead >= 0xe0) len = 3;
    else if (lead >= 0xc0) len = 2;
    return upperRu(text.substr(i + 1, len));
  }
  return {};
}

}  // namespace ui
