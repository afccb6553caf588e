#include "service/dbase_exchange.h"

#include <filesystem>
#include <optional>
#include <string>

#include "core/tables.h"
#include "core/tell.h"
#include "directories/bulk_run.h"
#include "platform/ui/messages.h"
#include "service/notices.h"
#include "shell/open_link.h"

namespace fs = std::filesystem;

namespace {

DbfField c(const char* name, int width) { return {name, 'C', width, 0}; }
DbfField n(const char* name, int width, int decimals) { return {name, 'N', width, decimals}; }

// How often the progress bar is redrawn.
constexpr long kRedraw = 10;
// The cuts an export tells by their record; the rest are counted, as a box
// must fit the screen.
constexpr size_t kShownCuts = 20;

// The file shown to the user in the office, its texts read as written.
void openFile(const std::string& file) { OpenFileInOffice(file, kDbfOfficeFilter); }

// The old file removed; false (told) when it stays.
bool removeOld(const std::string& file) {
  std::error_code ec;
  fs::remove(file, ec);
  if (!fs::exists(file, ec)) return true;
  ServiceError(" Не удалось получить монопольный доступ к файлу шаблона !");
  return false;
}

bool created(DbfWriter& out) {
  if (out.create()) return true;
  ServiceError(" Не удалось создать файл шаблона !| " + out.error());
  return false;
}

bool finished(DbfWriter& out, const std::string& file) {
  if (out.finish()) return true;
  ServiceError(" Не удалось записать файл " + file + " !| " + out.error());
  return false;
}

// Which field of the file carries each field of the layout; empty when the
// file lacks one or holds it as another type: a file of something else.
std::vector<int> layoutFields(const DbfTable& t, const std::vector<DbfField>& layout) {
  std::vector<int> at;
  for (const DbfField& f : layout) {
    const int i = t.field(f.name);
    if (i < 0) return {};
    const char type = t.fields[size_t(i)].type;
    if ((f.type == 'C') != (type == 'C')) return {};
    at.push_back(i);
  }
  return at;
}

}  // namespace

const std::vector<DbfField>& DbfLayout(ExchangeKind kind) {
  static const std::vector<DbfField> goods = {
      c("NAME", 120),       c("SHORT", 80),       c("SCOD", 20),      c("ED", 40),         c("SCLAD", 40),
      c("TVID", 40),        c("MADE", 40),        c("GARANT", 40),    c("LABEL", 40),      c("TD", 40),
      c("COUNTRY", 40),     c("ARTICUL", 40),     c("REMARK", 120),   n("Price", 15, 4),   n("Valuta", 3, 0),
      n("MinPrice", 15, 4), n("MinKolvo", 15, 3), n("FlagNDS", 3, 0), n("NDS", 15, 2),     n("Cub", 15, 4),
      n("Brutto", 15, 3),   n("Netto", 15, 3),    n("Usluga", 3, 0),  n("Close", 3, 0),    n("Mark", 3, 0),
      n("NGPrice", 9, 0),   n("Bonus", 9, 0),     n("Licvid", 9, 0),  n("FN", 3, 0),       n("Nazenk", 15, 6),
      n("SNazenk", 15, 4),  n("FS", 3, 0),        n("Scidka", 15, 6), n("SScidka", 15, 4), n("Number", 9, 0)};
  static const std::vector<DbfField> clients = {
      c("NAME", 200),     c("SHORT", 40),     c("INN", 20),      c("KPP", 30),        c("BANK", 120),
      c("COUNT1", 30),    c("COUNT2", 30),    c("BIK1", 20),     c("BIK2", 20),       c("ADRESS", 120),
      c("FADRESS", 120),  c("GRUZ", 120),     c("PASPORT", 120), c("MESSAGEX", 40),   c("OKONH", 40),
      c("OKPO", 40),      c("PHONE_1", 40),   c("PHONE_2", 40),  c("PHONE_3", 40),    c("EMAIL_1", 40),
      c("EMAIL_2", 40),   c("EMAIL_3", 40),   c("REMARK", 120),  c("CVID", 40),       c("REGION", 40),
      c("L0", 40),        c("L1", 40),        c("L2", 40),       c("L3", 40),         c("L4", 40),
      c("DOGOVOR", 40),   c("CAR", 40),       c("SCOD", 20),     n("BlackLis", 3, 0), n("Home", 3, 0),
      n("NoStamp", 3, 0), n("No2Seal", 3, 0), n("Fizik", 3, 0),  n("Label", 3, 0),    n("Procent", 15, 2),
      n("Number", 9, 0)};
  return kind == ExchangeKind::Goods ? goods : clients;
}

