#pragma once
// A prompt's hot key ("&Дата:") moves the focus to the control that follows
// the prompt: the next one declared after it that takes the focus.

#include "platform/ui/spec.h"

namespace ui {

// The control id the prompt's hot key focuses; 0 when the prompt has no hot
// key or nothing after it takes the focus.
int promptBuddy(const WindowSpec& window, int prompt);

}  // namespace ui
