#pragma once
// A connection to the engine that holds the program's tables, and its
// statements: the embedded file (SQLite) or a database server
// (PostgreSQL). The file layer reads and writes through these alone, so a
// window, a posting or a report runs the same code on either; what the two
// engines' SQL says differently is written in one place (the dialect of
// the server's connection).
//
// Result codes are SQLite's primary and extended codes (sqlite3.h): they
// are the store's words for what went wrong, and the server's failures are
// told in them (a unique key broken is SQLITE_CONSTRAINT_UNIQUE, a lock
// waited out SQLITE_BUSY), so statusOfSqlite() and the runtime's error
// codes serve both.
//
// Statements use SQLite's SQL with `?` parameters; a text parameter or
// column is the field's code page bytes without its trailing blanks, as the
// file holds it, and texts compare in the runtime's Russian order on both.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class SqlEngine {
  File,    // SQLite, the file in the data folder
  Server,  // PostgreSQL, named by the data folder's settings
};

// What a statement does, as its first word says.
enum class SqlVerb { Read, Insert, Update, Delete, Schema, Other };

// The kinds of value a column holds.
enum class SqlType {
  Integer,
  Real,
  Text,         // bytes compared as they are
  OrderedText,  // a field's text, in the program's Russian order
  Blob,
};

// What a statement does and to which table, as the code that builds it
// knows: a server's connection (pg_connection.h) takes it from here, never
// from the text. A statement prepared without one is a read; SQL run
// without one runs as it stands (transaction control, what changes nothing
// the program's copies share).
struct SqlShape {
  SqlVerb verb = SqlVerb::Read;
  std::string table{};            // the table an INSERT adds to or an UPDATE changes, as written
  bool setsUniqueColumn = false;  // an UPDATE that sets a column of a unique key, and so may fail for it
  // Rows of parameters joined as a table (SqlDialect::parameterRows): how
  // many, and their columns' kinds.
  int parameterRows = 0;
  std::vector<SqlType> rowColumns{};
  // An INSERT written by SqlDialect::skippingConflicts: the rows of values
  // it gives, and the INSERT as given to the dialect, which fails naming
  // the key a conflict breaks.
  int rowsGiven = 0;
  std::string failing{};
  // A change of the session's own (a TEMP table): no one else's, so no
  // transaction of the program's writers.
  bool sessionOnly = false;
};

class SqlStatement {
 public:
  virtual ~SqlStatement() = default;

  // Parameters count from 1 and stay bound until rebound or cleared. A text
  // or blob is not copied: it must outlive the step that uses it.
  virtual void bindInt64(int index, int64_t value) = 0;
  virtual void bindDouble(int index, double value) = 0;
  virtual void bindText(int index, std::string_view bytes) = 0;
  virtual void bindBlob(int index, std::string_view bytes) = 0;
  virtual void bindNull(int index) = 0;
  virtual void clearBindings() = 0;

  // SQLITE_ROW with a row to read, SQLITE_DONE at the end, else the code of
  // what failed.
  virtual int step() = 0;

  // Columns of the row the last step gave, counted from 0. A text or blob
  // lasts until the next step or reset.
  virtual int columns() const = 0;
  virtual bool columnNull(int column) = 0;
  virtual int64_t columnInt64(int column) = 0;
  virtual double columnDouble(int column) = 0;
  virtual std::string_view columnText(int column) = 0;
  virtual std::string_view columnBlob(int column) = 0;

  // Ends the statement's run, and with it its read; bindings stay.
  virtual void reset() = 0;

  // The statement's text as prepared, for the developer's log.
  virtual const std::string& sql() const = 0;
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;

  virtual SqlEngine engine() const = 0;

  // A statement for `sql`, a read; null when it cannot be prepared (`rc`
  // says why, message() in the engine's words).
  virtual std::unique_ptr<SqlStatement> prepare(const std::string& sql, int& rc) = 0;
  // The same, what the statement does told by its builder.
  virtual std::unique_ptr<SqlStatement> prepare(const std::string& sql, const SqlShape& shape, int& rc) = 0;
  // Runs SQL without results (several statements may be given), as it
  // stands; its code.
  virtual int exec(const std::string& sql) = 0;
  // The same, what it does told by its builder: a change of rows or of the
  // schema that fails inside a transaction undoes itself alone, and outside
  // one it is a transaction of its own under the write lock.
  virtual int exec(const std::string& sql, const SqlShape& shape) = 0;

  // Rows changed by the last statement that changed any, and by every
  // statement since the connection opened.
  virtual int64_t changes() const = 0;
  virtual int64_t totalChanges() const = 0;
  // The id the last added row was given (its `_id`).
  virtual int64_t lastInsertId() const = 0;
  // Whether no transaction is open on the connection.
  virtual bool autocommit() const = 0;

  // What the engine said of its last failure, for the developer's log.
  virtual std::string message() const = 0;
  // The extended code of the last failure.
  virtual int errorCode() const = 0;
};
