#include "platform/store/sqlite_connection.h"

#include "platform/store/record_columns.h"
#include "platform/store/sql_result.h"

static_assert(kSqlOk == SQLITE_OK && kSqlAbort == SQLITE_ABORT && kSqlRow == SQLITE_ROW &&
                  kSqlDone == SQLITE_DONE,
              "the store's result codes are SQLite's");

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& name, int flags, int& rc) {
  sqlite3* db = nullptr;
  rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (!db) return nullptr;  // no memory even for the handle
  sqlite3_extended_result_codes(db, 1);
  return std::unique_ptr<SqliteConnection>(new SqliteConnection(db));
}

SqliteConnection::~SqliteConnection() { sqlite3_close_v2(db_); }

std::unique_ptr<SqlStatement> SqliteConnection::prepare(const std::string& sql, int& rc) {
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  if (rc != SQLITE_OK || !st) {
    sqlite3_finalize(st);
    // An empty statement (blanks, a comment) prepares to nothing.
    if (rc == SQLITE_OK) rc = SQLITE_MISUSE;
    return nullptr;
  }
  return std::make_unique<SqliteStatement>(st, sql);
}

int SqliteConnection::exec(const std::string& sql) {
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

std::string SqliteConnection::message() const { return sqlite3_errmsg(db_); }

namespace {

// A bare statement with SqlStatement's calls, inlined.
struct Bare {
  sqlite3_stmt* st;
  void bindInt64(int index, int64_t value) { sqlite3_bind_int64(st, index, value); }
  void bindDouble(int index, double value) { sqlite3_bind_double(st, index, value); }
  void bindText(int index, std::string_view bytes) {
    sqlite3_bind_text(st, index, bytes.data(), int(bytes.size()), SQLITE_STATIC);
  }
  void bindNull(int index) { sqlite3_bind_null(st, index); }
  int64_t columnInt64(int column) { return sqlite3_column_int64(st, column); }
  double columnDouble(int column) { return sqlite3_column_double(st, column); }
  std::string_view columnText(int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(st, column))) : std::string_view();
  }
  std::string_view columnBlob(int column) {
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(st, column));
    return blob ? std::string_view(blob, size_t(sqlite3_column_bytes(st, column))) : std::string_view();
  }
};

// Copied by SQLite: a bare statement's callers keep nothing.
void bindWide(Bare& st, int index, Decimal::Units v) {
  unsigned char bytes[16];
  wideToBytes(v, bytes);
  sqlite3_bind_blob(st.st, index, bytes, 16, SQLITE_TRANSIENT);
}

}  // namespace

void bindField(sqlite3_stmt* st, int index, const void* record, const ColumnPlan& c) {
  Bare bare{st};
  bindColumnField(bare, index, record, c);
}

void readField(sqlite3_stmt* st, int column, void* record, const ColumnPlan& c) {
  Bare bare{st};
  readColumnField(bare, column, record, c);
}

void bindRecord(sqlite3_stmt* st, int first, const void* record, const TableSql& t) {
  Bare bare{st};
  for (size_t i = 0; i < t.columns.size(); ++i) bindColumnField(bare, first + int(i), record, t.columns[i]);
}

void readRecord(sqlite3_stmt* st, int first, void* record, const TableSql& t) {
  Bare bare{st};
  for (size_t i = 0; i < t.columns.size(); ++i) readColumnField(bare, first + int(i), record, t.columns[i]);
}
