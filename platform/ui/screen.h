#pragma once
// The GUI side's picture of every open window: what each control shows and
// allows right now, which windows are blocked by a later window of their
// thread, and what a user action on a control means.
//
// The headless back end is this model alone; the Qt back end keeps it too and
// mirrors it in widgets, whose signals come back as the user actions below.
// Either way a user action posts its event, carrying the control's new raw
// value, to the thread that owns the window, and never waits for that thread.
//
// What the user typed into a field and has not left is taken before any
// action on its window reaches the program: a key, a button, a menu item, a
// tab, a list's row, the close box, or a frame's button handed to the
// window. The handler then sees the value typed, as it does after Tab or
// Enter. The headless model keeps such text itself (typeIn); the Qt back
// end's widgets hold it, and the listener hands it over (takeTyped).
//
// A field that refuses what was typed (a date that does not exist) keeps the
// text, so that the user sees what is wrong rather than an old value quietly
// put back, and keeps the focus. While any field of a window shows text it
// refused, an action on the window (a button, a key for the program, a
// menu item, a tab, a list's row opened) is held back: the window hears
// event::Refused for the first such field instead, and nothing runs on the
// value the field held before. The cancel button, Esc and the close box go
// on as ever. The program's own value for the field replaces the text.
//
// Modality is the layer's own: a window is blocked while a window opened
// later by the same thread is open, and nothing else is blocked. An event
// tells the newest of its thread's windows the screen had shown when it was
// sent, so that the thread knows what the user could see then
// (WindowTag::shown).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/spec.h"

namespace ui {

// What the Qt back end hears of the model; called on the GUI thread.
class ScreenListener {
 public:
  virtual ~ScreenListener() = default;
  virtual void opened(const WindowSpec& w) = 0;
  virtual void changed(const WindowSpec& w, const Change& c) = 0;
  virtual void closed(int window) = 0;
  // The window is to look blocked, or no longer. Under a popup menu a window
  // is blocked all the same but keeps its look, as under any menu.
  virtual void blocked(int window, bool blocked) = 0;
  // The user acts on the window: what its fields hold typed and not yet
  // taken goes to the model first (edit), as leaving them would.
  virtual void takeTyped(int /*window*/) {}
};

class Screen {
 public:
  void setListener(ScreenListener* listener);

  // ---- from the program (through the back end) ----
  void open(WindowSpec spec);
  void apply(int window, const std::vector<Change>& changes);
  void close(int window);

