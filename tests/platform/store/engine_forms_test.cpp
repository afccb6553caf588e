// Forms whose meaning each engine writes its own way, as the layer asks its
// dialect for them, give the same answer on the file and on a server: a
// NULL in the larger of two values, a row replaced that holds another
// unique key, a join of queries the file leaves unnamed.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/database.h"
#include "platform/store/table_sql.h"
#include "tests/platform/store/store_fixture.h"

namespace {

using Written = std::function<std::string(const SqlDialect&)>;

struct SameAnswer {
  const char* name;
  std::vector<const char*> setUp;  // run as they stand
  Written change;                  // one statement, prepared with `shape` and stepped; may be empty
  SqlShape shape;
  std::vector<std::optional<int64_t>> bound;  // its parameters, nullopt for a NULL
  Written query;
  const char* rows;  // the query's rows, "a,b;a,b", NULL for a null
};

const char* const kTable = "CREATE TABLE t(a INTEGER, b INTEGER)";
const char* const kKeyed =
    "CREATE TABLE r(_id INTEGER PRIMARY KEY, code INTEGER NOT NULL UNIQUE, grp INTEGER NOT NULL, v INTEGER)";
const char* const kKeyedRows = "INSERT INTO r(_id, code, grp, v) VALUES(1, 10, 0, 100), (2, 20, 0, 200)";
const char* const kPartialKey = "CREATE UNIQUE INDEX r_grp ON r(grp, v) WHERE grp <> 0";

Written as(const char* sql) {
  return [sql](const SqlDialect&) { return std::string(sql); };
}

// A row of r replaced, as the builder of r writes it, knowing r's keys.
Written replaceInR(bool partialKey) {
  return [partialKey](const SqlDialect& d) {
    std::vector<SqlUniqueKey> keys = {{.columns = {"_id"}}, {.columns = {"code"}}};
    if (partialKey) keys.push_back({{"grp", "v"}, "grp <> 0"});
    return d.replaceRow("r", {"_id", "code", "grp", "v"}, keys);
  };
}
const SqlShape kReplaceShape{.verb = SqlVerb::Insert, .table = "r"};
const char* const kRowsOfR = "SELECT _id, code, v FROM r ORDER BY _id";

const SameAnswer kCases[] = {
    {"ScalarMaxAndMinOfANullAreNull",
     {kTable, "INSERT INTO t VALUES(5, NULL), (NULL, 3), (5, 3)"},
     {},
     {},
     {},
     [](const SqlDialect& d) {
       return "SELECT " + d.greatest("a", "b") + ", " + d.least("a", "b") + ", " +
              d.greatest(d.greatest("a", "b"), "4") + ", " + d.least(d.greatest("a", "b"), "4") +
              " FROM t ORDER BY coalesce(a, 9), coalesce(b, 9)";
     },
     "5,3,5,4;NULL,NULL,NULL,NULL;NULL,NULL,NULL,NULL"},
    {"ScalarMaxInAnUpsertKeepsTheHigher",
     {kTable, "CREATE UNIQUE INDEX t_a ON t(a)", "INSERT INTO t VALUES(1, 7)"},
     [](const SqlDialect& d) {
       return "INSERT INTO t(a, b) VALUES(1, 4) ON CONFLICT(a) DO UPDATE SET b = " +
              d.greatest("t.b", "excluded.b");
     },
     {.verb = SqlVerb::Insert, .table = "t"},
     {},
     as("SELECT a, b FROM t"),
     "1,7"},
    {"ReplaceTakesTheRowOfItsPrimaryKey",
     {kKeyed, kKeyedRows},
     replaceInR(false),
     kReplaceShape,
     {2, 30, 0, 300},
     as(kRowsOfR),
     "1,10,100;2,30,300"},
    {"ReplaceDeletesTheRowHoldingItsOtherUniqueKey",
     {kKeyed, kKeyedRows},
     replaceInR(false),
     kReplaceShape,
     {3, 10, 0, 300},
     as(kRowsOfR),
     "2,20,200;3,10,300"},
    {"ReplaceDeletesEveryRowItConflictsWith",
     {kKeyed, kKeyedRows},
     replaceInR(false),
     kReplaceShape,
     {1, 20, 0, 300},
     as(kRowsOfR),
     "1,20,300"},
    {"ReplaceLeavesRowsOutsideAPartialKey",
     {kKeyed, kKeyedRows, kPartialKey, "INSERT INTO r(_id, code, grp, v) VALUES(3, 30, 5, 200)"},
     replaceInR(true),
     kReplaceShape,
     {4, 40, 0, 200},
     as(kRowsOfR),
     "1,10,100;2,20,200;3,30,200;4,40,200"},
    {"ReplaceDeletesTheRowHoldingAPartialKey",
     {kKeyed, kKeyedRows, kPartialKey, "INSERT INTO r(_id, code, grp, v) VALUES(3, 30, 5, 200)"},
     replaceInR(true),
     kReplaceShape,
     {4, 40, 5, 200},
     as(kRowsOfR),
     "1,10,100;2,20,200;4,40,200"},
    {"ReplaceOfAnotherRowsKeyDeletesThatRow",
     {kKeyed, kKeyedRows},
     replaceInR(false),
     kReplaceShape,
     {3, 20, 0, 300},
     as(kRowsOfR),
     "1,10,100;3,20,300"},
    {"ReplaceOfAFreshRowAddsIt",
     {kKeyed, kKeyedRows},
     replaceInR(false),
     kReplaceShape,
     {3, 30, 0, std::nullopt},
     as(kRowsOfR),
     "1,10,100;2,20,200;3,30,NULL"},
    {"AJoinOfUnnamedQueriesJoinsEveryRow",
     {kTable, "INSERT INTO t VALUES(1, 2), (3, 4)"},
     {},
     {},
     {},
     as("SELECT count(*) FROM (SELECT a FROM t) JOIN (SELECT b FROM t) ON true"),
     "4"},
};

void PrintTo(const SameAnswer& c, std::ostream* os) { *os << c.name; }

class EngineFormsTest : public StoreTest, public testing::WithParamInterface<SameAnswer> {};

std::string rowsOf(SqlStatement& st) {
  std::string out;
  int rc;
  while ((rc = st.step()) == SQLITE_ROW) {
    if (!out.empty()) out += ';';
    for (int c = 0; c < st.columns(); ++c)
      out += (c ? "," : "") + (st.columnNull(c) ? std::string("NULL") : std::to_string(st.columnInt64(c)));
  }
  if (rc != SQLITE_DONE) out += " (failed: " + std::to_string(rc) + ")";
  return out;
}

TEST_P(EngineFormsTest, GiveTheSameAnswerOnEitherEngine) {
  const SameAnswer& c = GetParam();
  OpenResult result;
  std::shared_ptr<Database> db = Database::forThread(mainDatabasePath(), DatabaseKind::Main, result);
  ASSERT_TRUE(db);
  SqlConnection& conn = db->connection();
  for (const char* sql : c.setUp) ASSERT_EQ(conn.exec(sql), SQLITE_OK) << sql << ": " << conn.message();
  int rc = 0;
  if (c.change) {
    const std::string change = c.change(db->dialect());
    auto st = conn.prepare(change, c.shape, rc);
    ASSERT_TRUE(st) << change << ": " << conn.message();
    for (size_t i = 0; i < c.bound.size(); ++i) {
      if (c.bound[i]) st->bindInt64(int(i) + 1, *c.bound[i]);
      else st->bindNull(int(i) + 1);
    }
    ASSERT_EQ(st->step(), SQLITE_DONE) << change << ": " << conn.message();
  }
  const std::string sql = c.query(db->dialect());
  auto query = conn.prepare(sql, rc);
  ASSERT_TRUE(query) << sql << ": " << conn.message();
  EXPECT_EQ(rowsOf(*query), c.rows) << conn.message();
}

// The forms the layer asks its database's dialect for, run on its engine.
using EngineDialectTest = StoreTest;

TEST_F(EngineDialectTest, ItsFormsGiveTheSameAnswerOnEitherEngine) {
  OpenResult result;
  std::shared_ptr<Database> db = Database::forThread(mainDatabasePath(), DatabaseKind::Main, result);
  ASSERT_TRUE(db);
  const SqlDialect& d = db->dialect();
  SqlConnection& conn = db->connection();
  const std::string table = "CREATE TABLE t(" + d.idColumn() + ", a " + d.type(SqlType::Integer) + ", b " +
                            d.type(SqlType::Integer) + ", w " + d.type(SqlType::Blob) + " DEFAULT " +
                            d.blob("00ff") + ")";
  ASSERT_EQ(conn.exec(table), SQLITE_OK) << table << ": " << conn.message();
  ASSERT_EQ(conn.exec("INSERT INTO t(a, b) VALUES(5, NULL), (NULL, 3), (5, 3), (7, 1)"), SQLITE_OK)
      << conn.message();
  int rc = 0;
  const std::string query = "SELECT " + d.greatest("a", "b") + ", " + d.least("a", "b") +
                            ", length(w) FROM t WHERE " + d.amongValues("_id") + " ORDER BY _id";
  auto st = conn.prepare(query, rc);
  ASSERT_TRUE(st) << query << ": " << conn.message();
  ValueList ids(conn.engine(), ColumnPlan{FieldType::Long, 0, sizeof(int64_t), 0, false});
  for (int64_t id : {1, 2, 3}) ids.add(id);
  const std::string list = ids.finish();
  ValueList::bind(conn.engine(), st.get(), 1, list);
  EXPECT_EQ(rowsOf(*st), "NULL,NULL,2;NULL,NULL,2;5,3,2") << conn.message();

  // A pass over the table, a term only tested.
  ASSERT_EQ(conn.exec("CREATE INDEX t_a ON t(a)"), SQLITE_OK) << conn.message();
  const std::string pass = "SELECT count(*), sum(b) FROM t" + d.wholeTable() + " WHERE " + d.tested("a") +
                           ">=? AND " + d.tested("a") + "<=?";
  auto sum = conn.prepare(pass, rc);
  ASSERT_TRUE(sum) << pass << ": " << conn.message();
  sum->bindInt64(1, 5);
  sum->bindInt64(2, 6);
  EXPECT_EQ(rowsOf(*sum), "2,3") << conn.message();

  // Rows of parameters joined as a table, a row past the last naming no row.
  const std::vector<SqlType> columns = {SqlType::Integer, SqlType::Integer, SqlType::Real};
  const std::string join = "UPDATE t SET b=v.column2+CAST(v.column3 AS " + d.type(SqlType::Integer) + ") FROM " +
                           d.parameterRows(columns, 3) + " AS v WHERE t._id=v.column1";
  SqlShape shape{.verb = SqlVerb::Update, .table = "t"};
  shape.parameterRows = 3;
  shape.rowColumns = columns;
  auto update = conn.prepare(join, shape, rc);
  ASSERT_TRUE(update) << join << ": " << conn.message();
  const int64_t rows[][2] = {{1, 10}, {4, 20}, {0, 30}};
  for (int r = 0; r < 3; ++r) {
    update->bindInt64(3 * r + 1, rows[r][0]);
    update->bindInt64(3 * r + 2, rows[r][1]);
    update->bindDouble(3 * r + 3, 0.0);
  }
  ASSERT_EQ(update->step(), SQLITE_DONE) << conn.message();
  EXPECT_EQ(conn.changes(), 2);
  // The same text for another count of rows is another statement.
  for (int count : {3, 2}) {
    SqlShape rowsShape{.verb = SqlVerb::Update, .table = "t"};
    rowsShape.parameterRows = count;
    rowsShape.rowColumns = columns;
    SqlStatement* st = db->statement(
        "UPDATE t SET a=v.column2 FROM " + d.parameterRows(columns, count) + " AS v WHERE t._id=v.column1",
        rowsShape);
    ASSERT_TRUE(st) << conn.message();
    for (int r = 0; r < count; ++r) {
      st->bindInt64(3 * r + 1, r + 1);
      st->bindInt64(3 * r + 2, 100 + count);
      st->bindDouble(3 * r + 3, 0.0);
    }
    ASSERT_EQ(st->step(), SQLITE_DONE) << conn.message();
    st->reset();
    EXPECT_EQ(conn.changes(), count) << count << " rows";
  }
  ASSERT_EQ(conn.exec(d.reindex("t")), SQLITE_OK) << conn.message();
  auto b = conn.prepare("SELECT a, b FROM t ORDER BY _id", rc);
  ASSERT_TRUE(b) << conn.message();
  EXPECT_EQ(rowsOf(*b), "102,10;102,3;103,3;7,20") << conn.message();
}

TEST_F(EngineDialectTest, AReplacedRowTakesThePlaceOfEveryRowHoldingAKeyOfIt) {
  OpenResult result;
  std::shared_ptr<Database> db = Database::forThread(mainDatabasePath(), DatabaseKind::Main, result);
  ASSERT_TRUE(db);
  SqlConnection& conn = db->connection();
  ASSERT_EQ(conn.exec(kKeyed), SQLITE_OK) << conn.message();
  ASSERT_EQ(conn.exec(kKeyedRows), SQLITE_OK) << conn.message();
  const std::string replace = db->dialect().replaceRow("r", {"_id", "code", "grp", "v"},
                                                        {SqlUniqueKey{.columns = {"_id"}}, SqlUniqueKey{.columns = {"code"}}});
  int rc = 0;
  auto st = conn.prepare(replace, {.verb = SqlVerb::Insert, .table = "r"}, rc);
  ASSERT_TRUE(st) << replace << ": " << conn.message();
  for (int64_t row : {3, 1}) {
    const int64_t values[] = {row, row == 3 ? 10 : 20, 0, 300 + row};
    for (int i = 0; i < 4; ++i) st->bindInt64(i + 1, values[i]);
    ASSERT_EQ(st->step(), SQLITE_DONE) << conn.message();
    st->reset();
  }
  auto query = conn.prepare("SELECT _id, code, v FROM r ORDER BY _id", rc);
  ASSERT_TRUE(query) << conn.message();
  EXPECT_EQ(rowsOf(*query), "1,20,301;3,10,303");
}

INSTANTIATE_TEST_SUITE_P(Forms, EngineFormsTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
