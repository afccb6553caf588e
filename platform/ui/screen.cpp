/*
 * Keeps the open windows as specs and stands between the program that owns them and the user
 * acting on them. Program calls change the specs and tell the listener; user actions are checked
 * against what can be reached, may change a spec, and are posted as events to the window's owner.
 * Typed text waits in typing_ until its field is left, when accept either stores it or notes it as
 * refused, and a refused text then holds back most actions. Calls that touch the windows take a
 * Hold and may nest, and version_ lets other threads wait for a change.
 */
#include "platform/ui/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "platform/runtime/codepage.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/thread.h"
#include "platform/ui/column_state.h"
#include "platform/ui/display.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompt_buddy.h"

namespace ui {
namespace {

// Writes one code point as one to three bytes, which covers values up to 0xFFFF. For example 0x434
// takes the second branch and gives 0xD0 0xB4.
std::string utf8Of(int codePoint) {
  std::string out;
  auto cp = unsigned(codePoint);
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xc0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3f));
  } else {
    out += char(0xe0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3f));
    out += char(0x80 | (cp & 0x3f));
  }
  return out;
}

}  // namespace

// Null takes the listener away; the calls to it test the pointer first.
void Screen::setListener(ScreenListener* listener) {
  Hold hold(*this);
  listener_ = listener;
}

