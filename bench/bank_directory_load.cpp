// An update of the bank directory: an archive of 5,000 banks in 1,000 towns
// with 2,000 budget codes loaded by LoadBankDirectoriesXml into empty
// tables, against raw SQLite inserting the same rows into the same tables
// and indexes (the layer's own CREATE statements, the same collation) with
// prepared statements in one transaction, in the same run.
//
// The loader's figure holds everything it does: unzipping, parsing the XML
// in windows-1251, its two transactions (each synced), the towns'
// numbering and the checks of each write. The raw figure is the inserts
// alone.
//
// Goal: the loader at most twice raw SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/must.h"
#include "core/tables.h"
#include "directories/bank_directory_load.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/sqlite_connection.h"
#include "platform/store/table_sql.h"
#include "tests/support/zip_maker.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBanks = 5000, kTowns = 1000, kCodes = 2000;
const Date kVersion = Date::fromYmd(2024, 3, 15);

struct Bank {
  std::string num, ks, town, name;
};
struct Code {
  std::string id, name;
};

std::vector<Bank> Banks() {
  std::vector<Bank> out;
  char buf[64];
  for (int i = 0; i < kBanks; ++i) {
    Bank b;
    std::snprintf(buf, sizeof buf, "04%07d", i * 13 + 1);
    b.num = buf;
    std::snprintf(buf, sizeof buf, "301018104%011d", i * 7 + 3);
    b.ks = buf;
    b.town = "Город " + std::to_string(i % kTowns + 1) + (i % 3 ? "-на-Волге" : "");
    if (i % kTowns >= kTowns / 2) b.town = "Посёлок " + std::to_string(i % kTowns);
    b.name = "Коммерческий банк «Развитие-" + std::to_string(i) + "» (АО)";
    out.push_back(std::move(b));
  }
  // Town names must be the same for every bank of a town.
  for (int i = 0; i < kBanks; ++i) out[i].town = out[i % kTowns].town;
  return out;
}

std::vector<Code> Codes() {
  std::vector<Code> out;
  char buf[32];
  for (int i = 0; i < kCodes; ++i) {
    std::snprintf(buf, sizeof buf, "182%07d%010d", i * 37 % 9999999, i);
    out.push_back({buf,
                   "Налог, взимаемый в связи с применением упрощенной системы "
                   "налогообложения, статья " +
                       std::to_string(i)});
  }
  return out;
}

std::string Xml(const std::vector<Bank>& banks, const std::vector<Code>& codes) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<ToTallix>\r\n"
      "  <Title CreateDate=\"15.03.2024\" PacketGUID=\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"/>\r\n"
      "  <Body>\r\n";
  for (const Bank& b : banks)
    x += "    <BIK><Num>" + b.num + "</Num><KS>" + b.ks + "</KS><Town>" + b.town + "</Town><Bank>" + b.name +
         "</Bank></BIK>\r\n";
  for (const Code& c : codes) x += "    <KBK KBKID=\"" + c.id + "\" KBKName=\"" + c.name + "\"/>\r\n";
  x += "  </Body>\r\n</ToTallix>\r\n";
  return toCp1251(x);
}

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251({static_cast<const char*>(a), size_t(na)}, {static_cast<const char*>(b), size_t(nb)});
}

struct World {
  ScratchFolder scratch{"bench-bank", ScratchFolder::Enter};
  fs::path folder = scratch.path(), archive;
  std::vector<Bank> banks = Banks();
  std::vector<Code> codes = Codes();
  std::unique_ptr<AdoptThread> adopted;

