#include "core/new_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "core/data_file.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "platform/runtime/codepage.h"
#include "platform/store/database.h"
#include "tests/core/tables_fixture.h"

namespace {

int64_t countOf(const TableDesc& t) {
  TableObject& table = TableOf(t);
  EXPECT_EQ(table.useFile(), Status::Ok) << t.label;
  return table.file().records();
}

struct TableCount {
  const TableDesc* table;
  int64_t records;
};

// Every table of the database and how many records a new one holds.
const std::vector<TableCount> kNewBaseCounts = {
    {&VidPriceTable, 6},   {&SetUpTable, 1},   {&CVidTable, 3},       {&ClientsTable, 4},
    {&VidTable, 4},        {&LizaTable, 5},    {&TVidTable, 3},       {&MadeTable, 3},
    {&ScladTable, 3},      {&CountryTable, 4}, {&EdinizaTable, 3},    {&ChemTable, 3},
    {&CuueTable, 3},       {&GarantTable, 3},  {&NamePriceTable, 3},  {&NaborTable, 3},
    {&PrintNaborTable, 9}, {&TovarTable, 3},   {&TovarPriceTable, 5}, {&PackagingTable, 4},
    {&PlatTable, 0},       {&KassTable, 0},    {&BankTable, 0},       {&FallTable, 0},
    {&ShetTable, 0},       {&SpisokTable, 0},  {&BIKCodeTable, 0},    {&BIKTownTable, 0},
    {&CodKBKTable, 0},     {&RTestTable, 0},
};

class NewBase : public TablesTest {
 protected:
  std::vector<int64_t> counts() {
    std::vector<int64_t> out;
    for (const TableCount& c : kNewBaseCounts) out.push_back(countOf(*c.table));
    return out;
  }
  // The defaults are committed unsynced; whatever the fill's outcome, the
  // thread's connection syncs every later commit again (FULL, 2).
  static int synchronous() {
    TableObject& table = TableOf(SetUpTable);
    EXPECT_EQ(table.useFile(), Status::Ok);
    SqlStatement* st = table.file().database()->statement("PRAGMA synchronous");
    StatementUse use(st);
    return st->step() == SQLITE_ROW ? int(st->columnInt64(0)) : -1;
  }
};

TEST_F(NewBase, EmptyFolderGetsExactlyTheDefaultRecords) {
  ASSERT_TRUE(NewBaseNeeded());
  int steps = 0;
  ASSERT_EQ(FillNewBase([&] { ++steps; }), NewBaseOutcome::Filled) << testing::PrintToString(texts());
  EXPECT_EQ(steps, 20);
  EXPECT_FALSE(NewBaseNeeded());
  EXPECT_EQ(synchronous(), 2);
  for (const TableCount& c : kNewBaseCounts) EXPECT_EQ(countOf(*c.table), c.records) << c.table->label;
  EXPECT_TRUE(messages().empty());
}

TEST_F(NewBase, SecondStartAddsNothing) {
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  const std::vector<int64_t> before = counts();
  int steps = 0;
  EXPECT_EQ(FillNewBase([&] { ++steps; }), NewBaseOutcome::NotEmpty);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(counts(), before);
}

TEST_F(NewBase, CurrentVariantNamesTheSamples) {
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  LoadSetUp();
  const SetUpRecord& s = ::SetUp().rec;
  EXPECT_EQ(s.NUMBER, 1);
  EXPECT_EQ(s.CURRENTX, 1);
  EXPECT_EQ(s.NAME, "Текущая настройка");
  EXPECT_EQ(s.KE, 2);
  EXPECT_EQ(s.PERIOD, 91);

  auto& own = Clients2();
  own.clear();
  own.rec.NOMER = s.PAY;
  ASSERT_EQ(own.fetch(CL2::BY_NUMBER), Status::Ok);
  EXPECT_EQ(own.rec.PAY, "Свои реквизиты (Предприятие)");
  EXPECT_EQ(own.rec.HOME, 1);

  auto& vid = Vid();
  vid.clear();
  vid.rec.NUMBER = s.VID;
  ASSERT_EQ(vid.fetch(VID::BY_NUMBER), Status::Ok);
  EXPECT_EQ(vid.rec.NAME, "Торговля");

  auto& chem = Chem();
  chem.clear();
  chem.rec.NUMBER = s.CHEM_VID;
  ASSERT_EQ(chem.fetch(CHE::BY_NUMBER), Status::Ok);
  EXPECT_EQ(chem.rec.NAME, "Почтой");

  auto& liza = Liza();
  for (Long n : {s.L0, s.L1, s.L3, s.L_KA, s.LNOPRINT}) {
    liza.clear();
    liza.rec.NUMBER = n;
    EXPECT_EQ(liza.fetch(LIZ::BY_NUMBER), Status::Ok) << n;
  }
  EXPECT_EQ(liza.rec.NAME, "_НЕТ");
}

TEST_F(NewBase, TheCurrentRateIsTheLastOfThreeRatesOfTheWorkingDate) {
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  auto& cuue = Cuue();
  cuue.clear();
  cuue.rec.CURRENTX = 1;
  ASSERT_EQ(cuue.fetch(CUU::BY_CURRENT), Status::Ok);
  EXPECT_EQ(cuue.rec.KURS_UE.value(), *Decimal::parse("29.6"));
  EXPECT_EQ(cuue.rec.PROC_UE.value(), Decimal(3));
  EXPECT_EQ(cuue.rec.DATEX, GetWorkDate());
  // Newest first in the date-and-time order: the current rate leads.
  cuue.file().setOrder(CUU::BY_DATE);
  ASSERT_EQ(cuue.file().next(), Status::Ok);
  EXPECT_EQ(cuue.rec.CURRENTX, 1);
}

// A new folder speaks of the VAT rate in force, in its settings and on its
// sample goods; a folder made when another rate was in force keeps it.
TEST_F(NewBase, ANewFolderIsAtTheBasicRateInForceAndAnOldOneKeepsItsOwn) {
  auto rates = [] {
    LoadSetUp();
    std::vector<std::string> out{::SetUp().rec.NDS.value().toString()};
    auto& goods = Tovar();
    goods.file().setOrder(TOV::BY_NUMBER);
    while (goods.file().next() == Status::Ok) out.push_back(goods.rec.NDS.value().toString());
    return out;
  };
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  EXPECT_EQ(rates(), std::vector<std::string>(4, "22.00"));

  // The folder as an older program left it: 18 % everywhere.
  auto& set = ::SetUp();
  set.rec.NDS = 18;
  ASSERT_EQ(set.tryUpdate(), Status::Ok);
  auto& goods = Tovar();
  goods.file().setOrder(TOV::BY_NUMBER);
  while (goods.file().next() == Status::Ok) {
    goods.rec.NDS = 18;
    ASSERT_EQ(goods.tryUpdate(), Status::Ok);
  }
  closeThreadDatabases();
  ASSERT_EQ(OpenDataFile(), DataFileState::Ready);
  EXPECT_FALSE(NewBaseNeeded());
  EXPECT_EQ(FillNewBase(), NewBaseOutcome::NotEmpty);
  EXPECT_EQ(rates(), std::vector<std::string>(4, "18.00"));
}

TEST_F(NewBase, ActivityKindsAppearInTheirPriorityOrder) {
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  auto& vid = Vid();
  vid.file().setOrder(VID::BY_PRIORITET);
  std::vector<std::string> names;
  while (vid.file().next() == Status::Ok) names.push_back(vid.rec.NAME.str());
  EXPECT_EQ(names, (std::vector<std::string>{"Основная деятельность предприятия", "Доставка", "Торговля",
                                             "Консигнация"}));
}

TEST_F(NewBase, UnitsKeepTheirNumbers) {
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  auto& units = Ediniza();
  units.clear();
  units.rec.NUMBER = 3;
  ASSERT_EQ(units.fetch(EDI::BY_NUMBER), Status::Ok);
  EXPECT_EQ(units.rec.NAME, "шт.");
  EXPECT_EQ(units.rec.PRIORITET, 1);
}

TEST_F(NewBase, ARecordThatCannotBeWrittenTakesTheOthersBackAndIsTold) {
  // The goods table refuses every record, as a full disk would.
  auto& tovar = Tovar();
  ASSERT_EQ(tovar.useFile(), Status::Ok);
  ASSERT_EQ(tovar.file().database()->exec("CREATE TRIGGER refuse BEFORE INSERT ON Tovar "
                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                                          {SqlVerb::Schema}),
            0);
  int steps = 0;
  EXPECT_EQ(FillNewBase([&] { ++steps; }), NewBaseOutcome::Failed);
  EXPECT_EQ(steps, 18);  // two before the first group, one after each of the 16 written
  EXPECT_EQ(synchronous(), 2);
  for (const TableCount& c : kNewBaseCounts) EXPECT_EQ(countOf(*c.table), 0) << c.table->label;
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_NE(texts()[0].find("«Товары и услуги»"), std::string::npos) << texts()[0];
  // The next start fills the database once it can.
  EXPECT_TRUE(NewBaseNeeded());
  ASSERT_EQ(tovar.file().database()->exec("DROP TRIGGER refuse", {SqlVerb::Schema}), 0);
  EXPECT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  EXPECT_FALSE(NewBaseNeeded());
}

// Everything a data file holds, read straight from it: its settings, its
// schema, and every table's records in the order they were added, without
// the row versions (random at every add) and the rates' times (the moment
// of the filling).
std::map<std::string, std::vector<std::string>> contentsOf(const std::filesystem::path& file) {
  std::map<std::string, std::vector<std::string>> out;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_create_collation(db, kRussianCollation, SQLITE_UTF8, nullptr,
                           [](void*, int na, const void* a, int nb, const void* b) {
                             return collateRu1251({static_cast<const char*>(a), size_t(na)},
                                                  {static_cast<const char*>(b), size_t(nb)});
                           });
  auto rows = [&](const std::string& sql, const std::string& table) {
    std::vector<std::string> result;
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        std::string name = sqlite3_column_name(st, c);
        if (name == "_v" || (table == "Cuue" && name == "TIMEX")) continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        row += name + "=" + (text ? text : "NULL") + ";";
      }
      result.push_back(row);
    }
    sqlite3_finalize(st);
    return result;
  };
  out["settings"] = rows(
      "SELECT * FROM pragma_user_version, pragma_journal_mode, pragma_page_size, "
      "pragma_integrity_check",
      "");
  out["schema"] = rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name", "");
  for (const std::string& row : rows("SELECT name FROM sqlite_master WHERE type = 'table'", "")) {
    std::string table = row.substr(5, row.size() - 6);
    out[table] = rows("SELECT * FROM \"" + table + "\" ORDER BY 1", table);
  }
  sqlite3_close(db);
  return out;
}

