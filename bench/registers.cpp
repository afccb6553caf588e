// The computations of the registers that walk the documents into a work
// file before they print (everything before the layout), over a file of
// 100,000 cash orders and 100,000 posted stock documents of one direction,
// each document paid by a cash order and a bank statement, 2,000
// counterparties; the period the first tenth or the whole, so that growth
// shows:
// - the cash book: the orders from the first up to the period's end, the
//   period's posted ones written to a fresh work file, read back in the
//   book's order with their counterparties;
// - the payment state: the posted documents of the period, the posted
//   payments of each by their link, a row per document with its
//   counterparty's name written, read back in the order of the names with
//   the counterparty, the document and the activity kind;
// - the document search: every document of the period, the payment tables
//   walked by their dates and the stock documents by their years, a row each
//   written to a fresh work file (three rows a document: its cash order, its
//   statement and itself).
// Against raw SQLite on a connection of its own doing the same reads and
// writes with the program's settings. Beside the times, the process's peak
// memory during the program's run (peak_MB).
//
// Goal: within twice the raw figure, growing as it does.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "bench/process_memory.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_files.h"
#include "platform/store/table_sql.h"
#include "reports/activity_filter.h"
#include "reports/cash_book.h"
#include "reports/document_search.h"
#include "reports/payment_state.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kDocuments = 100'000, kParties = 2'000;
const Date kFirstDay = Date::fromYmd(2006, 1, 1);
constexpr int kDays = 1000;

Date dayOf(int i) { return kFirstDay + int(int64_t(i) * kDays / kDocuments); }
Decimal amount(int i) { return Decimal::fromUnits((int64_t(i) * 104729) % 10'000'000 + 1, 2); }

struct World : TablesWorld {
  World() : TablesWorld("bench-registers") {
    auto& clients = Clients();
    must(fillTable(clients.file(), kParties, [&](int i) {
      clients.rec.NOMER = i + 1;
      clients.rec.PAY = "ООО \"Контрагент " + std::to_string(kParties - i) + "\"";
    }));
    auto& shet = Shet();
    must(fillTable(shet.file(), kDocuments, [&](int i) {
      ShetRecord& s = shet.rec;
      s.NUMBER = i + 1;
      s.NOMER = i + 1;
      s.ACTIONX = 1;
      s.DATEX = dayOf(i);
      s.YEAR = s.DATEX.year();
      s.POTREB = i % kParties + 1;
      s.S1 = amount(i);
      s.SPISANO = 1;
    }));
    auto& kass = Kass();
    must(fillTable(kass.file(), kDocuments, [&](int i) {
      KassRecord& k = kass.rec;
      k.NUMBER = i + 1;
      k.NOMER = i % 500 + 1;
      k.DATEX = dayOf(i);
      k.ACTIONX = Byte(i % 3 ? 2 : 1);
      k.SUMMA = amount(i + 7);
      k.SPISANO = 1;
      k.POTREB = i % kParties + 1;
      k.SHET = i + 1;
      if (i % 4 == 0) k.KS = "Счет " + std::to_string(i % 7);
    }));
    auto& bank = Bank();
    must(fillTable(bank.file(), kDocuments, [&](int i) {
      BankRecord& b = bank.rec;
      b.NUMBER = i + 1;
      b.NOMER = i + 1;
      b.DATEX = dayOf(i);
      b.ACTIONX = 2;
      b.S1 = amount(i + 11);
      b.PROVODKA = 1;
      b.SHET = i + 1;
    }));
    for (TableObject* t : std::initializer_list<TableObject*>{&Bank(), &Kass(), &Shet(), &Clients(), &Clients2(),
                                                              &Liza(), &Vid(), &SetUp(), &Plat(), &Fall(),
                                                              &Spisok()})
      if (t->open() != Status::Ok) std::abort();
  }
};

World& world() { return TheWorld<World>(); }

// The period holding the first `documents` documents.
Date periodEnd(int documents) { return dayOf(documents - 1); }

template <class Compute>
void program(benchmark::State& state, Compute&& compute) {
  world();
  const int documents = int(state.range(0));
  double peak = 0;
  for (auto _ : state) {
    NewWorkFileName();
    resetPeakMemory();
    auto start = std::chrono::steady_clock::now();
    {
      TableOpen work(WorkFile());
      compute(documents);
    }
    state.SetIterationTime(secondsSince(start));
    peak = std::max(peak, memoryMb("VmHWM:"));
    std::filesystem::remove(WorkFileName);
  }
  state.counters["peak_MB"] = peak;
}

// The register computed to its end, then its rows read through as its
// printing reads them, `each` called at every row; the rows read.
template <class Register, class Each>
long readThrough(Register& r, Each&& each) {
  const report::Computation c = r.computation();
  report::Computed step;
  while ((step = c.step()) == report::Computed::More) {
  }
  if (step != report::Computed::Done || !r.prepare() || !r.source().open()) std::abort();
  long rows = 0;
  while (r.source().next()) {
    each();
    ++rows;
  }
  r.source().close();
  return rows;
}