  // ---- user actions; false when the action is not possible: the window is
  // gone or blocked, the control hidden or disabled, or the value refused ----
  // Typed text accepted in an entry, spin box, combo or text box.
  bool edit(int window, int control, std::string_view typed);
  // Text typed into one of those key by key, the focus staying there: the
  // program has none of it until the user leaves the field or acts on the
  // window, when it is accepted as edit() accepts it (a text the field
  // refuses then stays there, refused, as it does in the widget).
  bool typeIn(int window, int control, std::string_view typed);
  // Takes what is typed and not yet accepted, before an action on `window`:
  // each action below does it first, and the frame for a button it hands to
  // the window.
  void takeTyped(int window);
  // Takes what is typed, as takeTyped; true when the action the user takes
  // on `window` is held back because a field shows text it refused (the
  // window has been told).
  bool heldByRefused(int window);
  // A button, check box, radio button, or a button of a message box.
  bool press(int window, int control);
  // A drop-list item, a tab, an option, or a list row (1-based).
  bool choose(int window, int control, int index);
  // A list row chosen with a double click or Enter.
  bool activate(int window, int control, int row);
  bool expand(int window, int control, int row, bool open);
  // A key pressed while `focus` (0: none) has the focus.
  bool key(int window, int code, int focus = 0);
  // The list a list's own key (isListKey) pressed with `focus` holding the
  // focus goes to: that list; Insert from anywhere else goes to the one
  // list the window shows, as its "Добавить" adds from anywhere (choosing
  // an empty list's tab leaves the focus on the tabs or a button). 0: none,
  // also when two lists are on screen.
  int listFor(int window, int code, int focus) const;
  // The close box.
  bool closeBox(int window);
  // A file dialog's answer; an empty path cancels.
  bool answerFile(int window, std::string_view path);
  // A key that ends typing in a list's cell editor (Enter, Esc, Tab, Up,
  // Down): `typed` is checked against the editor's picture unless the key
  // is Esc.
  bool editCell(int window, int control, std::string_view typed, int keyCode);
  // A click on a cell of a list (1-based row and column): with its cell
  // editor open, what the editor holds (`typed`) goes to the program, then
  // the click; else the row is chosen.
  bool clickCell(int window, int control, int row, int column, std::string_view typed);
  // A click on a list's column header (1-based column).
  bool headerClick(int window, int control, int column);
  // Characters typed into a list (its locator); `backspace` takes one back.
  bool locate(int window, int control, std::string_view typed, bool backspace = false);
  // A paged list asks for other rows (one of the ListScroll requests).
  bool scroll(int window, int control, int request);
  // The thumb of a paged list's scroll bar dragged to a place of the whole,
  // in thousandths.
  bool scrollTo(int window, int control, int thousandths);
  // The GUI side tells how many rows a paged list's room shows.
  bool pageRows(int window, int control, int rows);
  // The user resized, moved, hid or showed a list's columns.
  bool arrangeColumns(int window, int control, const std::vector<ColumnState>& layout);
  // A click on an image at a point of its picture (in the picture's own
  // pixels); `button` is key::MouseLeft, MouseRight or MouseDouble.
  bool click(int window, int control, int x, int y, int button);
  // The mouse is now over `control`; 0: over none of the window's controls.
  // Controls that track the mouse hear it come and go.
  bool hover(int window, int control);
  // The user puts the focus on a control; the one that had it hears so.
  // Leaving a field that refuses what it holds keeps the focus there.
  bool focus(int window, int control);
  // The window lost the focus to another window (its control too).
  bool deactivate(int window);
  // Something dragged with identifier `dragId` dropped on a control that
  // takes it (not while it is read-only).
  bool drop(int window, int control, std::string_view dragId);

  // ---- what the GUI side reports ----
  // The window's client area (control 0) or an image's room has a new size
  // in pixels.
  bool resize(int window, int control, int width, int height);

  // ---- reading (the driver, the Qt view) ----
  std::vector<WindowSpec> windows() const;  // in opening order
  // The first window in opening order that `pick` takes, looked at in place
  // under the screen's lock (no copy); 0 when none. `pick` must not call back
  // into the screen.
  int firstWindow(const std::function<bool(const WindowSpec&)>& pick) const;
  // The same from the newest window back.
  int lastWindow(const std::function<bool(const WindowSpec&)>& pick) const;
  std::optional<WindowSpec> window(int id) const;
  // Lets `look` read the window in place, under the screen's lock (no copy);
  // false when it is not open. `look` must not call back into the screen.
  bool read(int id, const std::function<void(const WindowSpec&)>& look) const;
  bool isBlocked(int window) const;
  // The window that takes the input meant for `window`: itself, or while
  // it is blocked the newest window of its thread, which blocks it; 0 when
  // it is not open.
  int inputWindow(int window) const;
  std::vector<int> owners() const;  // threads with windows
  // The text a field shows that it refused; nothing when it shows its value.
  std::optional<std::string> refusedText(int window, int control) const;
  // How many events the window has sent its procedure so far, left out
  // those the window manager and the mouse send on their own time: the
  // focus's moves, the window's sizes, the mouse coming and going.
  uint64_t told(int window) const;
  // Counts every change; wait(since, …) returns once it moved on.
  uint64_t version() const;
  bool waitChange(uint64_t since, std::chrono::milliseconds timeout) const;

