#include "core/tell.h"

#include "platform/ui/messages.h"

void Tell(std::string_view text) { ui::message(text, "Сообщение", ui::MessageIcon::Exclamation); }
