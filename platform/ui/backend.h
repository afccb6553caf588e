#pragma once
// The GUI side behind every window: Qt for the program, headless for tests.
//
// The program side (open, apply, close, …) is called from procedure threads
// and returns at once; the Qt back end carries each call over to the GUI
// thread. The user side (edit, press, …) is what a user, or the test driver
// standing in for one, does to a window; the Qt back end does it through the
// widgets, the headless one straight on the model.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/screen.h"
#include "platform/ui/spec.h"

namespace ui {

class Backend {
 public:
  virtual ~Backend() = default;

  // ---- program side ----
  virtual void open(WindowSpec spec) = 0;
  virtual void apply(int window, std::vector<Change> changes) = 0;
  virtual void close(int window) = 0;
  // The wait cursor, counted: each on needs its off.
  virtual void waitCursor(bool on) = 0;
  // Shows a help topic; false when no help pages for it are installed, so
  // that nothing could be shown.
  virtual bool showHelp(std::string topic) = 0;
  virtual void copyToClipboard(std::string text) = 0;
  virtual void beep() {}

  // ---- user side ----
  virtual Screen& screen() = 0;
  virtual bool edit(int window, int control, std::string_view typed) {
    return screen().edit(window, control, typed);
  }
  virtual bool press(int window, int control) { return screen().press(window, control); }
  // Types into an entry key by key and leaves it with Tab: a key the
  // entry's picture refuses is lost, and what the entry holds then is taken.
  virtual bool type(int window, int control, std::string_view typed);
  // Types into an entry key by key and stays there, as a user who has not
  // yet pressed Tab or Enter: what the entry holds is taken when the user
  // leaves it or acts on the window (Screen::takeTyped).
  virtual bool typeWithoutLeaving(int window, int control, std::string_view typed);
  virtual bool choose(int window, int control, int index) { return screen().choose(window, control, index); }
  virtual bool activate(int window, int control, int row) { return screen().activate(window, control, row); }
  virtual bool key(int window, int code, int focus) { return screen().key(window, code, focus); }
  virtual bool closeBox(int window) { return screen().closeBox(window); }
  virtual bool editCell(int window, int control, std::string_view typed, int keyCode) {
    return screen().editCell(window, control, typed, keyCode);
  }
  virtual bool clickCell(int window, int control, int row, int column, std::string_view typed) {
    return screen().clickCell(window, control, row, column, typed);
  }
  virtual bool headerClick(int window, int control, int column) {
    return screen().headerClick(window, control, column);
  }
  virtual bool locate(int window, int control, std::string_view typed, bool backspace) {
    return screen().locate(window, control, typed, backspace);
  }
  virtual bool scroll(int window, int control, int request) {
    return screen().scroll(window, control, request);
  }
  virtual bool scrollTo(int window, int control, int thousandths) {
    return screen().scrollTo(window, control, thousandths);
  }
  virtual bool arrangeColumns(int window, int control, const std::vector<ColumnState>& layout) {
    return screen().arrangeColumns(window, control, layout);
  }
  virtual bool answerFile(int window, std::string_view path) { return screen().answerFile(window, path); }
  virtual bool click(int window, int control, int x, int y, int button) {
    return screen().click(window, control, x, y, button);
  }
  virtual bool hover(int window, int control) { return screen().hover(window, control); }
  virtual bool focus(int window, int control) { return screen().focus(window, control); }
  virtual bool deactivate(int window) { return screen().deactivate(window); }
  virtual bool drop(int window, int control, std::string_view dragId) {
    return screen().drop(window, control, dragId);
  }
  // The user makes the window's client area (control 0) or an image's room
  // that many pixels wide and high; headless, that is all there is to it.
  virtual bool resize(int window, int control, int width, int height) {
    return screen().resize(window, control, width, height);
  }
  // Waits until the model changed since `since` or the time is up; the Qt
  // back end runs the GUI's events meanwhile (it is called on the GUI thread).
  virtual bool waitChange(uint64_t since, std::chrono::milliseconds timeout) {
    return screen().waitChange(since, timeout);
  }

  // What the program last asked of the back end, for tests.
  virtual std::string lastHelpTopic() const { return {}; }
  virtual std::string clipboard() const { return {}; }
  virtual int waitCursorDepth() const { return 0; }
  virtual int beeps() const { return 0; }
};

// The process's back end; headless until the program installs Qt's.
Backend& backend();
void setBackend(Backend* b);  // nullptr: back to the headless one

// A fresh window number (never reused).
int newWindowId();

// Posts the close-down event to every thread that has a window open: the
// frame does this when it closes, and every window then closes (without
// questions once the closing flag is set).
void closeDownAllWindows();

// Tests: the model alone, no widgets, no GUI thread.
class HeadlessBackend : public Backend {
 public:
  void open(WindowSpec spec) override { screen_.open(std::move(spec)); }
  void apply(int window, std::vector<Change> changes) override { screen_.apply(window, changes); }
  void close(int window) override { screen_.close(window); }
  void waitCursor(bool on) override;
  bool showHelp(std::string topic) override;
  void copyToClipboard(std::string text) override;
  void beep() override;
  Screen& screen() override { return screen_; }
  std::string lastHelpTopic() const override;
  // Whether the help pages count as installed (they do unless told).
  void setHelpInstalled(bool installed);
  std::string clipboard() const override;
  int waitCursorDepth() const override;
  int beeps() const override;

 private:
  Screen screen_;
  mutable std::mutex mutex_;
  std::string help_, clipboard_;
  int waitDepth_ = 0;
  bool helpInstalled_ = true;
  int beeps_ = 0;
};

}  // namespace ui
