// Posting a stock document of 10,000 lines over 100 goods items with the
// program's tables on a PostgreSQL server of the bench's own (a Unix
// socket), against what a good SQL programmer sends the same server for
// the same result on a kept libpq connection: one transaction of three
// statements, the goods' stock moved by the lines summed per item, the
// lines given their move date, the document marked. Each iteration flips
// the document (posts, then undoes), as the program does; the program on
// the embedded file is timed in the same run beside them (Posting_File).
// Before anything is timed, a post by either side is checked to leave the
// same stock, the same lines moved and the same document.
//
// The program's round trips to the server for one posting are printed
// (round_trips): on a server across a network each costs its latency.
//
// Goal: the posting within twice the reference.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "bench/posting_document.h"
#include "core/tables.h"
#include "documents/rules/stock_posting.h"
#include "platform/store/pg_connection.h"
#include "tests/support/pg_server.h"

namespace {

constexpr int kLines = 10'000;
constexpr int kGoods = 100;

// The reference's statements, prepared once: $1 the document, $2 the move
// date (0 when undoing), $3 the sign of the goods' move.
struct Statement {
  const char* name;
  const char* sql;
  int parameters;
};
const Statement kStatements[] = {
    {"move_goods",
     "UPDATE \"Tovar\" t SET _v=t._v+1,\"KOLVO\"=t.\"KOLVO\"+$3*s.q FROM (SELECT \"TOVAR\",sum(\"KOLVO\") q "
     "FROM \"Spisok\" WHERE \"NUMBER\"=$1 GROUP BY \"TOVAR\") s WHERE t.\"NUMBER\"=s.\"TOVAR\"",
     3},
    {"mark_lines", "UPDATE \"Spisok\" SET _v=_v+1,\"D_MOVE\"=$2 WHERE \"NUMBER\"=$1", 2},
    {"mark_document",
     "UPDATE \"Shet\" SET _v=_v+1,\"SPISANO\"=CASE WHEN $2::bigint<>0 THEN 1 ELSE 0 END WHERE \"NUMBER\"=$1",
     2},
};

// A program's thread whose tables lie on the server: it runs what it is
// handed, one job at a time, and the caller waits for each.
class ServerThread {
 public:
  ServerThread() {
    startThread([this] {
      std::unique_lock lock(mutex_);
      while (!stop_) {
        changed_.wait(lock, [&] { return stop_ || job_; });
        if (!job_) continue;
        lock.unlock();
        job_();
        lock.lock();
        job_ = nullptr;
        changed_.notify_all();
      }
      closeThreadDatabases();
      stopped_ = true;
      changed_.notify_all();
    });
  }
  ~ServerThread() {
    std::unique_lock lock(mutex_);
    stop_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return stopped_; });
  }
  void run(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    job_ = std::move(job);
    changed_.notify_all();
    changed_.wait(lock, [&] { return !job_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool stop_ = false, stopped_ = false;
};

// What a posting leaves: the goods' stock added up, the lines with a move
// date, and whether the document is marked posted.
struct Left {
  int64_t stock = 0, moved = 0, posted = 0;
  bool operator==(const Left&) const = default;
};

int64_t queryNumber(PGconn* conn, const std::string& sql) {
  PGresult* r = PQexec(conn, sql.c_str());
  if (PQresultStatus(r) != PGRES_TUPLES_OK || PQntuples(r) != 1) {
    std::fprintf(stderr, "%s\n%s\n", PQresultErrorMessage(r), sql.c_str());
    std::abort();
  }
  const int64_t v = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
  PQclear(r);
  return v;
}

struct World : TablesWorld {
  World() : TablesWorld("bench-server-posting") {
    fileDocument = MakePostingDocument(kLines, kGoods);
    address = testServer().freshDatabase();
    server.emplace();
    onServer([&] {
      LoadSetUp();
      serverDocument = MakePostingDocument(kLines, kGoods);
    });
    int rc;
    std::string message;
    reference = PgConnection::open(address, rc, message);
    if (!reference || reference->exec("ANALYZE") != SQLITE_OK) {
      std::fprintf(stderr, "no bench database: %s\n", message.c_str());
      std::abort();
    }
    for (const Statement& st : kStatements) {
      const Oid bigints[] = {20, 20, 20};  // every parameter a bigint, whichever a statement names
      PGresult* r = PQprepare(reference->handle(), st.name, st.sql, st.parameters, bigints);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s\n%s\n", PQresultErrorMessage(r), st.sql);
        std::abort();
      }
      PQclear(r);
    }
  }

  // Runs `job` on the server's thread. Where the tables lie is the
  // process's choice, made when a table opens (a posting opens some): the
  // server while the job runs, the file otherwise.
  void onServer(const std::function<void()>& job) {
    useServerStore(address);
    server->run(job);
    useFileStore();
  }

  // The program posts (or undoes) the document `number` on this thread.
  static void programPosting(Long number) {
    Shet().clear();
    Shet().rec.NUMBER = number;
    must(Shet().tryFetch(SHE::BY_NUMBER));
    if (MoveDocument({}, nullptr) != PostingOutcome::Done) std::abort();
  }

  // The reference posts or undoes the server's document.
  void referencePosting(bool posting) {
    PGconn* conn = reference->handle();
    const std::string number = std::to_string(serverDocument);
    const std::string day = posting ? std::to_string(Date::fromYmd(2007, 11, 5).number()) : "0";
    const char* sign = posting ? "-1" : "1";
    const char* values[] = {number.c_str(), day.c_str(), sign};
    PQclear(PQexec(conn, "BEGIN READ WRITE"));
    for (const Statement& st : kStatements) {
      PGresult* r = PQexecPrepared(conn, st.name, st.parameters, values, nullptr, nullptr, 0);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s: %s\n", st.name, PQresultErrorMessage(r));
        std::abort();
      }
      PQclear(r);
    }
    PQclear(PQexec(conn, "COMMIT"));
  }

  Left left() {
    PGconn* conn = reference->handle();
    const std::string number = std::to_string(serverDocument);
    return {queryNumber(conn, "SELECT coalesce(sum(\"KOLVO\"),0) FROM \"Tovar\""),
            queryNumber(conn,
                        "SELECT count(*) FROM \"Spisok\" WHERE \"NUMBER\"=" + number + " AND \"D_MOVE\"<>0"),
            queryNumber(conn, "SELECT \"SPISANO\" FROM \"Shet\" WHERE \"NUMBER\"=" + number)};
  }

  // Both sides' post leaves the same, and each undo the world as it was.
  void check() {
    const Left before = left();
    onServer([&] { programPosting(serverDocument); });
    const Left program = left();
    onServer([&] { programPosting(serverDocument); });
    const Left undone = left();
    referencePosting(true);
    const Left reference = left();
    referencePosting(false);
    if (!(program == reference) || !(undone == before) || !(left() == before) || program.posted != 1) {
      std::fprintf(stderr,
                   "the sides differ: program stock %lld, %lld lines moved; reference stock %lld, %lld lines "
                   "moved\n",
                   (long long)program.stock, (long long)program.moved, (long long)reference.stock,
                   (long long)reference.moved);
      std::abort();
    }
  }

  Long fileDocument = 0, serverDocument = 0;
  ServerAddress address;
  std::optional<ServerThread> server;
  std::unique_ptr<PgConnection> reference;
};