void BM_CashBook_Program(benchmark::State& state) {
  program(state, [](int documents) {
    CashBook book(kFirstDay, periodEnd(documents));
    const long rows = readThrough(book, [] {
      Clients().clear();
      Clients().rec.NOMER = Long(Decimal(WorkFile().rec.RKOLVO).toDouble());
      must(Clients().tryFetch(CLI::BY_NUMBER));
    });
    if (rows != documents) std::abort();
  });
}

void BM_PaymentState_Program(benchmark::State& state) {
  program(state, [](int documents) {
    PaymentState p(kFirstDay, periodEnd(documents));
    if (readThrough(p, [] {}) != documents) std::abort();
  });
}

void BM_DocumentSearch_Program(benchmark::State& state) {
  program(state, [](int documents) {
    DocumentQuery q;
    q.start = kFirstDay;
    q.end = periodEnd(documents);
    if (SearchDocuments(q) != 3L * documents) std::abort();
  });
}

// ---- raw SQLite ----------------------------------------------------------------

struct RawWork {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  const std::string file = "raw-work.tmp";
  std::shared_ptr<const TableSql> work = tableSql(WorkFileTable);
  RawWork() {
    std::filesystem::remove(file);
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        sqlite3_create_collation(db, kRussianCollation, SQLITE_UTF8, nullptr, RawConnection::collate) != SQLITE_OK ||
        sqlite3_exec(db, work->createTable.c_str(), 0, 0, 0) || sqlite3_exec(db, "BEGIN", 0, 0, 0) ||
        sqlite3_prepare_v2(db, work->insert.c_str(), -1, &insert, nullptr) != SQLITE_OK)
      std::abort();
  }
  void add(const WorkFileRecord& w) {
    sqlite3_bind_int64(insert, 1, 1);
    bindRecord(insert, 2, &w, *work);
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  void commit() {
    sqlite3_finalize(insert);
    if (sqlite3_exec(db, "COMMIT", 0, 0, 0) != SQLITE_OK) std::abort();
  }
  // The rows back in `order`, each with a look-up of `each`.
  long readBack(const std::string& order, const std::function<void(const WorkFileRecord&)>& each) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, ("SELECT " + work->selectList + " FROM " + work->table + " ORDER BY " + order).c_str(),
                           -1, &st, nullptr) != SQLITE_OK)
      std::abort();
    long rows = 0;
    WorkFileRecord w;
    while (sqlite3_step(st) == SQLITE_ROW) {
      readRecord(st, 2, &w, *work);
      each(w);
      ++rows;
    }
    sqlite3_finalize(st);
    return rows;
  }
  ~RawWork() {
    sqlite3_close(db);
    std::filesystem::remove(file);
  }
};

template <class R>
bool readOne(sqlite3_stmt* st, Long key, R& rec, const TableSql& t) {
  sqlite3_bind_int64(st, 1, key);
  const bool found = sqlite3_step(st) == SQLITE_ROW;
  if (found) readRecord(st, 2, &rec, t);
  sqlite3_reset(st);
  return found;
}

void BM_CashBook_Raw(benchmark::State& state) {
  world();
  const int documents = int(state.range(0));
  const Date end = periodEnd(documents);
  RawConnection db;
  db.open();
  const auto kass = tableSql(KassTable), clients = tableSql(ClientsTable);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    db.exec("BEGIN");
    RawWork out;
    sqlite3_stmt* orders = db.prepare("SELECT " + kass->selectList + " FROM " + kass->table + " WHERE DATEX<=?1 AND " +
                                      kass->keyCondition[KAS::BY_DATE] + " ORDER BY DATEX,NOMER,_id");
    sqlite3_bind_int64(orders, 1, end.number());
    KassRecord k;
    std::vector<std::string> accounts;
    while (sqlite3_step(orders) == SQLITE_ROW) {
      readRecord(orders, 2, &k, *kass);
      if (k.SPISANO == 0 || k.DATEX < kFirstDay) continue;
      WorkFileRecord w{};
      w.VKOLVO = Decimal(k.DATEX.number());
      w.PKOLVO = Decimal(k.NOMER);
      w.RKOLVO = Decimal(k.POTREB);
      w.PLUS = k.SUMMA;
      w.RSCLAD = Decimal(k.ACTIONX);
      w.COUNT = k.LIZ;
      if (!k.KS.isBlank()) {
        const std::string account = k.KS.str();
        auto at = std::find(accounts.begin(), accounts.end(), account);
        if (at == accounts.end()) at = accounts.insert(accounts.end(), account);
        w.RNAL = Decimal(long(at - accounts.begin()) + 1);
      }
      out.add(w);
    }
    sqlite3_finalize(orders);
    out.commit();
    sqlite3_stmt* party = db.prepare(RawConnection::selectBy(*clients, "NOMER", CLI::BY_NUMBER));
    ClientsRecord c;
    const long rows = out.readBack("VKOLVO,RSCLAD DESC,PKOLVO,_id", [&](const WorkFileRecord& w) {
      readOne(party, Long(Decimal(w.RKOLVO).toDouble()), c, *clients);
    });
    sqlite3_finalize(party);
    db.exec("COMMIT");
    if (rows != documents) std::abort();
    state.SetIterationTime(secondsSince(start));
  }
  db.close();
}

