// The calculation behind "Обороты по дням" and "Расчеты с контрагентами"
// over 200,000 bank statements, 200,000 cash orders, 50,000 debts and
// 100,000 stock documents of 1,000 counterparties and 5 own enterprises
// over two years, three quarters of them posted, the period the second
// year: by day and by party, each into a fresh work file. Against raw
// SQLite on connections of its own: the same records read in the same
// orders (the posted ones of each keyed table up to the period's end, the
// stock documents whole) with every column decoded, the same sums kept in
// maps, and the same rows inserted into a fresh file in one transaction.
//
// Goal: the calculation within twice the raw figure.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "core/tables.h"
#include "core/program_state.h"
#include "core/work_files.h"
#include "platform/store/table_sql.h"
#include "reports/money_walk.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kBank = 200'000, kKass = 200'000, kFall = 50'000, kShet = 100'000;
constexpr int kParties = 1'000, kOwn = 5, kDays = 730;
const Date kFirstDay = Date::fromYmd(2006, 1, 1);
const Date kStart = kFirstDay + 365, kEnd = kFirstDay + kDays - 1;

Decimal amount(int i) { return Decimal::fromUnits((int64_t(i) * 104729) % 10'000'000 + 1, 2); }

struct World : TablesWorld {
  World() : TablesWorld("bench-money-walk") {
    auto& clients = Clients();
    must(fillTable(clients.file(), kParties + kOwn, [&](int i) {
      clients.rec.NOMER = i + 1;
      clients.rec.HOME = i < kOwn;
      clients.rec.PAY = "ООО \"Контрагент " + std::to_string(i + 1) + "\"";
    }));
    // Each document: its date entered day by day, a party, a direction.
    const auto fill = [](auto& table, int count, auto&& more) {
      must(fillTable(table.file(), count, [&](int i) {
        auto& r = table.rec;
        r.NUMBER = i + 1;
        r.NOMER = i % 500 + 1;
        r.PAY = i % kOwn + 1;
        r.POTREB = Long(int64_t(i) * 7919 % kParties) + kOwn + 1;
        r.VID = i % 20 + 1;
        r.ACTIONX = Byte(i % 3 ? 2 : 1);
        more(r, i, kFirstDay + int(int64_t(i) * kDays / count), i % 4 != 0);
      }));
    };
    fill(Bank(), kBank, [](BankRecord& b, int i, Date d, bool posted) {
      b.DATEX = d;
      b.S1 = amount(i);
      b.PROVODKA = posted;
    });
    fill(Kass(), kKass, [](KassRecord& k, int i, Date d, bool posted) {
      k.DATEX = d;
      k.SUMMA = amount(i);
      k.SPISANO = posted;
    });
    fill(Fall(), kFall, [](FallRecord& f, int i, Date d, bool posted) {
      f.DATEX = d;
      f.S1 = amount(i);
      f.PROVODKA = posted;
    });
    fill(Shet(), kShet, [](ShetRecord& s, int i, Date d, bool posted) {
      s.DATEX = s.DATE_N = d;
      s.S1 = amount(i);
      s.SPISANO = posted;
    });
    for (TableObject* t : std::initializer_list<TableObject*>{&Bank(), &Kass(), &Fall(), &Shet(), &Clients()})
      if (t->open() != Status::Ok) std::abort();
  }
};

World& world() { return TheWorld<World>(); }

void walk(benchmark::State& state, MoneyTotals totals) {
  world();
  for (auto _ : state) {
    NewWorkFileName();
    auto start = std::chrono::steady_clock::now();
    {
      TableOpen work(WorkFile());
      if (!WalkMoneyDocuments(totals, kStart, kEnd, {})) std::abort();
    }
    state.SetIterationTime(secondsSince(start));
    std::filesystem::remove(WorkFileName);
  }
}

void BM_ByDay_Program(benchmark::State& state) { walk(state, MoneyTotals::ByDay); }
void BM_ByParty_Program(benchmark::State& state) { walk(state, MoneyTotals::ByParty); }

// ---- raw SQLite ----------------------------------------------------------------

struct Sums {
  std::array<Decimal, 8> s{};
  Decimal opening;
};

