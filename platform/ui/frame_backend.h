#pragma once
// The GUI side behind the application frame: Qt for the program, headless
// for tests. As with the windows' back end, the program side returns at once
// (the Qt frame carries each call over to the GUI thread) and the user side
// is what a user, or a test standing in for one, does to the frame.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/frame_model.h"

namespace ui {

class FrameBackend {
 public:
  virtual ~FrameBackend() = default;

  // ---- program side ----
  // The frame's window built ahead of open(), not shown; a back end that has
  // nothing to build ignores it.
  virtual void prepare(FrameSpec) {}
  virtual void open(FrameSpec spec) = 0;
  virtual void apply(std::vector<FrameChange> changes) = 0;
  virtual void close() = 0;
  virtual void request(FrameRequest r) = 0;
  virtual void setTray(std::optional<TraySpec> tray) = 0;
  // Hands a web address or a "mailto:" link to the desktop's handler.
  virtual void openUrl(std::string url) = 0;
  // The same, answering whether the desktop had a program to hand it to:
  // the caller waits for the GUI, which answers at once.
  virtual bool tryOpenUrl(std::string url) {
    openUrl(std::move(url));
    return true;
  }
  // Starts a program of the desktop's, detached: it lives on after ours.
  virtual void startProgram(ProgramStart start) = 0;

  // ---- user side ----
  virtual FrameModel& model() = 0;
  virtual bool choose(int command) { return model().choose(command); }
  virtual bool key(int code) { return model().key(code); }
  virtual bool closeBox() { return model().closeBox(); }
  virtual bool minimize() { return model().minimize(); }
  virtual bool trayClick(int code) { return model().trayClick(code); }
  virtual bool trayChoose(int command) { return model().trayChoose(command); }
};

// The process's frame back end; headless until the program installs Qt's.
FrameBackend& frameBackend();
void setFrameBackend(FrameBackend* b);  // nullptr: back to the headless one

// Tests: the model alone. The tray is there unless a test says otherwise.
class HeadlessFrameBackend : public FrameBackend {
 public:
  HeadlessFrameBackend() { model_.setTrayAvailable(true); }
  void open(FrameSpec spec) override { model_.open(std::move(spec)); }
  void apply(std::vector<FrameChange> changes) override { model_.apply(changes); }
  void close() override { model_.close(); }
  void request(FrameRequest r) override { model_.request(r); }
  void setTray(std::optional<TraySpec> tray) override { model_.setTray(std::move(tray)); }
  void openUrl(std::string url) override { model_.openUrl(std::move(url)); }
  bool tryOpenUrl(std::string url) override {
    model_.openUrl(std::move(url));
    return desktopOpens;
  }
  void startProgram(ProgramStart start) override { model_.startProgram(std::move(start)); }
  FrameModel& model() override { return model_; }

  // Whether the desktop has a program for every address (tests: none).
  std::atomic<bool> desktopOpens{true};

 private:
  FrameModel model_;
};

}  // namespace ui
