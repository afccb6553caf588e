// A stock document of 10,000 lines, each of its own goods item, written
// into an exchange file and loaded into a database that has none of its
// entries, against raw SQLite on the same connection doing the same reads,
// lookups, inserts and updates in one transaction, with the same container
// writing and reading the same number of records, in the same run.
//
// Goal: writing and loading each within twice the raw figures.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>

#include "bench/elapsed.h"
#include "bench/must.h"
#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/save_transfer.h"
#include "core/tables.h"
#include "documents/rules/exchange_loader.h"
#include "documents/rules/exchange_writer.h"
#include "documents/rules/line_arithmetic.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/record_image.h"
#include "platform/store/save_file.h"
#include "platform/store/sqlite_connection.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 10'000;
constexpr const char* kOwnerPassword = "Kelvorun73";

// This thread's tables over the database in `dir` (made empty when asked).
void useDatabase(const fs::path& dir, bool empty = false) {
  KillDictionary();
  closeThreadDatabases();
  if (empty) fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  InitDictionary();
  LoadSetUp();
}

sqlite3* connection() { return Shet().file().database()->handle(); }

struct World {
  World() {
    file = (folder / "00001-05.nkl").string();
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    InstallThreadDictionary();
    // Thread 1 is the program's main routine, which makes its tables itself.
    std::promise<void> one;
    startThread([&] { one.set_value(); });
    one.get_future().wait();
    useDatabase(folder / "sender");
    fill();
    Shet().clear();
    Shet().rec.NUMBER = document;
    must(Shet().tryFetch(SHE::BY_NUMBER));
    WriteShetFileAt(file, {});
  }

  template <class R>
  Long add(Table<R>& t, const R& r) {
    t.rec = r;
    must(t.addNumbered());
    return Long(fieldDecimal(&t.rec, t.desc().fields[0]).toInt());
  }

  // The sender's document, its goods and their directories, through the
  // program's access objects in one transaction.
  void fill() {
    Transaction tx({&Shet().file(), &Spisok().file(), &Tovar().file(), &Made().file(), &TVid().file(),
                    &Sclad().file(), &Ediniza().file(), &Garant().file(), &Clients().file()},
                   std::chrono::seconds(5));
    Long makers[20], kinds[10], attributes[5], units[5], warranties[3];
    for (int i = 0; i < 20; ++i) makers[i] = add(Made(), MadeRecord{.NAME = "Завод " + std::to_string(i)});
    for (int i = 0; i < 10; ++i) kinds[i] = add(TVid(), TVidRecord{.NAME = "Вид " + std::to_string(i)});
    for (int i = 0; i < 5; ++i)
      attributes[i] = add(Sclad(), ScladRecord{.NAME = "Склад " + std::to_string(i)});
    for (int i = 0; i < 5; ++i)
      units[i] = add(Ediniza(), EdinizaRecord{.FULLNAME = "единица " + std::to_string(i),
                                              .NAME = "ед" + std::to_string(i)});
    for (int i = 0; i < 3; ++i)
      warranties[i] =
          add(Garant(), GarantRecord{.NAME = "Гарантия " + std::to_string(i), .DAYS = 30 * (i + 1)});
    ClientsRecord c;
    c.PAY = "Закрытое акционерное общество «Лютик»";
    c.INN = "7702123456";
    ShetRecord doc;
    doc.POTREB = add(Clients(), c);
    doc.ACTIONX = 2;
    doc.DATEX = Date::fromYmd(2007, 11, 5);
    doc.YEAR = 2007;
    document = add(Shet(), doc);
    ShetRecord totals;
    for (int i = 0; i < kLines; ++i) {
      TovarRecord t;
      t.NAME = "Гвозди строительные " + std::to_string(i) + " мм, оцинкованные";
      t.ARTICUL = "А-" + std::to_string(100000 + i);
      t.MADE = makers[i % 20];
      t.TVID = kinds[i % 10];
      t.SCLAD = attributes[i % 5];
      t.ED = units[i % 5];
      t.GARANT = warranties[i % 3];
      t.PRICE = Decimal::fromUnits(1000 + i, 2);
      t.NDS = 18;
      SpisokRecord l;
      l.NUMBER = document;
      l.TOVAR = add(Tovar(), t);
      l.NAME = t.NAME;
      l.EDINIZA = "шт";
      l.CALC = 2;
      l.KOLVO = 1 + i % 7;
      l.PRICE = Decimal::fromUnits(1000 + i, 2);
      l.NDS = 18;
      CalcSpisok(l, SetUp().rec, 1, 1);
      add(Spisok(), l);
      SumNDS(totals, l, 2);
    }
    Shet().clear();
    Shet().rec.NUMBER = document;
    must(Shet().tryFetch(SHE::BY_NUMBER));
    Shet().rec.S1 = totals.S1;
    Shet().rec.S2 = totals.S2;
    Shet().rec.S3 = totals.S3;
    Shet().rec.CALCREC = totals.CALCREC;
    must(Shet().tryUpdate());
    must(tx.commit());
  }

