#pragma once
// What the user reads when an action is held back because a field shows
// text it refused (Screen): what is wrong, in the words of the runtime's
// other field messages, and the field as the user sees it, by the prompt
// before it, else by its tip.

#include <string>
#include <string_view>

#include "platform/ui/spec.h"

namespace ui {

// The field's name as the user reads it on the window; empty when it has
// neither a prompt nor a tip.
std::string fieldTitle(const WindowSpec& window, const ControlSpec& field);

// " Неверная дата «32.12.2026» в поле «по» !" and the like.
std::string refusalText(const WindowSpec& window, const ControlSpec& field, std::string_view typed);

}  // namespace ui
