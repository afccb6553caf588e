#pragma once
// The GUI side's picture of the application frame: its declaration as it
// stands now, what it shows on the desktop, its tray icon, and what a user
// action on it means. The headless frame is this model alone; the Qt frame
// keeps it too and mirrors it in widgets, whose signals come back as the user
// actions below. Either way an action posts its event to the frame's thread
// and never waits for it.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/thread.h"
#include "platform/ui/frame_spec.h"

namespace event {
constexpr int Restore = 547;     // the frame comes back from the tray
constexpr int Minimizing = 564;  // the user minimised the frame
// The frame's window was first drawn on screen (at once without a screen):
// what may wait until the user sees the frame waits for this.
constexpr int Shown = 566;
}  // namespace event

// Notification codes of the tray icon, as the frame's thread receives them.
namespace tray {
constexpr int FocusLost = 517;
constexpr int LeftClick = 1633;
constexpr int RightClick = 1634;
constexpr int LeftDoubleClick = 1635;
constexpr int RightDoubleClick = 1636;
}  // namespace tray

namespace ui {

// A program of the desktop's started for the user with a file of ours, where
// the desktop's handler would not read the file right; `otherwise` goes to
// that handler where the program cannot be started.
struct ProgramStart {
  std::string program;  // looked up on the PATH
  std::vector<std::string> arguments;
  std::string otherwise;  // an address, as openUrl takes it
  friend bool operator==(const ProgramStart&, const ProgramStart&) = default;
};

// What the Qt frame hears of the model; called with the model unlocked.
class FrameListener {
 public:
  virtual ~FrameListener() = default;
  virtual void frameOpened(const FrameSpec& spec) = 0;
  virtual void frameChanged(const FrameSpec& spec, const FrameChange& change) = 0;
  virtual void frameClosed() = 0;
  virtual void frameRequested(FrameRequest request) = 0;
  virtual void trayChanged(const std::optional<TraySpec>& tray) = 0;
  virtual void urlOpened(const std::string& url) = 0;
  virtual void programStarted(const ProgramStart& start) = 0;
};

class FrameModel {
 public:
  void setListener(FrameListener* listener);

  // ---- from the program (through the back end) ----
  void open(FrameSpec spec);
  void apply(const std::vector<FrameChange>& changes);
  void close();
  // Minimize, Restore and Hide change the state at once here; the Qt frame
  // reports the state its window really takes.
  void request(FrameRequest r);
  void setTray(std::optional<TraySpec> tray);
  void openUrl(std::string url);
  void startProgram(ProgramStart start);

  // ---- from the GUI side ----
  void setState(FrameState state);
  // The open frame's window is on screen: event::Shown, once per open.
  void shown();
  void setTrayAvailable(bool available);
  // The thread of the active child window, 0 for none; by default the newest
  // child window of the window layer that is not the frame's own.
  void setActiveChildQuery(std::function<int()> query);
  // The forwarded buttons are enabled only while the window on top of the
  // active child's thread offers them (its ToolbarDispatcher says which);
  // the GUI side calls this whenever the active child or the windows
  // changed, and the listener hears of the buttons that changed.
  void refreshForwarded();

  // ---- user actions; false when the action is not possible (no frame, the
  // command unknown, hidden or disabled, or the frame blocked by a message
  // box or dialog of its own thread) ----
  bool choose(int command);  // a menu item or a toolbar button
  bool key(int code);        // a hot key
  bool closeBox();
  bool minimize();               // the minimise box
  bool trayClick(int code);      // tray::LeftClick …
  bool trayChoose(int command);  // an item of the tray's popup menu

  // ---- reading ----
  std::optional<FrameSpec> spec() const;
  FrameState state() const;
  bool trayAvailable() const;
  std::optional<TraySpec> tray() const;
  std::vector<FrameRequest> requests() const;  // every request so far
  std::vector<std::string> urls() const;       // every address opened so far
  std::vector<ProgramStart> programs() const;  // every program started so far
  // The entry of a command: its menu item, else its toolbar button as an item.
  std::optional<MenuEntry> entry(int command) const;
  // A toolbar button as the user sees it: a forwarded one disabled while the
  // active child does not offer it.
  std::optional<ToolButton> button(int command) const;
  uint64_t version() const;
  bool waitChange(uint64_t since, std::chrono::milliseconds timeout) const;

 private:
  void send(Event e);
  void bump();

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  uint64_t version_ = 0;
  std::optional<FrameSpec> spec_;
  FrameState state_ = FrameState::Normal;
  bool trayAvailable_ = false;
  bool shown_ = false;
  std::optional<TraySpec> tray_;
  std::vector<FrameRequest> requests_;
  std::vector<std::string> urls_;
  std::vector<ProgramStart> programs_;
  std::function<int()> activeChild_;
  FrameListener* listener_ = nullptr;
  std::vector<int> offered_;  // by the active child, as last told the listener
};

// The entry of a command in a declaration, searched through the submenus.
MenuEntry* findEntry(std::vector<MenuEntry>& menus, int command);
const MenuEntry* findEntry(const std::vector<MenuEntry>& menus, int command);

}  // namespace ui