Screen::Entry* Screen::find(int window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

const Screen::Entry* Screen::find(int window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

ControlSpec* Screen::control(Entry& e, int id) {
  for (auto& c : e.spec.controls)
    if (c.id == id) return &c;
  return nullptr;
}

// The waiters hear of it when the outermost call lets the screen go (Hold).
void Screen::bump() {
  // The load and the store are two steps, so callers must hold the screen or two bumps could count
  // as one. The release pairs with the acquire in version and waitChange.
  version_.store(version_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// ---- from the program ----

void Screen::open(WindowSpec spec) {
  Hold hold(*this);
  // A window taking the keyboard leaves the field typed into; a popup menu
  // does not, as a widget keeps its text under a menu.
  if (!spec.noKeyboard && !spec.hidden && spec.kind != WindowKind::Menu) leaveTyped();
  // Read before spec is moved into the entry.
  int id = spec.id, owner = spec.owner;
  Entry entry;
  entry.spec = std::move(spec);
  windows_[id] = std::move(entry);
  order_.push_back(id);
  blocked_[id] = looksBlocked_[id] = false;
  // The highest opening number among the owner's windows, kept until its last one goes; send
  // stamps it on the owner's events.
  int& shown = shownOpening_[owner];
  shown = std::max(shown, windows_[id].spec.opening);
  if (listener_) listener_->opened(windows_[id].spec);
  // Comes after opened, so the listener knows the new window before it hears that the older ones
  // are blocked by it.
  refreshBlocking(owner);
  bump();
}

// Applies the changes in order, control 0 standing for the window itself. A change to a control
// that does not exist is skipped without stopping the rest, and the listener hears of each change
// once the spec already shows it.
void Screen::apply(int window, const std::vector<Change>& changes) {
  Hold hold(*this);
  Entry* e = find(window);
  if (!e) return;
  for (const Change& ch : changes) {
    if (ch.control == 0) {
      // Zoom carries no state of its own: it flips maximized, so sending it twice leaves the
      // window as it was.
      if (ch.prop == Prop::Title) e->spec.title = ch.text;
      else if (ch.prop == Prop::AlertKeys) e->spec.alertKeys = ch.keys;
      else if (ch.prop == Prop::Icon) e->spec.icon = ch.text;
      else if (ch.prop == Prop::Toolbar) e->spec.toolbar = ch.keys;
      else if (ch.prop == Prop::Hidden) e->spec.hidden = ch.number != 0;
      else if (ch.prop == Prop::Zoom) e->spec.maximized = !e->spec.maximized;
      if (listener_) listener_->changed(e->spec, ch);
      continue;
    }
    ControlSpec* c = control(*e, ch.control);
    if (!c) continue;
    // The program's value replaces what is typed there when it answers
    // something the window told since the keys began; keys typed after the
    // window last spoke stand, as a widget's do (the answer to the field
    // just left must not take over the one the user types in now). The
    // focus the program moves elsewhere leaves the field.
    if (typing_ && typing_->window == window) {
      if (ch.prop == Prop::Value && typing_->control == c->id && e->told != typing_->told) typing_.reset();
      else if (ch.prop == Prop::Focus && typing_->control != c->id) leaveTyped();
    }
    switch (ch.prop) {
      case Prop::Value:
        c->value = ch.text;
        // A value from the program also ends the refusal, so the old text no longer holds the
        // user's actions back.
        e->refused.erase(c->id);
        break;
      case Prop::Text: c->text = ch.text; break;
      case Prop::Hidden: c->hidden = ch.number != 0; break;
      case Prop::Disabled: c->disabled = ch.number != 0; break;
      case Prop::ReadOnly: c->readOnly = ch.number != 0; break;
      case Prop::Required: c->required = ch.number != 0; break;
      case Prop::Color: c->color = uint32_t(ch.number); break;
      case Prop::Background: c->background = uint32_t(ch.number); break;
      case Prop::Font: c->font = ch.font; break;
      case Prop::Icon: c->icon = ch.text; break;
      case Prop::Tip: c->tip = ch.text; break;
      // A change that brings no items empties the list.
      case Prop::Items: c->items = ch.items ? *ch.items : std::vector<Item>{}; break;
      case Prop::Page:
        if (!ch.page) break;
        // The page shown before goes back with the change, whose sender
        // writes its next page into it (ListControl::showPage).
        if (ch.page.use_count() == 1) std::swap(c->page, *ch.page);
        else c->page = *ch.page;
        break;
      case Prop::Range: {
        std::istringstream in(ch.text);
        in >> c->min >> c->max >> c->step;
        break;
      }
      case Prop::Focus: e->focus = c->id; break;
      case Prop::Select:
        // A list or tree keeps its selected row in the page, counted from 1 as in choose; in other
        // kinds the number becomes the value itself.
        if (c->kind == ControlKind::List || c->kind == ControlKind::Tree) c->page.selected = int(ch.number);
        else c->value = std::to_string(ch.number);
        break;
      case Prop::Image:
        c->file = ch.text;
        c->bitmap = ch.bitmap;
        break;
      case Prop::Chart: c->chart = ch.chart; break;
      case Prop::Fit:
        c->fit = ImageFit(ch.number);
        c->zoom = std::atoi(ch.text.c_str());
        break;
      case Prop::Scroll: {
        std::istringstream in(ch.text);
        in >> c->scrollX >> c->scrollY;
        break;
      }
      case Prop::ScrollBy: {  // kept in percent, as near as they go
        int dx = 0, dy = 0;
        std::istringstream in(ch.text);
        in >> dx >> dy;
        auto on = [](int percent, int by) {
          // A step of 255 is the whole way. With dy 51 the position moves by 20 percent, so 40
          // becomes 60, while 90 stops at 100.
          return std::clamp(percent + int(std::lround(by * 100.0 / 255)), 0, 100);
        };
        c->scrollX = on(c->scrollX, dx);
        c->scrollY = on(c->scrollY, dy);
        break;
      }
      case Prop::Layout: c->layout = parseLayout(ch.text, int(c->columns.size())); break;
      // These belong to the window and are handled above under control 0. Sent to a control they
      // leave its spec alone, though the listener is still told.
      case Prop::Title:
      case Prop::AlertKeys:
      case Prop::Toolbar:
      case Prop::Zoom: break;
    }
    if (listener_) listener_->changed(e->spec, ch);
  }
  bump();
}

// Drops the window with all that is kept under its id; text still being typed there is thrown
// away, not taken. Entry and ControlSpec pointers into the window are dead afterwards, so callers
// copy what they still need first. An unknown id does nothing, which lets dropOrphans name the
// same window twice.
void Screen::removeLocked(int window) {
  Entry* e = find(window);
  if (!e) return;
  if (typing_ && typing_->window == window) typing_.reset();
  int owner = e->spec.owner;
  windows_.erase(window);
  blocked_.erase(window);
  looksBlocked_.erase(window);
  order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
  // With the owner's last window its highest opening number goes too, so a later window of that
  // owner starts the count afresh.
  if (std::none_of(windows_.begin(), windows_.end(), [&](const auto& w) { return w.second.spec.owner == owner; }))
    shownOpening_.erase(owner);
  if (listener_) listener_->closed(window);
  refreshBlocking(owner);
  bump();
}

void Screen::close(int window) {
  Hold hold(*this);
  removeLocked(window);
}

// Of one owner's windows only the last opened takes input, and order_ runs from oldest to newest,
// so the last match is the top one. blocked_ rules what the user may do, looksBlocked_ what is
// shown: under a popup menu the other windows are blocked but do not look it. The listener hears
// only of a changed look. Must run after any change to order_.
void Screen::refreshBlocking(int owner) {
  int top = 0;
  for (int id : order_)
    if (windows_[id].spec.owner == owner) top = id;
  for (int id : order_) {
    if (windows_[id].spec.owner != owner) continue;
    bool now = id != top;
    blocked_[id] = now;
    bool looks = now && windows_[top].spec.kind != WindowKind::Menu;
    if (looksBlocked_[id] != looks) {
      looksBlocked_[id] = looks;
      if (listener_) listener_->blocked(id, looks);
    }
  }
}

// ---- user actions ----

bool Screen::blockedLocked(const Entry& e) const {
  auto it = blocked_.find(e.spec.id);
  return it != blocked_.end() && it->second;
}

// Gives both pointers or neither, so callers need test only the control.
std::pair<Screen::Entry*, ControlSpec*> Screen::reachable(int window, int controlId) {
  Entry* e = find(window);
  ControlSpec* c = e ? control(*e, controlId) : nullptr;
  if (!e || !usable(*e, c)) return {nullptr, nullptr};
  return {e, c};
}

// Climbs from the control through its parents until the id is 0 or names no control. The parent
// ids must form no ring, or the climb would not end.
bool Screen::usable(const Entry& e, const ControlSpec* c) const {
  if (blockedLocked(e) || e.spec.hidden || !c || c->hidden || c->disabled) return false;
  // A control inside a hidden or disabled container cannot be reached either.
  for (int parent = c->parent; parent != 0;) {
    const ControlSpec* p = nullptr;
    for (auto& x : e.spec.controls)
      if (x.id == parent) p = &x;
    if (!p) break;
    if (p->hidden || p->disabled) return false;
    if (p->kind == ControlKind::Tab) {
      // Only the chosen tab of a sheet is on screen.
      const ControlSpec* sheet = nullptr;
      for (auto& x : e.spec.controls)
        if (x.id == p->parent) sheet = &x;
      if (sheet) {
        // The sheet's value is the number of its chosen tab, counted from 1 in the order declared.
        // With value 2, a control on the first tab is out of reach and one on the second is not. A
        // number that matches no tab rules nothing out.
        int n = 0, chosen = std::atoi(sheet->value.c_str());
        for (auto& x : e.spec.controls)
          if (x.parent == sheet->id && x.kind == ControlKind::Tab && ++n == chosen && x.id != p->id)
            return false;
      }
    }
    parent = p->parent;
  }
  return true;
}

// Posts an event to the window's owner and counts it in e.told, which typeIn copies and apply
// compares to tell an answer from a change that was already on its way. A failed post only queues
// the window in orphans_: callers go on using the entry after send, so it must not be erased here.
void Screen::send(Entry& e, int code, int controlId, std::string value, int64_t param) {
  Event ev;
  ev.code = code;
  ev.control = controlId;
  ev.value = std::move(value);
  ev.param = param;
  ev.data = WindowTag{e.spec.id, std::chrono::steady_clock::now(), shownOpening_[e.spec.owner]};
  // The focus's moves and the window's size are told as the window manager
  // settles them, and the mouse's comings and goings as it moves: any of
  // them may come after keys typed into a field, and none tells the
  // procedure what was typed.
  if (code != event::LoseFocus && code != event::GainFocus && code != event::Sized && code != event::MouseIn &&
      code != event::MouseOut)
    ++e.told;
  // A window whose thread has ended can never be answered: it goes, once
  // the call that reached it is over.
  if (!post(e.spec.owner, std::move(ev))) orphans_.push_back(e.spec.id);
}

void Screen::dropOrphans() {
  // Removing a window calls the listener, which may lead to more failed posts, so the list is
  // swapped out and looked at again until it stays empty.
  while (!orphans_.empty()) {
    std::vector<int> gone;
    gone.swap(orphans_);
    for (int id : gone) removeLocked(id);
  }
}

// Stores a value that came from the user and reports it to the listener as a Value change, the
// same form apply uses. It posts nothing: the caller sends the event afterwards, so the spec is
// already up to date when the program hears of it.
void Screen::setValue(Entry& e, ControlSpec& c, std::string raw) {
  c.value = std::move(raw);
  if (listener_) {
    Change ch;
    ch.control = c.id;
    ch.prop = Prop::Value;
    ch.text = c.value;
    listener_->changed(e.spec, ch);
  }
  bump();
}

// Fields the user types into.
static bool takesTyping(const ControlSpec& c) {
  switch (c.kind) {
    case ControlKind::Entry:
    case ControlKind::Spin:
    case ControlKind::Combo:
    case ControlKind::TextBox: return !c.readOnly;
    default: return false;
  }
}

// Fields that keep a text they refuse, for the user to mend: entries, and
// spin boxes of dates, which are typed into like entries. An entry that
// reports every key is still being typed into.
static bool keepsRefused(const ControlSpec& c) {
  if (c.kind == ControlKind::Entry) return !c.immediate;
  return c.kind == ControlKind::Spin && c.valueKind == ValueKind::Date;
}

// A required field takes no blank and no zero.
static bool blank(const ControlSpec& c, const std::string& raw) {
  // Text with no picture or a string picture is judged by its blanks alone, anything else as a
  // number, where a raw value that does not parse counts as blank too. So "0" fills a required
  // text field but not a required number or date.
  if (c.valueKind == ValueKind::Text &&
      (c.picture.empty() || Picture(c.picture).kind() == Picture::Kind::String))
    return stripBlanks(raw).empty();
  auto v = Decimal::parse(raw);
  return !v || v->isZero();
}

// Gives a field its whole text at once, without the waiting stage of typeIn. False means the field
// cannot be reached or typed into, or refused the text.
bool Screen::edit(int window, int controlId, std::string_view typed) {
  Hold hold(*this);
  // What this edit gives the field replaces what was typed there; typed
  // into another field, it is taken as that field is left.
  if (typingInto(window, controlId)) typing_.reset();
  else leaveTyped();
  auto [e, c] = reachable(window, controlId);
  if (!c || !takesTyping(*c)) return false;
  return accept(*e, *c, typed);
}

// Notes the text without judging it; accept does that when the field is left. Each call brings the
// field's whole text so far and replaces the one before.
bool Screen::typeIn(int window, int controlId, std::string_view typed) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c || !takesTyping(*c)) return false;
  // If the field left behind refuses and keeps its text, the focus goes back there and the new
  // keys are not taken.
  if (!typingInto(window, controlId) && !leaveForAnother()) return false;
  // Taking the other field's text calls the listener and posts an event, so the window is looked
  // up anew.
  if (!(e = find(window))) return false;
  moveFocus(*e, controlId);
  // told is copied after leaveForAnother has sent its event. A program value that answers the
  // field just left then finds the count unchanged, and apply lets these keys stand.
  typing_ = Typing{window, controlId, std::string(typed), e->told};
  bump();
  return true;
}

// Settles the text in typing_ first, whichever window it belongs to, and then gives the listener
// its turn for the window named. User actions call this before their own event, so the program
// hears of the typed value first.
void Screen::takeTyped(int window) {
  Hold hold(*this);
  leaveTyped();
  if (listener_) listener_->takeTyped(window);
}

// Taken even when a window opened over the field's since (a box the
// program showed): the widget gave it up as that window took the keyboard.
bool Screen::leaveTyped() {
  if (!typing_) return false;
  // Moved out and cleared before accept runs, so a call that comes back through the listener finds
  // nothing left to take a second time.
  const Typing t = std::move(*typing_);
  typing_.reset();
  Entry* e = find(t.window);
  ControlSpec* c = e ? control(*e, t.control) : nullptr;
  return c && takesTyping(*c) && accept(*e, *c, t.text);
}

// True when the user may move on: nothing was being typed, the text was accepted, or it was
// refused by a field that does not keep refused text. Otherwise the focus returns to the refusing
// field.
bool Screen::leaveForAnother() {
  if (!typing_) return true;
  // Copied because leaveTyped clears typing_.
  const int window = typing_->window, controlId = typing_->control;
  leaveTyped();
  if (!refusedHere(window, controlId)) return true;
  if (Entry* e = find(window)) moveFocus(*e, controlId);
  return false;
}

// Turns typed text into a value: it must parse, lie in a spin box's range and, in a required
// field, not be blank. Success clears the refusal, stores the value and sends Accepted. Failure
// leaves the value as it was, and the text is remembered only where keepsRefused allows.
bool Screen::accept(Entry& e, ControlSpec& c, std::string_view typed) {
  auto raw = parseInput(c, typed);
  bool fits = raw.has_value();
  if (fits && c.kind == ControlKind::Spin && (!c.min.empty() || !c.max.empty())) {
    auto v = Decimal::parse(*raw);
    // A bound that does not parse sets no limit, and the bounds themselves are allowed: with 1 and
    // 31, 31 fits and 32 does not.
    auto lo = Decimal::parse(c.min), hi = Decimal::parse(c.max);
    // A date blank for 0 takes a cleared box as day 0, whatever its range.
    const bool cleared = v && v->isZero() && c.valueKind == ValueKind::Date && !c.picture.empty() &&
                         Picture(c.picture).blankWhenZero();
    if (!v || (!cleared && ((lo && *v < *lo) || (hi && *v > *hi)))) fits = false;
  }
  if (fits && c.required && blank(c, *raw)) fits = false;
  if (!fits) {
    if (keepsRefused(c)) {
      // Kept as typed, not as parsed, so that the user gets back the very text to mend.
      e.refused[c.id] = std::string(typed);
      e.focus = c.id;
      bump();
    }
    return false;
  }
  // Cleared before setValue calls the listener, which could otherwise still find the old refusal
  // beside the new value.
  e.refused.erase(c.id);
  setValue(e, c, *raw);
  e.focus = c.id;
  send(e, event::Accepted, c.id, *raw);
  return true;
}

// Typed text is taken before the check, as it may itself be refused; only then is the window
// looked up.
bool Screen::heldByRefused(int window) {
  Hold hold(*this);
  takeTyped(window);
  Entry* e = find(window);
  return e && holdForRefused(*e);
}

// True means the caller must drop its action: the focus has gone to a refused field and a Refused
// event with its text has been sent. Callers then return true themselves, since the user's action
// has had its answer.
bool Screen::holdForRefused(Entry& e) {
  // A field hidden, disabled or made read-only since shows no text to mend.
  for (auto it = e.refused.begin(); it != e.refused.end();) {
    const ControlSpec* c = control(e, it->first);
    if (!c || !usable(e, c) || c->readOnly) it = e.refused.erase(it);
    else ++it;
  }
  if (e.refused.empty()) return false;
  // Goes by the order the controls are declared in, and reports one field at a time; the next one
  // comes up when the user tries again.
  for (const ControlSpec& c : e.spec.controls) {
    auto it = e.refused.find(c.id);
    if (it == e.refused.end()) continue;
    moveFocus(e, c.id);
    send(e, event::Refused, c.id, it->second);
    return true;
  }
  return false;
}

bool Screen::refusedHere(int window, int controlId) const {
  const Entry* e = find(window);
  return e && e->refused.count(controlId);
}

std::optional<std::string> Screen::refusedText(int window, int controlId) const {
  Hold hold(*this);
  const Entry* e = find(window);
  if (!e) return std::nullopt;
  auto it = e->refused.find(controlId);
  if (it == e->refused.end()) return std::nullopt;
  return it->second;
}

uint64_t Screen::told(int window) const {
  Hold hold(*this);
  const Entry* e = find(window);
  return e ? e->told : 0;
}

// True also covers a press held back by a refused text; false means that nothing was there to
// press.
bool Screen::press(int window, int controlId) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c) return false;
  takeTyped(window);
  // A cancel button goes through with refused text still standing, so the user can leave a window
  // without mending the field.
  if (!(c->kind == ControlKind::Button && c->isCancel) && holdForRefused(*e)) return true;
  switch (c->kind) {
    case ControlKind::Button:
      if (e->spec.kind == WindowKind::Message || e->spec.kind == WindowKind::Menu) {
        // Message boxes and menus go at once, without waiting for the program to close them. The
        // answer is posted first because send needs the entry, and the id is copied because
        // removeLocked erases it.
        int id = e->spec.id;
        send(*e, event::Answer, c->id);
        removeLocked(id);
        return true;
      }
      send(*e, event::Accepted, c->id);
      return true;
    case ControlKind::Check: {
      if (c->readOnly) return false;
      // Any value other than "1" counts as off and is switched on.
      setValue(*e, *c, c->value == "1" ? "0" : "1");
      send(*e, event::Accepted, c->id, c->value);
      return true;
    }
    case ControlKind::Radio: {
      // The value belongs to the parent, not to the button: the group takes the button's
      // optionValue, and the event names the group. A group that is read-only or out of reach
      // stops the press.
      ControlSpec* group = control(*e, c->parent);
      if (!group || !usable(*e, group) || group->readOnly) return false;
      setValue(*e, *group, c->optionValue);
      send(*e, event::Accepted, group->id, group->value);
      return true;
    }
    case ControlKind::MenuItem:
      if (c->text == "-") return false;
      if (!c->optionValue.empty()) {  // a check item flips its flag
        setValue(*e, *c, c->value == "1" ? "0" : "1");
        send(*e, event::Accepted, c->id, c->value);
        return true;
      }
      send(*e, event::Accepted, c->id);
      return true;
    default: return false;
  }
}

