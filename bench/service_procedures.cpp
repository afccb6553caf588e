// The service procedures with the program's tables on a PostgreSQL server of
// the bench's own (tests/support/pg_server.h) beside the same procedures on
// the file, in the same run, on a busy shop's year (bench/busy_shop.h):
//
//   restore  LoadBase of the world's backup into an empty place
//   recalc   ReCalcSclad over the world with every goods item's stock off,
//            and a tenth of the documents' paid sums and their lines' move
//            dates cleared
//   recheck  ReCalcSclad again over what it put right: nothing to write
//
// The recalculation's reference on the server is what a good SQL programmer
// sends it for the same result on a kept libpq connection: one transaction
// of three UPDATEs (the lines' move dates, the goods' stock summed from the
// posted lines, the documents' paid sums from the posted payments), each
// writing only what differs.
//   erase    Erase_Document of the cash orders, bank statements and stock
//            documents of the year's first half
//   import   ImportDbf of a dBase file of 10 000 new goods items, names of
//            units, categories, kinds and makers among them new
//
// Each run in a process of its own on a copy of the world (a copied file, a
// database made from the world's as its template), the sides taking turns;
// what each run leaves (the tables' counts, the stock and the paid sums
// added up) must be the same on both sides. Printed: each side's median,
// the server's over the file's, the reference's median where there is one,
// the program's processor time on each side, the server's round trips, and
// the machine's load (one minute's average) when the procedure's runs began
// and ended.
//
// Goal: each procedure on the server within twice its time on the file.
//
//   bench_service_procedures [--size N] [--runs R] [procedures]
// N documents (100 000), R runs of each side (3); the procedures named (as
// "recalc,erase"), else all.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_world.h"
#include "bench/child_process.h"
#include "bench/busy_shop.h"
#include "bench/elapsed.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "platform/runtime/thread.h"
#include "platform/store/pg_connection.h"
#include "platform/ui/backend.h"
#include "platform/ui/driver.h"
#include "platform/ui/messages.h"
#include "service/dbase_exchange.h"
#include "service/dbase_file.h"
#include "service/erase_documents.h"
#include "service/load_base.h"
#include "service/recalc_stock.h"
#include "service/save_base.h"
#include "tests/support/pg_server.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/thread_one.h"

