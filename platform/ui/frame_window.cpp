/*
 * Runs the frame on the program's side: it keeps its own declaration, sends changes to the back
 * end and hands incoming events to the handlers. Setters write to spec_ first and, once the frame
 * is open, also queue a change that flush() sends as a batch before the loop waits again. Closing
 * with children takes two steps: their threads are told to close down, then run() looks at them
 * repeatedly until they are gone or nothing has moved for a while. The members have no lock, so
 * setters, handlers and loop belong on the frame's own thread.
 */
#include "platform/ui/frame_window.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ui/backend.h"
#include "platform/ui/events.h"
#include "platform/ui/hooks.h"
#include "platform/ui/thread_events.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// While the frame waits for its children to close: how often it looks, and
// how long nothing may happen on the screen (no window closing, no question
// open) before it takes it that a child chose to stay.
constexpr auto kChildPoll = 50ms;
constexpr auto kChildQuiet = 1500ms;

}  // namespace

FrameWindow::FrameWindow(std::string title, FrameOptions options) {
  // The number is taken here, so id() is valid before the frame opens. The owner stays 0 until
  // open().
  spec_.id = newWindowId();
  spec_.title = std::move(title);
  spec_.procedure = std::move(options.procedure);
  spec_.icon = std::move(options.icon);
  spec_.minSize = options.minSize;
}

FrameWindow::~FrameWindow() {
  // Still open here means that run() did not reach its end, for example because a handler threw,
  // so its closing steps are made up for.
  if (open_) {
    frameBackend().close();
    detail::windowClosed(spec_.id);
    popProcedure();
  }
}

MenuEntry& FrameWindow::menu(std::string text) {
  spec_.menus.push_back({.kind = MenuEntry::Kind::Submenu, .text = std::move(text)});
  // The reference points into a vector, and adding another menu can move its elements. Fill one
  // menu before asking for the next.
  return spec_.menus.back();
}

void FrameWindow::tool(ToolButton button) { spec_.toolbar.push_back(std::move(button)); }

void FrameWindow::onCommand(int command, EventHandler h) {
  commandHandlers_[command].push_back(std::move(h));
}

void FrameWindow::onEvent(int code, EventHandler h) { eventHandlers_[code].push_back(std::move(h)); }

void FrameWindow::onOpen(Handler h) { openHandlers_.push_back(std::move(h)); }

void FrameWindow::onEveryEvent(std::function<bool(const Event&)> filter) {
  filters_.push_back(std::move(filter));
}

void FrameWindow::onCloseRequest(std::function<bool()> mayClose) {
  closeRequests_.push_back(std::move(mayClose));
}

// ---- state ----

void FrameWindow::change(int command, FrameProp prop, int64_t number, std::string text) {
  // Before opening nothing is queued, because open() sends the whole of spec_ with the change
  // already in it.
  if (open_) pending_.push_back({command, prop, std::move(text), number});
}

void FrameWindow::setTitle(std::string title) {
  spec_.title = title;
  change(0, FrameProp::Title, 0, std::move(title));
}

void FrameWindow::enable(int command, bool enabled) {
  // Touches the first matching entry and each matching button, just as FrameModel::apply does, so
  // both copies of the declaration stay alike.
  if (MenuEntry* e = findEntry(spec_.menus, command)) e->disabled = !enabled;
  for (auto& b : spec_.toolbar)
    if (b.id == command) b.disabled = !enabled;
  change(command, FrameProp::Disabled, !enabled);
}

void FrameWindow::show(int command, bool shown) {
  if (MenuEntry* e = findEntry(spec_.menus, command)) e->hidden = !shown;
  for (auto& b : spec_.toolbar)
    if (b.id == command) b.hidden = !shown;
  change(command, FrameProp::Hidden, !shown);
}

void FrameWindow::check(int command, bool checked) {
  if (MenuEntry* e = findEntry(spec_.menus, command)) e->checked = checked;
  change(command, FrameProp::Checked, checked);
}

bool FrameWindow::checked(int command) const {
  const MenuEntry* e = findEntry(spec_.menus, command);
  return e && e->checked;
}

void FrameWindow::setFlat(int command, bool flat) {
  for (auto& b : spec_.toolbar)
    if (b.id == command) b.flat = flat;
  change(command, FrameProp::Flat, flat);
}

void FrameWindow::setToolbarShown(bool shown) {
  spec_.toolbarShown = shown;
  change(0, FrameProp::ToolbarShown, shown);
}

void FrameWindow::request(FrameRequest r) {
  // Queued changes go first, so the GUI side gets them in the order the program made them.
  flush();
  frameBackend().request(r);
}

void FrameWindow::setTray(std::optional<TraySpec> tray) {
  flush();
  frameBackend().setTray(std::move(tray));
}

bool FrameWindow::trayAvailable() const { return frameBackend().model().trayAvailable(); }

FrameState FrameWindow::state() const { return frameBackend().model().state(); }

void FrameWindow::openUrl(std::string url) { frameBackend().openUrl(std::move(url)); }

void FrameWindow::flush() {
  if (!open_ || pending_.empty()) return;
  frameBackend().apply(std::move(pending_));
  // A moved-from vector has no guaranteed content, so it is emptied before new changes are queued.
  pending_.clear();
}

// ---- the loop ----

