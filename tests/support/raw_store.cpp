#include "tests/support/raw_store.h"

#include <sqlite3.h>

#include "platform/runtime/codepage.h"
#include "platform/store/pg_connection.h"
#include "platform/store/sqlite_connection.h"
#include "platform/store/table_sql.h"
#include "tests/support/pg_server.h"

namespace {

// How long a statement waits for another connection's lock.
constexpr int kBusyWaitMs = 10000;

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251(std::string_view(static_cast<const char*>(a), size_t(na)),
                       std::string_view(static_cast<const char*>(b), size_t(nb)));
}

// What a test's statement does, as its first word says: another copy of the
// program writes as the layer does, under the write lock outside a
// transaction, undone alone inside one (the builders tell the connection
// so; a test's SQL of its own is told here).
SqlShape shapeOf(std::string_view sql) {
  while (!sql.empty() && sql.front() == ' ') sql.remove_prefix(1);
  auto starts = [&](std::string_view word) { return sql.substr(0, word.size()) == word; };
  if (starts("INSERT")) return {.verb = SqlVerb::Insert};
  if (starts("UPDATE")) return {.verb = SqlVerb::Update, .setsUniqueColumn = true};
  if (starts("DELETE")) return {.verb = SqlVerb::Delete};
  if (starts("CREATE TABLE") || starts("CREATE INDEX") || starts("CREATE UNIQUE INDEX") ||
      starts("ALTER TABLE") || starts("DROP TABLE") || starts("DROP INDEX"))
    return {.verb = SqlVerb::Schema};
  return {.verb = SqlVerb::Other};
}

}  // namespace

RawStore::RawStore(const std::filesystem::path& file) {
  int rc = 0;
  if (serverEngine()) {
    std::string message;
    conn_ = PgConnection::open(testStoreAddress(), rc, message);
    return;
  }
  auto sqlite = SqliteConnection::open(file.string(), SQLITE_OPEN_READWRITE, rc);
  if (!sqlite || rc != SQLITE_OK) return;
  sqlite3_create_collation(sqlite->sqlite(), kRussianCollation, SQLITE_UTF8, nullptr, collate);
  sqlite3_busy_timeout(sqlite->sqlite(), kBusyWaitMs);
  conn_ = std::move(sqlite);
}

RawStore::~RawStore() = default;

bool RawStore::onServer() const { return conn_ && conn_->engine() == SqlEngine::Server; }

int RawStore::exec(const std::string& sql) {
  if (!conn_) return SQLITE_CANTOPEN;
  const SqlShape shape = shapeOf(sql);
  return shape.verb == SqlVerb::Other ? conn_->exec(sql) : conn_->exec(sql, shape);
}

int64_t RawStore::value(const std::string& sql) {
  if (!conn_) return -1;
  int rc = 0;
  auto st = conn_->prepare(sql, rc);
  if (!st || st->step() != SQLITE_ROW || st->columnNull(0)) return -1;
  return st->columnInt64(0);
}

std::string RawStore::message() const { return conn_ ? conn_->message() : "not open"; }

int RawStore::run(const std::string& sql, const std::vector<std::string>& texts) {
  if (!conn_) return SQLITE_CANTOPEN;
  int rc = 0;
  SqlShape shape = shapeOf(sql);
  if (shape.verb == SqlVerb::Other) shape.verb = SqlVerb::Read;
  auto st = conn_->prepare(sql, shape, rc);
  if (!st) return rc;
  for (size_t i = 0; i < texts.size(); ++i) st->bindText(int(i) + 1, texts[i]);
  return st->step();
}

bool RawStore::holdWriteLock(int waitMs) {
  if (!conn_) return false;
  if (onServer()) return beginWrite(static_cast<PgConnection&>(*conn_), waitMs) == SQLITE_OK;
  auto& file = static_cast<SqliteConnection&>(*conn_);
  sqlite3_busy_timeout(file.sqlite(), waitMs);
  const int rc = exec("BEGIN IMMEDIATE");
  sqlite3_busy_timeout(file.sqlite(), kBusyWaitMs);
  return rc == SQLITE_OK;
}

void RawStore::release() { exec("ROLLBACK"); }

std::string RawStore::dataVersion() {
  if (!conn_) return {};
  if (onServer()) return commitStamp(static_cast<PgConnection&>(*conn_));
  return std::to_string(value("PRAGMA data_version"));
}

namespace {

// A name as a literal: a text parameter is bound as its order key on a server.
std::string literal(const std::string& name) {
  std::string out = "'";
  for (char c : name) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

}  // namespace

bool RawStore::hasIndex(const std::string& name) {
  return value(onServer() ? "SELECT count(*) FROM pg_class WHERE relkind = 'i' AND relname = " + literal(name)
                          : "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = " +
                                literal(name)) > 0;
}

bool RawStore::hasTable(const std::string& name) {
  return value(onServer() ? "SELECT count(*) FROM pg_class WHERE relkind = 'r' AND relname = " + literal(name)
                          : "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = " +
                                literal(name)) > 0;
}

int64_t RawStore::schemaVersion() {
  return value(onServer() ? "SELECT version FROM _schema" : "PRAGMA user_version");
}
