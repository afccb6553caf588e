#pragma once
// The test driver: does to windows what a user does, on either back end.
//
// Windows are found by title, controls by the program's label (name), their
// caption without hot-key marks, or their tip. Each action fails with a
// DriverError when it cannot be done (no such window or control, the window
// blocked by a later one of its thread, the control disabled or hidden, a
// value the picture refuses); each wait fails with one when its time is up.
// Actions return at once: what the procedure does about them is waited for
// with the wait calls.

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ui/backend.h"

namespace ui {

class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Driver {
 public:
  explicit Driver(Backend& b = backend(), std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // ---- windows ----
  int waitWindow(std::string_view title);
  // The next message box (its caption, when given).
  int waitMessage(std::string_view caption = {});
  int waitFileDialog();
  int waitMenu();
  void waitClosed(int window);
  bool isOpen(int window) const;
  bool isBlocked(int window) const;
  WindowSpec window(int id) const;
  // True once `condition` holds; false when the time ran out.
  bool waitUntil(const std::function<bool()>& condition);

  // ---- controls ----
  ControlSpec control(int window, std::string_view which) const;
  // What `look` answers of a control as it stands, without a copy of it (a
  // list's page of rows): a wait that looks at every change of the screen
  // holds the screen no longer than the look takes.
  bool look(int window, std::string_view which, const std::function<bool(const ControlSpec&)>& look) const;
  // As shown: a field's value, or the text it refused and still shows.
  std::string text(int window, std::string_view which) const;
  std::string value(int window, std::string_view which) const;  // raw
  void waitText(int window, std::string_view which, std::string_view expected);
  void waitValue(int window, std::string_view which, std::string_view expected);

  // ---- actions ----
  void set(int window, std::string_view which, std::string_view typed);
  // Types into an entry key by key and leaves it with Tab, as a user does:
  // the keys its picture refuses are lost.
  void type(int window, std::string_view which, std::string_view typed);
  // Types into an entry key by key and stays there, Tab and Enter not yet
  // pressed: the program has it only once the user leaves the entry or
  // acts on the window.
  void typeWithoutLeaving(int window, std::string_view which, std::string_view typed);
  void press(int window, std::string_view which);
  void key(int window, int code, std::string_view focus = {});
  void chooseTab(int window, std::string_view sheet, int tab);
  void chooseItem(int window, std::string_view which, int index);
  void chooseRow(int window, std::string_view list, int row);
  void activateRow(int window, std::string_view list, int row);
  // Opens or closes a row of a tree list with its box.
  void expandRow(int window, std::string_view tree, int row, bool open);
  void closeBox(int window);
  // Types into the open cell editor of a list and ends with `keyCode`.
  void editCell(int window, std::string_view list, std::string_view typed, int keyCode);
  // Clicks a cell of a list; with the list's cell editor open, the editor
  // first holds `typed` (what it shows when not given).
  void clickCell(int window, std::string_view list, int row, int column,
                 std::optional<std::string_view> typed = std::nullopt);
  void clickHeader(int window, std::string_view list, int column);
  // Types characters into a list for its locator (Backspace with `backspace`).
  void typeInto(int window, std::string_view list, std::string_view typed, bool backspace = false);
  // Asks a paged list for other rows (ui::scroll requests).
  void scroll(int window, std::string_view list, int request);
  // Drags the thumb of a paged list's scroll bar to a place of the whole,
  // in thousandths.
  void scrollTo(int window, std::string_view list, int thousandths);
  // Resizes, moves, hides and shows a list's columns with the mouse.
  void arrangeColumns(int window, std::string_view list, const std::vector<ColumnState>& layout);

  // ---- the mouse, the focus and sizes ----
  // Clicks an image at a point of its picture (in the picture's pixels);
  // `button` is key::MouseLeft, MouseRight or MouseDouble.
  void click(int window, std::string_view image, int x, int y, int button);
  // Moves the mouse over a control; an empty name moves it off them all.
  void hover(int window, std::string_view which);
  void focus(int window, std::string_view which);
  // The control holding the window's focus (its id); 0 for none.
  int focused(int window) const;
  // Another window takes the focus from this one.
  void deactivate(int window);
  // Drags something with the program's identifier `dragId` onto a control.
  void drop(int window, std::string_view target, std::string_view dragId);
  // Makes the window's client area, or an image's room, that many pixels
  // wide and high.
  void resize(int window, int width, int height);
  void resize(int window, std::string_view image, int width, int height);
  // False while the window is hidden for a while.
  bool isShown(int window) const;

  // ---- message boxes and file dialogs ----
  std::string messageText(int window) const;  // "|" read back as new lines
  void answer(int window, int button);
  // Answers a notice with its only button (a question with its last) and
  // waits until it has closed.
  void dismiss(int window);
  void answerFile(int window, std::string_view path);

 private:
  int waitFor(const std::function<int()>& find, const std::string& what);
  // The first window `pick` takes whose thread can still answer it.
  int waitFirst(const std::function<bool(const WindowSpec&)>& pick, const std::string& what);
  int controlId(int window, std::string_view which) const;
  void require(bool done, const std::string& what) const;

  Backend& backend_;
  std::chrono::milliseconds timeout_;
};

}  // namespace ui
