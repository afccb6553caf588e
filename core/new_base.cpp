#include "core/new_base.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/new_base_records.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "platform/store/database.h"
#include "platform/store/sql_result.h"
#include "platform/store/store_messages.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"

namespace {

// How long the fill waits for another copy of the program that is writing:
// a copy started at the same moment in the same folder waits here until the
// first one has created and filled the database, then finds it filled.
constexpr std::chrono::seconds kWriteLockWait{30};

// The documents and the tables a new database's records go to: any record in
// them means the database is in use and must not be touched.
const std::vector<const TableDesc*>& guardedTables() {
  static const std::vector<const TableDesc*> kTables = {
      &PlatTable,       &KassTable,      &ShetTable,      &FallTable,    &SpisokTable,     &BankTable,
      &VidPriceTable,   &SetUpTable,     &CVidTable,      &ClientsTable, &VidTable,        &LizaTable,
      &TVidTable,       &MadeTable,      &ScladTable,     &CountryTable, &EdinizaTable,    &ChemTable,
      &CuueTable,       &GarantTable,    &NamePriceTable, &NaborTable,   &PrintNaborTable, &TovarTable,
      &TovarPriceTable, &PackagingTable,
  };
  return kTables;
}

// Adds the records with the numbers they carry; a failure is told by the
// table's access object.
template <class R>
bool addAll(Table<R>& table, const std::vector<R>& rows) {
  for (const R& row : rows) {
    table.rec = row;
    if (table.insert() != Status::Ok) return false;
  }
  return true;
}

bool writeRecords(const NewBaseRecords& r, const std::function<void()>& step) {
  const std::vector<std::function<bool()>> groups = {
      [&] { return addAll(VidPrice(), r.vidPrice); },
      [&] { return addAll(SetUp(), std::vector<SetUpRecord>{r.setUp}); },
      [&] { return addAll(CVid(), r.cvid); },
      [&] { return addAll(Clients(), r.clients); },
      [&] { return addAll(Vid(), r.vid); },
      [&] { return addAll(Liza(), r.liza); },
      [&] { return addAll(TVid(), r.tvid); },
      [&] { return addAll(Made(), r.made); },
      [&] { return addAll(Sclad(), r.sclad); },
      [&] { return addAll(Country(), r.country); },
      [&] { return addAll(Ediniza(), r.ediniza); },
      [&] { return addAll(Chem(), r.chem); },
      [&] { return addAll(Cuue(), r.cuue); },
      [&] { return addAll(Garant(), r.garant); },
      [&] { return addAll(NamePrice(), r.namePrice); },
      [&] { return addAll(Nabor(), r.nabor) && addAll(PrintNabor(), r.printNabor); },
      [&] {
        return addAll(Tovar(), r.tovar) && addAll(TovarPrice(), r.tovarPrice) &&
               addAll(Packaging(), r.packaging);
      },
  };
  for (const auto& group : groups) {
    if (!group()) return false;
    step();
  }
  return true;
}

// The tables of the database stay open on the thread while it is filled.
class OpenDatabase {
 public:
  OpenDatabase() {
    // Tables whose file is named at run time (work files, transfer files)
    // are not part of the database.
    for (const TableDesc* t : AllTables()) {
      if (t->file.empty()) continue;
      TableObject& table = TableOf(*t);
      if (table.open() != Status::Ok) {
        failed_ = true;
        return;
      }
      opened_.push_back(&table);
    }
  }
  ~OpenDatabase() {
    for (TableObject* t : opened_) t->close();
  }
  bool failed() const { return failed_; }

 private:
  std::vector<TableObject*> opened_;
  bool failed_ = false;
};

}  // namespace

bool AnyHoldsRecords(const std::vector<const TableDesc*>& tables) {
  std::string sql;
  Database* db = nullptr;
  for (const TableDesc* t : tables) {
    TableObject& table = TableOf(*t);
    if (table.useFile() != Status::Ok) return true;
    db = table.file().database();
    sql += (sql.empty() ? "SELECT " : " OR ") + ("EXISTS (SELECT 1 FROM " + tableSql(*t)->table + ")");
  }
  SqlStatement* st = db ? db->statement(sql) : nullptr;
  if (!st) return true;
  StatementUse use(st);
  return st->step() != kSqlRow || st->columnInt64(0) != 0;
}

bool NewBaseNeeded() {
  const std::string path = mainDatabasePath();
  std::error_code ec;
  if (!serverStore() && !std::filesystem::exists(path, ec)) return true;
  OpenResult result;
  std::shared_ptr<Database> db = Database::forThread(path, DatabaseKind::Main, result);
  // A file that cannot be opened is not a first start: opening the tables
  // tells the user what is wrong with it.
  if (!db) return false;
  const std::string& label = tableSql(SetUpTable)->label;
  if (!db->tableExists(label)) return true;
  // A settings table without a single variant is a first start whose filling
  // failed (the program never deletes the current variant): it is filled
  // again, and FillNewBase still writes nothing over documents.
  SqlStatement* any = db->statement("SELECT 1 FROM \"" + label + "\" LIMIT 1");
  if (!any) return false;
  StatementUse use(any);
  return any->step() != kSqlRow;
}

NewBaseOutcome FillNewBase(const std::function<void()>& onStep) {
  auto step = [&] {
    if (onStep) onStep();
  };

  // The tables, the check and the writes share one transaction: another copy
  // of the program starting in the same folder cannot create or fill them in
  // between, a record that cannot be written takes the others back with it,
  // and the whole new database costs no sync of its own: should a power cut
  // take it back, the next start finds no settings and fills it again.
  UnsyncedCommits unsynced;
  Transaction tx(kWriteLockWait);
  if (!tx.started()) {
    storeMessage(FrameworkMessage::AbortTransaction, mainDatabasePath(), tx.errorText());
    return NewBaseOutcome::Failed;
  }
  // Opening creates every table that is missing.
  OpenDatabase database;
  if (database.failed()) return NewBaseOutcome::Failed;
  if (AnyHoldsRecords(guardedTables())) return NewBaseOutcome::NotEmpty;

  step();
  step();
  if (!writeRecords(MakeNewBaseRecords(GetWorkDate(), Time::now()), step)) return NewBaseOutcome::Failed;
  if (tx.commit() != Status::Ok) {
    storeMessage(FrameworkMessage::AbortTransaction, mainDatabasePath(), tx.errorText());
    return NewBaseOutcome::Failed;
  }
  step();
  return NewBaseOutcome::Filled;
}