bool WriteDbfTemplate(ExchangeKind kind, const std::string& file, long records, bool open,
                      const ExchangeProgress& progress) {
  if (!removeOld(file)) return false;
  DbfWriter out(file, DbfLayout(kind));
  if (!created(out)) return false;
  if (records > 0) {
    ui::WaitCursor busy;
    progress.range(records);
    progress.value(0);
    std::vector<DbfValue> blank;
    for (const DbfField& f : DbfLayout(kind))
      blank.push_back(f.type == 'N' ? DbfValue{{}, Decimal(0)} : DbfValue{});
    for (long i = 1; i <= records; ++i) {
      if (!out.append(blank)) break;
      if (i % kRedraw == 0) progress.value(i);
    }
  }
  if (!finished(out, file)) return false;
  if (open) openFile(file);
  return true;
}

bool ExportDbf(ExchangeKind kind, const std::string& file, bool open, const ExchangeProgress& progress) {
  if (!removeOld(file)) return false;
  DbfWriter out(file, DbfLayout(kind));
  if (!created(out)) return false;
  ExchangeTablesOpen tables;
  ui::WaitCursor busy;
  const long total = DirectoryRecords(kind);
  progress.range(total);
  progress.value(0);
  long done = 0;
  bool ok = true;
  // What a field of the file could not hold whole, told once the file is
  // written: the record keeps it, the file does not.
  std::vector<std::string> cuts;
  long moreCuts = 0;
  const bool walked = WalkDirectory(kind, [&] {
    if (!ok) return;
    std::vector<DbfValue> values;
    for (ExportValue& v : ExportRow(kind, ExchangeFormat::Dbf)) values.push_back({v.text, v.number});
    ok = out.append(values);
    ++done;
    for (const std::string& cut : ExportCuts(kind, ExchangeFormat::Dbf)) {
      if (cuts.size() < kShownCuts) cuts.push_back(" запись " + std::to_string(done) + ": " + cut);
      else ++moreCuts;
    }
    if (done % kRedraw == 0) progress.value(done);
  });
  progress.value(total);
  if (!ok || !walked) {
    // Unfinished, the file is not kept.
    ServiceError(" Не удалось записать файл " + file + " !" + (ok ? std::string() : "| " + out.error()));
    return false;
  }
  if (!finished(out, file)) return false;
  if (!cuts.empty()) {
    std::string told = " Записей в файле: " + CountText(done) + "|| Не вместилось в поля файла " + file + ":";
    for (const std::string& cut : cuts) told += "|" + cut;
    if (moreCuts) told += "| и еще замечаний: " + CountText(moreCuts);
    ServiceInformation(told);
  }
  if (open) openFile(file);
  return true;
}

void ImportDbf(ExchangeKind kind, const std::string& file, bool skipDuplicates,
               const ExchangeProgress& progress) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return ServiceError(" Не удалось найти файл для загрузки данных в справочник !");
  std::string why;
  std::optional<DbfTable> table = ReadDbf(file, why);
  if (!table) return ServiceError(" Не удалось открыть файл для загрузки данных в справочник !| " + why);
  const std::vector<int> at = layoutFields(*table, DbfLayout(kind));
  if (at.empty())
    return ServiceError(" Файл " + file + "| не является файлом " +
                        (kind == ExchangeKind::Goods ? "товаров и услуг" : "контрагентов") +
                        " в формате DBase IV: загрузка невозможна !");
  ExchangeTablesOpen tables;
  std::optional<std::string> summary, failure;
  {
    ImportTables tx(kind);  // over before anything is told
    if (!tx.started()) return ServiceNotice(NoAccessText());
    ui::WaitCursor busy;
    progress.range(table->inFile);
    progress.value(0);
    DirectoryImport import(kind, ExchangeFormat::Dbf, skipDuplicates, file);
    const std::vector<DbfField>& layout = DbfLayout(kind);
    long step = 0;
    for (const DbfTable::Record& r : table->records) {
      if (++step % kRedraw == 0) progress.value(step);
      std::vector<ImportCell> cells;
      for (size_t i = 0; i < layout.size(); ++i) {
        const std::string& raw = r.values[size_t(at[i])];
        ImportCell cell{raw, std::nullopt};
        if (layout[i].type == 'N' && !raw.empty()) cell.number = Decimal::parse(raw);
        cells.push_back(std::move(cell));
      }
      if (TrimmedName(cells[0].text).empty()) continue;  // a blank record is no row
      if (import.add(r.number, cells) == RowOutcome::Failed) {
        failure = import.failure();
        break;
      }
    }
    if (!failure && import.finish() == RowOutcome::Failed) failure = import.failure();
    if (!failure) {
      progress.value(table->inFile);
      if (tx.commit()) summary = import.summary(table->inFile);
    }
  }
  if (failure) return ServiceError(*failure);
  if (!summary) return ServiceNotice(kFailed);
  ServiceInformation(*summary);
}