// Picks by number, counted from 1. In sheets, option groups and menus the count runs over the
// children of the right kind as declared, hidden ones included, so hiding one does not renumber
// the rest.
bool Screen::choose(int window, int controlId, int index) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c) return false;
  takeTyped(window);
  // A row chosen in a list is only looked at; opened, it is held (activate).
  if (c->kind != ControlKind::List && c->kind != ControlKind::Tree && holdForRefused(*e)) return true;
  switch (c->kind) {
    case ControlKind::DropList:
    case ControlKind::Combo: {
      if (index < 1 || index > int(c->items.size()) || c->readOnly) return false;
      const Item& item = c->items[size_t(index - 1)];
      // An item without a value of its own stands for its text.
      setValue(*e, *c, item.value.empty() ? item.text : item.value);
      send(*e, event::Accepted, c->id, c->value, index);
      return true;
    }
    case ControlKind::Sheet: {
      int n = 0;
      for (auto& x : e->spec.controls) {
        if (x.parent != c->id || x.kind != ControlKind::Tab) continue;
        if (++n == index) {
          if (x.hidden || x.disabled) return false;
          setValue(*e, *c, std::to_string(index));
          send(*e, event::NewSelection, c->id, c->value, index);
          return true;
        }
      }
      return false;
    }
    case ControlKind::Options: {
      int n = 0;
      for (auto& x : e->spec.controls) {
        if (x.parent != c->id || x.kind != ControlKind::Radio) continue;
        // press makes its own checks, so a hidden or disabled choice counts here but is turned
        // down there.
        if (++n == index) return press(window, x.id);
      }
      return false;
    }
    case ControlKind::Menu: {  // the index-th item, separators not counted
      int n = 0;
      for (auto& x : e->spec.controls) {
        if (x.parent != c->id || x.kind != ControlKind::MenuItem || x.text == "-") continue;
        if (++n == index) return press(window, x.id);
      }
      return false;
    }
    case ControlKind::List:
    case ControlKind::Tree: {
      if (index < 1 || index > int(c->page.rows.size())) return false;
      c->page.selected = index;
      e->focus = c->id;
      if (listener_) {
        Change ch;
        ch.control = c->id;
        ch.prop = Prop::Select;
        ch.number = index;
        listener_->changed(e->spec, ch);
      }
      bump();
      send(*e, event::NewSelection, c->id, std::to_string(index), index);
      return true;
    }
    default: return false;
  }
}

