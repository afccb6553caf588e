#include "core/new_base.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "core/dict/dictionary.h"
#include "core/new_base_records.h"
#include "core/work_date.h"
#include "platform/store/database.h"
#include "platform/store/store_messages.h"
#include "platform/store/table_file.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"

namespace {

// How long the fill waits for another copy of the program that is writing.
constexpr std::chrono::seconds kWriteLockWait{5};

// The tables a new database's records go to, and the documents: any record in
// them means the database is in use and must not be touched.
const std::vector<const TableDesc*>& guardedTables() {
  static const std::vector<const TableDesc*> kTables = {
      &PlatTable,     &KassTable,    &ShetTable,       &FallTable,      &SpisokTable,
      &BankTable,     &VidPriceTable, &SetUpTable,     &CVidTable,      &ClientsTable,
      &VidTable,      &LizaTable,    &TVidTable,       &MadeTable,      &ScladTable,
      &CountryTable,  &EdinizaTable, &ChemTable,       &CuueTable,      &GarantTable,
      &NamePriceTable, &NaborTable,  &PrintNaborTable, &TovarTable,     &TovarPriceTable,
      &PackagingTable,
  };
  return kTables;
}

// One table opened on this thread over a buffer of its own.
struct OpenTable {
  explicit OpenTable(const TableDesc& t)
      : buffer((t.structSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)),
        file(t, buffer.data()) {}
  std::vector<std::max_align_t> buffer;
  TableFile file;
};

// Whether a table holds any record; a table that cannot be read counts as
// holding some, so that nothing is ever written over data not seen.
bool holdsRecords(const TableDesc& t) {
  OpenTable table(t);
  if (table.file.open() != Status::Ok) return true;
  sqlite3_stmt* st =
      table.file.database()->statement("SELECT EXISTS (SELECT 1 FROM " + tableSql(t)->table + ")");
  if (!st) return true;
  StatementUse use(st);
  return sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != 0;
}

bool addFailed(const TableFile& file) {
  storeMessage(FrameworkMessage::AddFailed, file.displayName(), file.errorText());
  return false;
}

template <class R>
bool addAll(const TableDesc& table, const std::vector<R>& rows) {
  R buffer;
  TableFile file(table, &buffer);
  if (file.open() != Status::Ok) return false;
  for (const R& row : rows) {
    buffer = row;
    if (file.add() != Status::Ok) return addFailed(file);
  }
  return true;
}

bool writeRecords(const NewBaseRecords& r, const std::function<void()>& step) {
  const std::vector<std::function<bool()>> groups = {
      [&] { return addAll(VidPriceTable, r.vidPrice); },
      [&] { return addAll(SetUpTable, std::vector<SetUpRecord>{r.setUp}); },
      [&] { return addAll(CVidTable, r.cvid); },
      [&] { return addAll(ClientsTable, r.clients); },
      [&] { return addAll(VidTable, r.vid); },
      [&] { return addAll(LizaTable, r.liza); },
      [&] { return addAll(TVidTable, r.tvid); },
      [&] { return addAll(MadeTable, r.made); },
      [&] { return addAll(ScladTable, r.sclad); },
      [&] { return addAll(CountryTable, r.country); },
      [&] { return addAll(EdinizaTable, r.ediniza); },
      [&] { return addAll(ChemTable, r.chem); },
      [&] { return addAll(CuueTable, r.cuue); },
      [&] { return addAll(GarantTable, r.garant); },
      [&] { return addAll(NamePriceTable, r.namePrice); },
      [&] { return addAll(NaborTable, r.nabor) && addAll(PrintNaborTable, r.printNabor); },
      [&] {
        return addAll(TovarTable, r.tovar) && addAll(TovarPriceTable, r.tovarPrice) &&
               addAll(PackagingTable, r.packaging);
      },
  };
  for (const auto& group : groups) {
    if (!group()) return false;
    step();
  }
  return true;
}

}  // namespace

bool NewBaseNeeded() {
  const std::string path = mainDatabasePath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  OpenOutcome outcome;
  std::string error;
  std::shared_ptr<Database> db = Database::forThread(path, DatabaseKind::Main, outcome, error);
  // A file that cannot be opened is not a first start: opening the tables
  // tells the user what is wrong with it.
  if (!db) return false;
  sqlite3_stmt* st = db->statement("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  if (!st) return false;
  StatementUse use(st);
  const std::string& label = tableSql(SetUpTable)->label;
  sqlite3_bind_text(st, 1, label.data(), int(label.size()), SQLITE_STATIC);
  return sqlite3_step(st) != SQLITE_ROW;
}

NewBaseOutcome FillNewBase(const std::function<void()>& onStep) {
  auto step = [&] { if (onStep) onStep(); };

  // Opening creates what is missing; tables whose file is named at run time
  // (work files, transfer files) are not part of the database.
  std::vector<std::unique_ptr<OpenTable>> tables;
  for (const TableDesc* t : AllTables()) {
    if (t->file.empty() || t->aliasOf) continue;
    tables.push_back(std::make_unique<OpenTable>(*t));
    if (tables.back()->file.open() != Status::Ok) return NewBaseOutcome::Failed;
  }

  // The check and the writes share one transaction, so that another copy of
  // the program starting in the same folder cannot fill it in between.
  Transaction tx(kWriteLockWait);
  if (!tx.started()) {
    storeMessage(FrameworkMessage::AbortTransaction, SetUpTable.label, tx.errorText());
    return NewBaseOutcome::Failed;
  }
  for (const TableDesc* t : guardedTables())
    if (holdsRecords(*t)) return NewBaseOutcome::NotEmpty;

  step();
  step();
  if (!writeRecords(MakeNewBaseRecords(GetWorkDate(), Time::now()), step))
    return NewBaseOutcome::Failed;
  if (tx.commit() != Status::Ok) {
    storeMessage(FrameworkMessage::AbortTransaction, SetUpTable.label, tx.errorText());
    return NewBaseOutcome::Failed;
  }
  step();
  return NewBaseOutcome::Filled;
}
