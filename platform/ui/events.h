#pragma once
// Event numbers of the window layer, beside the runtime's own in thread.h,
// and the tag that routes a window's events to that window's loop.

#include <chrono>
#include <cstdio>

#include "platform/runtime/thread.h"
#include "platform/ui/spec.h"

namespace event {
constexpr int AlertKey = 262;      // a registered key; Event::param holds its code
constexpr int Expanded = 263;      // tree list: a level opened; param = row
constexpr int Contracted = 264;    // tree list: a level closed; param = row
constexpr int ListScroll = 265;    // a paged list asks for rows; param = a scroll request
constexpr int HeaderClick = 268;   // a list's column header was clicked; param = column
constexpr int ColumnsMoved = 269;  // the user arranged a list's columns; value = layoutText
constexpr int Locate = 267;        // characters typed into a list for its locator (value);
                                   // param 1: Backspace
constexpr int EditKey = 266;       // a key ended typing in a list's cell editor; param = the
                                   // key, value = what the cell holds then; key::MouseLeft:
                                   // the editor lost the focus to a click, typing goes on
constexpr int EditClick = 270;     // while a cell editor is open, a click on a cell of its
                                   // list (after the EditKey with its text): param = row,
                                   // value = column
constexpr int Answer = 530;        // a message box or file dialog was answered
// A click on an image: param = key::MouseLeft, MouseRight or MouseDouble,
// value = "x y", the point in the picture's own pixels (clickPoint).
constexpr int Clicked = 280;
// The window's client area (control 0) or an image's room has a new size:
// value = "width height" in pixels (sizeOf).
constexpr int Sized = 281;
constexpr int MouseIn = 282;    // the mouse came over a control that tracks it
constexpr int MouseOut = 283;   // … and left it
constexpr int LoseFocus = 284;  // the window (control 0) or a control lost the focus
constexpr int GainFocus = 285;  // the window (control 0) has the focus again after losing it
constexpr int Drop = 286;       // something was dragged onto the control: value = its drag id
// An action on the window was held back: the control shows text it refused
// (value), which the user is to mend first (Screen).
constexpr int Refused = 287;
}  // namespace event

namespace ui {

// What a paged list asks for when the selection would leave its page.
namespace scroll {
constexpr int LineDown = 1, LineUp = 2, PageDown = 3, PageUp = 4, Top = 5, Bottom = 6;
// The thumb dragged: Event::value holds the place, in thousandths of the whole.
constexpr int Thumb = 7;
// The list's room holds Event::value rows: pages of that many fill it.
constexpr int Rows = 8;
}  // namespace scroll

// Events that the GUI side sends carry the window they belong to, so that a
// thread with several windows (a list and the form it called) gives each
// loop its own events.
// They carry the moment the GUI took the user's action too: a thread busy
// for a while takes them late, but the pauses between them stay the user's.
// And the newest opening of the thread's windows the screen had shown then
// (WindowSpec::opening): what the user could see when acting.
struct WindowTag {
  int window = 0;
  std::chrono::steady_clock::time_point at = {};
  int shown = 0;  // 0: posted by the program
};

// The window an event was sent to; 0 for events posted by the program.
inline int windowOf(const Event& e) {
  auto tag = std::any_cast<WindowTag>(&e.data);
  return tag ? tag->window : 0;
}

// When the GUI sent the event; the clock's epoch for events posted by the
// program.
inline std::chrono::steady_clock::time_point sentAt(const Event& e) {
  auto tag = std::any_cast<WindowTag>(&e.data);
  return tag ? tag->at : std::chrono::steady_clock::time_point{};
}

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// The point of a Clicked event.
inline Point clickPoint(const Event& e) {
  Point p;
  std::sscanf(e.value.c_str(), "%d %d", &p.x, &p.y);
  return p;
}

// The size of a Sized event.
inline Size sizeOf(const Event& e) {
  Size s;
  std::sscanf(e.value.c_str(), "%d %d", &s.width, &s.height);
  return s;
}

}  // namespace ui
