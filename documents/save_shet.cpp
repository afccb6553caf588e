#include "documents/save_shet.h"

#include <cstdlib>
#include <filesystem>

#include "core/program_state.h"
#include "core/tables.h"
#include "core/tell.h"
#include "documents/file_error_text.h"
#include "documents/mail_account.h"
#include "documents/rules/exchange_files.h"
#include "documents/rules/exchange_writer.h"
#include "documents/send_mail.h"
#include "documents/help_pages.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

namespace fs = std::filesystem;

namespace {

// The folder a file dialog starts in: the given one while it exists, else
// the user's home folder. The program's current folder is never changed.
std::string startFolder(const std::string& folder) {
  std::error_code ec;
  if (!folder.empty() && fs::is_directory(folder, ec)) return folder;
  const char* home = std::getenv("HOME");
  return home ? home : "/";
}

void tellCreateFailure(const std::string& fileName, const SaveFileError& e) {
  // A new file that is not found is one whose folder is missing.
  std::string why = e.kind == SaveFileError::Kind::NotFound ? "Путь не найден" : FileErrorText(e);
  ui::message(" Ошибка: " + why + "|" + " Файл: " + fileName, "Ошибка при создания файла",
              ui::MessageIcon::Exclamation);
}

// Mails the written file to `address` from the user's mail account, asked
// for first when none is set up.
void mailFile(const std::string& fileName, const std::string& address) {
  MailAccount account = LoadMailAccount();
  if (!account.complete() && !Ask_MailAccount(account)) return;  // the user chose not to
  Long result = SendMail(account.server, account.port, "Доставка Tallix", account.sender, address, address,
                         "Документ Tallixor", "Документ прикреплен к письму", fileName, account.login,
                         account.password);
  if (result == 0) {
    AppSettingsStore().set("", "EMailShet", address);
  } else if (!MailFailureTold(result)) {
    ui::message(" Нет доступа к серверу доставки сообщений !", "Сообщение не отправлено",
                ui::MessageIcon::Exclamation);
  }
}

}  // namespace

void WriteShetFile(Long /*number*/, Long fileNumber, Byte day, std::string& folder) {
  ProcedureName procedure("WriteShetFile");
  const fs::path start = fs::path(startFolder(folder)) / ProposedShetFileName(fileNumber, day);
  auto chosen = ui::askFileSave("Укажите файл для записи документа ...", kShetFileFilter, start.string());
  if (!chosen) return;
  const std::string name = WithShetExtension(*chosen);
  folder = fs::path(name).parent_path().string();
  SaveShet(name);
}

void FileError(Byte& written, const std::string& fileName, SaveOut& file) {
  if (!written) {
    file.discard();
    return;
  }
  if (!file.commit()) {
    tellCreateFailure(fileName, file.error());
    written = 0;
  }
}

void SaveShet(const std::string& fileName) {
  const ShetRecord doc = Shet().rec;
  Text<40> password;
  Byte mail = 0;
  Text<40> address = AppSettingsStore().get("", "EMailShet");
  Byte written = 0;
  SaveFileName = fileName;
  SaveOut file(SaveFailures::Kept);

  ui::WindowController w("Записать документ ?",
                         {.procedure = "SaveShet", .help = kStockHelp, .dialog = true});
  auto& passwordRow = w.row();
  passwordRow.prompt("Пароль:", {.name = "?PROMPT1", .width = 40});
  passwordRow.entry(&password, "s40",
                    {.name = "?LOC:PASSWORD", .tip = "Пароль для загрузки документа", .password = true});
  auto& mailBox = w.check("Отправить документ на E-mail:", &mail, {.name = "?LOC:FEMAIL"});
  auto& addressRow = w.row();
  auto& addressPrompt = addressRow.prompt("Адрес:", {.name = "?PROMPT2", .hidden = true, .width = 40});
  auto& addressEntry = addressRow.entry(&address, "s40", {.name = "?LOC:EMAIL", .hidden = true});
  auto& account = addressRow.button(
      "Настройка", {.name = "?MAILACCOUNT", .tip = "Параметры отправки почты", .hidden = true});
  auto& group = w.group(" Выполнение операции ", {.name = "?GROUP1"});
  auto& thermometer = group.progress({.name = "?THERMOMETER"});
  auto& buttons = w.row();
  buttons.stretch();
  auto& yes = buttons.button("Да", {.name = "?OKBUTTON", .tip = "Выполнить операцию", .isDefault = true});
  auto& no = buttons.button("Нет", {.name = "?CANCELBUTTON", .tip = "Отменить операцию", .isCancel = true});
  auto& help = buttons.button("Справка", {.name = "?HELP"});

  w.onAccepted(mailBox, [&] {
    for (ui::Control* c : {&addressPrompt, &addressEntry, &account}) c->show(mail != 0);
  });
  w.onAccepted(account, [&] {
    MailAccount a = LoadMailAccount();
    Ask_MailAccount(a);
  });
  w.onAccepted(help, [] { ui::showHelp(kStockHelp); });
  w.onAccepted(no, [&] { w.close(); });
  w.onAccepted(yes, [&] {
    w.close();
    if (!file.create()) {
      tellCreateFailure(fileName, file.error());
      return;
    }
    ui::WaitCursor busy;
    const int bound = ShetRecordsBound(doc.CALCREC);
    int shown = -1;
    std::string refused;
    bool done = WriteShetRecords(
        file, password.str(),
        [&](int added) {
          int percent = std::min(100, added * 100 / std::max(bound, 1));
          if (percent == shown) return;
          shown = percent;
          thermometer.setPercent(percent);
          w.flush();
        },
        &refused);
    if (!done) {
      // A value that the receiving copy would refuse stops the writing: a
      // file without that record would lose it unsaid.
      if (!refused.empty()) {
        Tell(" Файл " + std::string(clipBlanks(fileName)) + " не записан: значение в записи| " + refused +
             "| не может быть загружено из файла !");
      } else {
        Tell(" Проблемы с записью в файл: " + std::string(clipBlanks(fileName)));
      }
      return;
    }
    written = 1;
  });
  w.run();

  FileError(written, fileName, file);
  if (mail && !address.isBlank() && written) mailFile(fileName, address.str());
}