  ScratchFolder scratch{"bench-exchange"};
  fs::path folder = scratch.path();
  std::string file;
  Long document = 0;
};

World* built = nullptr;
World& world() {
  if (!built) built = new World;
  return *built;
}

// A statement of the program's connection, prepared once.
sqlite3_stmt* prepare(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(connection(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) std::abort();
  return st;
}

// ---- writing ---------------------------------------------------------------------

void BM_ExchangeWrite(benchmark::State& state) {
  World& w = world();
  useDatabase(w.folder / "sender");
  const std::string out = (w.folder / "written.nkl").string();
  for (auto _ : state) {
    Shet().clear();
    Shet().rec.NUMBER = w.document;
    must(Shet().tryFetch(SHE::BY_NUMBER));
    auto start = std::chrono::steady_clock::now();
    if (WriteShetFileAt(out, "пароль")) std::abort();
    state.SetIterationTime(secondsSince(start));
  }
}
BENCHMARK(BM_ExchangeWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The lines in order, each with its goods item and its directories' names,
// into as many container records.
void BM_RawWrite(benchmark::State& state) {
  World& w = world();
  useDatabase(w.folder / "sender");
  const std::string out = (w.folder / "raw.nkl").string();
  auto spisok = tableSql(SpisokTable), tovar = tableSql(TovarTable);
  sqlite3_stmt* lines =
      prepare("SELECT " + spisok->selectList + " FROM " + spisok->table + " WHERE NUMBER=? AND " +
              spisok->keyCondition[SPI::BY_NUMBER] + " ORDER BY NUMBER,NPP,_id");
  sqlite3_stmt* goods =
      prepare("SELECT " + tovar->selectList + " FROM " + tovar->table + " WHERE NUMBER=? AND NUMBER<>0");
  sqlite3_stmt* names[] = {prepare("SELECT NAME FROM Made WHERE NUMBER=? AND NUMBER<>0"),
                           prepare("SELECT NAME FROM TVid WHERE NUMBER=? AND NUMBER<>0"),
                           prepare("SELECT NAME FROM Sclad WHERE NUMBER=? AND NUMBER<>0"),
                           prepare("SELECT FULLNAME,NAME FROM Ediniza WHERE NUMBER=? AND NUMBER<>0"),
                           prepare("SELECT NAME,DAYS,REMARK FROM Garant WHERE NUMBER=? AND NUMBER<>0")};
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    sqlite3_exec(connection(), "BEGIN", nullptr, nullptr, nullptr);
    SaveFileWriter writer = SaveFileWriter::create(out, kOwnerPassword);
    SaveRecordData data;
    SaveRecord rec;
    for (int i = 0; i < 6; ++i) {  // the records before the lines
      data.fixed = *packRecord(SaveTable, &rec);
      writer.write(data);
    }
    sqlite3_bind_int(lines, 1, w.document);
    while (sqlite3_step(lines) == SQLITE_ROW) {
      SpisokRecord line;
      TovarRecord item;
      readRecord(lines, 2, &line, *spisok);
      sqlite3_bind_int(goods, 1, line.TOVAR);
      if (sqlite3_step(goods) == SQLITE_ROW) readRecord(goods, 2, &item, *tovar);
      sqlite3_reset(goods);
      const Long links[] = {item.MADE, item.TVID, item.SCLAD, item.ED, item.GARANT};
      Text<40>* into[] = {&rec.STRING40_07, &rec.STRING40_08, &rec.STRING40_09, &rec.STRING40_10,
                          &rec.STRING40_12};
      for (int k = 0; k < 5; ++k) {
        sqlite3_bind_int(names[k], 1, links[k]);
        if (sqlite3_step(names[k]) == SQLITE_ROW)
          into[k]->setBytes(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(names[k], 0)),
                                             size_t(sqlite3_column_bytes(names[k], 0))));
        sqlite3_reset(names[k]);
      }
      rec.FILE = 106;
      rec.REAL_01 = Decimal(line.KOLVO).toDouble();
      rec.REAL_02 = Decimal(line.PRICE).toDouble();
      rec.STRING120_01 = line.NAME;
      rec.STRING120_02 = item.NAME;
      rec.STRING40_06 = item.ARTICUL;
      data.fixed = *packRecord(SaveTable, &rec);
      writer.write(data);
    }
    sqlite3_reset(lines);
    sqlite3_exec(connection(), "COMMIT", nullptr, nullptr, nullptr);
    if (!writer.commit()) std::abort();
    state.SetIterationTime(secondsSince(start));
  }
  for (sqlite3_stmt* st : {lines, goods}) sqlite3_finalize(st);
  for (sqlite3_stmt* st : names) sqlite3_finalize(st);
}
BENCHMARK(BM_RawWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- loading ---------------------------------------------------------------------

void BM_ExchangeLoad(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    state.PauseTiming();
    useDatabase(w.folder / "receiver", /*empty=*/true);
    SaveFileName = w.file;
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    if (LoadShetFile({}) != ShetLoadOutcome::Loaded) std::abort();
    state.SetIterationTime(secondsSince(start));
  }
}
BENCHMARK(BM_ExchangeLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// What loading does, by hand: the records read from the container, the
// goods item looked for by articul and name, its maker, kind, attribute,
// unit and warranty looked for and added, the item added, the line added,
// numbered and updated, the document's totals written, in one transaction.
class RawLoader {
 public:
  RawLoader() {
    tovar = tableSql(TovarTable);
    spisok = tableSql(SpisokTable);
    shet = tableSql(ShetTable);
    // The conditions of the partial indexes, so that they are used.
    findGoods = prepare("SELECT NUMBER FROM Tovar WHERE ARTICUL=? AND NAME=? AND " +
                        tovar->keyCondition[TOV::BY_ARTICUL] + " ORDER BY ARTICUL,NAME,_id LIMIT 1");
    for (const char* t : {"Made", "TVid", "Sclad"}) {
      findByName.push_back(prepare(std::string("SELECT NUMBER FROM ") + t +
                                   " WHERE NAME=? AND NAME<>'' ORDER BY NAME,_id LIMIT 1"));
      highest.push_back(prepare(std::string("SELECT (SELECT MAX(NUMBER) FROM ") + t +
                                " WHERE NUMBER<>0),(SELECT MAX(PRIORITET) FROM " + t +
                                " WHERE PRIORITET<>0)"));
      insertNamed.push_back(
          prepare(std::string("INSERT INTO ") + t + "(_v,NUMBER,NAME,PRIORITET) VALUES(1,?,?,?)"));
    }
    findUnit =
        prepare("SELECT NUMBER,NAME FROM Ediniza WHERE FULLNAME=? AND FULLNAME<>'' ORDER BY FULLNAME,_id");
    highestUnit = prepare(
        "SELECT (SELECT MAX(NUMBER) FROM Ediniza WHERE NUMBER<>0),"
        "(SELECT MAX(PRIORITET) FROM Ediniza WHERE PRIORITET<>0)");
    insertUnit = prepare("INSERT INTO Ediniza(_v,NUMBER,FULLNAME,NAME,PRIORITET) VALUES(1,?,?,?,?)");
    findWarranty = prepare("SELECT NUMBER,DAYS FROM Garant WHERE NAME=? AND NAME<>'' ORDER BY NAME,_id");
    highestWarranty = prepare(
        "SELECT (SELECT MAX(NUMBER) FROM Garant WHERE NUMBER<>0),"
        "(SELECT MAX(PRIORITET) FROM Garant WHERE PRIORITET<>0)");
    insertWarranty = prepare("INSERT INTO Garant(_v,NUMBER,NAME,DAYS,PRIORITET) VALUES(1,?,?,?,?)");
    highestGoods = prepare("SELECT MAX(NUMBER) FROM Tovar WHERE NUMBER<>0");
    insertGoods = prepare(tovar->insert);
    highestLine =
        prepare("SELECT MAX(NPP) FROM Spisok WHERE NUMBER=? AND " + spisok->keyCondition[SPI::BY_NUMBER]);
    insertLine = prepare(spisok->insert);
    updateLine = prepare(spisok->update);
    highestDoc = prepare("SELECT MAX(NUMBER) FROM Shet WHERE NUMBER<>0");
    insertDoc = prepare(shet->insert);
    updateDoc = prepare(shet->update);
  }
  ~RawLoader() {
    for (sqlite3_stmt* st :
         {findGoods, findUnit, highestUnit, insertUnit, findWarranty, highestWarranty, insertWarranty,
          highestGoods, insertGoods, highestLine, insertLine, updateLine, highestDoc, insertDoc, updateDoc})
      sqlite3_finalize(st);
    for (auto* list : {&findByName, &highest, &insertNamed})
      for (sqlite3_stmt* st : *list) sqlite3_finalize(st);
  }

  void load(const std::string& file) {
    sqlite3_exec(connection(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    ShetRecord doc;
    doc.NUMBER = step1(highestDoc) + 1;
    doc.ACTIONX = 2;
    doc.YEAR = 2007;
    sqlite3_bind_int(insertDoc, 1, 1);
    bindRecord(insertDoc, 2, &doc, *shet);
    run(insertDoc);
    const int64_t docId = sqlite3_last_insert_rowid(connection());
    SaveFileReader reader = SaveFileReader::open(file, kOwnerPassword);
    SaveRecordData data;
    SaveRecord rec;
    while (reader.next(data)) {
      unpackRecord(SaveTable, data.fixed, &rec);
      if (rec.FILE != 106) continue;
      SpisokRecord line;
      line.NUMBER = doc.NUMBER;
      line.NAME.setBytes(rec.STRING120_01.bytes());
      line.KOLVO = Decimal::fromDouble(rec.REAL_01, 3);
      line.PRICE = Decimal::fromDouble(rec.REAL_02, 4);
      line.NDS = Decimal::fromDouble(rec.REAL_08, 2);
      line.CALC = rec.BYTE_02;
      line.TOVAR = goods(rec);
      sqlite3_bind_int(highestLine, 1, doc.NUMBER);
      line.NPP = step1(highestLine) + 1;
      sqlite3_bind_int(insertLine, 1, 1);
      bindRecord(insertLine, 2, &line, *spisok);
      run(insertLine);
      const int64_t id = sqlite3_last_insert_rowid(connection());
      line.NPP = rec.LONG_10;
      CalcSpisok(line, SetUp().rec, 1, 1);
      bindRecord(updateLine, 1, &line, *spisok);
      sqlite3_bind_int64(updateLine, int(spisok->columns.size()) + 1, id);
      sqlite3_bind_int64(updateLine, int(spisok->columns.size()) + 2, 1);
      run(updateLine);
      SumNDS(doc, line, 2);
    }
    bindRecord(updateDoc, 1, &doc, *shet);
    sqlite3_bind_int64(updateDoc, int(shet->columns.size()) + 1, docId);
    sqlite3_bind_int64(updateDoc, int(shet->columns.size()) + 2, 1);
    run(updateDoc);
    sqlite3_exec(connection(), "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  static int64_t step1(sqlite3_stmt* st) {
    int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    return v;
  }
  static void run(sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    sqlite3_reset(st);
  }
  static void bindText(sqlite3_stmt* st, int i, std::string_view bytes) {
    while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
    sqlite3_bind_text(st, i, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
  }

  Long named(int k, std::string_view name) {
    bindText(findByName[k], 1, name);
    Long n = Long(step1(findByName[k]));
    if (n) return n;
    sqlite3_step(highest[k]);
    Long number = sqlite3_column_int(highest[k], 0) + 1, priority = sqlite3_column_int(highest[k], 1) + 1;
    sqlite3_reset(highest[k]);
    sqlite3_bind_int(insertNamed[k], 1, number);
    bindText(insertNamed[k], 2, name);
    sqlite3_bind_int(insertNamed[k], 3, priority);
    run(insertNamed[k]);
    return number;
  }

  Long goods(const SaveRecord& rec) {
    bindText(findGoods, 1, rec.STRING40_06.bytes());
    bindText(findGoods, 2, rec.STRING120_02.bytes());
    if (Long n = Long(step1(findGoods))) return n;
    TovarRecord t;
    t.NAME.setBytes(rec.STRING120_02.bytes());
    t.ARTICUL.setBytes(rec.STRING40_06.bytes());
    t.PRICE = Decimal::fromDouble(rec.REAL_20, 4);
    t.MADE = named(0, rec.STRING40_07.bytes());
    t.TVID = named(1, rec.STRING40_08.bytes());
    t.SCLAD = named(2, rec.STRING40_09.bytes());
    bindText(findUnit, 1, rec.STRING40_10.bytes());
    while (sqlite3_step(findUnit) == SQLITE_ROW)
      if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(findUnit, 1))) ==
          rec.STRING40_11.bytes().substr(0, rec.STRING40_11.bytes().find_last_not_of(' ') + 1)) {
        t.ED = sqlite3_column_int(findUnit, 0);
        break;
      }
    sqlite3_reset(findUnit);
    if (!t.ED) {
      sqlite3_step(highestUnit);
      t.ED = sqlite3_column_int(highestUnit, 0) + 1;
      int priority = sqlite3_column_int(highestUnit, 1) + 1;
      sqlite3_reset(highestUnit);
      sqlite3_bind_int(insertUnit, 1, t.ED);
      bindText(insertUnit, 2, rec.STRING40_10.bytes());
      bindText(insertUnit, 3, rec.STRING40_11.bytes().substr(0, 3));
      sqlite3_bind_int(insertUnit, 4, priority);
      run(insertUnit);
    }
    bindText(findWarranty, 1, rec.STRING40_12.bytes());
    while (sqlite3_step(findWarranty) == SQLITE_ROW)
      if (sqlite3_column_int(findWarranty, 1) == rec.LONG_01) {
        t.GARANT = sqlite3_column_int(findWarranty, 0);
        break;
      }
    sqlite3_reset(findWarranty);
    if (!t.GARANT) {
      sqlite3_step(highestWarranty);
      t.GARANT = sqlite3_column_int(highestWarranty, 0) + 1;
      int priority = sqlite3_column_int(highestWarranty, 1) + 1;
      sqlite3_reset(highestWarranty);
      sqlite3_bind_int(insertWarranty, 1, t.GARANT);
      bindText(insertWarranty, 2, rec.STRING40_12.bytes());
      sqlite3_bind_int(insertWarranty, 3, rec.LONG_01);
      sqlite3_bind_int(insertWarranty, 4, priority);
      run(insertWarranty);
    }
    t.NUMBER = Long(step1(highestGoods)) + 1;
    sqlite3_bind_int(insertGoods, 1, 1);
    bindRecord(insertGoods, 2, &t, *tovar);
    run(insertGoods);
    return t.NUMBER;
  }

  std::shared_ptr<const TableSql> tovar, spisok, shet;
  std::vector<sqlite3_stmt*> findByName, highest, insertNamed;
  sqlite3_stmt *findGoods, *findUnit, *highestUnit, *insertUnit, *findWarranty, *highestWarranty,
      *insertWarranty, *highestGoods, *insertGoods, *highestLine, *insertLine, *updateLine, *highestDoc,
      *insertDoc, *updateDoc;
};

void BM_RawLoad(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    state.PauseTiming();
    useDatabase(w.folder / "raw-receiver", /*empty=*/true);
    // The program makes the tables; everything after is by hand.
    for (TableObject* t : {static_cast<TableObject*>(&Shet()), static_cast<TableObject*>(&Spisok()),
                           static_cast<TableObject*>(&Tovar()), static_cast<TableObject*>(&Made()),
                           static_cast<TableObject*>(&TVid()), static_cast<TableObject*>(&Sclad()),
                           static_cast<TableObject*>(&Ediniza()), static_cast<TableObject*>(&Garant())})
      must(t->open());
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    {
      RawLoader raw;
      raw.load(w.file);
    }
    state.SetIterationTime(secondsSince(start));
  }
}
BENCHMARK(BM_RawLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (built) {
    KillDictionary();
    closeThreadDatabases();
    fs::current_path(fs::temp_directory_path());
    delete built;
    built = nullptr;
  }
  return 0;
}
