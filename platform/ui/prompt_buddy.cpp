#include "platform/ui/prompt_buddy.h"

#include "platform/ui/display.h"

namespace ui {
namespace {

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

}  // namespace

int promptBuddy(const WindowSpec& window, int prompt) {
  bool after = false;
  for (const ControlSpec& c : window.controls) {
    if (c.id == prompt) {
      if (c.kind != ControlKind::Prompt || hotLetter(c.text).empty()) return 0;
      after = true;
      continue;
    }
    if (after && takesFocus(c.kind)) return c.id;
  }
  return 0;
}

}  // namespace ui
