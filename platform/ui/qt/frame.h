#pragma once
// The Qt frame: the application frame as a main window with its menu bar,
// toolbar, status line and the MDI area in which the window layer opens every
// child window, plus the tray icon and the printer set-up dialog.
//
// Calls from the frame's procedure thread are queued to the GUI thread and
// return at once. Build it on the GUI thread after the QApplication and the
// window layer's Qt back end, whose MDI area it sets.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/frame_backend.h"

class QObject;
class QMainWindow;
class QWidget;

namespace ui {

class QtBackend;
class QtFrameWidgets;

class QtFrameBackend : public FrameBackend, private FrameListener {
 public:
  explicit QtFrameBackend(QtBackend& windows);
  ~QtFrameBackend() override;

  void prepare(FrameSpec spec) override;
  void open(FrameSpec spec) override;
  void apply(std::vector<FrameChange> changes) override;
  void close() override;
  void request(FrameRequest r) override;
  void setTray(std::optional<TraySpec> tray) override;
  void openUrl(std::string url) override;
  bool tryOpenUrl(std::string url) override;
  void startProgram(ProgramStart start) override;
  FrameModel& model() override { return model_; }

  // The user side goes through the widgets (the caller is on the GUI thread).
  bool choose(int command) override;
  bool key(int code) override;
  bool closeBox() override;
  bool minimize() override;
  bool trayClick(int code) override;
  bool trayChoose(int command) override;

  // Runs on the GUI thread each time the frame's main window has been built
  // (the program's look attaches itself this way).
  void setWindowHook(std::function<void(QWidget&)> hook);
  // Runs on the GUI thread once, when the frame is first on screen.
  void setShownHook(std::function<void()> hook);

  // The frame's main window; nullptr while the frame is not open.
  QMainWindow* window() const;
  // Saves a picture of the frame with its child windows (PNG).
  bool screenshot(const std::string& path) const;

 private:
  void frameOpened(const FrameSpec& spec) override;
  void frameChanged(const FrameSpec& spec, const FrameChange& change) override;
  void frameClosed() override;
  void frameRequested(FrameRequest request) override;
  void trayChanged(const std::optional<TraySpec>& tray) override;
  void urlOpened(const std::string& url) override;
  void programStarted(const ProgramStart& start) override;
  void onGui(std::function<void()> f);

  QtBackend& windows_;
  FrameModel model_;
  QObject* gui_;
  std::unique_ptr<QtFrameWidgets> widgets_;
  std::unique_ptr<QtFrameWidgets> prepared_;  // built ahead, not shown yet
  std::function<void(QWidget&)> windowHook_;
  std::function<void()> shownHook_;
  bool urlTaken_ = true;  // whether the desktop took the last address opened (GUI thread)
};

}  // namespace ui
