// The store's connection to a PostgreSQL server, on a server of the test's
// own: values of every column type there and back, the Russian order kept
// by the server, failures in SQLite's codes, the write lock, read snapshots
// and the other pieces a database on a server needs.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "platform/runtime/codepage.h"
#include "platform/store/order_key.h"
#include "platform/store/pg_connection.h"
#include "platform/store/table_sql.h"
#include "tests/platform/store/pg_texts.h"
#include "tests/platform/store/test_tables.h"
#include "tests/support/pg_server.h"

namespace {

// The server stops once the tests are done; started at the first test
// that needs it.
class PgServerEnvironment : public testing::Environment {
 public:
  void TearDown() override { stopTestServer(); }
};
testing::Environment* const kServerEnvironment = testing::AddGlobalTestEnvironment(new PgServerEnvironment);

class PgConnectionTest : public testing::Test {
 protected:
  void SetUp() override {
    address_ = testServer().freshDatabase();
    db_ = connect();
  }

  std::unique_ptr<PgConnection> connect() {
    int rc;
    std::string message;
    auto c = PgConnection::open(address_, rc, message);
    EXPECT_TRUE(c) << message;
    return c;
  }

  // SQL run as it stands, or with what it does told.
  void exec(SqlConnection& c, const std::string& sql) {
    ASSERT_EQ(c.exec(sql), SQLITE_OK) << sql << ": " << c.message();
  }
  void exec(SqlConnection& c, const std::string& sql, const SqlShape& shape) {
    ASSERT_EQ(c.exec(sql, shape), SQLITE_OK) << sql << ": " << c.message();
  }

  // A read, or a statement whose shape tells what it does.
  std::unique_ptr<SqlStatement> prepare(SqlConnection& c, const std::string& sql, const SqlShape& shape = {}) {
    int rc;
    auto st = c.prepare(sql, shape, rc);
    EXPECT_TRUE(st) << sql << ": " << c.message();
    return st;
  }

  int64_t count(SqlConnection& c, const std::string& table) {
    auto st = prepare(c, "SELECT count(*) FROM " + table);
    return st && st->step() == SQLITE_ROW ? st->columnInt64(0) : -1;
  }

  ServerAddress address_;
  std::unique_ptr<PgConnection> db_;
};

// A record's fields as the file layer binds them: numbers as integers,
// wide decimals as 16-byte blobs, texts as their 1251 bytes.
TEST_F(PgConnectionTest, EveryColumnTypeComesBackAsBound) {
  exec(*db_,
       "CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, _v INTEGER NOT NULL, i INTEGER NOT NULL "
       "DEFAULT 0, "
       "r REAL NOT NULL DEFAULT 0, w BLOB NOT NULL DEFAULT x'80000000000000000000000000000000', "
       "s TEXT COLLATE RU NOT NULL DEFAULT '')");
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += char(b);
  const std::string wide("\x00\xff\x80\x7f\x00\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\xff", 16);
  struct Row {
    int64_t i;
    double r;
    std::string w, s;
  };
  const double denormal = std::numeric_limits<double>::denorm_min();
  const Row rows[] = {
      {0, 0, std::string(16, '\0'), ""},  // zero, blank
      {255, 0.1, wide, everyByte},        // a byte; every 1251 byte
      {-32768, -1e300, std::string(16, '\xff'), "\xa8\xe6\xe8\xea \xe2 \xf2\xf3\xec\xe0\xed\xe5"},  // a short
      {INT32_MIN, denormal, "", " a  b "},  // a long; blanks inside
      {INT32_MAX, HUGE_VAL, "x", "\xb8"},
      {999999999999999999, -HUGE_VAL, wide, "\xdf"},  // dec(18) at its largest
      {-999999999999999999, 1.0 / 3, wide, std::string(200, '\xe9')},
      {INT64_MIN, -0.0, wide, "z"},
  };
  auto insert = prepare(*db_, "INSERT INTO t(_v, i, r, w, s) VALUES(?, ?, ?, ?, ?)", {SqlVerb::Insert, "t"});
  ASSERT_TRUE(insert);
  std::vector<int64_t> ids;
  for (const Row& row : rows) {
    insert->bindInt64(1, 7);
    insert->bindInt64(2, row.i);
    insert->bindDouble(3, row.r);
    insert->bindBlob(4, row.w);
    insert->bindText(5, row.s);
    ASSERT_EQ(insert->step(), SQLITE_DONE) << db_->message();
    insert->reset();
    EXPECT_EQ(db_->changes(), 1);
    ids.push_back(db_->lastInsertId());
  }
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()) &&
              std::adjacent_find(ids.begin(), ids.end()) == ids.end());
  EXPECT_EQ(db_->totalChanges(), int64_t(std::size(rows)));

  auto read = prepare(*db_, "SELECT i, r, w, s, _v FROM t WHERE _id=?");
  for (size_t k = 0; k < std::size(rows); ++k) {
    const Row& row = rows[k];
    read->bindInt64(1, ids[k]);
    ASSERT_EQ(read->step(), SQLITE_ROW) << db_->message();
    EXPECT_EQ(read->columnInt64(0), row.i);
    const double r = read->columnDouble(1);
    EXPECT_TRUE(r == row.r && std::signbit(r) == std::signbit(row.r)) << row.r << " came back " << r;
    EXPECT_EQ(read->columnBlob(2), row.w);
    EXPECT_EQ(read->columnText(3), clipBlanks(row.s));
    EXPECT_EQ(read->columnInt64(4), 7);
    EXPECT_EQ(read->step(), SQLITE_DONE);
    read->reset();
  }

  // A row removed leaves its id unused for ever, as on the file.
  exec(*db_, "DELETE FROM t WHERE _id=" + std::to_string(ids.back()));
  insert->bindText(5, "again");
  ASSERT_EQ(insert->step(), SQLITE_DONE);
  EXPECT_GT(db_->lastInsertId(), ids.back());
}