void BM_PaymentState_Raw(benchmark::State& state) {
  world();
  const int documents = int(state.range(0));
  const Date end = periodEnd(documents);
  RawConnection db;
  db.open();
  const auto shet = tableSql(ShetTable), kass = tableSql(KassTable), bank = tableSql(BankTable),
             clients = tableSql(ClientsTable), vid = tableSql(VidTable);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    db.exec("BEGIN");
    RawWork out;
    sqlite3_stmt* docs = db.prepare("SELECT " + shet->selectList + " FROM " + shet->table +
                                    " WHERE ACTIONX=1 AND DATEX>=?1 AND DATEX<=?2 AND " +
                                    shet->keyCondition[SHE::BY_DATE] + " ORDER BY ACTIONX,DATEX");
    sqlite3_bind_int64(docs, 1, kFirstDay.number());
    sqlite3_bind_int64(docs, 2, end.number());
    sqlite3_stmt* cash = db.prepare("SELECT " + kass->selectList + " FROM " + kass->table + " WHERE SHET=?1 AND " +
                                    kass->keyCondition[KAS::BY_SHET] + " ORDER BY SHET,DATEX,NOMER,_id");
    sqlite3_stmt* statements = db.prepare("SELECT " + bank->selectList + " FROM " + bank->table +
                                          " WHERE SHET=?1 AND " + bank->keyCondition[BAN::BY_SHET] +
                                          " ORDER BY SHET,DATEX,NOMER,_id");
    sqlite3_stmt* party = db.prepare(RawConnection::selectBy(*clients, "NOMER", CLI::BY_NUMBER));
    ShetRecord s;
    KassRecord k;
    BankRecord b;
    ClientsRecord c;
    while (sqlite3_step(docs) == SQLITE_ROW) {
      readRecord(docs, 2, &s, *shet);
      if (s.SPISANO == 0) continue;
      Decimal byCash, byBank;
      sqlite3_bind_int64(cash, 1, s.NUMBER);
      while (sqlite3_step(cash) == SQLITE_ROW) {
        readRecord(cash, 2, &k, *kass);
        if (k.SPISANO != 0) byCash += k.ACTIONX == s.ACTIONX ? -k.SUMMA.value() : k.SUMMA.value();
      }
      sqlite3_reset(cash);
      sqlite3_bind_int64(statements, 1, s.NUMBER);
      while (sqlite3_step(statements) == SQLITE_ROW) {
        readRecord(statements, 2, &b, *bank);
        if (b.PROVODKA != 0) byBank += b.ACTIONX == s.ACTIONX ? -b.S1.value() : b.S1.value();
      }
      sqlite3_reset(statements);
      WorkFileRecord w{};
      w.NUMBER = s.NUMBER;
      w.DATE = s.DATEX.number();
      w.PAY = s.NOMER;
      w.POTREB = s.POTREB;
      w.VID = s.VID;
      w.MINUS = byCash;
      w.PLUS = byBank;
      if (readOne(party, s.POTREB, c, *clients)) w.NAME = c.PAY.str();
      out.add(w);
    }
    for (sqlite3_stmt* st : {docs, cash, statements}) sqlite3_finalize(st);
    out.commit();
    sqlite3_stmt* document = db.prepare(RawConnection::selectBy(*shet, "NUMBER", SHE::BY_NUMBER));
    sqlite3_stmt* kind = db.prepare(RawConnection::selectBy(*vid, "NUMBER", VID::BY_NUMBER));
    VidRecord v;
    const long rows = out.readBack("NAME,POTREB,DATE,PAY,_id", [&](const WorkFileRecord& w) {
      readOne(party, w.POTREB, c, *clients);
      readOne(document, w.NUMBER, s, *shet);
      readOne(kind, w.VID, v, *vid);
    });
    for (sqlite3_stmt* st : {party, document, kind}) sqlite3_finalize(st);
    db.exec("COMMIT");
    if (rows != documents) std::abort();
    state.SetIterationTime(secondsSince(start));
  }
  db.close();
}