void raw(benchmark::State& state, bool byParty) {
  world();
  RawConnection db;
  db.open();
  const auto work = tableSql(WorkFileTable), clients = tableSql(ClientsTable);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::map<std::pair<int, int64_t>, Sums> buckets;
    Decimal opening;
    const auto book = [&](int kind, Date d, Byte direction, const Decimal& a, Long pay, Long potreb) {
      const Decimal signed_ = direction == 1 ? -a : a;
      const int at = kind * 2 + (direction == 1);
      if (!byParty) {
        if (d < kStart) opening += signed_;
        else buckets[{0, d.number()}].s[size_t(at)] += a;
        return;
      }
      for (auto who : {std::pair<int, int64_t>{1, pay}, std::pair<int, int64_t>{2, potreb}}) {
        Sums& b = buckets[who];
        if (d < kStart) b.opening += signed_;
        else b.s[size_t(at)] += a;
      }
    };
    const auto keyed = [&](const TableDesc& desc, int key, const char* posted, auto rec, int kind,
                           auto&& read) {
      const auto t = tableSql(desc);
      sqlite3_stmt* st = db.prepare("SELECT " + t->selectList + " FROM " + t->table + " WHERE " + posted +
                                    "=1 AND DATEX<=?1 AND " + t->keyCondition[size_t(key)] + " ORDER BY " +
                                    posted + ",DATEX,NOMER,_id");
      sqlite3_bind_int64(st, 1, kEnd.number());
      while (sqlite3_step(st) == SQLITE_ROW) {
        readRecord(st, 2, &rec, *t);
        read(rec, kind);
      }
      sqlite3_finalize(st);
    };
    db.exec("BEGIN");
    keyed(BankTable, BAN::BY_PROVODKA, "PROVODKA", BankRecord{}, 0,
          [&](const BankRecord& b, int k) { book(k, b.DATEX, b.ACTIONX, b.S1, b.PAY, b.POTREB); });
    keyed(FallTable, FAL::BY_PROVODKA, "PROVODKA", FallRecord{}, 3,
          [&](const FallRecord& f, int k) { book(k, f.DATEX, f.ACTIONX, f.S1, f.PAY, f.POTREB); });
    keyed(KassTable, KAS::BY_SPISANO, "SPISANO", KassRecord{}, 1,
          [&](const KassRecord& r, int k) { book(k, r.DATEX, r.ACTIONX, r.SUMMA, r.PAY, r.POTREB); });
    {
      const auto t = tableSql(ShetTable);
      sqlite3_stmt* st = db.prepare("SELECT " + t->selectList + " FROM " + t->table);
      ShetRecord s;
      while (sqlite3_step(st) == SQLITE_ROW) {
        readRecord(st, 2, &s, *t);
        if (s.SPISANO == 0 || s.DATE_N > kEnd) continue;
        book(2, s.DATE_N, s.ACTIONX, s.S1, s.PAY, s.POTREB);
      }
      sqlite3_finalize(st);
    }
    // The rows, with each party's record read for its name.
    sqlite3_stmt* party = db.prepare(RawConnection::selectBy(*clients, "NOMER", CLI::BY_NUMBER));
    sqlite3* out = nullptr;
    const std::string file = "raw-work.tmp";
    std::filesystem::remove(file);
    if (sqlite3_open(file.c_str(), &out) != SQLITE_OK ||
        sqlite3_create_collation(out, kRussianCollation, SQLITE_UTF8, nullptr, RawConnection::collate) !=
            SQLITE_OK ||
        sqlite3_exec(out, work->createTable(sqlDialect(SqlEngine::File)).c_str(), 0, 0, 0) ||
        sqlite3_exec(out, "BEGIN", 0, 0, 0))
      std::abort();
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(out, work->insert.c_str(), -1, &insert, nullptr) != SQLITE_OK) std::abort();
    for (const auto& [who, b] : buckets) {
      WorkFileRecord w{};
      ClientsRecord c{};
      if (byParty) {
        sqlite3_bind_int64(party, 1, who.second);
        if (sqlite3_step(party) == SQLITE_ROW) readRecord(party, 2, &c, *clients);
        sqlite3_reset(party);
        w.NAME = c.PAY.str();
        w.OSNAL = b.opening;
      }
      w.DATE = Long(who.second);
      w.PBNAL = b.s[0];
      w.RBNAL = b.s[1];
      w.PNAL = b.s[2];
      w.RNAL = b.s[3];
      w.PSCLAD = b.s[4];
      w.RSCLAD = b.s[5];
      w.PLUS = b.s[6];
      w.MINUS = b.s[7];
      sqlite3_bind_int64(insert, 1, 1);
      bindRecord(insert, 2, &w, *work);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(party);
    if (sqlite3_exec(out, "COMMIT", 0, 0, 0) != SQLITE_OK) std::abort();
    sqlite3_close(out);
    db.exec("COMMIT");
    benchmark::DoNotOptimize(opening);
    state.SetIterationTime(secondsSince(start));
    std::filesystem::remove(file);
  }
  db.close();
}

void BM_ByDay_Raw(benchmark::State& state) { raw(state, false); }
void BM_ByParty_Raw(benchmark::State& state) { raw(state, true); }

BENCHMARK(BM_ByDay_Program)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByDay_Raw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByParty_Program)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByParty_Raw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "Program", "Raw"); }