// What the layer's counts, sums and comparisons give: a sum of bigints is a
// numeric on the server, read back as the file's integer.
TEST_F(PgConnectionTest, CountsSumsAndComparisonsComeBackAsNumbers) {
  exec(*db_, "CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, k INTEGER NOT NULL, d INTEGER NOT NULL)");
  exec(
      *db_,
      "INSERT INTO t(k, d) VALUES(1, 999999999999999999), (1, -1), (2, -999999999999999999), (2, -12345678)");
  struct Case {
    const char* sql;
    int64_t integer;
    double real;
    bool null;
  };
  const Case cases[] = {
      {"SELECT count(*) FROM t", 4, 4, false},
      {"SELECT sum(d) FROM t WHERE k=1", 999999999999999998, 999999999999999998.0, false},
      {"SELECT sum(d) FROM t WHERE k=2", -1000000000012345677, -1000000000012345677.0, false},
      {"SELECT sum(d) FROM t WHERE k=3", 0, 0, true},
      {"SELECT (SELECT max(_id) FROM t)-(SELECT min(_id) FROM t)+1", 4, 4, false},
      {"SELECT CASE WHEN d<0 THEN -1 WHEN d>0 THEN 1 ELSE 0 END FROM t WHERE k=2", -1, -1, false},
      {"SELECT 12.5", 12, 12.5, false},
      {"SELECT -0.0625", 0, -0.0625, false},
      {"SELECT -120000.75", -120000, -120000.75, false},
      {"SELECT true", 1, 1, false},
  };
  for (const Case& c : cases) {
    auto st = prepare(*db_, c.sql);
    ASSERT_TRUE(st);
    ASSERT_EQ(st->step(), SQLITE_ROW) << c.sql << ": " << db_->message();
    EXPECT_EQ(st->columnNull(0), c.null) << c.sql;
    EXPECT_EQ(st->columnInt64(0), c.integer) << c.sql;
    EXPECT_DOUBLE_EQ(st->columnDouble(0), c.real) << c.sql;
  }
}

// The server keeps the texts' keys in its own order: ORDER BY, a range and
// min/max give what the runtime's collation gives.
TEST_F(PgConnectionTest, TheServerOrdersTextsAsTheProgram) {
  exec(*db_, "CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, s TEXT COLLATE RU NOT NULL DEFAULT '')");
  exec(*db_, "CREATE INDEX \"t.s\" ON t(s COLLATE RU)");
  std::vector<std::string> texts = orderTestTexts(300);
  for (std::string& t : texts) t = std::string(clipBlanks(t));
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  exec(*db_, "BEGIN");
  auto insert = prepare(*db_, "INSERT INTO t(s) VALUES(?)", {SqlVerb::Insert, "t"});
  for (const std::string& t : texts) {
    insert->bindText(1, t);
    ASSERT_EQ(insert->step(), SQLITE_DONE) << db_->message();
    insert->reset();
  }
  exec(*db_, "COMMIT");
  auto less = [](const std::string& a, const std::string& b) { return collateRu1251(a, b) < 0; };
  std::sort(texts.begin(), texts.end(), less);

  std::vector<std::string> ordered;
  auto all = prepare(*db_, "SELECT s FROM t ORDER BY s");
  while (all->step() == SQLITE_ROW) ordered.emplace_back(all->columnText(0));
  EXPECT_EQ(ordered, texts);

  const std::string pivots[] = {"", "a", "A", "\xc5", "\xe5", "\xb8 ", "\xa8\xe6", "9", "z\xff"};
  auto after = prepare(*db_, "SELECT s FROM t WHERE s>? AND s<=? ORDER BY s DESC");
  for (const std::string& pivot : pivots) {
    after->bindText(1, pivot);
    after->bindText(2, "\xdf\xdf");
    std::vector<std::string> got, expected;
    while (after->step() == SQLITE_ROW) got.emplace_back(after->columnText(0));
    after->reset();
    for (const std::string& t : texts)
      if (collateRu1251(t, pivot) > 0 && collateRu1251(t, "\xdf\xdf") <= 0) expected.push_back(t);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << "after " << pivot;
  }

  auto ends = prepare(*db_, "SELECT min(s), max(s) FROM t");
  ASSERT_EQ(ends->step(), SQLITE_ROW) << db_->message();
  EXPECT_EQ(ends->columnText(0), texts.front());
  EXPECT_EQ(ends->columnText(1), texts.back());
}

// The store's own tables and the forms its SQL takes there, as the
// server's dialect writes them.
TEST_F(PgConnectionTest, TheStoresConflictFormsWorkOnTheServer) {
  const SqlDialect& d = sqlDialect(SqlEngine::Server);
  const std::string text = d.type(SqlType::Text), integer = d.type(SqlType::Integer);
  exec(*db_, "CREATE TABLE _primed(tbl " + text + " NOT NULL, id " + integer + " NOT NULL, owner " + text +
                 " NOT NULL, PRIMARY KEY(tbl, id))" + d.keyedTableEnd());
  int rc = 0;
  auto prime = db_->prepare(d.replaceRow("_primed", {"tbl", "id", "owner"}, {SqlUniqueKey{{"tbl", "id"}}}),
                            {SqlVerb::Insert, "_primed"}, rc);
  ASSERT_TRUE(prime) << db_->message();
  for (const char* owner : {"first", "second"}) {
    prime->bindText(1, "Goods");
    prime->bindInt64(2, 5);
    prime->bindText(3, owner);
    ASSERT_EQ(prime->step(), SQLITE_DONE) << db_->message();
    prime->reset();
  }
  auto owner = prepare(*db_, "SELECT owner FROM _primed WHERE tbl = ?");
  owner->bindText(1, "Goods");
  ASSERT_EQ(owner->step(), SQLITE_ROW);
  EXPECT_EQ(owner->columnText(0), "second");
  EXPECT_EQ(owner->step(), SQLITE_DONE);

  exec(*db_, "CREATE TABLE _numbers(tbl " + text + " NOT NULL, key " + text + " NOT NULL, high " + integer +
                 " NOT NULL, PRIMARY KEY(tbl, key))" + d.keyedTableEnd());
  auto raise = db_->prepare("INSERT INTO _numbers(tbl, key, high) VALUES(?, ?, ?) "
                            "ON CONFLICT(tbl, key) DO UPDATE SET high = " +
                                d.greatest("_numbers.high", "excluded.high"),
                            {SqlVerb::Insert, "_numbers"}, rc);
  ASSERT_TRUE(raise) << db_->message();
  for (int64_t high : {10, 4, 12}) {
    raise->bindText(1, "Docs");
    raise->bindText(2, "BY_NUMBER");
    raise->bindInt64(3, high);
    ASSERT_EQ(raise->step(), SQLITE_DONE) << db_->message();
    raise->reset();
  }
  auto high = prepare(*db_, "SELECT high FROM _numbers");
  ASSERT_EQ(high->step(), SQLITE_ROW);
  EXPECT_EQ(high->columnInt64(0), 12);
}

