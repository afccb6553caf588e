#include "platform/ui/window_controller.h"

#include "platform/runtime/picture.h"
#include "platform/ui/display.h"
#include "platform/ui/events.h"
#include "platform/ui/hooks.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/refusal.h"
#include "platform/ui/thread_events.h"
#include "platform/ui/toolbar_dispatcher.h"

namespace ui {
namespace {

// An action was held back while a field shows text it refused (Screen): the
// user reads what is wrong there and is put back in the field, its text
// selected, so that what is typed next replaces it.
void tellRefused(WindowController& w, const Event& e) {
  Control* field = w.control(e.control);
  if (!field) return;
  WindowSpec shown;  // the window's controls, for the prompt that names the field
  for (int id = 1; Control* c = w.control(id); ++id) shown.controls.push_back(c->spec());
  message(refusalText(shown, field->spec(), e.value), "Сообщение", MessageIcon::Exclamation);
  if (w.isOpen() && field->enabled() && !field->hidden()) field->focus();
}

}  // namespace

WindowController::WindowController(std::string title, WindowOptions options)
    : Window(std::move(title), std::move(options)) {}

WindowController::~WindowController() = default;

ToolbarDispatcher& WindowController::toolbar() {
  if (!toolbar_) toolbar_ = std::make_unique<ToolbarDispatcher>(*this);
  return *toolbar_;
}

Control& WindowController::helpButton(Container& where, ControlOptions o) {
  if (o.name.empty()) o.name = "?HELP";
  if (o.icon.empty()) o.icon = "help";
  Control& help = where.button("Справка", std::move(o));
  onAccepted(help, [this] { showHelp(windowOptions().help); });
  return help;
}

void WindowController::onOpen(Handler h) { openHandlers_.push_back({std::move(h)}); }
void WindowController::onOpenFilling(Handler h) { openHandlers_.push_back({std::move(h), true}); }

void WindowController::onAccepted(const Control& c, Handler h) {
  fieldHandlers_[{c.id(), event::Accepted}].push_back([h = std::move(h)](const Event&) { h(); });
}

void WindowController::onNewSelection(const Control& c, Handler h) {
  fieldHandlers_[{c.id(), event::NewSelection}].push_back([h = std::move(h)](const Event&) { h(); });
}

void WindowController::onSelected(const Control& c, Handler h) {
  fieldHandlers_[{c.id(), event::Selected}].push_back([h = std::move(h)](const Event&) { h(); });
}

void WindowController::onFieldEvent(const Control& c, int code, EventHandler h) {
  fieldHandlers_[{c.id(), code}].push_back(std::move(h));
}

void WindowController::onAlertKey(int code, Handler h) {
  alertKey(code);
  alertHandlers_[code].push_back(std::move(h));
}

void WindowController::onEvent(int code, EventHandler h) { eventHandlers_[code].push_back(std::move(h)); }

void WindowController::onCloseRequest(std::function<bool()> mayClose) {
  closeRequests_.push_back(std::move(mayClose));
}

void WindowController::onIdle(Handler h) { idleHandlers_.push_back(std::move(h)); }
void WindowController::onLayerIdle(Handler h) { layerIdleHandlers_.push_back(std::move(h)); }

void WindowController::owe(int by, const void* record, size_t size, Handler read) {
  if (owed_.by != by) settle();
  owed_ = {by, static_cast<const char*>(record), size, std::move(read)};
}

void WindowController::forgo(int by) {
  if (owed_.by == by) owed_ = {};
}

void WindowController::settle() {
  if (!owed_.read) return;
  Handler read = std::move(owed_.read);
  owed_ = {};
  read();
}

// Whether a control shows a field of the record whose read is owed: the
// flush would show it as the buffer holds it now.
bool WindowController::showsOwedRecord() {
  if (!owed_.read) return false;
  for (int id = 1; control(id); ++id) {
    const Use& u = use(id);
    const char* at = static_cast<const char*>(u.address());
    if (u.bound() && at >= owed_.record && at < owed_.record + owed_.size) return true;
  }
  return false;
}

void WindowController::onClosed(Handler h) { closedHandlers_.push_back(std::move(h)); }

void WindowController::setTimer(int hundredths) {
  timer_ = hundredths;
  if (timer_ > 0) nextTick_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timer_ * 10);
  else nextTick_.reset();
}

void WindowController::onTimer(Handler h) { timerHandlers_.push_back(std::move(h)); }

void WindowController::close() { closing_ = true; }

void WindowController::post(int code, int control) {
  Event e;
  e.code = code;
  e.control = control;
  e.data = WindowTag{id()};
  ::post(currentThread(), std::move(e));
}

