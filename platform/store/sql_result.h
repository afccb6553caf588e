#pragma once
// The result codes the store's callers compare a statement's step or an
// exec with: SQLite's values, which every engine's connection speaks
// (sql_connection.h), for code that does not include sqlite3.h.

inline constexpr int kSqlOk = 0;      // SQLITE_OK
inline constexpr int kSqlAbort = 4;   // SQLITE_ABORT: a run given up
inline constexpr int kSqlRow = 100;   // SQLITE_ROW: a row to read
inline constexpr int kSqlDone = 101;  // SQLITE_DONE: no more rows