// A record's field to a parameter as the file layer binds it.
void bindColumn(SqlStatement& st, int index, const void* record, const ColumnPlan& c) {
  const char* p = static_cast<const char*>(record) + c.offset;
  int64_t units = 0;
  switch (c.type) {
    case FieldType::Text: st.bindText(index, clipBlanks({p, size_t(c.width)})); return;
    case FieldType::Real: st.bindDouble(index, *reinterpret_cast<const Real*>(p)); return;
    case FieldType::Decimal:
      if (c.wide) {
        // The sign bit flipped, big-endian, as the file holds it.
        Decimal::Units v;
        std::memcpy(&v, p, sizeof v);
        static thread_local std::string bytes;
        bytes.assign(16, '\0');
        auto u = static_cast<unsigned __int128>(v) ^ (static_cast<unsigned __int128>(1) << 127);
        for (int i = 15; i >= 0; --i, u >>= 8) bytes[size_t(i)] = char(u & 0xff);
        st.bindBlob(index, bytes);
        return;
      }
      std::memcpy(&units, p, sizeof units);
      break;
    case FieldType::Byte: units = *reinterpret_cast<const Byte*>(p); break;
    case FieldType::Short: units = *reinterpret_cast<const Short*>(p); break;
    case FieldType::Date: units = reinterpret_cast<const Date*>(p)->number(); break;
    case FieldType::Time: units = reinterpret_cast<const Time*>(p)->value(); break;
    default: units = *reinterpret_cast<const Long*>(p); break;
  }
  st.bindInt64(index, units);
}

// The statements the file layer builds for a table, keys of every kind
// (unique, optional, descending, on texts) among them, as they stand.
TEST_F(PgConnectionTest, TheFileLayersTableStatementsRunOnTheServer) {
  const TableSql& t = *tableSql(DocTable);
  exec(*db_, t.createTable(sqlDialect(SqlEngine::Server)));
  for (const std::string& index : t.createIndex) exec(*db_, index);
  auto insert = prepare(*db_, sqlDialect(SqlEngine::Server).skippingConflicts(t.insert), t.insertShape);
  ASSERT_TRUE(insert);
  std::vector<int64_t> ids;
  // Record texts are given in UTF-8 and held in 1251.
  for (const char* name : {"Березка", "березка", "", "  "}) {
    DocRecord r{};
    r.NUMBER = Long(ids.size() + 1);
    r.NAME = name;
    r.SUM = Decimal::fromUnits(-12345, 2);
    r.BIG = Decimal::fromUnits(-5, 3);
    r.R = 0.5;
    r.DATEX = Date(75569);
    insert->bindInt64(1, 7);
    for (size_t i = 0; i < t.columns.size(); ++i) bindColumn(*insert, int(i) + 2, &r, t.columns[i]);
    const int rc = insert->step();
    insert->reset();
    // A blank name is no second blank name: the optional key leaves both out.
    ASSERT_EQ(rc, SQLITE_DONE) << db_->message();
    ids.push_back(db_->lastInsertId());
  }
  // The unique key on the name refuses the same name again, in either case
  // apart.
  DocRecord again{};
  again.NUMBER = 9;
  again.NAME = "Березка";
  insert->bindInt64(1, 7);
  for (size_t i = 0; i < t.columns.size(); ++i) bindColumn(*insert, int(i) + 2, &again, t.columns[i]);
  EXPECT_EQ(insert->step(), SQLITE_CONSTRAINT_UNIQUE);
  EXPECT_NE(db_->message().find("Doc.BY_NAME"), std::string::npos) << db_->message();

  auto read = prepare(*db_, t.selectById);
  ASSERT_TRUE(read);
  read->bindInt64(1, ids[1]);
  ASSERT_EQ(read->step(), SQLITE_ROW);
  EXPECT_EQ(read->columnInt64(1), 7);  // _v
  EXPECT_EQ(read->columnText(2 + DOC::NAME), toCp1251("березка"));
  EXPECT_EQ(read->columnInt64(2 + DOC::SUM), -12345);
  read->reset();

  // The update of a record read at version 7: once, then the version read
  // is stale and nothing changes (the "changed since read" check).
  auto update = prepare(*db_, t.update, t.updateShape());
  ASSERT_TRUE(update);
  DocRecord changed{};
  changed.NUMBER = 2;
  changed.NAME = "В";
  const int n = int(t.columns.size());
  for (size_t i = 0; i < t.columns.size(); ++i) bindColumn(*update, int(i) + 1, &changed, t.columns[i]);
  update->bindInt64(n + 1, ids[1]);
  update->bindInt64(n + 2, 7);
  for (int64_t expected : {1, 0}) {
    ASSERT_EQ(update->step(), SQLITE_DONE) << db_->message();
    update->reset();
    EXPECT_EQ(db_->changes(), expected);
  }

  // The partners' values a key holds, each found by a seek: the recursive
  // form a view reads a link through, over the texts' keys.
  const std::string& c = t.columnNames[DOC::NAME];
  auto values =
      prepare(*db_, "SELECT x FROM (WITH RECURSIVE v(x) AS (SELECT min(" + c + ") FROM " + t.table +
                        " UNION ALL SELECT (SELECT min(" + c + ") FROM " + t.table + " WHERE " +
                        c + ">x) FROM v WHERE x IS NOT NULL) SELECT x FROM v) w WHERE x IS NOT NULL");
  ASSERT_TRUE(values);
  std::vector<std::string> names;
  while (values->step() == SQLITE_ROW) names.emplace_back(values->columnText(0));
  EXPECT_EQ(names, (std::vector<std::string>{"", toCp1251("Березка"), toCp1251("В")}));
}

