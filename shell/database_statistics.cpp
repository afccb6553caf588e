#include "shell/database_statistics.h"

#include <cstdio>
#include <map>

#include "core/dict/dictionary.h"
#include "platform/runtime/picture.h"
#include "platform/store/database.h"
#include "platform/store/sql_result.h"
#include "platform/store/table_file.h"

namespace {

// Titles in file order: the title of tx01.dat first.
const char* const kTitles[] = {
    "Выписки из банка",
    "Справочник БИК (кодов) банков",
    "Справочник городов банков",
    "Справочник видов платежей",
    "Справочник контрагентов",
    "Справочник стран происхождения товаров",
    "Справочник курсов УЕ расчета",
    "Справочник видов контрагентов",
    "Справочник единиц измерений",
    "Документы на переоценку долга",
    "Справочник гарантийных сроков",
    "Кассовые ордера",
    "Справочник ответственных лиц",
    "Справочник производителей товаров",
    "Справочник наборов оперативных документов",
    "Справочник наборов товаров",
    "Фасовка товаров",
    "Платежные поручения в банк",
    "Состав наборов для печати документов",
    "Диагностика доступа к БД",
    "Справочник складов",
    "Настройки программы",
    "Документы склада (приход и расход)",
    "Содержание документов склада (позиции)",
    "Справочник товаров и материалов",
    "Вхождение товаров в наборы",
    "Справочник видов товаров",
    "Справочник видов деятельности",
    "Справочник видов цен",
    "Справочник кодов бюджета (КБК)",
};
constexpr int kFiles = int(std::size(kTitles));

std::string fileOf(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "tx%02d.dat", number);
  return name;
}

// Bytes of every table and key, by SQLite's own page accounting: a key
// "<label>.<key>" counts to its table.
std::map<std::string, int64_t> bytesByTable() {
  std::map<std::string, int64_t> out;
  OpenResult result;
  auto db = Database::forThread(mainDatabasePath(), DatabaseKind::Main, result);
  if (!db) return out;
  SqlStatement* st = db->statement("SELECT name, sum(pgsize) FROM dbstat GROUP BY name");
  if (!st) return out;
  StatementUse use(st);
  while (st->step() == kSqlRow) {
    std::string name(st->columnText(0));
    if (size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    out[name] += st->columnInt64(1);
  }
  return out;
}

}  // namespace

std::string TableFileTitle(int number) { return number >= 1 && number <= kFiles ? kTitles[number - 1] : ""; }

const TableDesc* TableOfFile(int number) {
  if (number < 1 || number > kFiles) return nullptr;
  std::string file = fileOf(number);
  for (const TableDesc* t : AllTables())
    if (t->file == file && !t->aliasOf) return t;
  return nullptr;
}

std::string StatisticsFileName(int number, int storageKind, std::string_view runtimeName) {
  if (storageKind == 4) return std::string(runtimeName);
  char name[16];
  const char* ext = storageKind == 1 ? "dat" : storageKind == 2 ? "mkd" : "dbf";
  std::snprintf(name, sizeof name, "tx%02d.%s", number, ext);
  return name;
}

DatabaseStatistics CollectStatistics(int storageKind) {
  DatabaseStatistics s;
  std::map<std::string, int64_t> bytes = bytesByTable();
  for (int number = 1; number <= kFiles; ++number) {
    const TableDesc* desc = TableOfFile(number);
    if (!desc) continue;
    TableStatistics t;
    t.number = number;
    t.title = kTitles[number - 1];
    t.file = StatisticsFileName(number, storageKind, desc->label);
    std::vector<char> record(desc->structSize);
    TableFile file(*desc, record.data());
    if (file.open() == Status::Ok) t.records = file.records();
    file.close();
    t.recordLength = t.records > 0 ? desc->recordLength : 0;
    if (auto it = bytes.find(std::string(desc->label)); it != bytes.end()) t.bytes = it->second;
    ++s.count;
    s.records += t.records;
    s.bytes += t.bytes;
    s.tables.push_back(std::move(t));
  }
  return s;
}

std::string StatisticsTotals(const DatabaseStatistics& s) {
  // Megabytes to the thousandth, as the runtime rounds: half away from zero.
  Decimal mb = Decimal::divide(Decimal((long long)s.bytes), 1048576, 3);
  return Picture("n18.3").format(mb) + " MByte    Списков: " + Picture("n_10").format(s.count) +
         "    Записей: " + Picture("n_10").format((long long)s.records);
}

std::string StorageKindWord(int kind) {
  switch (kind) {
    case 1: return "Standart";
    case 2: return "Pervasive.SQL";
    case 3: return "dBase IV";
    case 4: return "Microsoft.SQL";
  }
  return "???";
}