// Opening a row is choosing it and then sending Accepted, so for a list the program gets
// NewSelection first. The refused text is checked up front because choose lets lists through
// without that check.
bool Screen::activate(int window, int controlId, int row) {
  Hold hold(*this);
  if (Entry* e = find(window); e && !blockedLocked(*e) && heldByRefused(window)) return true;
  if (!choose(window, controlId, row)) return false;
  Entry* e = find(window);
  if (!e) return false;
  send(*e, event::Accepted, controlId, std::to_string(row), row);
  return true;
}

bool Screen::expand(int window, int controlId, int row, bool open) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c || c->kind != ControlKind::Tree) return false;
  if (row < 1 || row > int(c->page.rows.size())) return false;
  takeTyped(window);
  if (holdForRefused(*e)) return true;
  // The rows are left as they are; the program is only told which row to open or fold.
  send(*e, open ? event::Expanded : event::Contracted, c->id, std::to_string(row), row);
  return true;
}

// Tries the meanings of a key in a fixed order, and the first that fits wins: the window's alert
// keys, a list's own keys, the field's picker, Enter, Esc, then Alt with a letter. So a window
// with Esc among its alertKeys gets an AlertKey event, and neither the cancel button nor the close
// box comes into play.
bool Screen::key(int window, int code, int focus) {
  Hold hold(*this);
  Entry* e = find(window);
  if (!e || blockedLocked(*e)) return false;
  // What is typed is taken first: Enter with no default button to press
  // has done that much.
  const bool took = leaveTyped();
  takeTyped(window);
  // Taking the text has called the listener and may have posted events, so the earlier pointer is
  // not relied on.
  if (!(e = find(window))) return false;
  // A key goes to the control holding the focus; the mouse in the window's
  // own room is on none.
  const bool mouse = code == key::MouseLeft || code == key::MouseRight || code == key::MouseDouble;
  if (focus == 0 && !mouse) focus = e->focus;
  // Needs the focus settled above, since the result depends on the control that holds it.
  if (!mouse) code = keypadAlike(code, control(*e, focus));
  const auto& alerts = e->spec.alertKeys;
  if (std::find(alerts.begin(), alerts.end(), code) != alerts.end()) {
    if (holdForRefused(*e)) return true;
    send(*e, event::AlertKey, focus, {}, code);
    return true;
  }
  // A list's own keys: insert, change and delete the selected row.
  if (int list = listForLocked(*e, code, focus)) {
    if (holdForRefused(*e)) return true;
    send(*e, event::AlertKey, list, {}, code);
    return true;
  }
  // The entry's own calendar or calculator key; a field's own calendar
  // mends the date it refused.
  if (ControlSpec* f = control(*e, focus); f && (code == key::KeypadPlus || code == key::MouseRight) &&
                                           effectivePicker(*f) != Picker::None && usable(*e, f)) {
    // Any second refused field still holds the key back.
    const bool onlyItself = e->refused.size() == 1 && e->refused.count(f->id);
    if (!onlyItself && holdForRefused(*e)) return true;
    send(*e, event::AlertKey, focus, {}, code);
    return true;
  }
  // Goes through the buttons in the order declared and passes over those out of reach, so a hidden
  // default button leaves Enter to the next one marked so.
  auto pressFirst = [&](auto pred) {
    for (auto& c : e->spec.controls)
      if (c.kind == ControlKind::Button && pred(c) && usable(*e, &c)) return press(window, c.id);
    return false;
  };
  if (code == key::Enter || code == key::KeypadEnter)
    return pressFirst([](const ControlSpec& c) { return c.isDefault; }) || took;
  if (code == key::Esc) {
    // Without a cancel button that can be pressed, Esc works as the window's close box.
    if (pressFirst([](const ControlSpec& c) { return c.isCancel; })) return true;
    return closeBox(window);
  }
  if (code & key::Alt) {
    // Made into an upper-case UTF-8 string to match what hotLetter returns. When several controls
    // share a letter, the first declared that can be used gets it.
    std::string letter = upperRu(utf8Of(key::base(code)));
    for (auto& c : e->spec.controls) {
      bool pressable =
          c.kind == ControlKind::Button || c.kind == ControlKind::Check || c.kind == ControlKind::Radio;
      if (pressable && hotLetter(c.text) == letter && usable(*e, &c)) return press(window, c.id);
      // A prompt's hot key moves the focus to the control after it.
      if (c.kind == ControlKind::Prompt && hotLetter(c.text) == letter && usable(*e, &c))
        if (ControlSpec* next = control(*e, promptBuddy(e->spec, c.id)); next && usable(*e, next)) {
          moveFocus(*e, next->id);
          if (listener_) {
            Change ch;
            ch.control = next->id;
            ch.prop = Prop::Focus;
            listener_->changed(e->spec, ch);
          }
          bump();
          return true;
        }
    }
  }
  return false;
}

