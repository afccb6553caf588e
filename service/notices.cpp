#include "service/notices.h"

#include "platform/ui/messages.h"

void ServiceNotice(const char* text) {
  ui::message(text, "Сообщение", ui::MessageIcon::Exclamation, ui::button::Cancel);
}
