#pragma once
// The program side of the application frame: the multiple-document window
// whose menus and toolbar start the program's commands. Its procedure runs
// on a thread of its own like every window procedure; the widgets live on the
// GUI side (frame_backend.h).
//
//   FrameWindow f("Tallixor", {.procedure = "Main"});
//   auto& file = f.menu("&Файл");
//   file.items.push_back({.id = 10, .text = "Калькулятор", .key = key::Alt | key::F5});
//   f.onCommand(10, [&](const Event&) { startThread(…); });
//   f.run();
//
// What every frame shares is done here: its window number routes its events
// past the message boxes of its thread; property changes go out before the
// loop waits; closing it first closes every child window (without questions
// while the closing flag is set) and closes the frame once they are gone.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/thread.h"
#include "platform/ui/frame_backend.h"

namespace ui {

struct FrameOptions {
  std::string procedure = {};  // window position key and error-reporter name
  std::string icon = {};
  Size minSize = {};  // dialog units
};

class FrameWindow {
 public:
  using Handler = std::function<void()>;
  using EventHandler = std::function<void(const Event&)>;

  explicit FrameWindow(std::string title, FrameOptions options = {});
  ~FrameWindow();
  FrameWindow(const FrameWindow&) = delete;
  FrameWindow& operator=(const FrameWindow&) = delete;

  int id() const { return spec_.id; }
  bool isOpen() const { return open_; }
  const FrameSpec& spec() const { return spec_; }

  // ---- declaration, before the frame opens ----
  MenuEntry& menu(std::string text);  // a menu of the menu bar
  void tool(ToolButton button);

  // ---- handlers ----
  // A menu item, hot key or toolbar button; Event::param carries the active
  // child's thread for forwarded buttons.
  void onCommand(int command, EventHandler h);
  // Window events, notifications and the program's posted events; handlers
  // of one code run in the order they were added.
  void onEvent(int code, EventHandler h);
  void onOpen(Handler h);
  // Sees every event before the handlers above; true takes it away from them
  // (the tray icon takes its clicks and the minimising this way).
  void onEveryEvent(std::function<bool(const Event&)> filter);
  // Asked before the frame closes by its close box, unless the closing flag
  // is set; false keeps it open.
  void onCloseRequest(std::function<bool()> mayClose);

  // ---- while it is open ----
  void setTitle(std::string title);
  const std::string& title() const { return spec_.title; }
  void enable(int command, bool enabled = true);
  void disable(int command) { enable(command, false); }
  void show(int command, bool shown = true);
  void hide(int command) { show(command, false); }
  void check(int command, bool checked);
  bool checked(int command) const;
  void setFlat(int command, bool flat);
  void setToolbarShown(bool shown);
  void request(FrameRequest r);
  void setTray(std::optional<TraySpec> tray);
  bool trayAvailable() const;
  FrameState state() const;
  void openUrl(std::string url);

  // A thread the frame started for one of its commands: it is closed down
  // with the frame's children even before its first window is open, and the
  // frame waits for it as for a child window until it ends.
  void adopt(int thread);

  // Has the GUI build the frame's window as declared so far, unshown, while
  // this thread still gets its data ready; run() then shows it at once,
  // with the states (title, checks, hidden and disabled commands, flat
  // buttons, toolbar) changed since applied. Declare every menu and button
  // before.
  void prepare();
  // Opens the frame (unless open) and runs its loop until it closes.
  void run();
  // Closes every child window, then the frame once they are gone. A child
  // that stays (its user kept it open) ends the attempt and the frame stays.
  void closeWithChildren();
  // Ends the loop once the running handler returns, children or not.
  void close();
  // Posts an event to the frame's own loop.
  void post(int code, int control = 0);

  const Event& event() const { return event_; }

 private:
  void open();
  void flush();
  void change(int command, FrameProp prop, int64_t number, std::string text = {});
  void dispatch(const Event& e);
  void watchChildren();
  std::vector<int> childThreads() const;

  FrameSpec spec_;
  std::vector<FrameChange> pending_;
  std::map<int, std::vector<EventHandler>> commandHandlers_, eventHandlers_;
  std::vector<Handler> openHandlers_;
  std::vector<std::function<bool(const Event&)>> filters_;
  std::vector<std::function<bool()>> closeRequests_;
  bool open_ = false, closing_ = false;

  // closing with children: when the children were last seen to change
  bool closingChildren_ = false;
  std::vector<int> adopted_;
  uint64_t screenSeen_ = 0;
  size_t childrenSeen_ = 0;
  std::chrono::steady_clock::time_point quietSince_;
  Event event_;
};

}  // namespace ui
