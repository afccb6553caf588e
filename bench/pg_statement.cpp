// The server's statements through the store's interface (PgStatement)
// against libpq called bare, on one server of the bench's own (a Unix
// socket, a kept connection), in the same run:
//   SelectByKey  one prepared SELECT of a document's 50 lines by its number,
//                every column read (the texts decoded from their keys);
//   SelectInSnapshot  the same SELECT in a read snapshot of its own, as a
//                list reads its page, against the bare SELECT alone: what
//                the snapshot's BEGIN, stamp and COMMIT add, which go in the
//                statement's round trip and the next one's;
//   Insert       10,000 lines added in one transaction, one prepared INSERT
//                a row (the interface's gives the row's id back, as
//                lastInsertId needs).
// The bare side sends the same statements with the same parameters, its
// text as plain bytes, and reads each value as the server sends it: what
// the comparison shows is what the interface adds (the dialect's
// translation is paid once, at prepare).

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bench/ratios.h"
#include "platform/store/pg_connection.h"
#include "platform/store/sql_dialect.h"
#include "tests/support/pg_server.h"

namespace {

constexpr int kLines = 50;
constexpr int kDocuments = 200;
constexpr int kInserted = 10000;

const char* const kCreate =
    "CREATE TABLE lines(_id INTEGER PRIMARY KEY AUTOINCREMENT, _v INTEGER NOT NULL, num INTEGER NOT NULL, "
    "npp INTEGER NOT NULL, name TEXT COLLATE RU NOT NULL DEFAULT '', qty INTEGER NOT NULL, price INTEGER NOT "
    "NULL, "
    "sum INTEGER NOT NULL, day INTEGER NOT NULL);"
    "CREATE UNIQUE INDEX lines_key ON lines(num, npp)";
const char* const kSelect =
    "SELECT _id,_v,num,npp,name,qty,price,sum,day FROM lines WHERE num=? ORDER BY npp";
const char* const kInsert = "INSERT INTO lines(_v,num,npp,name,qty,price,sum,day) VALUES(?,?,?,?,?,?,?,?)";

// The insert as the layer prepares a record's (TableFile::add).
std::unique_ptr<SqlStatement> prepareInsert(PgConnection& db) {
  SqlShape shape{SqlVerb::Insert, "lines"};
  shape.rowsGiven = 1;
  shape.failing = kInsert;
  int rc;
  return db.prepare(sqlDialect(SqlEngine::Server).skippingConflicts(kInsert), shape, rc);
}

std::string lineName(int i) {
  return "\xd2\xee\xe2\xe0\xf0 \xed\xee\xec\xe5\xf0 " + std::to_string(i % 5000);
}

struct World {
  ServerAddress address;
  std::unique_ptr<PgConnection> db;
  World() {
    address = testServer().freshDatabase();
    int rc;
    std::string message;
    db = PgConnection::open(address, rc, message);
    if (!db || db->exec(kCreate) != SQLITE_OK) throw std::runtime_error("no bench database: " + message);
    auto st = prepareInsert(*db);
    db->exec("BEGIN");
    for (int i = 0; i < kLines * kDocuments; ++i) bind(*st, i), st->step(), st->reset();
    db->exec("COMMIT;ANALYZE lines");
  }
  static void bind(SqlStatement& st, int i) {
    static std::string name;
    name = lineName(i);
    st.bindInt64(1, 1);
    st.bindInt64(2, i / kLines + 1);
    st.bindInt64(3, i % kLines + 1);
    st.bindText(4, name);
    st.bindInt64(5, i % 1000 * 1000 + 500);
    st.bindInt64(6, 123456 + i % 777);
    st.bindInt64(7, int64_t(i) * 37 % 10000000);
    st.bindInt64(8, 75569 + i % 365);
  }
};

World& world() {
  static World w;
  return w;
}

// A line as the layer reads it into its record.
struct Line {
  int64_t id, version, num, npp, qty, price, sum, day;
  char name[64];
};

void SelectByKey(benchmark::State& state, bool inSnapshot) {
  World& w = world();
  int rc;
  auto st = w.db->prepare(kSelect, rc);
  Line line{};
  int64_t number = 0;
  for (auto _ : state) {
    if (inSnapshot) beginReadSnapshot(*w.db);
    st->bindInt64(1, number++ % kDocuments + 1);
    int rows = 0;
    while (st->step() == SQLITE_ROW) {
      line.id = st->columnInt64(0);
      line.version = st->columnInt64(1);
      line.num = st->columnInt64(2);
      line.npp = st->columnInt64(3);
      const std::string_view name = st->columnText(4);
      std::memcpy(line.name, name.data(), std::min(name.size(), sizeof line.name));
      line.qty = st->columnInt64(5);
      line.price = st->columnInt64(6);
      line.sum = st->columnInt64(7);
      line.day = st->columnInt64(8);
      ++rows;
    }
    st->reset();
    if (inSnapshot) endReadSnapshot(*w.db);
    if (rows != kLines) state.SkipWithError("lines missing");
    benchmark::DoNotOptimize(line);
  }
}

void SelectByKey_Interface(benchmark::State& state) { SelectByKey(state, false); }
void SelectInSnapshot_Interface(benchmark::State& state) { SelectByKey(state, true); }

int64_t bigEndian(const char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | uint8_t(p[i]);
  return int64_t(v);
}

void SelectByKey_Bare(benchmark::State& state) {
  World& w = world();
  PGconn* conn = w.db->handle();
  PQclear(PQprepare(conn, "bare_select",
                    "SELECT _id,_v,num,npp,name,qty,price,sum,day FROM lines WHERE num=$1 ORDER BY npp", 1,
                    nullptr));
  Line line{};
  int64_t number = 0;
  std::string param;
  for (auto _ : state) {
    param = std::to_string(number++ % kDocuments + 1);
    const char* values[] = {param.c_str()};
    PGresult* r = PQexecPrepared(conn, "bare_select", 1, values, nullptr, nullptr, 1);
    const int rows = PQntuples(r);
    for (int row = 0; row < rows; ++row) {
      line.id = bigEndian(PQgetvalue(r, row, 0));
      line.version = bigEndian(PQgetvalue(r, row, 1));
      line.num = bigEndian(PQgetvalue(r, row, 2));
      line.npp = bigEndian(PQgetvalue(r, row, 3));
      std::memcpy(line.name, PQgetvalue(r, row, 4),
                  std::min<size_t>(size_t(PQgetlength(r, row, 4)), sizeof line.name));
      line.qty = bigEndian(PQgetvalue(r, row, 5));
      line.price = bigEndian(PQgetvalue(r, row, 6));
      line.sum = bigEndian(PQgetvalue(r, row, 7));
      line.day = bigEndian(PQgetvalue(r, row, 8));
    }
    PQclear(r);
    if (rows != kLines) state.SkipWithError("lines missing");
    benchmark::DoNotOptimize(line);
  }
  PQclear(PQexec(conn, "DEALLOCATE bare_select"));
}

// The same read with results in text, as libpq gives them by default: what
// the choice of binary results saves (a text's key comes hex-escaped).
void SelectByKeyInText_Bare(benchmark::State& state) {
  World& w = world();
  PGconn* conn = w.db->handle();
  PQclear(PQprepare(conn, "bare_text",
                    "SELECT _id,_v,num,npp,name,qty,price,sum,day FROM lines WHERE num=$1 ORDER BY npp", 1,
                    nullptr));
  Line line{};
  int64_t number = 0;
  std::string param;
  auto integer = [](const char* p) { return std::strtoll(p, nullptr, 10); };
  for (auto _ : state) {
    param = std::to_string(number++ % kDocuments + 1);
    const char* values[] = {param.c_str()};
    PGresult* r = PQexecPrepared(conn, "bare_text", 1, values, nullptr, nullptr, 0);
    const int rows = PQntuples(r);
    for (int row = 0; row < rows; ++row) {
      line.id = integer(PQgetvalue(r, row, 0));
      line.version = integer(PQgetvalue(r, row, 1));
      line.num = integer(PQgetvalue(r, row, 2));
      line.npp = integer(PQgetvalue(r, row, 3));
      size_t length = 0;
      unsigned char* name =
          PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r, row, 4)), &length);
      std::memcpy(line.name, name, std::min(length, sizeof line.name));
      PQfreemem(name);
      line.qty = integer(PQgetvalue(r, row, 5));
      line.price = integer(PQgetvalue(r, row, 6));
      line.sum = integer(PQgetvalue(r, row, 7));
      line.day = integer(PQgetvalue(r, row, 8));
    }
    PQclear(r);
    if (rows != kLines) state.SkipWithError("lines missing");
    benchmark::DoNotOptimize(line);
  }
  PQclear(PQexec(conn, "DEALLOCATE bare_text"));
}