// A first start writes the data file from the image made with the program,
// then its records with that day's date: the same database, table by table
// and record by record, as the tables created one by one on an empty file.
TEST_F(NewBase, TheFileWrittenFromTheImageIsTheDatabaseTheTablesMakeOneByOne) {
  namespace fs = std::filesystem;
  const fs::path oneByOne = folder_ / "one-by-one", fromImage = folder_ / "image";
  fs::create_directories(oneByOne);
  fs::create_directories(fromImage);

  fs::current_path(oneByOne);
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  closeThreadDatabases();

  fs::current_path(fromImage);
  ASSERT_EQ(OpenDataFile(), DataFileState::Ready);
  // A start killed here leaves every table empty: the next one fills them.
  EXPECT_TRUE(NewBaseNeeded());
  EXPECT_EQ(countOf(SetUpTable), 0);
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  EXPECT_FALSE(NewBaseNeeded());
  EXPECT_TRUE(messages().empty()) << testing::PrintToString(texts());
  closeThreadDatabases();
  fs::current_path(folder_);

  auto expected = contentsOf(oneByOne / kDatabaseFileName);
  auto written = contentsOf(fromImage / kDatabaseFileName);
  ASSERT_EQ(expected.size(), 35u)
      << "30 tables, the store's own two, SQLite's ids given, the settings and the schema";
  EXPECT_EQ(expected["settings"],
            (std::vector<std::string>{"user_version=" + std::to_string(kSchemaVersion) +
                                      ";journal_mode=wal;page_size=4096;integrity_check=ok;"}));
  for (const auto& [part, rows] : expected) EXPECT_EQ(written[part], rows) << part;
  EXPECT_EQ(written.size(), expected.size());
  // Of the day of the start, not of the build.
  EXPECT_NE(written["Vid"][0].find("DATE_S=" + std::to_string(GetWorkDate().number()) + ";"),
            std::string::npos)
      << written["Vid"][0];
}

