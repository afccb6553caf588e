#pragma once
// What the two engines' SQL says differently, written for each where the
// layer builds its statements: a builder asks its database's dialect
// (Database::dialect()) for a column's type, the id column, the larger of two
// values, a column among a list of values, rather than writing SQLite's form
// for the server's connection to turn into its own. Every form is written for
// both engines: a form one of them lacks does not compile.
//
// What is left to the server's connection to turn is mechanical
// (pg_dialect.h): parameters, blob literals, the file's column types; what
// only the file has (PRAGMAs, an attached work file, sqlite_master) is
// written for the file alone.

#include <string>
#include <string_view>
#include <vector>

#include "platform/store/sql_connection.h"

// A unique key of a table as its builder made it: its columns, and the
// condition of a partial one (empty: none), as written in its index.
struct SqlUniqueKey {
  std::vector<std::string> columns{};
  std::string condition{};
};

class SqlDialect {
 public:
  virtual ~SqlDialect() = default;

  // A column's type as a table is made with it. On a server a text is held
  // as its order key (order_key.h), whose bytes order as the program does.
  virtual std::string type(SqlType type) const = 0;
  // The id column of a program's table (`_id`): an id is never given twice,
  // even once its record is removed.
  virtual std::string idColumn() const = 0;
  // What ends the definition of a table whose primary key is its columns'
  // (no row id of its own on the file).
  virtual std::string keyedTableEnd() const = 0;
  // Bytes written in the statement, given as hexadecimal digits.
  virtual std::string blob(std::string_view hex) const = 0;
  // The larger and the smaller of two values: NULL when either is NULL.
  virtual std::string greatest(const std::string& a, const std::string& b) const = 0;
  virtual std::string least(const std::string& a, const std::string& b) const = 0;
  // What follows a table's name in FROM for its rows to be read in a pass
  // over the table, no index sought (the file's planner would take one).
  virtual std::string wholeTable() const = 0;
  // A column in a term the planner should not seek an index by, only test
  // (the file's planner would seek by it and sort what it found).
  virtual std::string tested(const std::string& column) const = 0;
  // The condition that `column` is one of the values bound, as a ValueList
  // (table_sql.h), to the statement's next parameter.
  virtual std::string amongValues(const std::string& column) const = 0;
  // Rows of parameters joined as a table, aliased by the caller, its
  // columns column1, column2, … of the kinds `columns` (Text or Blob for a
  // text), `rows` rows. Prepared with SqlShape::parameterRows and
  // rowColumns set to the same: a server binds them as one array a column.
  virtual std::string parameterRows(const std::vector<SqlType>& columns, int rows) const = 0;
  // An INSERT of rows of values (`insert`, its VALUES last) whose failure
  // for a unique key leaves the transaction as it was. The file's statement
  // undoes itself alone; a server's would fail the transaction, so there
  // rows that break a key are left out, and the connection, finding fewer
  // rows added than given, runs `insert` in a savepoint to fail naming the
  // key. Prepared with SqlShape::rowsGiven and SqlShape::failing (`insert`).
  virtual std::string skippingConflicts(const std::string& insert) const = 0;
  // The statement that builds a table's indexes anew from its rows.
  virtual std::string reindex(const std::string& table) const = 0;
  // An INSERT of one row, a parameter a column, that first deletes the rows
  // holding any of the table's unique keys (`keys`) the new row holds, as
  // SQLite's INSERT OR REPLACE does. Prepared with {SqlVerb::Insert, table}
  // (a server's begins with WITH).
  virtual std::string replaceRow(const std::string& table, const std::vector<std::string>& columns,
                                 const std::vector<SqlUniqueKey>& keys) const = 0;
};

// The dialect of an engine; it lives as long as the program.
const SqlDialect& sqlDialect(SqlEngine engine);