// The forms of the file layer's reads, as it writes them for the table
// above: each runs on the server and gives the rows it gives on the file.
TEST_F(PgConnectionTest, TheFileLayersReadFormsRunOnTheServer) {
  const TableSql& t = *tableSql(DocTable);
  exec(*db_, t.createTable(sqlDialect(SqlEngine::Server)));
  for (const std::string& index : t.createIndex) exec(*db_, index);
  exec(*db_,
       "INSERT INTO \"Doc\"(_v,\"NUMBER\",\"YEAR\",\"NOMER\",\"NAME\",\"SUM\") VALUES "
       "(1,1,2024,1,'',100),(1,2,2024,2,'',-5),(1,3,2025,1,'',7),(1,4,2025,2,'',7)");
  struct Form {
    std::string sql;
    std::vector<int64_t> values;
    std::vector<int64_t> rows;  // the first column of each row
  };
  const std::string from = " FROM \"Doc\"";
  const SqlDialect& server = sqlDialect(SqlEngine::Server);
  auto tested = [&](const char* column) { return server.tested(quoteName(column)); };
  const Form forms[] = {
      // a read ahead by a key of several components, from a position on
      {"SELECT _id,_v" + from +
           " WHERE (\"YEAR\",\"ACTION\",\"NOMER\")>(?,?,?) ORDER BY \"YEAR\",\"ACTION\",\"NOMER\",_id LIMIT "
           "?",
       {2024, 0, 2, 10},
       {3, 4}},
      // the records equal to a position, the range's terms tested only
      {"SELECT _id" + from +
           " WHERE " + tested("YEAR") + ">=? AND " + tested("YEAR") + "<=? AND \"YEAR\"=? AND _id>? ORDER BY _id "
           "DESC LIMIT ?",
       {2024, 2025, 2025, 0, 5},
       {4, 3}},
      // mixed directions
      {"SELECT \"NUMBER\"" + from +
           " WHERE \"SUM\"<=? AND (\"SUM\"<? OR (\"SUM\"=? AND (\"NOMER\">?))) "
           "ORDER BY \"SUM\" DESC,\"NOMER\",_id LIMIT ?",
       {7, 7, 7, 1, 10},
       {4, 2}},
      // a position against a record of the key set
      {"SELECT CASE WHEN \"SUM\">? THEN -1 WHEN \"SUM\"<? THEN 1 ELSE 0 END" + from + " WHERE _id=?",
       {7, 7, 1},
       {-1}},
      // the count of a range up to a limit, and its sum over the table
      {"SELECT count(*) FROM (SELECT 1" + from + " WHERE " + tested("YEAR") + "=? LIMIT ?2) AS part", {2025, 1}, {1}},
      {"SELECT sum(\"SUM\")" + from + server.wholeTable() + " WHERE " + tested("YEAR") + "=?", {2025}, {14}},
      // the highest number within a key's first component
      {"SELECT max(\"NOMER\")" + from + " WHERE \"YEAR\"=? AND \"ACTION\"=?", {2024, 0}, {2}},
      {"SELECT (SELECT max(_id)" + from + ")-(SELECT min(_id)" + from + ")+1", {}, {4}},
  };
  for (const Form& f : forms) {
    auto st = prepare(*db_, f.sql);
    ASSERT_TRUE(st);
    for (size_t i = 0; i < f.values.size(); ++i) st->bindInt64(int(i) + 1, f.values[i]);
    std::vector<int64_t> rows;
    int rc;
    while ((rc = st->step()) == SQLITE_ROW) rows.push_back(st->columnInt64(0));
    EXPECT_EQ(rc, SQLITE_DONE) << f.sql << ": " << db_->message();
    EXPECT_EQ(rows, f.rows) << f.sql;
  }
}