void Insert_Interface(benchmark::State& state) {
  World& w = world();
  auto st = prepareInsert(*w.db);
  for (auto _ : state) {
    w.db->exec("BEGIN");
    for (int i = 0; i < kInserted; ++i) {
      World::bind(*st, i + kLines * kDocuments);
      if (st->step() != SQLITE_DONE) state.SkipWithError(w.db->message().c_str());
      st->reset();
    }
    // Undone, so that every round adds to the same table.
    w.db->exec("ROLLBACK");
  }
  state.SetItemsProcessed(state.iterations() * kInserted);
}

void Insert_Bare(benchmark::State& state) {
  World& w = world();
  PGconn* conn = w.db->handle();
  PQclear(PQprepare(conn, "bare_insert",
                    "INSERT INTO lines(_v,num,npp,name,qty,price,sum,day) VALUES($1,$2,$3,$4,$5,$6,$7,$8)", 8,
                    nullptr));
  std::string text[8];
  const int formats[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  for (auto _ : state) {
    PQclear(PQexec(conn, "BEGIN"));
    for (int i = 0; i < kInserted; ++i) {
      const int n = i + kLines * kDocuments;
      text[0] = "1";
      text[1] = std::to_string(n / kLines + 1);
      text[2] = std::to_string(n % kLines + 1);
      text[3] = lineName(n);
      text[4] = std::to_string(n % 1000 * 1000 + 500);
      text[5] = std::to_string(123456 + n % 777);
      text[6] = std::to_string(int64_t(n) * 37 % 10000000);
      text[7] = std::to_string(75569 + n % 365);
      const char* values[8];
      int lengths[8];
      for (int k = 0; k < 8; ++k) values[k] = text[k].c_str(), lengths[k] = int(text[k].size());
      PGresult* r = PQexecPrepared(conn, "bare_insert", 8, values, lengths, formats, 1);
      if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError(PQresultErrorMessage(r));
      PQclear(r);
    }
    PQclear(PQexec(conn, "ROLLBACK"));
  }
  state.SetItemsProcessed(state.iterations() * kInserted);
  PQclear(PQexec(conn, "DEALLOCATE bare_insert"));
}

BENCHMARK(SelectByKey_Interface)->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectByKey_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectByKeyInText_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(Insert_Interface)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Insert_Bare)->Unit(benchmark::kMillisecond)->MinTime(2);
// The snapshot's COMMIT is left for the connection's next use: the bare
// side's handle() collects it before its own libpq calls.
BENCHMARK(SelectByKey_Bare)->Name("SelectInSnapshot_Bare")->Unit(benchmark::kMicrosecond);
BENCHMARK(SelectInSnapshot_Interface)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const int rc = RunWithRatios(argc, argv, "Interface", "Bare");
  stopTestServer();
  return rc;
}