namespace {

namespace fs = std::filesystem;

constexpr int kImported = 10'000;

int gSize = 100'000;
int gRuns = 3;
fs::path gBase;

// What a run leaves: every table a procedure writes counted, the stock and
// the paid sums added up.
struct Digest {
  int64_t goods = 0, documents = 0, lines = 0, orders = 0, statements = 0, units = 0;
  char stock[48] = {}, paid[48] = {};
  bool operator==(const Digest& o) const {
    return goods == o.goods && documents == o.documents && lines == o.lines && orders == o.orders &&
           statements == o.statements && units == o.units && std::strcmp(stock, o.stock) == 0 &&
           std::strcmp(paid, o.paid) == 0;
  }
};

struct Figures {
  double seconds = 0, cpu = 0;  // the run's wall time; the program's processor time in it
  uint64_t roundTrips = 0;
  Digest digest;
};

double load() {
  std::ifstream in("/proc/loadavg");
  double one = 0;
  in >> one;
  return one;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::error_code ignored;
  fs::remove_all(gBase, ignored);
  stopTestServer();
  std::_Exit(1);
}

// Runs `work` in a process of its own and answers what it wrote back.
Figures inChild(const std::function<Figures()>& work) {
  std::string failure;
  if (std::optional<Figures> f = runInChild(work, failure)) return *f;
  fail("a run's process failed: " + failure);
}

ui::HeadlessBackend& backend() {
  static ui::HeadlessBackend* b = new ui::HeadlessBackend;  // runtime threads may use it at exit
  return *b;
}

// The program as its frame has it, in `folder` (its tables on `server` when
// given): settings of the run's own, the headless windows, thread one
// passed.
void enterAsProgram(const fs::path& folder, const ServerAddress* server) {
  if (server) useServerStore(*server);
  fs::create_directories(folder);
  fs::current_path(folder);
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
  InstallThreadDictionary();
  ui::setBackend(&backend());
  PassThreadOne();
}

uint64_t roundTrips() { return PgConnection::processRoundTrips(); }

// The processor time of every thread of the process: on a server, the
// program's own share of a run.
double cpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int messageBox() {
  for (auto& w : backend().screen().windows())
    if (w.kind == ui::WindowKind::Message) return w.id;
  return 0;
}

// Waits for the thread `t` to end, answering the warning yes and the
// information an import ends with; any other box fails the run.
void waitAnswering(ui::Driver& driver, int t) {
  while (driver.waitUntil([&] { return !threadAlive(t) || messageBox() != 0; }) && threadAlive(t)) {
    const int b = messageBox();
    if (!b) continue;
    const ui::WindowSpec box = driver.window(b);
    if (box.title == "Предупреждение") driver.answer(b, ui::button::Yes);
    else if (box.title == "Информация") driver.answer(b, ui::button::Ok);
    else fail("the run said: " + driver.messageText(b));
    driver.waitClosed(b);
  }
  if (threadAlive(t)) fail("the run did not end");
}

// A window procedure run as its menu starts it, `settle` filling its window
// `title` before "Да": the seconds from "Да" to the procedure's end.
double runWindow(void (*procedure)(), const char* title,
                 const std::function<void(ui::Driver&, int)>& settle) {
  ui::Driver driver(backend(), std::chrono::minutes(30));
  const int t = startThread([procedure] { procedure(); });
  const int win = driver.waitWindow(title);
  if (settle) settle(driver, win);
  const auto start = std::chrono::steady_clock::now();
  driver.press(win, "?OKBUTTON");
  waitAnswering(driver, t);
  return secondsSince(start);
}

// A procedure, or any work, on a thread of its own: the seconds until it
// ended.
double runThread(Procedure work) {
  ui::Driver driver(backend(), std::chrono::minutes(30));
  const auto start = std::chrono::steady_clock::now();
  const int t = startThread(std::move(work), kProcedureStack);
  waitAnswering(driver, t);
  return secondsSince(start);
}

Digest digest() {
  Digest d;
  const int t = startThread([&d] {
    auto count = [](TableAccessBase& t) {
      TableOpen open(t);
      return t.file().records();
    };
    auto sum = [](TableAccessBase& t, int field, char* into) {
      TableOpen open(t);
      t.file().setOrder(-1);
      Decimal total;
      must(t.file().sumInRange(field, total));
      std::snprintf(into, 48, "%s", total.toString().c_str());
    };
    d.goods = count(Tovar());
    d.documents = count(Shet());
    d.lines = count(Spisok());
    d.orders = count(Kass());
    d.statements = count(Bank());
    d.units = count(Ediniza());
    sum(Tovar(), TOV::KOLVO, d.stock);
    sum(Shet(), SHE::SOPLATA, d.paid);
    closeThreadDatabases();
  });
  while (threadAlive(t)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return d;
}

// ---- the places: the world's file and database, and copies of them ----------

struct Place {
  fs::path folder;
  std::optional<ServerAddress> server;
};

PGconn* maintenance() {
  static std::unique_ptr<PgConnection> c;
  if (!c) {
    int rc;
    std::string message;
    c = PgConnection::open(testServer().address(), rc, message);
    if (!c) fail("no maintenance connection: " + message);
  }
  return c->handle();
}

void serverExec(PGconn* conn, const std::string& sql) {
  PGresult* r = PQexec(conn, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  const std::string why = PQresultErrorMessage(r);
  PQclear(r);
  if (!ok) fail(sql + ": " + why);
}

void fileExec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    fail(sql + ": " + sqlite3_errmsg(db));
  sqlite3_close(db);
}

// SQL on a place's tables, written once for both engines.
void placeExec(const Place& p, const std::string& sql) {
  if (!p.server) return fileExec(p.folder / kDatabaseFileName, sql);
  int rc;
  std::string message;
  auto c = PgConnection::open(*p.server, rc, message);
  if (!c) fail("no connection: " + message);
  serverExec(c->handle(), toServerSql(sql).sql);
  serverExec(c->handle(), "ANALYZE");
}

int gCopies = 0;

// A copy of `world` (an empty place when none).
Place copyOf(const Place* world, bool server) {
  Place p;
  p.folder = gBase / ("run" + std::to_string(++gCopies));
  fs::create_directories(p.folder);
  if (server) {
    const std::string name = "bench_copy_" + std::to_string(gCopies);
    if (!world) return {p.folder, testServer().freshDatabase()};
    serverExec(maintenance(), "CREATE DATABASE " + name + " TEMPLATE " + world->server->database);
    p.server = testServer().address(name);
  } else if (world) {
    // What the world's last writer left in its log goes into the file first.
    fileExec(world->folder / kDatabaseFileName, "PRAGMA wal_checkpoint(TRUNCATE)");
    fs::copy_file(world->folder / kDatabaseFileName, p.folder / kDatabaseFileName);
  }
  return p;
}

void drop(const Place& p) {
  std::error_code ignored;
  fs::remove_all(p.folder, ignored);
  if (p.server && p.server->database.rfind("bench_copy_", 0) == 0)
    serverExec(maintenance(), "DROP DATABASE " + p.server->database);
}

// ---- the procedures ------------------------------------------------------------

struct ServiceRun {
  const char* name;
  double (*run)();
  const Place* worlds;  // what a run begins from, the file's and the server's; none: an empty place
  double (*reference)(PGconn*) = nullptr;  // the same on the server in SQL, where written
};

fs::path backupFile() { return gBase / "world.backup"; }
fs::path importFile() { return gBase / "goods.dbf"; }

Place gWorld[2], gStale[2], gRight[2];  // [0] the file, [1] the server

double restore() {
  return runThread([] { LoadBase({.fileName = backupFile().string()}); });
}

double recalc() { return runWindow(ReCalcSclad, "Выполнить перерасчет остатков ?", {}); }

double erase() {
  return runWindow(Erase_Document, "Выполнить удаление документов ?", [](ui::Driver& d, int win) {
    d.set(win, "?LOC:DATE_S", "01.01.06");
    d.set(win, "?LOC:DATE_E", "30.06.06");
    for (const char* kind : {"?LOC:KASS", "?LOC:SHET", "?LOC:BANK"}) d.press(win, kind);
    d.set(win, "?LOC:PASSWORD", "Rk4H9WQ6Xn");
  });
}

double import() {
  return runThread([] {
    ExchangeProgress progress{.range = [](long) {}, .value = [](long) {}};
    ImportDbf(ExchangeKind::Goods, importFile().string(), true, progress);
  });
}

// The recalculation in SQL: the move dates of the lines of posted documents
// (a goods line) and of unposted ones (any line), the stock summed from the
// posted documents' goods lines, the paid sums from the posted payments,
// each run against the goods (a receipt order for an issue) counted plus.
double recalcReference(PGconn* conn) {
  static const char* const kStatements[] = {
      "UPDATE \"Spisok\" s SET _v = s._v + 1, \"D_MOVE\" = CASE WHEN d.\"SPISANO\" <> 0 THEN d.\"DATE_N\" "
      "ELSE 0 "
      "END FROM \"Shet\" d WHERE d.\"NUMBER\" = s.\"NUMBER\" AND (d.\"SPISANO\" = 0 OR s.\"TOVAR\" <> 0) AND "
      "s.\"D_MOVE\" <> CASE WHEN d.\"SPISANO\" <> 0 THEN d.\"DATE_N\" ELSE 0 END",
      "UPDATE \"Tovar\" t SET _v = t._v + 1, \"KOLVO\" = x.stock FROM (SELECT t2._id, coalesce(q.stock, 0) "
      "AS "
      "stock FROM \"Tovar\" t2 LEFT JOIN (SELECT s.\"TOVAR\" AS goods, sum(CASE WHEN d.\"ACTIONX\" = 1 THEN "
      "-s.\"KOLVO\" ELSE s.\"KOLVO\" END) AS stock FROM \"Spisok\" s JOIN \"Shet\" d ON d.\"NUMBER\" = "
      "s.\"NUMBER\" WHERE d.\"SPISANO\" <> 0 AND s.\"TOVAR\" <> 0 GROUP BY s.\"TOVAR\") q ON q.goods = "
      "t2.\"NUMBER\") x WHERE x._id = t._id AND t.\"KOLVO\" <> x.stock",
      "UPDATE \"Shet\" d SET _v = d._v + 1, \"SOPLATA\" = x.paid FROM (SELECT d2._id, coalesce(p.paid, 0) AS "
      "paid FROM \"Shet\" d2 LEFT JOIN (SELECT y.document, sum(y.amount) AS paid FROM (SELECT k.\"SHET\" AS "
      "document, CASE WHEN k.\"ACTIONX\" = d3.\"ACTIONX\" THEN -k.\"SUMMA\" ELSE k.\"SUMMA\" END AS amount "
      "FROM \"Kass\" k JOIN \"Shet\" d3 ON d3.\"NUMBER\" = k.\"SHET\" WHERE k.\"SPISANO\" <> 0 UNION ALL "
      "SELECT b.\"SHET\", CASE WHEN b.\"ACTIONX\" = d3.\"ACTIONX\" THEN -b.\"S1\" ELSE b.\"S1\" END FROM "
      "\"Bank\" b JOIN \"Shet\" d3 ON d3.\"NUMBER\" = b.\"SHET\" WHERE b.\"PROVODKA\" <> 0) y GROUP BY "
      "y.document) p ON p.document = d2.\"NUMBER\") x WHERE x._id = d._id AND d.\"SOPLATA\" <> x.paid"};
  const auto start = std::chrono::steady_clock::now();
  serverExec(conn, "BEGIN");
  for (const char* sql : kStatements) serverExec(conn, sql);
  serverExec(conn, "COMMIT");
  return secondsSince(start);
}

const ServiceRun kProcedures[] = {{"restore", restore, nullptr},
                                  {"recalc", recalc, gStale, recalcReference},
                                  {"recheck", recalc, gRight},
                                  {"erase", erase, gWorld},
                                  {"import", import, gWorld}};

// The reference on the server's copy `place`, a connection of its own kept
// open (its set-up not timed); what it left read by the program.
Figures runReference(const ServiceRun& p, const Place& place) {
  return inChild([&] {
    int rc;
    std::string message;
    auto connection = PgConnection::open(*place.server, rc, message);
    if (!connection) fail("no reference connection: " + message);
    Figures f;
    f.seconds = p.reference(connection->handle());
    connection.reset();
    enterAsProgram(place.folder, &*place.server);
    f.digest = digest();
    return f;
  });
}

Figures runOn(const ServiceRun& p, const Place& place) {
  return inChild([&] {
    enterAsProgram(place.folder, place.server ? &*place.server : nullptr);
    SetWorkDate(Date::fromYmd(2007, 3, 1));
    Figures f;
    const uint64_t trips = roundTrips();
    const double cpu = cpuSeconds();
    f.seconds = p.run();
    f.cpu = cpuSeconds() - cpu;
    f.roundTrips = roundTrips() - trips;
    f.digest = digest();
    return f;
  });
}

// ---- the worlds -----------------------------------------------------------------

void makeWorlds() {
  const auto start = std::chrono::steady_clock::now();
  gWorld[0].folder = gBase / "world";
  inChild([] {
    enterAsProgram(gWorld[0].folder, nullptr);
    const int t = startThread([] {
      InitDictionary();
      LoadSetUp();
      FillBusyShop(BusyShop{.documents = gSize});
      // A unit the backup carries whatever it does with one of a short
      // name alone.
      auto& units = Ediniza();
      units.clear();
      units.rec.NUMBER = 1;
      must(units.tryFetch(EDI::BY_NUMBER));
      units.rec.FULLNAME = "штука";
      must(units.tryUpdate());
    });
    while (threadAlive(t)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    runThread(
        [] { SaveBase({.fileName = backupFile().string(), .built = Date(Long(45678)), .storageKind = 1}); });
    return Figures{};
  });
  gWorld[1] = copyOf(nullptr, true);
  inChild([] {
    enterAsProgram(gWorld[1].folder, &*gWorld[1].server);
    restore();
    return Figures{};
  });
  std::fprintf(stderr, "%d documents made on the file and restored on the server in %.0f s\n", gSize,
               secondsSince(start));
  // Stock that the documents do not give, and a tenth of the documents'
  // paid sums and move dates cleared.
  for (int side : {0, 1}) {
    gStale[side] = copyOf(&gWorld[side], side == 1);
    placeExec(gStale[side], "UPDATE \"Shet\" SET \"SOPLATA\"=0 WHERE \"NUMBER\"%10=3");
    placeExec(gStale[side], "UPDATE \"Spisok\" SET \"D_MOVE\"=0 WHERE \"NUMBER\"%10=3");
    gRight[side] = copyOf(&gStale[side], side == 1);
    inChild([side] {
      enterAsProgram(gRight[side].folder, side == 1 ? &*gRight[side].server : nullptr);
      recalc();
      return Figures{};
    });
  }
  // New goods, some of them of units, categories, kinds and makers that are
  // not there yet.
  DbfWriter out(importFile().string(), DbfLayout(ExchangeKind::Goods));
  if (!out.create()) fail(out.error());
  for (int i = 0; i < kImported; ++i) {
    std::vector<DbfValue> values;
    for (const DbfField& f : DbfLayout(ExchangeKind::Goods)) {
      const std::string field = f.name;
      DbfValue v;
      if (field == "NAME")
        v.text = "Новый товар " + std::to_string(i) + ", упаковка " + std::to_string(i % 7);
      else if (field == "ED") v.text = i % 3 ? "шт" : "упак. " + std::to_string(i % 20);
      else if (field == "SCLAD") v.text = "Категория " + std::to_string(i % 15);
      else if (field == "TVID") v.text = "Вид " + std::to_string(i % 10);
      else if (field == "MADE") v.text = "Завод № " + std::to_string(i % 25);
      else if (field == "ARTICUL") v.text = "А-" + std::to_string(100000 + i);
      else if (field == "Price") v.number = Decimal::fromUnits(1000 + i, 2);
      else if (field == "Valuta") v.number = Decimal(2);
      else if (field == "NDS") v.number = Decimal(20);
      else if (f.type == 'N') v.number = Decimal(0);
      values.push_back(v);
    }
    if (!out.append(values)) fail(out.error());
  }
  if (!out.finish()) fail(out.error());
}

}  // namespace

int main(int argc, char** argv) {
  std::string filter;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) gSize = std::atoi(argv[++i]);
    else if (a == "--runs" && i + 1 < argc) gRuns = std::atoi(argv[++i]);
    else filter = a;
  }
  static ScratchFolder* base = new ScratchFolder("bench-service");  // removed below, not at exit
  gBase = base->path();
  makeWorlds();
  std::printf("%-8s %9s %10s %10s %7s %10s %10s %10s %12s %12s\n", "size", "procedure", "file", "server",
              "ratio", "server_sql", "file_cpu", "server_cpu", "round_trips", "load");
  for (const ServiceRun& p : kProcedures) {
    if (!filter.empty() && filter.find(p.name) == std::string::npos) continue;
    // The file, the server, and the reference on the server where there is one.
    const int sides = p.reference ? 3 : 2;
    std::vector<double> seconds[3], cpu[3];
    Figures last[3];
    uint64_t trips = 0;
    const double loadBefore = load();
    for (int run = 0; run < gRuns; ++run)
      for (int k = 0; k < sides; ++k) {
        const int side = (k + run) % sides;  // who goes first moves on each round
        const Place place = copyOf(p.worlds ? &p.worlds[std::min(side, 1)] : nullptr, side >= 1);
        last[side] = side == 2 ? runReference(p, place) : runOn(p, place);
        drop(place);
        seconds[side].push_back(last[side].seconds);
        cpu[side].push_back(last[side].cpu);
        if (side == 1) trips = last[side].roundTrips;
      }
    auto said = [](const Digest& d) {
      return "goods " + std::to_string(d.goods) + ", documents " + std::to_string(d.documents) + ", lines " +
             std::to_string(d.lines) + ", orders " + std::to_string(d.orders) + ", statements " +
             std::to_string(d.statements) + ", units " + std::to_string(d.units) + ", stock " + d.stock +
             ", paid " + d.paid;
    };
    for (int side = 1; side < sides; ++side)
      if (!(last[0].digest == last[side].digest))
        fail(std::string(p.name) + ": the sides differ:\n file   " + said(last[0].digest) + "\n " +
             (side == 1 ? "server " : "SQL    ") + said(last[side].digest));
    auto median = [](std::vector<double> v) {
      std::sort(v.begin(), v.end());
      return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const double file = median(seconds[0]), server = median(seconds[1]);
    char loads[32], reference[16] = "-";
    std::snprintf(loads, sizeof loads, "%.1f-%.1f", loadBefore, load());
    if (p.reference) std::snprintf(reference, sizeof reference, "%.2fs", median(seconds[2]));
    std::printf("%-8d %9s %9.2fs %9.2fs %6.2fx %10s %9.2fs %9.2fs %12llu %12s\n", gSize, p.name, file, server,
                server / file, reference, median(cpu[0]), median(cpu[1]), (unsigned long long)trips, loads);
    std::fflush(stdout);
  }
  std::error_code ignored;
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(gBase, ignored);
  stopTestServer();
  std::fflush(nullptr);
  std::_Exit(0);
}
