#include "service/ask_exchange.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/work_date.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "service/load_base.h"
#include "service/notices.h"
#include "service/save_base.h"

namespace {

constexpr const char* kFilter = "Save Tallix Office|*.tlv|Сохраненные данные|*.sav|Все файлы|*.*";

constexpr const char* kWarning =
    " Выполнение данной операции приведет к безвозвратному| удалению текущей информации из БД "
    "программы !|| Рекомендуем отменить выполнение операции и создать| резервную копию БД или выполнить "
    "выгрузку данных.|| Выполнить восстановление информации из файла ?|";

// The working date as ddmmyyyy.tlv in the user's home folder, where a
// backup is looked for first.
std::string proposedName() {
  const Date d = GetWorkDate();
  char name[32];
  std::snprintf(name, sizeof name, "%02d%02d%04d.tlv", d.day(), d.month(), d.year());
  const char* home = std::getenv("HOME");
  return (std::filesystem::path(home && *home ? home : "/") / name).string();
}

}  // namespace

void Ask_Exchange(const ExchangeRequest& asked) {
  const int mode = asked.mode;
  const Date built = asked.build;
  const int storageKind = asked.storageKind;
  const std::string proposed = proposedName();
  std::string name = proposed;
  Byte bik = 0, refs = 0, noCheck = 0;

  ui::WindowController w("Сохранение/восстановление данных программы", {.procedure = "Ask_Exchange",
                                                                        .icon = "document-save-as",
                                                                        .help = "Ask_Exchange1.htm",
                                                                        .dialog = true,
                                                                        .resizable = false});
  w.prompt("Укажите имя &файла");
  auto& nameRow = w.row();
  auto& entry = nameRow.entry(&name, "s255", {.name = "?LOC:EXNAME", .width = 200});
  auto& lookup =
      nameRow.button("", {.name = "?LOOKUPFILE", .tip = "Выбор файла для операции", .icon = "edit-find"});
  auto& bikBox = w.check("Восстановить справочник БИК (кодов банков)", &bik, {.name = "?LOC:FBIK"});
  w.check("Только справочники (без документов и остатков)", &refs, {.name = "?LOC:FREFS"});
  auto& checkBox = w.check("Без проверки ошибок в базе данных (БД)", &noCheck, {.name = "?LOC:FE"});
  auto& buttons = w.row();
  buttons.stretch();
  auto& yes =
      buttons.button("Да", {.name = "?OK", .tip = "Выполнить операцию", .icon = "ok", .isDefault = true});
  auto& no = buttons.button(
      "Нет",
      {.name = "?CANCEL", .tip = "Отказаться от выполнения\nоперации", .icon = "cancel", .isCancel = true});
  w.helpButton(buttons, {.name = "?HELP", .tip = "Справка"});

  if (mode == 1) {
    w.setTitle("Сохранить все данные программы в файл ?");
    bikBox.setText("Сохранить справочник БИК (кодов банков)");
  } else if (mode == 2) {
    checkBox.hide();
    w.setTitle("Восстановить данные программы из файла ?");
  }

  w.onAccepted(lookup, [&] {
    auto chosen = mode == 2 ? ui::askFileOpen("Укажите имя файла", kFilter, proposed)
                            : ui::askFileSave("Укажите имя файла", kFilter, proposed);
    if (chosen && !chosen->empty()) name = *chosen;
    entry.focus();
  });
  w.onAccepted(no, [&] { w.close(); });
  w.onAccepted(yes, [&] {
    if (mode == 1) {
      const SaveBaseRequest asked{.fileName = name,
                                  .bik = bik != 0,
                                  .noErrorCheck = noCheck != 0,
                                  .directoriesOnly = refs != 0,
                                  .built = built,
                                  .storageKind = storageKind};
      startThread([asked] { SaveBase(asked); }, kProcedureStack);
    } else if (mode == 2 && ServiceWarningAccepted(kWarning)) {
      const LoadBaseRequest asked{.fileName = name, .bik = bik != 0, .directoriesOnly = refs != 0};
      startThread([asked] { LoadBase(asked); }, kProcedureStack);
    }
    w.close();
  });
  w.run();
}
