#pragma once
// The program's look on the Qt back end, handed down at start-up so that
// the window layer depends on nothing above the platform. Both hooks run on
// the GUI thread; either may be left empty.

#include <functional>

class QWidget;

namespace ui {

struct WindowLook {
  // Runs once a window's widgets are built, before it shows: its themed look,
  // and the focus highlighter of a form that has one.
  std::function<void(QWidget& window, bool focusHighlighter)> window = {};
  // Runs for the in-place editor of a list cell once it stands in its list.
  std::function<void(QWidget& editor)> cellEditor = {};
};

// Set before the first window opens (the program does it with its look).
void setWindowLook(WindowLook look);
const WindowLook& windowLook();

}  // namespace ui