// Tells which list a key would go to without sending anything; 0 means none, also for a blocked or
// unknown window.
int Screen::listFor(int window, int code, int focus) const {
  Hold hold(*this);
  const Entry* e = find(window);
  return e && !blockedLocked(*e) ? listForLocked(*e, code, focus) : 0;
}

// A list holding the focus decides alone, even if the answer is 0. With the focus elsewhere only
// Insert looks for a list, and finds one only if it is the sole usable list of the window: with
// two, nothing tells which is meant, so the answer is 0.
int Screen::listForLocked(const Entry& e, int code, int focus) const {
  auto isList = [](const ControlSpec& c) {
    return c.kind == ControlKind::List || c.kind == ControlKind::Tree;
  };
  for (auto& c : e.spec.controls)
    if (c.id == focus && isList(c)) return isListKey(c, code) && usable(e, &c) ? c.id : 0;
  if (code != key::Insert) return 0;
  const ControlSpec* shown = nullptr;
  for (auto& c : e.spec.controls) {
    if (!isList(c) || !usable(e, &c)) continue;
    if (shown) return 0;
    shown = &c;
  }
  return shown && isListKey(*shown, code) ? shown->id : 0;
}

// What closing means depends on the window. A message box without a cancel button stays open, a
// file dialog answers with no path, and a menu answers 0 and goes. Any other window only gets
// CloseWindow and stays until the program closes it.
bool Screen::closeBox(int window) {
  Hold hold(*this);
  Entry* e = find(window);
  if (!e || blockedLocked(*e)) return false;
  takeTyped(window);
  if (!(e = find(window))) return false;
  if (e->spec.kind == WindowKind::Message) {
    // The close box of a message box answers as its cancel button.
    for (auto& c : e->spec.controls)
      if (c.kind == ControlKind::Button && c.isCancel) return press(window, c.id);
    return false;
  }
  if (e->spec.kind == WindowKind::FileOpen || e->spec.kind == WindowKind::FileSave)
    return answerFile(window, {});
  if (e->spec.kind == WindowKind::Menu) {  // dismissed without a choice
    send(*e, event::Answer, 0);
    removeLocked(window);
    return true;
  }
  send(*e, event::CloseWindow, 0);
  return true;
}

