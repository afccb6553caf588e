#pragma once
// The Qt back end: the program's windows as widgets on the GUI thread.
//
// Calls from procedure threads are queued to the GUI thread and return at
// once; the GUI thread never waits for a procedure thread. Windows are
// children of the frame's MDI area once the frame registers it, dialogs and
// message boxes are top-level; positions are kept per procedure name in the
// settings store. Build it on the GUI thread after the QApplication.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/ui/backend.h"

class QMdiArea;
class QMdiSubWindow;
class QObject;

namespace ui {

class QtWindow;

// An object of the GUI thread that calls can be posted to; made there.
QObject* newGuiReceiver(QObject* parent = nullptr);
// Runs `f` on the GUI thread on a later turn of its event loop, unless
// `receiver` (made by newGuiReceiver) is gone by then. What the calling
// thread did before is seen ordered before `f` by ThreadSanitizer too,
// although Qt's queue is invisible to it.
void postToGui(QObject* receiver, std::function<void()> f);

class QtBackend : public Backend, private ScreenListener {
  friend class KeyFilter;

 public:
  QtBackend();
  ~QtBackend() override;

  // The frame's MDI area: windows opened from now on are its children.
  void setMdiArea(QMdiArea* area);
  // Called on the GUI thread when a window opened or closed, or changed the
  // standard toolbar buttons it offers (the frame follows them).
  void setWindowsWatcher(std::function<void()> watcher);
  // The frame's window: dialogs and message boxes of a thread without a
  // window of its own (the frame's thread) show over it.
  void setFrameWindow(QWidget* frame);

  void open(WindowSpec spec) override;
  void apply(int window, std::vector<Change> changes) override;
  void close(int window) override;
  void waitCursor(bool on) override;
  bool showHelp(std::string topic) override;
  void copyToClipboard(std::string text) override;
  void beep() override;
  Screen& screen() override { return screen_; }

  // The user side goes through the widgets (the driver runs on the GUI
  // thread); each answers whether the widget took the action.
  bool edit(int window, int control, std::string_view typed) override;
  bool press(int window, int control) override;
  bool type(int window, int control, std::string_view typed) override;
  bool typeWithoutLeaving(int window, int control, std::string_view typed) override;
  bool choose(int window, int control, int index) override;
  bool activate(int window, int control, int row) override;
  bool key(int window, int code, int focus) override;
  bool closeBox(int window) override;
  bool answerFile(int window, std::string_view path) override;
  bool click(int window, int control, int x, int y, int button) override;
  bool hover(int window, int control) override;
  bool focus(int window, int control) override;
  bool deactivate(int window) override;
  bool resize(int window, int control, int width, int height) override;
  bool waitChange(uint64_t since, std::chrono::milliseconds timeout) override;

  std::string lastHelpTopic() const override { return help_; }
  std::string clipboard() const override;
  int waitCursorDepth() const override { return waitDepth_; }

  // The window's top widget (the dialog, or the MDI child); nullptr when
  // the window is not open.
  QWidget* widget(int window) const;
  // Saves a picture of the window as it is now (PNG).
  bool screenshot(int window, const std::string& path) const;

 private:
  void opened(const WindowSpec& w) override;
  void changed(const WindowSpec& w, const Change& c) override;
  void closed(int window) override;
  void blocked(int window, bool blocked) override;
  void takeTyped(int window) override;
  void onGui(std::function<void()> f);
  void showWaitCursor();
  void show(QtWindow& w, const WindowSpec& spec);
  void showPending(int window);
  void childActivated(QMdiSubWindow* sub);
  QtWindow* find(int window) const;

  Screen screen_;
  QObject* gui_;
  std::map<int, std::unique_ptr<QtWindow>> windows_;
  std::vector<std::unique_ptr<QtWindow>> retired_;  // closed, deleted on the next turn
  QMdiArea* mdi_ = nullptr;
  QPointer<QMdiSubWindow> activeChild_;  // the child the MDI area last activated
  std::function<void()> watcher_;
  QPointer<QWidget> frame_;
  std::unique_ptr<QWidget> elsewhere_;  // takes the focus from a window for the driver
  // Waits begun and not yet ended, counted as the program asks; the GUI
  // brings the cursor to it as it gets there.
  std::atomic<int> waitDepth_ = 0;
  bool waitShown_ = false;
  // Message boxes and file dialogs open: the wait cursor gives way to the
  // arrow over them, since they wait for the user.
  std::set<int> asking_;
  std::string help_;
  std::unique_ptr<QObject> filter_;
  // Child windows blocked while the user was in them, and the control that
  // had the focus: they take it back when they are free again.
  std::map<int, QPointer<QWidget>> resumeAt_;
  // Each window and the window of its thread it was shown over (a box over
  // its form, a form over its list).
  std::map<int, int> shownOver_;
  // The window that had the keyboard back when the box over it went, until
  // the user acts or the time is up: the frame taking it meanwhile is the
  // window manager's doing, not the user's (see closed()).
  QPointer<QWidget> reclaim_;
  std::chrono::steady_clock::time_point reclaimUntil_;
  // Windows of brief work built and not yet shown (WindowSpec::showAfterMs).
  std::set<int> pendingShow_;
};

}  // namespace ui