  // The focus the user last gave a control (for keys without a focus).
  void setFocus(int window, int control);
  int focused(int window) const;

 private:
  // Text typed into a field of the headless model and not yet accepted.
  struct Typing {
    int window = 0, control = 0;
    std::string text;
    uint64_t told = 0;  // the window's told() as the keys began
  };
  struct Entry {
    WindowSpec spec;
    int focus = 0;
    bool focusOut = false;  // the focused control was told it lost the focus
    int hovered = 0;
    std::map<int, std::string> refused;  // per control, the text it refused and shows
    uint64_t told = 0;                    // events sent to the procedure (told())
  };
  Entry* find(int window);
  const Entry* find(int window) const;
  ControlSpec* control(Entry& e, int id);
  bool usable(const Entry& e, const ControlSpec* c) const;
  int listForLocked(const Entry& e, int code, int focus) const;
  // The window and control a user action reaches (the screen locked): both
  // null unless the window is open and unblocked and the control usable.
  std::pair<Entry*, ControlSpec*> reachable(int window, int controlId);
  bool blockedLocked(const Entry& e) const;
  void refreshBlocking(int owner);
  void send(Entry& e, int code, int control, std::string value = {}, int64_t param = 0);
  void setValue(Entry& e, ControlSpec& c, std::string raw);
  bool accept(Entry& e, ControlSpec& c, std::string_view typed);
  // The window told of the first field showing text it refused, the action
  // at hand held back; false when there is none.
  bool holdForRefused(Entry& e);
  bool refusedHere(int window, int control) const;
  // The model's typed text accepted, as its field is left; false when there
  // was none.
  bool leaveTyped();
  // The same as the focus goes to another field: false when the field
  // refused what it held, and keeps the focus.
  bool leaveForAnother();
  bool typingInto(int window, int control) const {
    return typing_ && typing_->window == window && typing_->control == control;
  }
  void bump();
  void removeLocked(int window);
  void moveFocus(Entry& e, int control);

  // The screen locked for one call. A window whose thread has ended goes
  // only when the outermost call returns: a listener's callback can reach
  // the screen again (a focus change while a list is refilled), and the
  // entries the outer call holds must outlive it.
  // Those waiting for a change are woken once the outermost call has let
  // the screen go: woken inside it, each would wake only to wait for the
  // lock.
  class Hold {
   public:
    explicit Hold(const Screen& s) : s_(const_cast<Screen&>(s)), lock_(s.mutex_) { ++s_.holdDepth_; }
    ~Hold() {
      if (--s_.holdDepth_ != 0) return;
      s_.dropOrphans();
      const bool moved = s_.told_ != s_.version_.load(std::memory_order_relaxed);
      s_.told_ = s_.version_.load(std::memory_order_relaxed);
      lock_.unlock();
      if (moved) s_.tellWaiters();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    Screen& s_;
    std::unique_lock<std::recursive_mutex> lock_;
  };
  void dropOrphans();
  void tellWaiters();

  mutable std::recursive_mutex mutex_;
  int holdDepth_ = 0;
  std::vector<int> orphans_;  // windows whose thread has ended, to go
  // Written under the lock; read without it by version() and the waiters.
  std::atomic<uint64_t> version_ = 0;
  // The waiters for a change sleep on a lock of their own, not the
  // screen's: a change wakes them with one call, and a woken waiter finds
  // the lock it wakes with free.
  mutable std::mutex waitMutex_;
  mutable std::condition_variable changed_;
  uint64_t told_ = 0;  // the version the waiters were last woken for
  std::map<int, Entry> windows_;
  std::optional<Typing> typing_;  // the keyboard is in one field at a time
  std::vector<int> order_;
  std::map<int, bool> blocked_;
  std::map<int, int> shownOpening_;  // per thread, the newest WindowSpec::opening shown
  std::map<int, bool> looksBlocked_;  // as told to the listener
  ScreenListener* listener_ = nullptr;
};

}  // namespace ui