bool Screen::answerFile(int window, std::string_view path) {
  Hold hold(*this);
  Entry* e = find(window);
  if (!e || (e->spec.kind != WindowKind::FileOpen && e->spec.kind != WindowKind::FileSave)) return false;
  // The event's control number carries the outcome: 1 with a chosen path, 0 when the dialog was
  // dismissed.
  send(*e, event::Answer, path.empty() ? 0 : 1, std::string(path));
  removeLocked(window);
  return true;
}

// Checks the text of the cell editor open in a list and passes it on as EditKey together with the
// key that ended it; the cell itself is not changed here. An editor row of 0 means no cell is
// being edited. Unlike accept, a refusal returns false and leaves no trace.
bool Screen::editCell(int window, int controlId, std::string_view typed, int keyCode) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c || c->page.editor.row == 0) return false;
  takeTyped(window);
  const CellEditor& ed = c->page.editor;
  std::string raw;
  // Esc gives the edit up, so the text is neither checked nor sent.
  if (keyCode != key::Esc) {
    // A passing Entry spec lends the editor's format to parseInput. A further editor property that
    // bears on parsing would have to be copied here as well.
    ControlSpec as;
    as.kind = ControlKind::Entry;
    as.picture = ed.picture;
    as.valueKind = ed.valueKind;
    as.maxChars = ed.maxChars;
    auto parsed = parseInput(as, typed);
    if (!parsed) return false;
    if (ed.spin) {
      auto v = Decimal::parse(*parsed);
      auto lo = Decimal::parse(ed.min), hi = Decimal::parse(ed.max);
      // As in accept, the bounds are allowed values and one that does not parse sets no limit.
      if (!v || (lo && *v < *lo) || (hi && *v > *hi)) return false;
    }
    raw = *parsed;
  }
  send(*e, event::EditKey, c->id, raw, keyCode);
  return true;
}

