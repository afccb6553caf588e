/*
 * Sets a least window size once, when either dimension is given.
 */
#include "platform/ui/control_resizer.h"

namespace ui {

ControlResizer::ControlResizer(WindowController& w, ResizeOptions options) {
  if (options.least.width || options.least.height) w.setMinSize(options.least);
}

}  // namespace ui
