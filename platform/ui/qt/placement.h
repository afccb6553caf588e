#pragma once
// Where windows may stand: wholly inside the frame's client area (a child
// window) or inside the visible part of a screen (a window of its own), so
// that no window opens or comes back where its title bar or its buttons
// cannot be reached. GUI thread only.

#include <QRect>

#include "platform/runtime/settings_store.h"

class QWidget;

namespace ui {

// `r` moved (and, when larger, shrunk) to lie wholly inside `area`.
QRect fittedInto(QRect r, const QRect& area);

// Moves a window (an MDI sub-window, or a window of its own) inside the
// room it has.
void keepInside(QWidget* top);

// Where a window stands as it is to come back: the corner move() places
// (the window manager's frame, for a window of its own) and the size within
// it; a maximized window's normal place, and that it was maximized.
WindowPosition placeOf(const QWidget* top);

}  // namespace ui