TEST_F(PgConnectionTest, FailuresComeInSqliteCodesWithTheServersWords) {
  exec(*db_, "CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, k INTEGER NOT NULL, s TEXT NOT NULL)");
  exec(*db_, "CREATE UNIQUE INDEX \"t.k\" ON t(k)");
  exec(*db_, "INSERT INTO t(k, s) VALUES(1, '')");
  struct Case {
    const char* sql;
    SqlShape shape;
    int code;
    const char* words;  // in the server's message
  };
  const SqlShape insert{SqlVerb::Insert, "t"};
  const Case cases[] = {
      {"INSERT INTO t(k, s) VALUES(1, '')", insert, SQLITE_CONSTRAINT_UNIQUE, "t.k"},
      {"INSERT INTO t(k, s) VALUES(2, NULL)", insert, SQLITE_CONSTRAINT, "\"s\""},
      {"SELECT * FROM missing", {}, SQLITE_ERROR, "missing"},
      {"SELEC 1", {}, SQLITE_ERROR, "SELEC"},
  };
  for (const Case& c : cases) {
    int rc = SQLITE_OK;
    auto st = db_->prepare(c.sql, c.shape, rc);
    if (st) rc = st->step();
    EXPECT_EQ(rc, c.code) << c.sql;
    EXPECT_EQ(db_->errorCode(), c.code) << c.sql;
    EXPECT_NE(db_->message().find(c.words), std::string::npos) << db_->message();
  }

  // Inside a transaction a write or a statement that fails undoes itself
  // alone, as on the file: the transaction goes on and keeps the rest.
  exec(*db_, "BEGIN");
  EXPECT_FALSE(db_->autocommit());
  exec(*db_, "INSERT INTO t(k, s) VALUES(2, '')", insert);
  EXPECT_EQ(db_->exec("INSERT INTO t(k, s) VALUES(1, '')", insert), SQLITE_CONSTRAINT_UNIQUE);
  int rc = SQLITE_OK;
  EXPECT_FALSE(db_->prepare("SELECT * FROM missing", rc));
  EXPECT_EQ(rc, SQLITE_ERROR);
  // An INSERT of values skips a conflict, so as not to fail the
  // transaction, then fails as given, naming the key.
  const SqlDialect& server = sqlDialect(SqlEngine::Server);
  auto skipping = [&](const std::string& given, int rows) {
    SqlShape shape = insert;
    shape.rowsGiven = rows;
    shape.failing = given;
    return prepare(*db_, server.skippingConflicts(given), shape);
  };
  auto add = skipping("INSERT INTO t(k, s) VALUES(?, '')", 1);
  ASSERT_TRUE(add);
  for (int64_t k : {1, 3}) {
    add->bindInt64(1, k);
    EXPECT_EQ(add->step(), k == 1 ? SQLITE_CONSTRAINT_UNIQUE : SQLITE_DONE) << k << ": " << db_->message();
    add->reset();
  }
  EXPECT_NE(db_->message().find("t.k"), std::string::npos) << "the key is named: " << db_->message();
  const SqlShape update{SqlVerb::Update, "t", true};
  exec(*db_, "UPDATE t SET k = 4 WHERE k = 3", update);
  EXPECT_EQ(db_->exec("UPDATE t SET k = 1 WHERE k = 4", update), SQLITE_CONSTRAINT_UNIQUE);
  auto move = prepare(*db_, "UPDATE t SET s = ?, k = ? WHERE k = ?", update);
  ASSERT_TRUE(move);
  move->bindText(1, "moved");
  move->bindInt64(2, 2);
  move->bindInt64(3, 4);
  EXPECT_EQ(move->step(), SQLITE_CONSTRAINT_UNIQUE) << db_->message();
  auto many = skipping("INSERT INTO t(k, s) VALUES(?, ''), (?, '')", 2);
  ASSERT_TRUE(many);
  many->bindInt64(1, 5);
  many->bindInt64(2, 2);
  EXPECT_EQ(many->step(), SQLITE_CONSTRAINT_UNIQUE) << db_->message();
  exec(*db_, "DELETE FROM t WHERE k = 5");  // a failed statement's rows are the caller's to undo
  exec(*db_, "COMMIT");
  EXPECT_TRUE(db_->autocommit());
  auto keys = prepare(*db_, "SELECT k FROM t ORDER BY k");
  ASSERT_TRUE(keys);
  std::vector<int64_t> kept;
  while (keys->step() == SQLITE_ROW) kept.push_back(keys->columnInt64(0));
  EXPECT_EQ(kept, (std::vector<int64_t>{1, 2, 4}));
  // A read that fails there (no savepoint is paid for reads) ends it.
  exec(*db_, "BEGIN");
  EXPECT_EQ(db_->exec("SELECT * FROM missing"), SQLITE_ERROR);
  EXPECT_EQ(db_->exec("SELECT 1"), SQLITE_ABORT_ROLLBACK);
  exec(*db_, "ROLLBACK");
}

