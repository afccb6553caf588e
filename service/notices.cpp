#include "service/notices.h"

#include "platform/ui/messages.h"

void ServiceNotice(const std::string& text) {
  ui::message(text, "Сообщение", ui::MessageIcon::Exclamation, ui::button::Cancel);
}

void ServiceError(const std::string& text) {
  ui::message(text, "Ошибка", ui::MessageIcon::Exclamation, ui::button::Cancel);
}

void ServiceInformation(const std::string& text) {
  ui::message(text, "Информация", ui::MessageIcon::Information, ui::button::Ok);
}

bool ServiceWarningAccepted(const std::string& text) {
  return ui::message(text, "Предупреждение", ui::MessageIcon::Exclamation, ui::button::Yes | ui::button::No,
                     ui::button::No) == ui::button::Yes;
}
