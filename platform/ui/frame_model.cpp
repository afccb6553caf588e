/*
 * Holds the frame's current declaration, state and tray icon under one mutex, and turns user
 * actions into events for the owning thread. Calls from the program change these fields, raise the
 * version that waitChange sleeps on, and tell the listener after the lock is released. User
 * actions run the other way: they check the declaration and post an event without waiting for its
 * effect. The window layer's screen is read with the model unlocked, so choose, refreshForwarded
 * and button first copy what they need under the lock. The first two then lock again and check
 * that the frame is still there.
 */
#include "platform/ui/frame_model.h"

#include <algorithm>

#include "platform/ui/backend.h"
#include "platform/ui/events.h"

namespace ui {
namespace {

// The window tag is left out here, because send() adds it.
Event eventOf(int code, int control = 0, int notifyCode = 0) {
  Event e;
  e.code = code;
  e.control = control;
  e.notifyCode = notifyCode;
  return e;
}

// Whether the frame's own thread has a window open (a message box, a
// dialog): like any window of a thread, the frame is blocked meanwhile.
// The screen's windows are looked at in place, never copied with their
// pages of rows.
bool frameBlocked(int frameOwner) {
  return backend().screen().firstWindow([&](const WindowSpec& w) { return w.owner == frameOwner; }) != 0;
}

// The newest child window of the window layer that belongs to another
// thread than the frame's.
int newestChildOwner(int frameOwner) {
  // The predicate stores the thread as it matches, since the search itself yields a window and not
  // its owner. 0 is left when nothing matches.
  int owner = 0;
  backend().screen().lastWindow([&](const WindowSpec& w) {
    if (w.kind != WindowKind::Window || w.owner == frameOwner) return false;
    owner = w.owner;
    return true;
  });
  return owner;
}

// The standard buttons the window on top of the active child's thread
// offers now: a form that a list opened speaks for the list under it.
std::vector<int> offeredBy(int thread) {
  std::vector<int> offered;
  if (!thread) return offered;
  backend().screen().lastWindow([&](const WindowSpec& w) {
    // The kind of window is not checked, unlike in newestChildOwner. A message box over a list
    // therefore answers with its own toolbar, not with the list's.
    if (w.owner != thread) return false;
    offered = w.toolbar;
    return true;
  });
  return offered;
}

// A button handed to the thread acts on its window on top: what the user
// typed there and has not left is taken first. True when a field there
// refused what it shows, and the button is held back.
bool heldOnTop(int thread) {
  if (!thread) return false;
  Screen& screen = backend().screen();
  int top = screen.lastWindow([&](const WindowSpec& w) { return w.owner == thread; });
  return top && screen.heldByRefused(top);
}

bool offers(const std::vector<int>& offered, int command) {
  return std::find(offered.begin(), offered.end(), command) != offered.end();
}

template <class Entries>
auto* findIn(Entries& menus, int command) {
  for (auto& e : menus) {
    // Separators and submenus are passed over even when their id equals the command. Hidden and
    // disabled entries are found, because property changes must reach them too.
    if (e.id == command && e.kind != MenuEntry::Kind::Separator && e.kind != MenuEntry::Kind::Submenu)
      return &e;
    // The return type is deduced from the return above, so that one has to stay ahead of this
    // recursive call.
    if (auto* inner = findIn(e.items, command)) return inner;
  }
  // The cast gives the null the same const or non-const pointer type as &e, which the deduced
  // return type requires.
  return static_cast<decltype(&menus[0])>(nullptr);
}

// A command the user can reach: the item and every menu above it shown and
// enabled.
const MenuEntry* reachable(const std::vector<MenuEntry>& menus, int command) {
  for (const auto& e : menus) {
    // Skipping a submenu skips all it holds, but the search goes on: command 10 under a disabled
    // menu can still be reached through a second entry 10 in a later menu.
    if (e.hidden || e.disabled) continue;
    if (e.kind == MenuEntry::Kind::Submenu) {
      if (auto* inner = reachable(e.items, command)) return inner;
    } else if (e.id == command && e.kind != MenuEntry::Kind::Separator) {
      return &e;
    }
  }
  return nullptr;
}

// Follows the same visibility rules as reachable(), so a hot key cannot pick an item whose menu is
// hidden or disabled. The first match in menu order wins.
const MenuEntry* byKey(const std::vector<MenuEntry>& menus, int code) {
  for (const auto& e : menus) {
    if (e.hidden || e.disabled) continue;
    if (e.kind == MenuEntry::Kind::Submenu) {
      if (auto* inner = byKey(e.items, code)) return inner;
    } else if (e.key == code && e.kind != MenuEntry::Kind::Separator) {
      return &e;
    }
  }
  return nullptr;
}

}  // namespace

MenuEntry* findEntry(std::vector<MenuEntry>& menus, int command) { return findIn(menus, command); }

const MenuEntry* findEntry(const std::vector<MenuEntry>& menus, int command) {
  return findIn(menus, command);
}

void FrameModel::setListener(FrameListener* listener) {
  std::lock_guard lock(mutex_);
  // The pointer is not owned. Other methods copy it under the lock and call it afterwards, so a
  // replaced listener must outlive a call already under way.
  listener_ = listener;
}

// Needs the lock held, so that a waiter sees the new version together with the change it stands
// for.
void FrameModel::bump() {
  ++version_;
  changed_.notify_all();
}

// The caller must have checked that spec_ is set, as it is dereferenced here.
void FrameModel::send(Event e) {
  // Called with the lock held: the post only queues.
  e.data = WindowTag{spec_->id};
  post(spec_->owner, std::move(e));
}

// ---- from the program ----

void FrameModel::open(FrameSpec spec) {
  FrameListener* l;
  {
    std::lock_guard lock(mutex_);
    spec_ = std::move(spec);
    state_ = FrameState::Normal;
    tray_.reset();
    // An empty list matches what the listener is told below, where the forwarded buttons start
    // disabled. refreshForwarded() then reports just the difference.
    offered_.clear();
    shown_ = false;
    bump();
    l = listener_;
  }
  if (!l) shown();  // nothing to draw
  if (l) {
    // The forwarded buttons wait for a child window that offers them.
    FrameSpec shown = *this->spec();
    // The flag is set on the listener's copy alone. spec_ keeps what the program declared, which
    // is needed later to work out the real state.
    for (auto& b : shown.toolbar)
      if (b.forwarded) b.disabled = true;
    l->frameOpened(shown);
  }
  refreshForwarded();
}

void FrameModel::apply(const std::vector<FrameChange>& changes) {
  FrameListener* l;
  FrameSpec copy;
  // Two versions of the changes are kept: spec_ takes what the program asked for, the listener
  // gets what the user should see. Enabling a forwarded button that is not offered stores 0 in
  // spec_, but the listener receives 0 || true = 1 and keeps it disabled.
  std::vector<FrameChange> shown = changes;
  {
    std::lock_guard lock(mutex_);
    if (!spec_) return;
    for (auto& c : shown)
      for (const auto& b : spec_->toolbar)
        if (b.id == c.command && b.forwarded && c.prop == FrameProp::Disabled)
          c.number = c.number || !offers(offered_, c.command);
    for (const auto& c : changes) {
      // Command 0 means the frame itself, so these changes must not fall through to a button whose
      // id was left at 0.
      if (c.command == 0) {
        if (c.prop == FrameProp::Title) spec_->title = c.text;
        if (c.prop == FrameProp::ToolbarShown) spec_->toolbarShown = c.number != 0;
        continue;
      }
      // A command may be in the menu and on the toolbar, so both are updated: the first matching
      // entry and each matching button.
      if (MenuEntry* e = findEntry(spec_->menus, c.command)) {
        switch (c.prop) {
          case FrameProp::Disabled: e->disabled = c.number != 0; break;
          case FrameProp::Hidden: e->hidden = c.number != 0; break;
          case FrameProp::Checked: e->checked = c.number != 0; break;
          default: break;
        }
      }
      for (auto& b : spec_->toolbar) {
        if (b.id != c.command) continue;
        switch (c.prop) {
          case FrameProp::Disabled: b.disabled = c.number != 0; break;
          case FrameProp::Hidden: b.hidden = c.number != 0; break;
          case FrameProp::Flat: b.flat = c.number != 0; break;
          default: break;
        }
      }
    }
    bump();
    l = listener_;
    // Taken after the whole batch, so each frameChanged call below gets the final declaration, not
    // a step on the way.
    copy = *spec_;
  }
  if (l)
    for (const auto& c : shown) l->frameChanged(copy, c);
}

void FrameModel::close() {
  FrameListener* l;
  {
    std::lock_guard lock(mutex_);
    // A second close finds no declaration and returns, so the listener hears of one close for each
    // open.
    if (!spec_) return;
    spec_.reset();
    tray_.reset();
    bump();
    l = listener_;
  }
  if (l) l->frameClosed();
}

void FrameModel::request(FrameRequest r) {
  FrameListener* l;
  {
    std::lock_guard lock(mutex_);
    if (!spec_) return;
    requests_.push_back(r);
    // Restore is the one request that alters the state here; the others are recorded and passed
    // on.
    if (r == FrameRequest::Restore) state_ = FrameState::Normal;
    bump();
    l = listener_;
  }
  if (l) l->frameRequested(r);
}

void FrameModel::setTray(std::optional<TraySpec> tray) {
  FrameListener* l;
  {
    std::lock_guard lock(mutex_);
    if (!spec_) return;
    tray_ = tray;
    // Setting an icon marks the frame hidden. Removing it leaves the state alone until a Restore
    // request or setState() changes it.
    if (tray_) state_ = FrameState::Hidden;
    bump();
    l = listener_;
  }
  if (l) l->trayChanged(tray);
}

void FrameModel::openUrl(std::string url) {
  FrameListener* l;
  {
    // No open frame is needed, unlike for request() and setTray().
    std::lock_guard lock(mutex_);
    urls_.push_back(url);
    bump();
    l = listener_;
  }
  if (l) l->urlOpened(url);
}

void FrameModel::startProgram(ProgramStart start) {
  FrameListener* l;
  {
    std::lock_guard lock(mutex_);
    programs_.push_back(start);
    bump();
    l = listener_;
  }
  if (l) l->programStarted(start);
}

// ---- from the GUI side ----

void FrameModel::setState(FrameState state) {
  std::lock_guard lock(mutex_);
  state_ = state;
  bump();
}

void FrameModel::shown() {
  std::lock_guard lock(mutex_);
  // GUI code may report this repeatedly; shown_ lets one event through until open() resets it.
  if (!spec_ || shown_) return;
  shown_ = true;
  send(eventOf(event::Shown));
}

void FrameModel::setTrayAvailable(bool available) {
  std::lock_guard lock(mutex_);
  trayAvailable_ = available;
  bump();
}

void FrameModel::setActiveChildQuery(std::function<int()> query) {
  std::lock_guard lock(mutex_);
  activeChild_ = std::move(query);
}

void FrameModel::refreshForwarded() {
  std::function<int()> active;
  int owner;
  {
    std::lock_guard lock(mutex_);
    if (!spec_) return;
    active = activeChild_;
    owner = spec_->owner;
  }
  // Asked outside the lock: this reads the window layer's model.
  std::vector<int> offered = offeredBy(active ? active() : newestChildOwner(owner));
  FrameListener* l;
  FrameSpec copy;
  std::vector<FrameChange> changes;
  {
    std::lock_guard lock(mutex_);
    // The frame may have been closed while the lock was released.
    if (!spec_) return;
    // Compares the old and new offers button by button. If 10 was not offered and now is, the
    // change carries b.disabled || false: 0 when the program left it enabled, 1 when the program
    // disabled it itself.
    for (const auto& b : spec_->toolbar)
      if (b.forwarded && offers(offered, b.id) != offers(offered_, b.id))
        changes.push_back({b.id, FrameProp::Disabled, {}, b.disabled || !offers(offered, b.id)});
    // Stored before the early return, so the next comparison starts from the latest offers even if
    // no button changed.
    offered_ = offered;
    if (changes.empty()) return;
    bump();
    l = listener_;
    copy = *spec_;
  }
  if (l)
    for (const auto& c : changes) l->frameChanged(copy, c);
}

// ---- user actions ----

bool FrameModel::choose(int command) {
  std::function<int()> active;
  int owner;
  bool forwarded = false;
  {
    std::lock_guard lock(mutex_);
    if (!spec_) return false;
    active = activeChild_;
    owner = spec_->owner;
    for (const auto& b : spec_->toolbar)
      if (b.id == command) forwarded = b.forwarded;
  }
  // Asked outside the lock: these read the window layer's model.
  if (frameBlocked(owner)) return false;
  int child = active ? active() : newestChildOwner(owner);
  std::vector<int> offered = offeredBy(child);
  // Returns true although nothing is sent: the button was usable, but a field in the child's
  // window refused its content.
  if (forwarded && offers(offered, command) && heldOnTop(child)) return true;
  std::lock_guard lock(mutex_);
  if (!spec_) return false;
  Event e = eventOf(event::Accepted, command);
  // A reachable menu item comes before a button of the same number, and its event carries no child
  // thread.
  if (reachable(spec_->menus, command)) {
    send(std::move(e));
    return true;
  }
  for (const auto& b : spec_->toolbar) {
    // Hiding the toolbar makes its buttons unusable as well.
    if (b.id != command || b.hidden || b.disabled || !spec_->toolbarShown) continue;
    if (b.forwarded) {
      // The offers and the thread in param come from the same reading above, so the event goes out
      // for the child that was checked.
      if (!offers(offered, command)) return false;
      e.param = child;
    }
    send(std::move(e));
    return true;
  }
  return false;
}

bool FrameModel::key(int code) {
  int command;
  {
    std::lock_guard lock(mutex_);
    // Entries without a hot key hold 0, so a code of 0 would match the first of them.
    if (!spec_ || code == 0) return false;
    const MenuEntry* e = byKey(spec_->menus, code);
    if (!e) return false;
    command = e->id;
  }
  // choose() takes the same non-recursive mutex, so the lock has to be released by now.
  return choose(command);
}

bool FrameModel::closeBox() {
  std::lock_guard lock(mutex_);
  if (!spec_) return false;
  // Only asks: the declaration stays until the program calls close().
  send(eventOf(event::CloseWindow));
  return true;
}

bool FrameModel::minimize() {
  std::lock_guard lock(mutex_);
  if (!spec_) return false;
  state_ = FrameState::Minimized;
  bump();
  send(eventOf(event::Minimizing));
  return true;
}

bool FrameModel::trayClick(int code) {
  std::lock_guard lock(mutex_);
  if (!spec_ || !tray_) return false;
  // The click travels as the notification code with control 0, so a left click arrives as
  // notifyCode 1633.
  send(eventOf(event::Notify, 0, code));
  return true;
}

bool FrameModel::trayChoose(int command) {
  std::lock_guard lock(mutex_);
  if (!spec_ || !tray_ || !reachable(tray_->menu, command)) return false;
  // The event has the same form as one from the menu bar, so one command handler serves both.
  send(eventOf(event::Accepted, command));
  return true;
}

// ---- reading ----

std::optional<FrameSpec> FrameModel::spec() const {
  std::lock_guard lock(mutex_);
  return spec_;
}

FrameState FrameModel::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool FrameModel::trayAvailable() const {
  std::lock_guard lock(mutex_);
  return trayAvailable_;
}

std::optional<TraySpec> FrameModel::tray() const {
  std::lock_guard lock(mutex_);
  return tray_;
}

std::vector<FrameRequest> FrameModel::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> FrameModel::urls() const {
  std::lock_guard lock(mutex_);
  return urls_;
}

std::vector<ProgramStart> FrameModel::programs() const {
  std::lock_guard lock(mutex_);
  return programs_;
}

std::optional<MenuEntry> FrameModel::entry(int command) const {
  std::lock_guard lock(mutex_);
  if (!spec_) return std::nullopt;
  if (const MenuEntry* e = findEntry(spec_->menus, command)) return *e;
  return std::nullopt;
}

std::optional<ToolButton> FrameModel::button(int command) const {
  std::optional<ToolButton> found;
  std::function<int()> active;
  int owner = 0;
  {
    std::lock_guard lock(mutex_);
    if (!spec_) return std::nullopt;
    for (const auto& b : spec_->toolbar)
      if (b.id == command) found = b;
    active = activeChild_;
    owner = spec_->owner;
  }
  // Asks the screen afresh instead of using offered_, so the answer is right even before
  // refreshForwarded() has run. Only the returned copy is altered.
  if (found && found->forwarded && !offers(offeredBy(active ? active() : newestChildOwner(owner)), command))
    found->disabled = true;
  return found;
}

uint64_t FrameModel::version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

bool FrameModel::waitChange(uint64_t since, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Tests for a difference, so a change made before the call is not missed: with since 4 and the
  // version already 5 it returns true at once. A timeout without a change gives false.
  return changed_.wait_for(lock, timeout, [&] { return version_ != since; });
}

}  // namespace ui
