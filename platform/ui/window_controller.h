#pragma once
// The base of every window procedure: a window with its event loop.
//
// A procedure declares its controls, names what its controls and keys do,
// and runs:
//
//   WindowController w("Изменение текущей даты работы", {.procedure = "AskCurDate"});
//   auto& yes = w.button("Да", {.isDefault = true});
//   w.onAccepted(yes, [&] { SetWorkDate(…); w.close(); });
//   w.run();
//
// What every window shares is done here once: the procedure name goes to the
// error reporter while the window is open; events reach the handlers after
// their value is in the use variable; use variables that a handler changed
// are shown when it returns; the close box asks the close handlers; the
// close-down event closes the window without asking while the closing flag
// is set, and then reaches the thread's earlier windows too; the keypad plus
// and the right mouse button open the calendar or the calculator of a date
// or amount entry; F1 shows the window's help topic; an action the user
// took before seeing a window the thread opened over this one since is
// dropped (unseenCover).

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace ui {

class ToolbarDispatcher;

class WindowController : public Window {
 public:
  using Handler = std::function<void()>;
  using EventHandler = std::function<void(const Event&)>;

  WindowController(std::string title, WindowOptions options = {});
  ~WindowController() override;

  // A "Справка" button showing the window's help topic.
  Control& helpButton(Container& where, ControlOptions o = {});

  // The frame's standard toolbar buttons in this window, made on first use:
  // a window without one offers none of them.
  ToolbarDispatcher& toolbar();

  void onOpen(Handler h);
  // An open handler that fills the window (a list's first page): while the
  // open handlers before it are all such, it runs before the window reaches
  // the screen, so that the window first shows with what it put there
  // rather than empty and then changed. Should it ask or open a window, or
  // wait for an event, the window is shown first.
  void onOpenFilling(Handler h);
  void onAccepted(const Control& c, Handler h);
  void onNewSelection(const Control& c, Handler h);
  void onSelected(const Control& c, Handler h);
  // Any event of one control (alert keys on it, tree levels …).
  void onFieldEvent(const Control& c, int code, EventHandler h);
  // An alert key, wherever the focus is; registers the key.
  void onAlertKey(int code, Handler h);
  // Window events, notifications and the program's posted events.
  void onEvent(int code, EventHandler h);
  // Asked before the window closes by the close box or the close-down while
  // the closing flag is clear; false keeps the window open.
  void onCloseRequest(std::function<bool()> mayClose);
  // Runs before the loop waits for the next event (a list looks at its
  // refresh flag here).
  void onIdle(Handler h);
  // The same for the layer's own bookkeeping, which never reads a record
  // buffer: it does not make the window pay a read it owes (owe).
  void onLayerIdle(Handler h);
  // A read of `record` (`size` bytes) that the window's own control, `by`,
  // put off: the selected row of a list read in part, read whole only once
  // something may look at the buffer. It is made before any other event is
  // taken or handled (`by`'s own scrolling aside, which owes its next one
  // instead), before the procedure's idle handlers and timer, before a
  // flush that shows a field of that record, and when the window closes.
  // A read `by` owed before is given up; another control's is made first.
  void owe(int by, const void* record, size_t size, Handler read);
  // Makes the owed read now, if any.
  void settle();
  // Gives up the read `by` owes, if it does: it has filled the buffer
  // itself since.
  void forgo(int by);
  // Runs when the window has closed, whatever closed it.
  void onClosed(Handler h);

  // The window's timer, in hundredths of a second; 0 stops it.
  void setTimer(int hundredths);
  void onTimer(Handler h);

  // Opens the window (unless open) and runs its loop until it closes.
  void run();
  // Ends the loop once the running handler returns.
  void close();
  // Posts an event to this window's own loop.
  void post(int code, int control = 0);

  // The event being handled.
  const Event& event() const { return event_; }
  // True while the close-down with the closing flag set is closing the
  // window: nothing may be asked then.
  bool closingDown() const { return closingDown_; }

 private:
  void dispatch(const Event& e);
  bool dispatchAlert(const Event& e);
  bool pickFor(const Event& e);
  bool unseenCover(const Event& e);
  bool requestClose();
  void refuse(const std::string& character, const std::string& value);
  void finish();

  bool showsOwedRecord();

  struct OpenHandler {
    Handler run;
    bool filling = false;
  };
  std::vector<OpenHandler> openHandlers_;
  std::vector<Handler> timerHandlers_, closedHandlers_, idleHandlers_, layerIdleHandlers_;
  struct OwedRead {
    int by = 0;
    const char* record = nullptr;
    size_t size = 0;
    Handler read;
  };
  OwedRead owed_;
  std::map<std::pair<int, int>, std::vector<EventHandler>> fieldHandlers_;
  std::map<int, std::vector<Handler>> alertHandlers_;
  std::map<int, std::vector<EventHandler>> eventHandlers_;
  std::vector<std::function<bool()>> closeRequests_;
  int timer_ = 0;
  std::optional<std::chrono::steady_clock::time_point> nextTick_;
  bool running_ = false, closing_ = false, closingDown_ = false;
  Event event_;
  std::unique_ptr<ToolbarDispatcher> toolbar_;
};

}  // namespace ui
