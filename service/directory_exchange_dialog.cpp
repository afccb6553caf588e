#include "service/directory_exchange_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "directories/bulk_run.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"
#include "service/dbase_exchange.h"
#include "service/directory_columns.h"
#include "service/notices.h"
#include "service/spreadsheet_exchange.h"

namespace {

constexpr const char* kImportWarning =
    " Выполнение операций по изменению содержания БД| может привести к нарушениям в работе программы !|| "
    "Рекомендуем отменить выполнение операции и создать| резервную копию БД или выполнить выгрузку данных.|| "
    "Выполнить загрузку информации из файла ?|";

// What the three members of the dialog differ in.
struct Member {
  const char* procedure;
  const char* title;
  const char* prompt;
  const char* extension;  // of the proposed names
  const char* filters;
  const char* operations[3];
  bool dbase;  // the template's record count and the opening option
  const char* fileIcon;
  const char* viewTip;  // none: no view button
  const char* help;
  ExchangeFormat format;
};

const Member kDbf = {"Ask_DBF",
                     "Выгрузка / загрузка справочников",
                     "Укажите имя файла с данными в формате DBase IV:",
                     ".xls",
                     "MS Excel|*.xls|DBase IV|*.dbf|Все файлы|*.*",
                     {"Создать шаблон загрузки", "Выгрузить весь справочник из БД в файл DBF",
                      "Добавить данные из указанного файла DBF в БД"},
                     true,
                     "edit-find",
                     nullptr,
                     "Ask_DBF.htm",
                     ExchangeFormat::Dbf};

const Member kOds = {
    "Ask_ODS",
    "Выгрузка / загрузка справочников (формат ODS)",
    "Имя файла с данными в формате OpenOffice.org Calc:",
    ".ods",
    "OO Calc|*.ods|MS Excel|*.xls|Все файлы|*.*",
    {"Создать шаблон загрузки (заголовок таблицы ODS)", "Выгрузить весь справочник из БД в файл ODS",
     "Добавить данные в БД из указанного файла ODS"},
    false,
    "x-office-calendar",
    "Просмотр файла ODS в\nOpenOffice.org Calc",
    "",
    ExchangeFormat::Ods};

const Member kXls = {
    "Ask_XLS",
    "Выгрузка / загрузка справочников (формат XLS)",
    "Имя файла с данными в формате MS Excel:",
    ".xls",
    "MS Excel XP / 2003|*.xls|MS Excel 2007|*.xlsx|DBase IV|*.dbf|Все файлы|*.*",
    {"Создать шаблон загрузки (заголовок таблицы XLS)", "Выгрузить весь справочник из БД в файл XLS",
     "Добавить данные в БД из указанного файла XLS"},
    false,
    "x-office-calendar",
    "Просмотр файла XLS\nв MS Excel",
    "Ask_XLS.htm",
    ExchangeFormat::Xls};

// The proposed file of a data kind: in the user's home folder, where the
// program's own files are not.
std::string proposedName(const Member& m, Byte vid) {
  const char* home = std::getenv("HOME");
  std::filesystem::path folder = home && *home ? home : std::filesystem::current_path();
  return (folder / (std::string(vid == 2 ? "Tovar" : "Clients") + m.extension)).string();
}

void run(const Member& m) {
  ui::takeRequest();
  ExchangeTablesOpen tables;

  Byte vid = 1, oper = 1, check = 1, excel = 1;
  Long records = 1000;
  Text<255> name = proposedName(m, vid);

  ui::WindowController w(m.title, {.procedure = m.procedure,
                                   .icon = "document-open",
                                   .help = m.help,
                                   .dialog = true,
                                   .resizable = false});
  auto& tab = w.sheet().tab("Параметры операции");
  tab.prompt(m.prompt);
  auto& fileRow = tab.row();
  auto& nameEntry = fileRow.entry(&name, "s255", {.name = "?LOC:EXNAME", .width = 220});
  auto& fileButton =
      fileRow.button("", {.name = "?FILEBUTTON", .tip = "Выбор файла для операции", .icon = m.fileIcon});
  ui::Control* viewButton =
      m.viewTip ? &fileRow.button("", {.name = "?VIEWBUTTON", .tip = m.viewTip, .icon = "view"}) : nullptr;
  auto& kinds = tab.options(" Вид данных ", &vid, {.name = "?LOC:VID"});
  kinds.radio("Список контрагентов", "1", {.name = "?LOC:VID:RADIO1"});
  kinds.radio("Список товаров и услуг", "2", {.name = "?LOC:VID:RADIO2"});
  auto& operations = tab.options(" Выполнить операцию ", &oper, {.name = "?LOC:OPER"});
  for (int i = 0; i < 3; ++i)
    operations.radio(m.operations[i], std::to_string(i + 1),
                     {.name = "?LOC:OPER:RADIO" + std::to_string(i + 1)});
  ui::Control *countEntry = nullptr, *countUnit = nullptr, *excelCheck = nullptr;
  if (m.dbase) {
    auto& countRow = tab.row();
    countEntry = &countRow.entry(&records, "n_10b", {.name = "?LOC:R", .width = 50});
    countUnit = &countRow.prompt("зап.");
    countRow.stretch();
    excelCheck = &tab.check("Открыть созданный файл с данными в MS Excel", &excel, {.name = "?LOC:FEXCEL"});
  }
  auto& duplicates = tab.check("Не загружать дублирование наименований", &check, {.name = "?LOC:FCHECK"});
  BulkRun bar(w,
              {.yes = "Выполнить операцию", .no = "Отказаться от выполнения\nоперации", .help = "Справка"});

  auto enableByOperation = [&] {
    if (countEntry) countEntry->enable(oper == 1);
    if (countUnit) countUnit->enable(oper == 1);
    if (excelCheck) excelCheck->enable(oper != 3);
    duplicates.enable(oper == 3);
  };
  enableByOperation();

  w.onAccepted(fileButton, [&] {
    const std::string current = name.str();
    auto chosen = ui::askFileOpen("Укажите имя файла", m.filters, current);
    name = chosen && !TrimmedName(*chosen).empty() ? *chosen : current;
    nameEntry.focus();
  });
  auto propose = [&] { name = proposedName(m, vid); };
  w.onAccepted(kinds, propose);
  w.onNewSelection(kinds, propose);
  w.onAccepted(operations, enableByOperation);
  w.onNewSelection(operations, enableByOperation);
  if (viewButton) w.onAccepted(*viewButton, [&] { ViewSpreadsheet(m.format, TrimmedName(name.str())); });

  w.onAccepted(bar.yes(), [&] {
    records = std::clamp<Long>(records, 1, 999999);
    const ExchangeKind kind = vid == 2 ? ExchangeKind::Goods : ExchangeKind::Clients;
    const std::string file = TrimmedName(name.str());
    long long range = 0, shown = 0;
    ExchangeProgress progress{.range =
                                  [&](long r) {
                                    range = r;
                                    shown = 0;
                                    bar.start(r);
                                  },
                              .value =
                                  [&](long v) {
                                    for (; shown < std::min<long long>(v, range); ++shown) bar.step();
                                  }};
    if (oper == 3) {
      if (ServiceWarningAccepted(kImportWarning)) {
        if (m.format == ExchangeFormat::Dbf) ImportDbf(kind, file, check != 0, progress);
        else ImportSpreadsheet(m.format, kind, file, check != 0, progress);
      }
    } else if (m.format == ExchangeFormat::Dbf) {
      if (oper == 1) WriteDbfTemplate(kind, file, records, excel != 0, progress);
      else ExportDbf(kind, file, excel != 0, progress);
    } else {
      ExportSpreadsheet(m.format, kind, file, /*rows=*/oper == 2, progress);
    }
    w.close();
  });
  w.run();
}

}  // namespace

void Ask_DBF() { run(kDbf); }
void Ask_ODS() { run(kOds); }
void Ask_XLS() { run(kXls); }
