#include "core/tell.h"

#include "platform/store/store_status.h"
#include "platform/ui/messages.h"

void Tell(std::string_view text) { ui::message(text, "Сообщение", ui::MessageIcon::Exclamation); }

bool Ask(std::string_view text) {
  return ui::message(text, "Вопрос", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                     ui::button::No) == ui::button::Yes;
}

std::string NoAccessText() {
  std::string text = " Нет доступа к данным для выполнения операции !";
  if (busyHolderNoted()) text += "|| " + errorCodeText(error_code::DatabaseBusy) + ".";
  return text;
}