  World() {
    setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    archive = folder / "bankkvx.zip";
    MakeZip(archive, {{.name = "bankkvx.xml", .data = Xml(banks, codes)}});
    InstallThreadDictionary();
    // Thread 1 is the program's main routine, which makes its tables itself.
    int one = startThread([] {});
    while (threadAlive(one)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    adopted = std::make_unique<AdoptThread>();
    for (TableObject* t : tables()) must(t->open());
  }
  static std::vector<TableObject*> tables() { return {&BIKCode(), &BIKTown(), &CodKBK()}; }
};

World& world() {
  static World* w = new World;  // runtime threads may outlive main's statics
  return *w;
}

void LoadBankDirectories_Layer(benchmark::State& state) {
  World& w = world();
  fs::path copy = w.folder / "copy.zip";
  for (auto _ : state) {
    state.PauseTiming();
    for (TableObject* t : World::tables()) must(t->file().empty());
    fs::copy_file(w.archive, copy, fs::copy_options::overwrite_existing);
    std::string guid;
    Date date;
    Long count = 0;
    Byte flag = 0;
    state.ResumeTiming();
    BankLoadResult r = LoadBankDirectoriesXml(copy, {}, guid, date, count, flag);
    if (!r.banksStored || !r.codesStored || count != kBanks || r.towns != kTowns) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * (kBanks + kTowns + kCodes));
}

struct Raw {
  sqlite3* db = nullptr;
  std::shared_ptr<const TableSql> bik = tableSql(BIKCodeTable), town = tableSql(BIKTownTable),
                                  kbk = tableSql(CodKBKTable);
  sqlite3_stmt *insertBik = nullptr, *insertTown = nullptr, *insertKbk = nullptr;

  Raw() {
    world();
    sqlite3_open("raw.db", &db);
    sqlite3_create_collation(db, "RU", SQLITE_UTF8, nullptr, collate);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL;PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    for (auto* sql : {bik.get(), town.get(), kbk.get()}) {
      sqlite3_exec(db, sql->createTable(sqlDialect(SqlEngine::File)).c_str(), nullptr, nullptr, nullptr);
      for (auto& index : sql->createIndex) sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_prepare_v2(db, bik->insert.c_str(), -1, &insertBik, nullptr);
    sqlite3_prepare_v2(db, town->insert.c_str(), -1, &insertTown, nullptr);
    sqlite3_prepare_v2(db, kbk->insert.c_str(), -1, &insertKbk, nullptr);
  }

  static void step(sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    sqlite3_reset(st);
  }

  void fill(const World& w) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    BIKTownRecord town{};
    for (int i = 0; i < kTowns; ++i) {
      town.NUMBER = i + 1;
      town.NAME = w.banks[i].town;
      sqlite3_bind_int64(insertTown, 1, 1);
      bindRecord(insertTown, 2, &town, *this->town);
      step(insertTown);
    }
    BIKCodeRecord bank{};
    for (int i = 0; i < kBanks; ++i) {
      const Bank& b = w.banks[i];
      bank = BIKCodeRecord{};
      bank.NEWNUM = b.num;
      bank.KSNP = b.ks;
      bank.NAMEP = b.name;
      bank.TOWN = i % kTowns + 1;
      bank.NTOWN = b.town;
      bank.ZL1 = kVersion.number();
      sqlite3_bind_int64(insertBik, 1, 1);
      bindRecord(insertBik, 2, &bank, *bik);
      step(insertBik);
    }
    CodKBKRecord code{};
    for (const Code& c : w.codes) {
      code = CodKBKRecord{};
      code.NUMBER = c.id;
      code.NAME = c.name;
      sqlite3_bind_int64(insertKbk, 1, 1);
      bindRecord(insertKbk, 2, &code, *kbk);
      step(insertKbk);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
};

void LoadBankDirectories_Raw(benchmark::State& state) {
  static Raw* raw = new Raw;
  const World& w = world();
  for (auto _ : state) {
    state.PauseTiming();
    for (auto* sql : {raw->bik.get(), raw->town.get(), raw->kbk.get()})
      sqlite3_exec(raw->db, ("DELETE FROM " + sql->table).c_str(), nullptr, nullptr, nullptr);
    state.ResumeTiming();
    raw->fill(w);
  }
  state.SetItemsProcessed(state.iterations() * (kBanks + kTowns + kCodes));
}

BENCHMARK(LoadBankDirectories_Raw)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoadBankDirectories_Layer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
