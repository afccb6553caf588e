#pragma once
// The program's notice: `text` under the caption "Сообщение" with the
// exclamation icon, as the windows tell what stops an action.

#include <string_view>

void Tell(std::string_view text);
