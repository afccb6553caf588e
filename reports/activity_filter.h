#pragma once
// The registers' activity-kind filter: the check box "В/Д" and the list of
// kinds beside it, shown only while the box is set.

#include <string>

#include "platform/runtime/text.h"
#include "platform/ui/window_controller.h"

class ActivityFilter {
 public:
  Byte on = 0;    // "В/Д"
  Long kind = 0;  // the kind chosen in the list

  // A document of kind `vid` is listed: every kind while the box is clear.
  bool passes(Long vid) const { return on == 0 || vid == kind; }
  // What the heading's "Вид деятельности:" is followed by: "ВСЕ" while the
  // box is clear, else the chosen kind's name, "???" when it is gone.
  std::string heading() const;
  // The box and the list in the progress window, from this thread's Vid
  // (open), in the kinds' priority order; a closed kind is marked.
  void declare(ui::WindowController& window, ui::Container& where);
};