World& world() {
  static bool checked = false;
  World& w = TheWorld<World>();
  if (!checked) w.check(), checked = true;
  return w;
}

void BM_Posting_Program(benchmark::State& state) {
  World& w = world();
  uint64_t trips = 0;
  for (auto _ : state) {
    double elapsed = 0;
    w.onServer([&] {
      const auto* pg = dynamic_cast<const PgConnection*>(&Shet().file().database()->connection());
      if (!pg) std::abort();
      const uint64_t before = pg->roundTrips();
      const auto start = std::chrono::steady_clock::now();
      World::programPosting(w.serverDocument);
      elapsed = secondsSince(start);
      trips = pg->roundTrips() - before;
    });
    state.SetIterationTime(elapsed);
  }
  state.counters["round_trips"] = double(trips);
}
// Two runs (a post and its undo): a run takes a minute or more where each line costs round trips.
BENCHMARK(BM_Posting_Program)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Posting_Reference(benchmark::State& state) {
  World& w = world();
  bool posting = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    w.referencePosting(posting);
    state.SetIterationTime(secondsSince(start));
    posting = !posting;
  }
  state.counters["round_trips"] = 5;  // BEGIN, the three statements, COMMIT
}
BENCHMARK(BM_Posting_Reference)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// The program on the embedded file, on the bench's own thread.
void BM_Posting_File(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    World::programPosting(w.fileDocument);
    state.SetIterationTime(secondsSince(start));
  }
}
BENCHMARK(BM_Posting_File)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter("Program", "Reference");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (World* built = BuiltWorld<World>()) {
    built->server.reset();
    built->reference.reset();
    std::filesystem::current_path(built->folder.previous());
    std::filesystem::remove_all(built->folder.path());
  }
  stopTestServer();
  std::fflush(nullptr);
  std::_Exit(0);  // runtime threads' connections are not torn down at exit
}
