#pragma once
// The framework's repositioning of a window's controls when the window is
// resized. The window layer lays every window out with Qt's layouts, which
// follow every resize (a list takes the room it gets) and never let a window
// shrink below what its controls need, the size it opens with; what a
// procedure adds is a least size of its own.
//
//   ui::ControlResizer resizer(w, {.least = {240, 74}});

#include "platform/ui/window_controller.h"

namespace ui {

struct ResizeOptions {
  Size least = {};  // dialog units; 0: what the controls need
};

class ControlResizer {
 public:
  explicit ControlResizer(WindowController& w, ResizeOptions options = {});
};

}  // namespace ui