// One writer at a time, as BEGIN IMMEDIATE on the file: a second one waits
// its time-out, then is told SQLITE_BUSY, and gets the lock once it is free.
TEST_F(PgConnectionTest, TheWriteLockMakesASecondWriterWaitThenBusy) {
  auto second = connect();
  ASSERT_EQ(beginWrite(*db_, 1000), SQLITE_OK) << db_->message();
  EXPECT_FALSE(db_->autocommit());
  EXPECT_EQ(beginWrite(*second, 200), SQLITE_BUSY) << second->message();
  EXPECT_TRUE(second->autocommit()) << "no transaction is left open";
  EXPECT_EQ(second->errorCode(), SQLITE_BUSY);

  // Waiting while the first commits: it gets the lock.
  int waited = -1;
  std::thread waiter([&] { waited = beginWrite(*second, 30000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  exec(*db_, "COMMIT");
  waiter.join();
  EXPECT_EQ(waited, SQLITE_OK) << second->message();
  EXPECT_EQ(beginWrite(*db_, 100), SQLITE_BUSY);
  exec(*second, "ROLLBACK");
  EXPECT_EQ(beginWrite(*db_, 100), SQLITE_OK);
  exec(*db_, "COMMIT");
}

// A write sent as SQL outside a transaction (a table emptied, a change of
// the schema), told so by its shape, takes the write lock as a single statement's write does, in
// the one round trip that carries it: it waits for another writer's
// transaction to end, and is told SQLITE_BUSY, leaving nothing open, when
// that outlasts its wait.
TEST_F(PgConnectionTest, SqlWritingOutsideATransactionTakesTheWriteLock) {
  exec(*db_, "CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, k INTEGER NOT NULL)");
  auto holder = connect();
  auto value = [&](const std::string& sql) {
    auto st = prepare(*holder, sql);
    return st && st->step() == SQLITE_ROW ? st->columnInt64(0) : -1;
  };
  const std::string inIndex = "SELECT count(*) FROM pg_indexes WHERE indexname = 'by_k'";
  struct Case {
    const char* sql;
    SqlVerb verb;
    const char* seen;  // what the holder reads of it
    int64_t before, after;
  };
  const Case cases[] = {
      {"INSERT INTO t(k) VALUES(1),(2)", SqlVerb::Insert, "SELECT count(*) FROM t", 0, 2},
      {"UPDATE t SET k = k + 10", SqlVerb::Update, "SELECT sum(k) FROM t", 3, 23},
      {"DELETE FROM t WHERE k = 11", SqlVerb::Delete, "SELECT count(*) FROM t", 2, 1},
      {"CREATE INDEX by_k ON t(k)", SqlVerb::Schema, inIndex.c_str(), 0, 1},
      {"ALTER TABLE t ADD COLUMN m INTEGER NOT NULL DEFAULT 7", SqlVerb::Schema,
       "SELECT count(*) FROM t WHERE m = 7", -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    ASSERT_EQ(beginWrite(*holder, 1000), SQLITE_OK) << holder->message();
    std::atomic<bool> done{false};
    int rc = -1;
    uint64_t trips = 0;
    std::thread writer([&] {
      const uint64_t before = db_->roundTrips();
      rc = db_->exec(c.sql, {c.verb, "t"});
      trips = db_->roundTrips() - before;
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done) << "it waits for the holder's transaction";
    if (c.before >= 0) {
      EXPECT_EQ(value(c.seen), c.before) << "the holder reads what it left";
    }
    exec(*holder, "COMMIT");
    writer.join();
    EXPECT_EQ(rc, SQLITE_OK) << db_->message();
    EXPECT_EQ(trips, 1u) << "the lock, the write and the commit go together";
    EXPECT_TRUE(db_->autocommit());
    EXPECT_EQ(value(c.seen), c.after);
  }

  // Held past the wait: busy, the write not made, no transaction left open.
  ASSERT_EQ(beginWrite(*holder, 1000), SQLITE_OK);
  EXPECT_EQ(db_->exec("DELETE FROM t", {SqlVerb::Delete, "t"}), SQLITE_BUSY) << db_->message();
  EXPECT_EQ(db_->errorCode(), SQLITE_BUSY);
  EXPECT_TRUE(db_->autocommit());
  exec(*holder, "COMMIT");
  EXPECT_EQ(count(*db_, "t"), 1);
  exec(*db_, "DELETE FROM t");
  EXPECT_EQ(count(*holder, "t"), 0);
}

TEST_F(PgConnectionTest, ASnapshotSeesNoLaterCommitAndTheStampDoes) {
  exec(*db_, "CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, k INTEGER NOT NULL)");
  exec(*db_, "INSERT INTO t(k) VALUES(1)");
  auto writer = connect();
  const std::string before = commitStamp(*db_);
  ASSERT_FALSE(before.empty()) << db_->message();
  EXPECT_EQ(commitStamp(*db_), before) << "no commit, no change";

  ASSERT_EQ(beginReadSnapshot(*db_), SQLITE_OK) << db_->message();
  EXPECT_EQ(count(*db_, "t"), 1);
  exec(*writer, "INSERT INTO t(k) VALUES(2)");
  EXPECT_EQ(count(*db_, "t"), 1) << "the snapshot sees the table as at its first read";
  EXPECT_EQ(db_->exec("INSERT INTO t(k) VALUES(3)"), SQLITE_READONLY);
  exec(*db_, "ROLLBACK");
  EXPECT_EQ(count(*db_, "t"), 2);
  EXPECT_NE(commitStamp(*db_), before) << "the writer's commit shows";
}

// A read snapshot waits for the server only with its statements: its BEGIN
// and stamp go with the first, its COMMIT's answer is read with the next
// round trip, and one that ran nothing sends nothing at all.
TEST_F(PgConnectionTest, AReadSnapshotCostsItsStatementsRoundTripsAlone) {
  exec(*db_, "CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, k INTEGER NOT NULL)");
  exec(*db_, "INSERT INTO t(k) VALUES(1)");
  auto read = prepare(*db_, "SELECT k FROM t ORDER BY k");
  ASSERT_TRUE(read);
  auto rows = [&] {
    std::vector<int64_t> seen;
    int rc;
    while ((rc = read->step()) == SQLITE_ROW) seen.push_back(read->columnInt64(0));
    EXPECT_EQ(rc, SQLITE_DONE) << db_->message();
    return seen;
  };
  struct Case {
    const char* name;
    std::function<void()> run;
    uint64_t trips;
  };
  const Case cases[] = {
      {"a page read in a snapshot",
       [&] {
         beginReadSnapshot(*db_);
         EXPECT_EQ(rows(), std::vector<int64_t>{1});
         endReadSnapshot(*db_);
       },
       1},
      {"two pages in one snapshot",
       [&] {
         beginReadSnapshot(*db_);
         rows();
         rows();
         endReadSnapshot(*db_);
       },
       2},
      {"a snapshot that ran nothing",
       [&] {
         beginReadSnapshot(*db_);
         endReadSnapshot(*db_);
       },
       0},
      {"a snapshot's stamp asked before its statement",
       [&] {
         beginReadSnapshot(*db_);
         EXPECT_FALSE(commitStamp(*db_).empty()) << db_->message();
         rows();
         EXPECT_FALSE(commitStamp(*db_).empty()) << "the stamp serves the whole snapshot";
         endReadSnapshot(*db_);
       },
       2},
      {"a read after a snapshot's unread commit", [&] { rows(); }, 1},
      {"a stamp after a snapshot's unread commit", [&] { EXPECT_FALSE(commitStamp(*db_).empty()); }, 1},
      {"libpq's own SQL on the handle after a snapshot's unread commit",
       [&] {
         PGresult* r = PQexec(db_->handle(), "SELECT count(*) FROM t");
         EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(db_->handle());
         PQclear(r);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each after a snapshot that read a page, its commit not yet answered.
    beginReadSnapshot(*db_);
    rows();
    endReadSnapshot(*db_);
    const uint64_t before = db_->roundTrips();
    c.run();
    EXPECT_EQ(db_->roundTrips() - before, c.trips);
    EXPECT_TRUE(db_->autocommit());
  }
  // The server ended each snapshot: the next statement runs outside any.
  EXPECT_EQ(db_->exec("INSERT INTO t(k) VALUES(2)"), SQLITE_OK) << db_->message();
  beginReadSnapshot(*db_);
  EXPECT_EQ(rows(), (std::vector<int64_t>{1, 2}));
  endReadSnapshot(*db_);
  read.reset();
  db_.reset();  // closed with the answer still unread
  db_ = connect();
  EXPECT_EQ(count(*db_, "t"), 2);
}

// A write transaction right after a snapshot, whose COMMIT is still
// unanswered, takes the write lock and writes: the snapshot has ended on the
// server, and another copy sees the write once it commits.
TEST_F(PgConnectionTest, AWriteRightAfterASnapshotFindsItEnded) {
  exec(*db_, "CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, k INTEGER NOT NULL)");
  auto other = connect();
  beginReadSnapshot(*db_);
  EXPECT_EQ(count(*db_, "t"), 0);
  exec(*other, "INSERT INTO t(k) VALUES(1)");
  endReadSnapshot(*db_);
  ASSERT_EQ(beginWrite(*db_, 1000), SQLITE_OK) << db_->message();
  EXPECT_FALSE(db_->autocommit());
  EXPECT_EQ(count(*db_, "t"), 1) << "the write sees what the snapshot could not";
  exec(*db_, "INSERT INTO t(k) VALUES(2)");
  EXPECT_EQ(beginWrite(*other, 100), SQLITE_BUSY) << "the write lock is held";
  exec(*db_, "COMMIT");
  EXPECT_EQ(count(*other, "t"), 2);
}

// A snapshot's BEGIN or stamp that fails fails the statement sent with it,
// which does not run, leaves the server with no transaction, and is tried
// again by the snapshot's next statement.
TEST_F(PgConnectionTest, ASnapshotsFailedBeginFailsItsStatementWhichDoesNotRun) {
  exec(*db_, "CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, k INTEGER NOT NULL)");
  exec(*db_, "INSERT INTO t(k) VALUES(1)");
  // A statement that leaves a mark in the session when it runs.
  auto mark = prepare(*db_, "SELECT set_config('work.ran', 'yes', false) FROM t");
  ASSERT_TRUE(mark);
  // The stamp refused: a role that may not ask for it.
  const std::string role = address_.database + "_nostamp";
  exec(*db_, "CREATE ROLE " + role);
  exec(*db_, "GRANT SELECT ON t TO " + role);
  exec(*db_, "REVOKE EXECUTE ON FUNCTION pg_current_snapshot() FROM PUBLIC");
  exec(*db_, "SET ROLE " + role);
  beginReadSnapshot(*db_);
  EXPECT_EQ(mark->step(), SQLITE_PERM) << db_->message();
  EXPECT_NE(db_->message().find("pg_current_snapshot"), std::string::npos) << db_->message();
  EXPECT_EQ(PQtransactionStatus(db_->handle()), PQTRANS_IDLE) << "no transaction left on the server";
  EXPECT_EQ(mark->step(), SQLITE_PERM) << "tried again, failed again";
  endReadSnapshot(*db_);
  exec(*db_, "RESET ROLE");
  auto ran = prepare(*db_, "SELECT current_setting('work.ran', true)");
  ASSERT_EQ(ran->step(), SQLITE_ROW);
  EXPECT_NE(ran->columnText(0), "yes") << "the statement did not run";
  exec(*db_, "GRANT EXECUTE ON FUNCTION pg_current_snapshot() TO PUBLIC");
  exec(*db_, "DROP OWNED BY " + role);
  exec(*db_, "DROP ROLE " + role);
  beginReadSnapshot(*db_);
  EXPECT_EQ(mark->step(), SQLITE_ROW) << db_->message();
  mark->reset();
  endReadSnapshot(*db_);
}

// The server's backend of a connection.
int backend(PgConnection& c) { return PQbackendPID(c.handle()); }

// A connection the server ended (its session cut, as an administrator or a
// restart does) is made again by what is sent next outside a transaction,
// whatever that is, with the same settings; statements prepared on the
// lost session are prepared again as they run.
TEST_F(PgConnectionTest, AConnectionLostOutsideATransactionIsMadeAgainByWhatComesNext) {
  exec(*db_, "CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, k INTEGER NOT NULL)");
  auto count = prepare(*db_, "SELECT count(*) FROM t");
  auto add = prepare(*db_, "INSERT INTO t(k) VALUES(?)", {SqlVerb::Insert, "t"});
  ASSERT_TRUE(count && add);
  auto rows = [&] {
    const int rc = count->step();
    const int64_t n = rc == SQLITE_ROW ? count->columnInt64(0) : -1;
    count->reset();
    return n;
  };
  auto added = [&](int64_t k) {
    add->bindInt64(1, k);
    const int rc = add->step();
    add->reset();
    return rc == SQLITE_DONE;
  };
  auto snapshot = [&] {
    beginReadSnapshot(*db_);
    const bool read = rows() >= 0;
    endReadSnapshot(*db_);
    return read;
  };
  struct Case {
    const char* name;
    std::function<bool()> next;
    std::function<bool()> before = [] { return true; };  // left on the connection when it is cut
  };
  const Case cases[] = {
      {"a statement prepared before", [&] { return rows() >= 0; }},
      {"a statement after a read snapshot whose COMMIT was left unread", [&] { return rows() >= 0; },
       snapshot},
      {"a write outside a transaction", [&] { return added(1); }},
      {"a statement prepared anew",
       [&] {
         int rc;
         auto st = db_->prepare("SELECT max(k) FROM t", rc);
         return st && st->step() == SQLITE_ROW;
       }},
      {"SQL as it stands", [&] { return db_->exec("INSERT INTO t(k) VALUES(2)") == SQLITE_OK; }},
      {"a write transaction",
       [&] { return beginWrite(*db_, 1000) == SQLITE_OK && added(3) && db_->exec("COMMIT") == SQLITE_OK; }},
      {"a read snapshot's first statement", snapshot},
      {"a stamp", [&] { return !commitStamp(*db_).empty(); }},
      {"the schema's version",
       [&] {
         int64_t version;
         return readSchemaVersion(*db_, version) != SQLITE_IOERR;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = backend(*db_);
    ASSERT_TRUE(c.before()) << db_->message();
    ASSERT_EQ(cutSessions(address_, {before}), 1);
    EXPECT_TRUE(c.next()) << db_->message();
    EXPECT_NE(backend(*db_), before) << "a new session";
    EXPECT_TRUE(db_->autocommit());
  }
  EXPECT_EQ(rows(), 3) << "every write made once";
  auto settings = prepare(*db_,
                          "SELECT current_setting('client_encoding') || ' ' || "
                          "current_setting('application_name')");
  ASSERT_EQ(settings->step(), SQLITE_ROW) << db_->message();
  EXPECT_EQ(settings->columnText(0), "UTF8 work");
}

// A connection lost inside a transaction is not made again until the
// transaction ends: its statements, its savepoints and its COMMIT fail as
// the loss (nothing of the rest runs outside it, on another session); the
// server rolled it back whole, and the next transaction goes on as usual.
TEST_F(PgConnectionTest, AConnectionLostInsideATransactionFailsItWhole) {
  exec(*db_, "CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, k INTEGER NOT NULL)");
  auto add = prepare(*db_, "INSERT INTO t(k) VALUES(?)", {SqlVerb::Insert, "t"});
  ASSERT_TRUE(add);
  struct Case {
    const char* name;
    const char* end;  // how the layer ends the transaction
  };
  for (const Case& c : {Case{"rolled back", "ROLLBACK"}, Case{"committed", "COMMIT"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(beginWrite(*db_, 1000), SQLITE_OK) << db_->message();
    add->bindInt64(1, 1);
    ASSERT_EQ(add->step(), SQLITE_DONE) << db_->message();
    add->reset();
    ASSERT_EQ(cutSessions(address_, {backend(*db_)}), 1);
    add->bindInt64(1, 2);
    EXPECT_EQ(add->step(), SQLITE_IOERR);
    add->reset();
    EXPECT_TRUE(db_->lost());
    EXPECT_EQ(db_->exec("SAVEPOINT s1"), SQLITE_IOERR);
    int rc;
    EXPECT_FALSE(db_->prepare("SELECT k FROM t", rc));
    EXPECT_EQ(rc, SQLITE_IOERR);
    EXPECT_FALSE(db_->autocommit()) << "still in the transaction, to the layer";
    EXPECT_EQ(db_->exec(c.end), c.end == std::string("COMMIT") ? SQLITE_IOERR : SQLITE_OK);
    EXPECT_TRUE(db_->autocommit());
    EXPECT_EQ(count(*db_, "t"), 0) << "nothing of it";
  }
  ASSERT_EQ(beginWrite(*db_, 1000), SQLITE_OK) << db_->message();
  add->bindInt64(1, 3);
  EXPECT_EQ(add->step(), SQLITE_DONE) << db_->message();
  exec(*db_, "COMMIT");
  EXPECT_EQ(count(*db_, "t"), 1);
}

// A server stopped at once and started again: the connection's next
// statement finds it again. One that cannot be reached is told as the
// loss, and tried again by the statement after.
TEST(PgConnectionRestart, AStatementAfterTheServerRestartedRunsOnANewSession) {
  PgServer server;
  const ServerAddress address = server.freshDatabase();
  server.keepCommits(address);
  int rc;
  std::string message;
  auto db = PgConnection::open(address, rc, message);
  ASSERT_TRUE(db) << message;
  ASSERT_EQ(db->exec("CREATE TABLE t(_id INTEGER PRIMARY KEY AUTOINCREMENT, k INTEGER NOT NULL)"), SQLITE_OK);
  auto add = db->prepare("INSERT INTO t(k) VALUES(?)", {SqlVerb::Insert, "t"}, rc);
  ASSERT_TRUE(add) << db->message();
  add->bindInt64(1, 1);
  ASSERT_EQ(add->step(), SQLITE_DONE) << db->message();
  add->reset();

  server.stopNow();
  add->bindInt64(1, 2);
  EXPECT_EQ(add->step(), SQLITE_IOERR);
  add->reset();
  EXPECT_TRUE(db->lost());
  server.restart();
  add->bindInt64(1, 2);
  EXPECT_EQ(add->step(), SQLITE_DONE) << db->message();
  add->reset();
  auto count = db->prepare("SELECT count(*) FROM t", rc);
  ASSERT_TRUE(count) << db->message();
  ASSERT_EQ(count->step(), SQLITE_ROW);
  EXPECT_EQ(count->columnInt64(0), 2);
}

TEST_F(PgConnectionTest, TheSchemaVersionIsTheDatabases) {
  int64_t version = -1;
  ASSERT_EQ(readSchemaVersion(*db_, version), SQLITE_OK) << db_->message();
  EXPECT_EQ(version, 0);
  ASSERT_EQ(writeSchemaVersion(*db_, 3), SQLITE_OK) << db_->message();
  auto other = connect();
  ASSERT_EQ(readSchemaVersion(*other, version), SQLITE_OK);
  EXPECT_EQ(version, 3);
}

// A mark left by a session tells whether that session still runs, as a
// process id and start time do on one computer.
TEST_F(PgConnectionTest, ASessionIsAliveUntilItsConnectionCloses) {
  auto other = connect();
  const std::string identity = sessionIdentity(*other);
  ASSERT_NE(identity.find(':'), std::string::npos) << identity;
  EXPECT_NE(identity, sessionIdentity(*db_));
  exec(*db_, "BEGIN");  // the activity seen inside a transaction stays current
  EXPECT_TRUE(sessionAlive(*db_, identity));
  // The same backend number, started another time: another session.
  EXPECT_FALSE(sessionAlive(*db_, identity.substr(0, identity.find(':')) + ":1"));
  other.reset();
  bool alive = true;
  for (int i = 0; i < 500 && alive; ++i) {
    alive = sessionAlive(*db_, identity);
    if (alive) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(alive) << "the closed session's backend ends";
  exec(*db_, "COMMIT");
}

TEST(PgServerAddress, AServerOutOfReachIsToldAtOpening) {
  int rc = SQLITE_OK;
  std::string message;
  ServerAddress nowhere;
  nowhere.host = "/nonexistent-folder";
  nowhere.port = 5432;
  nowhere.database = nowhere.user = "work";
  auto c = PgConnection::open(nowhere, rc, message);
  EXPECT_FALSE(c);
  EXPECT_EQ(rc, SQLITE_CANTOPEN);
  EXPECT_NE(message.find("/nonexistent-folder"), std::string::npos) << message;
}

}  // namespace