// With no cell being edited a click just chooses the row. Otherwise the open editor's text must
// pass first: the program gets EditKey, then EditClick with the column as its value and the row as
// its parameter. A text that does not pass keeps the user in the cell.
bool Screen::clickCell(int window, int controlId, int row, int column, std::string_view typed) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c || (c->kind != ControlKind::List && c->kind != ControlKind::Tree)) return false;
  if (row < 1 || row > int(c->page.rows.size()) || column < 1 || column > int(c->columns.size()))
    return false;
  takeTyped(window);
  if (c->page.editor.row == 0) return choose(window, controlId, row);
  if (!editCell(window, controlId, typed, key::MouseLeft)) return false;
  send(*e, event::EditClick, c->id, std::to_string(column), row);
  return true;
}

bool Screen::headerClick(int window, int controlId, int column) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c || column < 1 || column > int(c->columns.size())) return false;
  takeTyped(window);
  send(*e, event::HeaderClick, c->id, {}, column);
  return true;
}

bool Screen::locate(int window, int controlId, std::string_view typed, bool backspace) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c || (c->kind != ControlKind::List && c->kind != ControlKind::Tree)) return false;
  takeTyped(window);
  // The search is left to the program: it gets the typed text, and a parameter of 1 when the key
  // was a backspace.
  send(*e, event::Locate, c->id, std::string(typed), backspace ? 1 : 0);
  return true;
}