void WindowController::run() {
  // F1 shows the window's help topic, unless the procedure takes the key.
  if (!windowOptions().help.empty() && !alertHandlers_.count(key::F1))
    onAlertKey(key::F1, [this] { showHelp(windowOptions().help); });
  openHeld();
  running_ = true;
  closing_ = closingDown_ = false;
  bool byCloseDown = false;

  event_ = Event{};
  event_.code = event::OpenWindow;
  if (auto it = eventHandlers_.find(event::OpenWindow); it != eventHandlers_.end() && !it->second.empty()) {
    showHeld();
    for (auto& h : it->second) h(event_);
  }
  for (auto& h : openHandlers_) {
    if (!h.filling) showHeld();
    h.run();
  }
  showHeld();

  auto route = [this](const Event& e) { return detail::routeForWindow(id(), e); };
  while (!closing_) {
    if (!idleHandlers_.empty()) settle();
    for (auto& h : idleHandlers_) h();
    for (auto& h : layerIdleHandlers_) h();
    if (closing_) break;
    if (showsOwedRecord()) settle();
    flush();
    auto e = detail::nextEvent(route, nextTick_);
    if (!e) {  // the timer's tick
      settle();
      nextTick_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timer_ * 10);
      event_ = Event{};
      event_.code = event::Timer;
      for (auto& h : eventHandlers_[event::Timer]) h(event_);
      for (auto& h : timerHandlers_) h();
      continue;
    }
    // What the event writes into a use variable, or what its handler reads,
    // finds the owed record in the buffer; the list that owes it pays it
    // with its next scroll's own.
    if (!(e->code == event::ListScroll && e->control == owed_.by)) settle();
    if (unseenCover(*e)) continue;
    if (!take(*e)) {
      refuse(refusedChar(), refusedValue());
      continue;
    }
    event_ = *e;
    if (e->code == event::Refused) {
      tellRefused(*this, *e);
      continue;
    }
    if (e->code == event::CloseDown && e->control == 0) {
      for (auto& h : eventHandlers_[event::CloseDown]) h(event_);
      closingDown_ = closingFlag();
      if (closingDown_ || requestClose()) byCloseDown = closing_ = true;
      continue;
    }
    dispatch(event_);
  }

  settle();  // what follows the loop finds the buffer as the window left it
  Window::close();
  running_ = false;
  for (auto& h : closedHandlers_) h();
  // The close-down closes the thread's earlier windows as well.
  if (byCloseDown && detail::openWindowsHere() > 0) ::post(currentThread(), event::CloseDown);
}

// A value the field cannot hold is refused with a word, never stored with a
// '?' in a character's place or a number cut to the field.
void WindowController::refuse(const std::string& character, const std::string& value) {
  const std::string text = character.empty() ? " Значение " + value + " не помещается в это поле !"
                                             : " Символ «" + character + "» не может быть записан в это поле !";
  message(text, "Сообщение", MessageIcon::Exclamation);
}

// An action on this window (a key, a button, a menu command, a list's row
// chosen, the close box) that the user took before the screen showed a
// window the thread has opened over this one since is dropped: it was taken
// blind. Enter in a typed number also presses the default button; when the
// number's handler shows a list or a note, the press would otherwise act
// once they are answered (a form saved under the note that Enter closed).
// A value typed with it came in an event of its own and is kept.
bool WindowController::unseenCover(const Event& e) {
  const auto* tag = std::any_cast<WindowTag>(&e.data);
  if (!tag || tag->shown == 0 || tag->shown >= detail::coveredBy(id())) return false;
  if (e.code == event::AlertKey || e.code == event::CloseWindow) return true;
  Control* c = e.code == event::Accepted ? control(e.control) : nullptr;
  if (!c) return false;
  switch (c->spec().kind) {
    case ControlKind::Button:
    case ControlKind::List:
    case ControlKind::Tree: return true;
    case ControlKind::MenuItem: return c->spec().optionValue.empty();
    default: return false;
  }
}

bool WindowController::requestClose() {
  for (auto& ask : closeRequests_)
    if (!ask()) return false;
  return true;
}

void WindowController::dispatch(const Event& e) {
  if (e.code == event::AlertKey && dispatchAlert(e)) return;
  if (e.control != 0) {
    auto it = fieldHandlers_.find({e.control, e.code});
    if (it != fieldHandlers_.end()) {
      for (auto& h : it->second) h(e);
      return;
    }
  }
  for (auto& h : eventHandlers_[e.code]) h(e);
  if (e.code == event::CloseWindow && e.control == 0 && requestClose()) closing_ = true;
}

bool WindowController::dispatchAlert(const Event& e) {
  auto it = alertHandlers_.find(int(e.param));
  if (it != alertHandlers_.end()) {
    for (auto& h : it->second) h();
    return true;
  }
  return e.control != 0 && pickFor(e);
}

// The calendar of a date entry and the calculator of an amount entry; what
// they give back is accepted as if typed, so the field's rules apply.
bool WindowController::pickFor(const Event& e) {
  if (e.param != key::KeypadPlus && e.param != key::MouseRight) return false;
  Control* c = control(e.control);
  if (!c) return false;
  const Use& u = use(e.control);
  Picker picker = effectivePicker(c->spec());
  if (!u.bound() || picker == Picker::None || picker == Picker::Lookup || !c->enabled() || c->hidden())
    return false;
  std::string raw;
  if (picker == Picker::Calendar) {
    auto pick = datePicker();
    if (!pick) return false;
    Date d(int32_t(std::atoll(u.get().c_str())));
    if (!pick(d)) return true;
    raw = std::to_string(d.number());
  } else {
    auto pick = numberPicker();
    if (!pick) return false;
    auto value = Decimal::parse(u.get());
    Decimal result = pick(value ? *value : Decimal(0));
    int places = u.places();
    if (places < 0 && !c->spec().picture.empty()) places = Picture(c->spec().picture).places();
    raw = (places >= 0 ? result.rounded(places) : result).toString();
  }
  if (!isOpen()) return true;  // the close-down closed it meanwhile
  Event accepted;
  accepted.code = event::Accepted;
  accepted.control = e.control;
  accepted.value = raw;
  accepted.data = WindowTag{id()};
  // The next flush shows it: the GUI side has not seen it yet.
  if (!u.set(raw)) {
    refuse({}, raw);
    return true;
  }
  event_ = accepted;
  dispatch(accepted);
  return true;
}

}  // namespace ui
