#pragma once
// Where windows may stand: wholly inside the frame's client area (a child
// window) or inside the visible part of a screen (a window of its own), so
// that no window opens or comes back where its title bar or its buttons
// cannot be reached. GUI thread only.

#include <QRect>

#include "platform/runtime/settings_store.h"

class QMdiSubWindow;
class QWidget;

namespace ui {

// `r` moved (and, when larger, shrunk) to lie wholly inside `area`.
QRect fittedInto(QRect r, const QRect& area);

// Moves a window (an MDI sub-window, or a window of its own) inside the
// room it has.
void keepInside(QWidget* top);

// Places a child window of the frame that is about to show: centred over
// `caller`, the child it was called from, when there is one; else where it
// stands already (a place kept for it) or at the area's corner, moved down
// and right by a title bar past every child that stands at that very corner,
// so that windows opened one after another cascade rather than hide each
// other.
void placeChild(QMdiSubWindow* sub, const QMdiSubWindow* caller, bool placed);

// Widens the window holding `inside` (its MDI sub-window, or its window of
// its own) by `extra` pixels, as far as the frame's client area or the
// screen has room, moving it back inside where it would stand out; the
// pixels it grew by.
int widenWindow(QWidget* inside, int extra);

// Where a window stands as it is to come back: the corner move() places
// (the window manager's frame, for a window of its own) and the size within
// it; a maximized window's normal place, and that it was maximized.
WindowPosition placeOf(const QWidget* top);

}  // namespace ui