void FrameWindow::open() {
  if (open_) return;
  if (currentThread() == 0)
    throw std::logic_error("the frame is opened on a runtime thread, never on the GUI thread");
  spec_.owner = currentThread();
  pushProcedure(spec_.procedure);
  detail::windowOpened(spec_.id);
  // Set before the back end is called: if that call throws, the destructor still undoes the two
  // registrations above.
  open_ = true;
  frameBackend().open(spec_);
}

void FrameWindow::prepare() {
  if (!open_) frameBackend().prepare(spec_);
}

void FrameWindow::close() { closing_ = true; }

void FrameWindow::post(int code, int control) {
  Event e;
  e.code = code;
  e.control = control;
  // Carries the same tag that FrameModel::send puts on its events. The event goes to the calling
  // thread's queue, so this must be called on the frame's thread.
  e.data = WindowTag{id()};
  ::post(currentThread(), std::move(e));
}

void FrameWindow::adopt(int thread) {
  // Ended threads are dropped at each call, which keeps the list from growing with every command
  // started.
  std::erase_if(adopted_, [](int t) { return !threadAlive(t); });
  if (thread && thread != spec_.owner) adopted_.push_back(thread);
}

std::vector<int> FrameWindow::childThreads() const {
  std::vector<int> out;
  // Joins the threads that own windows with the adopted ones still alive, each adopted one once.
  // With owners 1, 3 and 4, the frame on 1, and 4 and 5 adopted, the result is 3, 4, 5.
  for (int owner : backend().screen().owners())
    if (owner != spec_.owner) out.push_back(owner);
  for (int t : adopted_)
    if (threadAlive(t) && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  return out;
}

void FrameWindow::closeWithChildren() {
  std::vector<int> children = childThreads();
  if (children.empty()) {
    closing_ = true;
    return;
  }
  for (int thread : children) ::post(thread, event::CloseDown);
  closingChildren_ = true;
  // The starting point that watchChildren() compares with; calling this method again restarts the
  // quiet time.
  screenSeen_ = backend().screen().version();
  childrenSeen_ = children.size();
  quietSince_ = std::chrono::steady_clock::now();
}

void FrameWindow::watchChildren() {
  std::vector<int> children = childThreads();
  if (children.empty()) {
    closingChildren_ = false;
    closing_ = true;
    return;
  }
  auto now = std::chrono::steady_clock::now();
  // An open message box of another thread counts as activity, so the user may take any time to
  // answer it.
  bool asking = false;
  for (const auto& w : backend().screen().windows())
    if (w.kind == WindowKind::Message && w.owner != spec_.owner) asking = true;
  uint64_t version = backend().screen().version();
  // The number of children is compared as well, since an adopted thread without a window can end
  // without a change on the screen.
  if (asking || version != screenSeen_ || children.size() != childrenSeen_) {
    screenSeen_ = version;
    childrenSeen_ = children.size();
    // Each sign of activity restarts the wait. If the last child window closes at 400 ms and
    // another stays, the attempt is given up at about 1900 ms.
    quietSince_ = now;
  } else if (now - quietSince_ >= kChildQuiet) {
    closingChildren_ = false;  // a child stayed: the frame stays too
  }
}

void FrameWindow::run() {
  open();
  // Cleared after opening and before the handlers: an earlier close() is forgotten, while one made
  // by an opening handler keeps the loop from starting.
  closing_ = false;
  event_ = Event{};
  event_.code = event::OpenWindow;
  // Called directly and not through dispatch(), so the filters do not see this event.
  for (auto& h : eventHandlers_[event::OpenWindow]) h(event_);
  for (auto& h : openHandlers_) h();

  auto route = [this](const Event& e) { return detail::routeForWindow(id(), e); };
  while (!closing_) {
    flush();
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // Without a deadline the loop would sleep until the next event and could miss that the last
    // child has ended.
    if (closingChildren_) deadline = std::chrono::steady_clock::now() + kChildPoll;
    auto e = detail::nextEvent(route, deadline);
    if (!e) {
      watchChildren();
      continue;
    }
    event_ = *e;
    dispatch(event_);
    // Looks after handled events too, so a steady flow of them cannot put off the check.
    if (closingChildren_ && !closing_) watchChildren();
  }

  flush();
  frameBackend().close();
  detail::windowClosed(spec_.id);
  // Keeps the destructor from closing a second time and lets run() open the frame again.
  open_ = false;
  popProcedure();
}

void FrameWindow::dispatch(const Event& e) {
  for (auto& taken : filters_)
    if (taken(e)) return;
  // Commands go to their own handlers and end here; onEvent handlers for Accepted get only events
  // with control 0.
  if (e.code == event::Accepted && e.control != 0) {
    auto it = commandHandlers_.find(e.control);
    if (it != commandHandlers_.end())
      for (auto& h : it->second) h(e);
    return;
  }
  auto it = eventHandlers_.find(e.code);
  if (it != eventHandlers_.end())
    for (auto& h : it->second) h(e);
  // Nothing more is due if a handler has already ended the loop, and an event with a control does
  // not concern the frame itself.
  if (closing_ || e.control != 0) return;
  // This path does not ask the close requests; the close box below does.
  if (e.code == event::CloseDown) {
    closeWithChildren();
  } else if (e.code == event::CloseWindow) {
    // The closing flag skips the questions, and the first refusal stops the asking, so later
    // handlers may not be called.
    bool mayClose = closingFlag() || std::all_of(closeRequests_.begin(), closeRequests_.end(),
                                                 [](auto& ask) { return ask(); });
    if (mayClose) closeWithChildren();
  }
}

}  // namespace ui
