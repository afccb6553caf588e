#pragma once
// The embedded file's connection and statements: SqlConnection over SQLite.
//
// The only header of the store that includes sqlite3.h. What only the file
// has (PRAGMAs, the log's file controls, the commit hook, the online
// backup, the collation's and the group sums' registration) is asked of
// sqlite() by the few places of the store that are the file's alone.
//
// Texts and blobs are bound without a copy (SQLITE_STATIC): the file layer
// keeps them until the step, as the interface asks of every engine.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/store/sql_connection.h"

class SqliteStatement final : public SqlStatement {
 public:
  // Takes `st` over: finalized with the statement.
  SqliteStatement(sqlite3_stmt* st, std::string sql) : st_(st), sql_(std::move(sql)) {}
  ~SqliteStatement() override { sqlite3_finalize(st_); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  void bindInt64(int index, int64_t value) override { sqlite3_bind_int64(st_, index, value); }
  void bindDouble(int index, double value) override { sqlite3_bind_double(st_, index, value); }
  void bindText(int index, std::string_view bytes) override {
    sqlite3_bind_text(st_, index, bytes.data(), int(bytes.size()), SQLITE_STATIC);
  }
  void bindBlob(int index, std::string_view bytes) override {
    sqlite3_bind_blob(st_, index, bytes.data(), int(bytes.size()), SQLITE_STATIC);
  }
  void bindNull(int index) override { sqlite3_bind_null(st_, index); }
  void clearBindings() override { sqlite3_clear_bindings(st_); }

  int step() override { return sqlite3_step(st_); }

  int columns() const override { return sqlite3_column_count(st_); }
  bool columnNull(int column) override { return sqlite3_column_type(st_, column) == SQLITE_NULL; }
  int64_t columnInt64(int column) override { return sqlite3_column_int64(st_, column); }
  double columnDouble(int column) override { return sqlite3_column_double(st_, column); }
  std::string_view columnText(int column) override {
    // The text first, then its length: asking the length first could make
    // SQLite convert the value after it was measured.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(st_, column))) : std::string_view();
  }
  std::string_view columnBlob(int column) override {
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(st_, column));
    return blob ? std::string_view(blob, size_t(sqlite3_column_bytes(st_, column))) : std::string_view();
  }

  void reset() override { sqlite3_reset(st_); }
  const std::string& sql() const override { return sql_; }

  sqlite3_stmt* sqlite() const { return st_; }

 private:
  sqlite3_stmt* st_;
  std::string sql_;
};

class SqliteConnection final : public SqlConnection {
 public:
  // Opens `name` (a path, or a file: URI with SQLITE_OPEN_URI) with `flags`,
  // extended result codes on. The connection is made even when the open
  // failed, so that its message says why; `rc` is the open's code.
  static std::unique_ptr<SqliteConnection> open(const std::string& name, int flags, int& rc);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlEngine engine() const override { return SqlEngine::File; }
  // Prepared as kept (SQLITE_PREPARE_PERSISTENT): the store prepares a
  // statement once per connection and uses it for the connection's life.
  std::unique_ptr<SqlStatement> prepare(const std::string& sql, int& rc) override;
  // The file needs not know what a statement does.
  std::unique_ptr<SqlStatement> prepare(const std::string& sql, const SqlShape&, int& rc) override {
    return prepare(sql, rc);
  }
  int exec(const std::string& sql) override;
  int exec(const std::string& sql, const SqlShape&) override { return exec(sql); }
  int64_t changes() const override { return sqlite3_changes64(db_); }
  int64_t totalChanges() const override { return sqlite3_total_changes64(db_); }
  int64_t lastInsertId() const override { return sqlite3_last_insert_rowid(db_); }
  bool autocommit() const override { return sqlite3_get_autocommit(db_) != 0; }
  std::string message() const override;
  int errorCode() const override { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN; }

  sqlite3* sqlite() const { return db_; }

 private:
  explicit SqliteConnection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

struct ColumnPlan;
struct TableSql;

// table_sql.h's field binds and reads on a bare SQLite statement, as the
// file layer's statements do them (for the benchmarks' references, which
// use SQLite as a good engineer would, without the layer).
void bindField(sqlite3_stmt* st, int index, const void* record, const ColumnPlan& c);
void readField(sqlite3_stmt* st, int column, void* record, const ColumnPlan& c);
void bindRecord(sqlite3_stmt* st, int first, const void* record, const TableSql& t);
void readRecord(sqlite3_stmt* st, int first, void* record, const TableSql& t);

// The SQLite statement behind a statement of the embedded file's
// connection; null for another engine's.
inline sqlite3_stmt* sqliteStatement(SqlStatement* st) {
  auto* file = dynamic_cast<SqliteStatement*>(st);
  return file ? file->sqlite() : nullptr;
}