// The settings table gone but documents present: nothing is written.
struct DocumentCase {
  const char* name;
  std::function<void()> write;
};
std::ostream& operator<<(std::ostream& os, const DocumentCase& c) { return os << c.name; }

class NewBaseOverDocuments : public NewBase, public testing::WithParamInterface<DocumentCase> {};

TEST_P(NewBaseOverDocuments, WritesNothing) {
  GetParam().write();
  EXPECT_TRUE(NewBaseNeeded());
  EXPECT_EQ(FillNewBase(), NewBaseOutcome::NotEmpty);
  EXPECT_EQ(countOf(SetUpTable), 0);
  EXPECT_EQ(countOf(VidPriceTable), 0);
  EXPECT_EQ(countOf(ClientsTable), 0);
}

template <class R>
std::function<void()> addOne(Table<R>& (*table)(), std::function<void(R&)> fill) {
  return [table, fill] {
    Table<R>& t = table();
    t.clear();
    fill(t.rec);
    ASSERT_EQ(t.insert(), Status::Ok);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Documents, NewBaseOverDocuments,
    testing::Values(DocumentCase{"StockDocument", addOne<ShetRecord>(Shet, [](auto& r) { r.NUMBER = 1; })},
                    DocumentCase{"PaymentOrder", addOne<PlatRecord>(Plat, [](auto& r) { r.NUMBER = 1; })},
                    DocumentCase{"BankStatement", addOne<BankRecord>(Bank, [](auto& r) { r.NUMBER = 1; })},
                    DocumentCase{"CashOrder", addOne<KassRecord>(Kass, [](auto& r) { r.NUMBER = 1; })},
                    DocumentCase{"Goods", addOne<TovarRecord>(Tovar, [](auto& r) { r.NUMBER = 7; })}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
