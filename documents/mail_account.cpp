#include "documents/mail_account.h"

#include "core/tell.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

namespace {

// Values under the program's key.
constexpr const char* kServer = "MailServer";
constexpr const char* kPort = "MailPort";
constexpr const char* kSender = "MailSender";
constexpr const char* kLogin = "MailLogin";
constexpr const char* kPassword = "MailPassword";

std::string trimmed(const std::string& s) { return std::string(stripBlanks(s)); }

}  // namespace

bool MailAccount::complete() const { return !stripBlanks(server).empty() && !stripBlanks(sender).empty(); }

MailAccount LoadMailAccount() {
  SettingsStore& store = AppSettingsStore();
  MailAccount a;
  a.server = store.get("", kServer);
  a.port = Long(store.getNumber("", kPort, 25));
  a.sender = store.get("", kSender);
  a.login = store.get("", kLogin);
  a.password = store.get("", kPassword);
  return a;
}

bool SaveMailAccount(const MailAccount& a) {
  SettingsStore& store = AppSettingsStore();
  return store.set("", kServer, trimmed(a.server)) && store.setNumber("", kPort, a.port) &&
         store.set("", kSender, trimmed(a.sender)) && store.set("", kLogin, trimmed(a.login)) &&
         store.set("", kPassword, a.password);
}

bool Ask_MailAccount(MailAccount& account) {
  MailAccount edited = account;
  if (edited.port <= 0) edited.port = 25;
  bool confirmed = false;

  ui::WindowController w("Параметры отправки почты",
                         {.procedure = "Ask_MailAccount", .help = "BrowseSclad.htm", .dialog = true});
  auto& group = w.group(" Почтовый сервер ");
  auto field = [&](const char* prompt, ui::Use use, const char* picture, ui::ControlOptions o) {
    auto& row = group.row();
    row.prompt(prompt, {.width = 95});
    const bool narrow = o.width < 100;
    auto* entry = &row.entry(std::move(use), picture, std::move(o));
    if (narrow) row.stretch();
    return entry;
  };
  auto* server = field("Сервер SMTP:", &edited.server, "s60",
                       {.name = "?SERVER", .tip = "Имя или адрес почтового сервера", .width = 150});
  field("Порт:", &edited.port, "n_5",
        {.name = "?PORT", .tip = "Порт сервера (обычно 25 или 587; 465 - с шифрованием SSL)", .width = 40});
  field("Адрес отправителя:", &edited.sender, "s60",
        {.name = "?SENDER", .tip = "Адрес, с которого отправляются документы", .width = 150});
  field("Имя пользователя:", &edited.login, "s60",
        {.name = "?LOGIN", .tip = "Пусто, если сервер не требует входа", .width = 150});
  field("Пароль:", &edited.password, "s60", {.name = "?PASSWORD", .password = true, .width = 150});
  auto& buttons = w.row();
  buttons.stretch();
  auto& yes = buttons.button("Да", {.name = "?OK", .tip = "Сохранить параметры", .isDefault = true});
  auto& no = buttons.button("Нет", {.name = "?CANCEL", .tip = "Отменить операцию", .isCancel = true});
  auto& help = buttons.button("Справка", {.name = "?HELP"});

  w.onAccepted(help, [] { ui::showHelp("BrowseSclad.htm"); });
  w.onAccepted(no, [&] { w.close(); });
  w.onAccepted(yes, [&] {
    if (!edited.complete()) {
      Tell(" Укажите сервер SMTP и адрес отправителя !");
      server->focus();
      return;
    }
    if (edited.port <= 0 || edited.port > 65535) edited.port = 25;
    SaveMailAccount(edited);
    account = edited;
    confirmed = true;
    w.close();
  });
  w.run();
  return confirmed;
}