// Passes the request on as it comes. Unlike most user actions it leaves typing_ alone, so
// scrolling a list does not end the typing in a field.
bool Screen::scroll(int window, int controlId, int request) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c) return false;
  send(*e, event::ListScroll, c->id, {}, request);
  return true;
}

bool Screen::scrollTo(int window, int controlId, int thousandths) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c || !c->page.paged) return false;
  // A position past either end counts as that end: 1200 is sent as 1000.
  thousandths = std::clamp(thousandths, 0, 1000);
  send(*e, event::ListScroll, c->id, std::to_string(thousandths), scroll::Thumb);
  return true;
}

// Uses find and not reachable, so a list in a blocked or hidden window can still report its rows.
bool Screen::pageRows(int window, int controlId, int rows) {
  Hold hold(*this);
  Entry* e = find(window);
  if (!e) return false;
  ControlSpec* c = control(*e, controlId);
  if (!c || !c->page.paged || rows < 1) return false;
  send(*e, event::ListScroll, c->id, std::to_string(rows), scroll::Rows);
  return true;
}

bool Screen::arrangeColumns(int window, int controlId, const std::vector<ColumnState>& layout) {
  Hold hold(*this);
  auto [e, c] = reachable(window, controlId);
  if (!c || (c->kind != ControlKind::List && c->kind != ControlKind::Tree)) return false;
  // The layout is written out and read back against the control's column count. An empty result
  // turns it down before anything is changed, and the same text then goes to the program.
  std::string text = layoutText(layout);
  if (parseLayout(text, int(c->columns.size())).empty()) return false;
  c->layout = layout;
  bump();
  send(*e, event::ColumnsMoved, c->id, std::move(text));
  return true;
}

void Screen::setFocus(int window, int controlId) {
  Hold hold(*this);
  if (Entry* e = find(window)) moveFocus(*e, controlId);
}

// ---- reading ----

std::vector<WindowSpec> Screen::windows() const {
  // Returns copies, oldest window first, so the caller may keep them after the screen is let go.
  Hold hold(*this);
  std::vector<WindowSpec> out;
  for (int id : order_) out.push_back(windows_.at(id).spec);
  return out;
}

// Goes from the oldest window to the newest; 0 means none matched. pick runs with the screen held,
// so it should be quick.
int Screen::firstWindow(const std::function<bool(const WindowSpec&)>& pick) const {
  Hold hold(*this);
  for (int id : order_)
    if (const WindowSpec& w = windows_.at(id).spec; pick(w)) return id;
  return 0;
}

// The same search from the newest window back.
int Screen::lastWindow(const std::function<bool(const WindowSpec&)>& pick) const {
  Hold hold(*this);
  for (auto it = order_.rbegin(); it != order_.rend(); ++it)
    if (const WindowSpec& w = windows_.at(*it).spec; pick(w)) return *it;
  return 0;
}

std::optional<WindowSpec> Screen::window(int id) const {
  Hold hold(*this);
  const Entry* e = find(id);
  if (!e) return std::nullopt;
  return e->spec;
}

// Lends the spec without copying it. The reference holds only while look runs, with the screen
// held, so look must copy what it wants to keep.
bool Screen::read(int id, const std::function<void(const WindowSpec&)>& look) const {
  Hold hold(*this);
  const Entry* e = find(id);
  if (!e) return false;
  look(e->spec);
  return true;
}

bool Screen::isBlocked(int window) const {
  Hold hold(*this);
  auto it = blocked_.find(window);
  return it != blocked_.end() && it->second;
}

// For a blocked window this is the newest one of the same owner, the one refreshBlocking leaves
// open to input. A window that is not blocked answers with itself, an unknown one with 0.
int Screen::inputWindow(int window) const {
  Hold hold(*this);
  const Entry* e = find(window);
  if (!e) return 0;
  if (!blockedLocked(*e)) return window;
  int newest = window;
  for (int id : order_)
    if (windows_.at(id).spec.owner == e->spec.owner) newest = id;
  return newest;
}

// Names each owner once, ordered by its oldest open window.
std::vector<int> Screen::owners() const {
  Hold hold(*this);
  std::vector<int> out;
  for (int id : order_) {
    int owner = windows_.at(id).spec.owner;
    if (std::find(out.begin(), out.end(), owner) == out.end()) out.push_back(owner);
  }
  return out;
}

uint64_t Screen::version() const { return version_.load(std::memory_order_acquire); }

// Returns true as soon as the version differs from since, at once if it already does, and false
// when the time runs out. since should be read before the windows are looked at, so that a change
// made in between ends the wait. It takes no Hold, so the changes it waits for can go ahead.
bool Screen::waitChange(uint64_t since, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(waitMutex_);
  return changed_.wait_for(lock, timeout, [&] { return version_.load(std::memory_order_acquire) != since; });
}

// A waiter that saw the old version holds waitMutex_ until it sleeps: taken
// and let go here, after the version moved, the waiter is asleep and hears
// the call, or looks later and sees the new version.
void Screen::tellWaiters() {
  { std::lock_guard lock(waitMutex_); }
  changed_.notify_all();
}

}  // namespace ui
