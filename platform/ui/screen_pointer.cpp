// The model's side of the mouse and the focus: clicks on images, the mouse
// coming over and leaving controls, the focus moving between controls and
// leaving a window, something dragged onto a control, and the sizes the GUI
// side reports.
#include <algorithm>

#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/screen.h"

namespace ui {

bool Screen::click(int window, int controlId, int x, int y, int button) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c || c->kind != ControlKind::Image) return false;
  if (button != key::MouseLeft && button != key::MouseRight && button != key::MouseDouble) return false;
  if (x < 0 || y < 0) return false;
  if (c->bitmap && (x >= c->bitmap->width || y >= c->bitmap->height)) return false;
  takeTyped(window);
  send(*e, event::Clicked, c->id, std::to_string(x) + " " + std::to_string(y), button);
  return true;
}

bool Screen::hover(int window, int controlId) {
  Hold hold(*this);
  Entry* e = find(window);
  if (!e) return false;
  if (controlId != 0) {
    ControlSpec* c = control(*e, controlId);
    if (!c || c->hidden || e->spec.hidden) return false;
  }
  if (e->hovered == controlId) return true;
  // A blocked window hears nothing, as it takes no other action.
  bool tell = !blockedLocked(*e);
  if (ControlSpec* old = control(*e, e->hovered); old && old->trackMouse && tell)
    send(*e, event::MouseOut, old->id);
  e = find(window);  // a window whose thread has ended is gone
  if (!e) return false;
  e->hovered = controlId;
  if (ControlSpec* now = control(*e, controlId); now && now->trackMouse && tell)
    send(*e, event::MouseIn, now->id);
  return true;
}

void Screen::moveFocus(Entry& e, int controlId) {
  if (e.focus == controlId && !e.focusOut) return;
  int old = e.focus;
  bool told = e.focusOut;
  e.focus = controlId;
  e.focusOut = false;
  if (old != 0 && old != controlId && !told) send(e, event::LoseFocus, old);
  // The window lost the focus to another one and is back.
  if (told) send(e, event::GainFocus, 0);
}

bool Screen::focus(int window, int controlId) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c) return false;
  if (!typingInto(window, controlId) && !leaveForAnother()) return true;
  moveFocus(*e, c->id);
  if (!(e = find(window))) return false;
  if (listener_) {
    Change ch;
    ch.control = c->id;
    ch.prop = Prop::Focus;
    listener_->changed(e->spec, ch);
  }
  bump();
  return true;
}

bool Screen::deactivate(int window) {
  Hold hold(*this);
  leaveTyped();
  Entry* e = find(window);
  if (!e) return false;
  int id = e->spec.id;
  if (e->focus != 0 && !e->focusOut) {
    e->focusOut = true;
    send(*e, event::LoseFocus, e->focus);
  }
  if ((e = find(id))) send(*e, event::LoseFocus, 0);
  return true;
}

bool Screen::drop(int window, int controlId, std::string_view dragId) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c || c->readOnly || dragId.empty()) return false;
  if (std::find(c->dropIds.begin(), c->dropIds.end(), dragId) == c->dropIds.end()) return false;
  takeTyped(window);
  send(*e, event::Drop, c->id, std::string(dragId));
  return true;
}

bool Screen::resize(int window, int controlId, int width, int height) {
  Hold hold(*this);
  Entry* e = find(window);
  if (!e || width < 0 || height < 0) return false;
  if (controlId != 0 && !control(*e, controlId)) return false;
  send(*e, event::Sized, controlId, std::to_string(width) + " " + std::to_string(height));
  return true;
}

int Screen::focused(int window) const {
  Hold hold(*this);
  const Entry* e = find(window);
  return e ? e->focus : 0;
}

}  // namespace ui
