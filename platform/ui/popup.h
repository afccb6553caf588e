#pragma once
// Popup menus in the runtime's notation: items separated by "|", "-" a
// separator line, "~" before an item shows it disabled, "+" before it
// checked, "[icon]" before it an icon; a tab separates the item from its
// right-aligned key label ("Сегодня\t[Home]").
//
// The menu opens where the mouse is, over the calling thread's window, and
// the thread waits on its own queue for the choice.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/spec.h"

namespace ui {

// The chosen item's number (1 for the first item, separators not counted);
// 0 when the menu was dismissed.
int popup(std::string_view menu);

// The items of a menu text, as the back ends show them: buttons for the
// items (ids 1, 2 …), prompts "-" for the separators.
std::vector<ControlSpec> parsePopup(std::string_view menu);

}  // namespace ui
