#include "platform/store/sqlite_connection.h"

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
