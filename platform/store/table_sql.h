#pragma once
// How a declared table lies in SQLite: its columns, indexes and the
// statements built from them, and how a record travels to and from a row.
//
// A table is one SQLite table named by its label (a second view uses its
// first view's table). Besides one column per field it has
//   _id  INTEGER PRIMARY KEY: the record's place in file order, never
//        changed by an update;
//   _v   the row version, random when the record is added and raised by
//        every update, so that an update can see that someone else changed
//        the record since it was read.
// Columns:
//   byte, short, long, date, time  INTEGER
//   real                        REAL
//   dec(d.p), d <= 18           INTEGER, the value in units of 10^-p
//   dec(d.p), d > 18            BLOB of 16 bytes: the units big-endian with
//                               the sign bit flipped, so bytes order as values
//   text(n)                     TEXT COLLATE RU: the field's code page 1251
//                               bytes without the trailing blanks
// Texts stay in 1251 because that is what the records hold and what the
// Russian collation compares; no SQL text function is ever applied to them.
//
// A key is an index named "<label>.<key>" on its components (DESC where the
// key says so); a unique or primary key is a UNIQUE index; an optional key is
// a partial index that leaves out the records whose components are all zero
// or blank. Within equal values of a key records follow file order (_id),
// which every index holds after its columns anyway.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/schema.h"
#include "platform/store/sql_connection.h"
#include "platform/store/sql_dialect.h"

// The collation of text columns: the runtime's Russian order, case-sensitive.
inline constexpr const char* kRussianCollation = "RU";

// The part of the schema this version of the program writes; a database
// that says more was written by a newer program.
inline constexpr int kSchemaVersion = 3;

struct ColumnPlan {
  FieldType type;
  size_t offset;
  size_t size;  // bytes of the member in the record struct
  int width;    // text: characters
  bool wide;    // a decimal too long for 64 bits
};

struct TableSql {
  TableSql(const TableDesc& desc, std::string tableName);

  std::string table;                      // quoted name
  std::string label;                      // plain name
  std::vector<ColumnPlan> columns;        // one per field, in declared order
  std::vector<std::string> columnNames;   // quoted, one per field
  std::string selectList;                 // _id, _v, then every field
  std::string selectById;                 // the record at a file position
  std::vector<std::string> indexNames;    // plain, one per key
  std::vector<std::string> createIndex;   // one per key
  std::vector<std::string> keyCondition;  // per key: the partial index's condition, or ""
  std::string insert;                     // binds _v then every field (a dialect's skippingConflicts)
  std::string update;                     // binds every field, then _id and the version read
  SqlShape insertShape;                   // what the insert does, for the engine
  std::vector<bool> inUniqueKey;          // per field: a component of a primary or unique key

  // The table made, and the definition of field `field`'s column (as a
  // column added to a table made before the field was), in an engine's SQL.
  std::string createTable(const SqlDialect& dialect) const;
  std::string columnDefinition(const SqlDialect& dialect, size_t field) const;
  // What an UPDATE does that sets the fields `changed` marks with '1'
  // (every field when empty).
  SqlShape updateShape(std::string_view changed = {}) const;
};

// The version of a row added. Versions start random, so that a record
// deleted and another added at the same file position never pass for the
// one that was read.
int64_t newRowVersion();

// The plan of a table, built once per process.
std::shared_ptr<const TableSql> tableSql(const TableDesc& desc);

// The SQL table a declaration uses (a second view's first view).
const TableDesc& baseTable(const TableDesc& desc);

// A name quoted for SQL ("…", a quote inside doubled), as both engines read it.
std::string quoteName(std::string_view name);

// One field of a record to a statement parameter, and a result column back
// into a record. Texts are bound without a copy: the record must not change
// until the statement has been stepped. (sqlite_connection.h has the same
// for a bare SQLite statement.)
void bindField(SqlStatement* st, int index, const void* record, const ColumnPlan& c);
void readField(SqlStatement* st, int column, void* record, const ColumnPlan& c);

// Every field, from parameter `first` on / from result column `first` on.
void bindRecord(SqlStatement* st, int first, const void* record, const TableSql& t);
void readRecord(SqlStatement* st, int first, void* record, const TableSql& t);

// Copies the bytes of one field from one record to another of the table.
void copyField(void* to, const void* from, const ColumnPlan& c);

// Values that one term compares a column with, bound as one parameter:
// the dialect's `amongValues(c)` (sql_dialect.h). On the file the list is a
// JSON array; on a server an array in the server's binary form, its elements
// held as the column `compared` is (a text as its order key).
class ValueList {
 public:
  ValueList(SqlEngine engine, const ColumnPlan& compared);
  // The value of a result column, held as `c` says.
  void add(SqlStatement* st, int column, const ColumnPlan& c);
  void add(int64_t value);
  // A text as a text column holds it: its 1251 bytes without the trailing
  // blanks.
  void add(std::string_view text);
  // The list, to keep and to bind; the list is empty after.
  std::string finish();
  // Binds a list `finish` gave (not copied: it must outlive the step).
  static void bind(SqlEngine engine, SqlStatement* st, int index, const std::string& list);

  // A few integers on the file go one a parameter instead, `c IN (?,?,…)`:
  // SQLite then seeks the key once a value, where taking them out of a
  // JSON text ran a table function and built a table of them, as dear as
  // the page's own read. Their count is padded to a power of two (the last
  // value again), so that a few prepared statements serve any count. A
  // server takes any list as its one array.
  static constexpr size_t kFewValues = 64;
  static bool few(SqlEngine engine, size_t count) {
    return engine == SqlEngine::File && count > 0 && count <= kFewValues;
  }
  // The parameters' marks for `count` values, "?,?,…", padded.
  static std::string fewParameters(size_t count);
  // Binds the values from parameter `index` on, padded as fewParameters.
  static void bindFew(SqlStatement* st, int index, const std::vector<int64_t>& values);

 private:
  SqlEngine engine_;
  uint32_t element_ = 0;  // the server's type of the elements
  std::string body_;
  int32_t count_ = 0;
  bool nulls_ = false;
};

// How one field of record `a` compares with the same field of `b` in the
// order its column and its index keep (texts in the Russian order, without
// their trailing blanks): below, equal or above 0; nothing for a field of no
// order (a long text, a blob, a real that is no number).
std::optional<int> compareField(const void* a, const void* b, const ColumnPlan& c);