// The rows of one table of the search: walked in `order` over the period,
// each written as the search's row.
template <class R>
long searchTable(RawConnection& db, RawWork& out, const TableDesc& desc, const std::string& where,
                 const std::string& order, int key, Long from, Long to,
                 const std::function<bool(const R&, WorkFileRecord&)>& row) {
  const auto t = tableSql(desc);
  const std::string& condition = t->keyCondition[size_t(key)];
  sqlite3_stmt* st = db.prepare("SELECT " + t->selectList + " FROM " + t->table + " WHERE " + where +
                                (condition.empty() ? "" : " AND " + condition) + " ORDER BY " + order);
  sqlite3_bind_int64(st, 1, from);
  sqlite3_bind_int64(st, 2, to);
  R r;
  long rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    readRecord(st, 2, &r, *t);
    WorkFileRecord w{};
    if (!row(r, w)) continue;
    out.add(w);
    ++rows;
  }
  sqlite3_finalize(st);
  return rows;
}

template <class R>
void payment(const R& r, Byte type, Decimal amount, bool posted, Byte action, const std::string& note, Long mark,
             WorkFileRecord& w) {
  w.TYPE = type;
  w.NUMBER = r.NUMBER;
  w.COUNT = r.NOMER;
  w.DATE = r.DATEX.number();
  w.PAY = r.PAY;
  w.POTREB = r.POTREB;
  w.VID = r.VID;
  w.PSUMMA = amount.toDouble();
  w.FOBOROT = posted ? 1 : 0;
  w.ACTION = action;
  w.NAME = note;
  w.DATEI = mark;
}

void BM_DocumentSearch_Raw(benchmark::State& state) {
  world();
  const int documents = int(state.range(0));
  const Date end = periodEnd(documents);
  RawConnection db;
  db.open();
  const char* byDate = "DATEX>=?1 AND DATEX<=?2";
  const char* dateOrder = "DATEX,NOMER,_id";
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    db.exec("BEGIN");
    RawWork out;
    long rows = 0;
    rows += searchTable<PlatRecord>(db, out, PlatTable, byDate, dateOrder, PLA::BY_DATE, kFirstDay.number(),
                                    end.number(), [](const PlatRecord& p, WorkFileRecord& w) {
                                      payment(p, 1, p.S1.value(), !p.D_BANK.isNull(), 1, p.NP.str(), 0, w);
                                      return true;
                                    });
    rows += searchTable<BankRecord>(db, out, BankTable, byDate, dateOrder, BAN::BY_DATE, kFirstDay.number(),
                                    end.number(), [](const BankRecord& b, WorkFileRecord& w) {
                                      payment(b, 2, b.S1.value(), b.PROVODKA != 0, b.ACTIONX, b.REMARK.str(),
                                              b.MARK, w);
                                      return true;
                                    });
    rows += searchTable<KassRecord>(db, out, KassTable, byDate, dateOrder, KAS::BY_DATE, kFirstDay.number(),
                                    end.number(), [](const KassRecord& k, WorkFileRecord& w) {
                                      payment(k, 3, k.SUMMA.value(), k.SPISANO != 0, k.ACTIONX, k.OSNOVA_1.str(),
                                              k.MARK, w);
                                      return true;
                                    });
    rows += searchTable<FallRecord>(db, out, FallTable, byDate, dateOrder, FAL::BY_DATE, kFirstDay.number(),
                                    end.number(), [](const FallRecord& d, WorkFileRecord& w) {
                                      payment(d, 4, d.S1.value(), d.PROVODKA != 0, d.ACTIONX, d.REMARK.str(),
                                              d.MARK, w);
                                      return true;
                                    });
    const Date first = kFirstDay;
    rows += searchTable<ShetRecord>(db, out, ShetTable, "YEAR>=?1 AND YEAR<=?2", "YEAR,ACTIONX,NOMER,_id",
                                    SHE::BY_YEAR, first.year(), end.year(),
                                    [&](const ShetRecord& s, WorkFileRecord& w) {
                                      if (s.DATEX < first || s.DATEX > end) return false;
                                      payment(s, 5, s.S1.value(), s.SPISANO != 0, s.ACTIONX, s.OSNOVA.str(), 0, w);
                                      return true;
                                    });
    out.commit();
    db.exec("COMMIT");
    if (rows != 3L * documents) std::abort();
    state.SetIterationTime(secondsSince(start));
  }
  db.close();
}

#define SIZES ->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
BENCHMARK(BM_CashBook_Program) SIZES;
BENCHMARK(BM_CashBook_Raw) SIZES;
BENCHMARK(BM_PaymentState_Program) SIZES;
BENCHMARK(BM_PaymentState_Raw) SIZES;
BENCHMARK(BM_DocumentSearch_Program) SIZES;
BENCHMARK(BM_DocumentSearch_Raw) SIZES;

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "Program", "Raw"); }
