#pragma once
// Where windows may stand: wholly inside the frame's client area (a child
// window) or inside the visible part of a screen (a window of its own), so
// that no window opens or comes back where its title bar or its buttons
// cannot be reached. GUI thread only.

#include <QRect>

class QWidget;

namespace ui {

// `r` moved (and, when larger, shrunk) to lie wholly inside `area`.
QRect fittedInto(QRect r, const QRect& area);

// Moves a window (an MDI sub-window, or a window of its own) inside the
// room it has.
void keepInside(QWidget* top);

}  // namespace ui
