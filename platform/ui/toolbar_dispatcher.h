#pragma once
// The frame's standard toolbar buttons in a window: Insert, Change, Delete
// and Select, and the moves to the bottom, the top, a page down, a page up,
// a row down and a row up. The frame posts a pressed button, as an accepted
// event whose control is the button's number, to the thread of its active
// child window; there the window on top hands it to its current list, or,
// when it is a form that a list called, completes the form and leaves the
// move for the list, which moves and calls the form again on the row it
// reached. Each window tells the frame which of the buttons it offers at the
// moment, and the frame shows only those enabled.
//
//   w.toolbar().add(list);                 // BrowseListManager does this itself
//   w.toolbar().formNavigation(&PendingVcrRequest, [&] { return save(); });

#include <cstdint>
#include <functional>
#include <vector>

namespace toolbar {
constexpr int Insert = 3001, Change = 3002, Delete = 3003, Select = 3004;
constexpr int Bottom = 3005, Top = 3006, PageDown = 3007, PageUp = 3008, Down = 3009, Up = 3010;
constexpr bool isStandard(int command) { return command >= Insert && command <= Up; }
constexpr bool isMove(int command) { return command >= Bottom && command <= Up; }
}  // namespace toolbar

namespace ui {

class WindowController;

// What takes the buttons in a window: a list.
class ToolbarTarget {
 public:
  virtual ~ToolbarTarget() = default;
  // The buttons it can act on now.
  virtual std::vector<int> toolbarCommands() const = 0;
  virtual void toolbarCommand(int command) = 0;
};

class ToolbarDispatcher {
 public:
  explicit ToolbarDispatcher(WindowController& w);
  ToolbarDispatcher(const ToolbarDispatcher&) = delete;
  ToolbarDispatcher& operator=(const ToolbarDispatcher&) = delete;

  // A window with several lists hands the buttons to the one the user
  // worked in last (its list tells so with setCurrent); the first one added
  // until then.
  void add(ToolbarTarget& target);
  void remove(ToolbarTarget& target);
  void setCurrent(ToolbarTarget& target);
  ToolbarTarget* current() const { return current_; }

  // The window is a form that a list may have called on this thread: while
  // one did, the moves and Insert complete the form (`complete` answers
  // whether it did: a refused save leaves the form open) and leave the
  // button in `*navigation` for the list.
  void formNavigation(int32_t* navigation, std::function<bool()> complete);

  // What the window offers now.
  std::vector<int> offered() const;

  // A list that calls its form counts itself in while the form runs, so
  // that the form offers the moves only then.
  class FormCall {
   public:
    FormCall();
    ~FormCall();
    FormCall(const FormCall&) = delete;
    FormCall& operator=(const FormCall&) = delete;
  };
  static bool listAwaitsForm();

 private:
  void take(int command);

  WindowController& w_;
  std::vector<ToolbarTarget*> targets_;
  ToolbarTarget* current_ = nullptr;
  int32_t* navigation_ = nullptr;
  std::function<bool()> complete_;
};

}  // namespace ui
