// Rows of a work file made from the records of a table (AddCopies):
// which records make a row, what each field takes, in which order; the
// same whether one statement makes them or the records are read ahead (a
// transaction open on the data's connection, or the data on a server).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "platform/store/row_copy.h"
#include "platform/store/read_fault.h"
#include "platform/store/sql_result.h"
#include "platform/store/transaction.h"
#include "tests/platform/store/store_fixture.h"
#include "tests/platform/store/test_tables.h"
#include "tests/support/pg_server.h"
#include "tests/support/refusal.h"

namespace {

// A found document, as a search writes it: narrower than the document.
struct FoundRecord {
  Byte KIND{};
  Long NUMBER{};
  Long NOMER{};
  Date DATEX{};
  Dec<15, 2> SUM{};
  Byte SET{};
  Text<8> NAME{};
  Long SPARE{};  // named by no column: cleared
  Text<4> NOTE{};
};

namespace FOU {
enum Field : int { KIND, NUMBER, NOMER, DATEX, SUM, SET, NAME, SPARE, NOTE };
}

const TableDesc FoundTable{
    .label = "Found",
    .prefix = "FOU",
    .file = {},
    .recordLength = 0,
    .structSize = sizeof(FoundRecord),
    .fields = {field("KIND", &FoundRecord::KIND), field("NUMBER", &FoundRecord::NUMBER),
               field("NOMER", &FoundRecord::NOMER), field("DATEX", &FoundRecord::DATEX),
               field("SUM", &FoundRecord::SUM), field("SET", &FoundRecord::SET),
               field("NAME", &FoundRecord::NAME), field("SPARE", &FoundRecord::SPARE),
               field("NOTE", &FoundRecord::NOTE)},
    .keys = {}};

using Column = RowCopy::Column;
using CopyTest = RowCopy::Test;

const Date kFirst = Date::fromYmd(2007, 3, 1), kLast = Date::fromYmd(2007, 3, 31);

class RowCopyTest : public StoreTest {
 protected:
  DocRecord doc;
  TableFile docs{DocTable, &doc};
  LineRecord line;
  TableFile lines{LineTable, &line};
  FoundRecord row;
  TableFile found{FoundTable, &row};

  void SetUp() override {
    StoreTest::SetUp();
    found.setNameHook([] { return std::string("found.tmp"); });
    ASSERT_EQ(docs.open(), Status::Ok);
    ASSERT_EQ(lines.open(), Status::Ok);
    ASSERT_EQ(found.open(), Status::Ok);
  }

  void addDoc(Long number, Date date, Long nomer, const char* sum, Byte current,
              std::string_view cp1251Name) {
    doc = DocRecord{};
    doc.NUMBER = number;
    doc.DATEX = date;
    doc.NOMER = nomer;
    doc.SUM = *Decimal::parse(sum);
    doc.CURRENT = current;
    doc.NAME.setBytes(cp1251Name);
    doc.YEAR = date.year();
    ASSERT_EQ(docs.add(), Status::Ok) << docs.errorText();
  }
  void addLine(Long document, Long npp) {
    line = LineRecord{};
    line.DOC = document;
    line.NPP = npp;
    ASSERT_EQ(lines.add(), Status::Ok) << lines.errorText();
  }

  // The documents of March by date, each field of a row as the search
  // takes it; then the tests.
  RowCopy march(std::vector<CopyTest> tests = {}) {
    RowCopy c{.key = DOC::BY_DATE, .low = kFirst.number(), .high = kLast.number()};
    c.columns = {{.into = FOU::KIND, .source = Column::Source::Constant, .constant = 5},
                 {.into = FOU::NUMBER, .field = DOC::NUMBER},
                 {.into = FOU::NOMER, .field = DOC::NOMER},
                 {.into = FOU::DATEX, .field = DOC::DATEX},
                 {.into = FOU::SUM, .field = DOC::SUM},
                 {.into = FOU::SET, .source = Column::Source::IsSet, .field = DOC::CURRENT},
                 {.into = FOU::NAME, .field = DOC::NAME}};
    c.tests = std::move(tests);
    return c;
  }

  using Row = std::tuple<int, Long, Long, Date, std::string, int, std::string, Long, std::string>;
  // The work file's rows in file order: the order they were written in.
  std::vector<Row> rows() {
    std::vector<Row> out;
    found.setOrder(-1);
    while (found.next() == Status::Ok)
      out.emplace_back(row.KIND, row.NUMBER, row.NOMER, row.DATEX, row.SUM.value().toString(), row.SET,
                       std::string(row.NAME.bytes()), row.SPARE, std::string(row.NOTE.bytes()));
    return out;
  }
  // How the work file holds each row's texts and the field no column
  // names: bytes of NAME, and the kinds of SPARE and NOTE.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    SqlStatement* st = found.database()->statement(
        "SELECT length(CAST(NAME AS BLOB)),typeof(NAME),typeof(SPARE),typeof(NOTE) FROM Found ORDER BY _id");
    EXPECT_NE(st, nullptr);
    if (!st) return out;
    StatementUse use(st);
    while (st->step() == kSqlRow)
      out.push_back(std::to_string(st->columnInt64(0)) + " " + std::string(st->columnText(1)) + " " +
                    std::string(st->columnText(2)) + " " + std::string(st->columnText(3)));
    return out;
  }
  // Copies into an emptied work file, once as it stands and once with a
  // transaction open on the data's connection (the records then read
  // ahead); both ways must write the same rows.
  std::vector<Row> copied(const RowCopy& c) {
    EXPECT_EQ(found.empty(), Status::Ok);
    int64_t added = -1;
    EXPECT_EQ(AddCopies(found, docs, c, added), Status::Ok) << found.errorText();
    const std::vector<Row> once = rows();
    const std::vector<std::string> held = stored();
    EXPECT_EQ(added, int64_t(once.size()));
    EXPECT_EQ(found.empty(), Status::Ok);
    {
      Transaction t({&docs, &lines}, std::chrono::milliseconds(1000));
      EXPECT_TRUE(t.started());
      EXPECT_EQ(AddCopies(found, docs, c, added), Status::Ok) << found.errorText();
      t.rollback();
    }
    EXPECT_EQ(rows(), once) << "the records read ahead";
    EXPECT_EQ(stored(), held) << "the records read ahead";
    return once;
  }
};

// Code page 1251: "Ёж №1   ёлка" and "«Дуб» — 2".
const std::string kHedgehog =
    "\xA8\xE6 \xB9"
    "1   \xB8\xEB\xEA\xE0";
const std::string kOak = "\xAB\xC4\xF3\xE1\xBB \x97 2";

TEST_F(RowCopyTest, RowsComeInTheOrderOfTheRangeEachFieldAsTheCopySays) {
  addDoc(1, kLast, 7, "10.50", 0, "last");
  addDoc(2, kFirst, 9, "0.00", 2, kHedgehog);
  addDoc(3, kFirst - 1, 1, "1.00", 1, "before");
  addDoc(4, kFirst, 3, "-5.25", 1, kOak);
  addDoc(5, kLast + 1, 1, "1.00", 1, "after");
  addDoc(6, kFirst, 9, "99999999999.99", 0, "");  // the same date and number as no. 2: after it
  const std::string blank8(8, ' '), blank4(4, ' ');
  const std::vector<Row> expected{
      {5, 4, 3, kFirst, "-5.25", 1, kOak.substr(0, 8), 0, blank4},
      // The first eight bytes, a blank among them dropped with the rest.
      {5, 2, 9, kFirst, "0.00", 1,
       "\xA8\xE6 \xB9"
       "1   ",
       0, blank4},
      {5, 6, 9, kFirst, "99999999999.99", 0, blank8, 0, blank4},
      {5, 1, 7, kLast, "10.50", 0, "last    ", 0, blank4},
  };
  EXPECT_EQ(copied(march()), expected);
  // Eight bytes of 1251 counted as bytes, never as UTF-8 characters, and
  // the blanks after them dropped.
  EXPECT_EQ(stored(), (std::vector<std::string>{"7 text integer text", "5 text integer text",
                                                "0 text integer text", "4 text integer text"}));
}

TEST_F(RowCopyTest, TestsPickTheRecordsExactly) {
  addDoc(1, kFirst, 1, "0.00", 0, "a");
  addDoc(2, kFirst, 2, "0.01", 1, "b");
  addDoc(3, kFirst, 3, "99.99", 0, "c");
  addDoc(4, kFirst, 4, "100.00", 1, "d");
  addDoc(5, kFirst, 5, "-0.01", 1, "e");
  addLine(3, 1);
  addLine(3, 2);
  addLine(4, 1);
  addLine(9, 2);  // of no document of March
  struct Case {
    const char* what;
    std::vector<CopyTest> tests;
    std::vector<Long> numbers;
  };
  const std::vector<Case> cases{
      {"nothing asked", {}, {1, 2, 3, 4, 5}},
      {"a number", {{.kind = CopyTest::Kind::Equals, .field = DOC::NOMER, .value = 3}}, {3}},
      {"a whole amount", {{.kind = CopyTest::Kind::Equals, .field = DOC::SUM, .value = 100}}, {4}},
      {"amounts between bounds finer than a kopeck",
       {{.kind = CopyTest::Kind::Between,
         .field = DOC::SUM,
         .low = *Decimal::parse("0.005"),
         .high = *Decimal::parse("99.995")}},
       {2, 3}},
      {"amounts between whole kopecks",
       {{.kind = CopyTest::Kind::Between,
         .field = DOC::SUM,
         .low = *Decimal::parse("0.01"),
         .high = Decimal(100)}},
       {2, 3, 4}},
      {"bounds the wrong way round",
       {{.kind = CopyTest::Kind::Between, .field = DOC::NOMER, .low = 4, .high = 2}},
       {}},
      {"set", {{.kind = CopyTest::Kind::IsSet, .field = DOC::CURRENT}}, {2, 4, 5}},
      {"not set", {{.kind = CopyTest::Kind::IsNotSet, .field = DOC::CURRENT}}, {1, 3}},
      {"a line numbered 2",
       {{.kind = CopyTest::Kind::HasPartner,
         .field = DOC::NUMBER,
         .value = 2,
         .partner = &LineTable,
         .key = LIN::BY_DOC,
         .partnerField = LIN::NPP}},
       {3}},
      {"a line numbered 1, set",
       {{.kind = CopyTest::Kind::IsSet, .field = DOC::CURRENT},
        {.kind = CopyTest::Kind::HasPartner,
         .field = DOC::NUMBER,
         .value = 1,
         .partner = &LineTable,
         .key = LIN::BY_DOC,
         .partnerField = LIN::NPP}},
       {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Long> numbers;
    for (const Row& r : copied(march(c.tests))) numbers.push_back(std::get<1>(r));
    EXPECT_EQ(numbers, c.numbers);
  }
}

// A read that fails part way through a copy, of the records or of the
// partners a test looks at, fails the copy with the read's error: a copy
// missing rows never passes for the whole.
TEST_F(RowCopyTest, AReadThatFailsFailsTheCopy) {
  for (Long n = 1; n <= 4; ++n) {
    addDoc(n, kFirst, n, "1.00", 0, std::string(1, char('a' + n)));
    addLine(n, 1);
    addLine(n, 2);
  }
  const RowCopy withLine2 = march({{.kind = CopyTest::Kind::HasPartner,
                                    .field = DOC::NUMBER,
                                    .value = 2,
                                    .partner = &LineTable,
                                    .key = LIN::BY_DOC,
                                    .partnerField = LIN::NPP}});
  struct Case {
    const char* what;
    const TableDesc* failing;
    int after;  // reads that succeed first
  };
  const Case cases[] = {
      {"the records", &DocTable, 2},
      {"a partner of the first record", &LineTable, 1},
      {"a partner of the last record", &LineTable, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(found.empty(), Status::Ok);
    // Read ahead, as on a server or inside a transaction.
    Transaction t({&docs, &lines}, std::chrono::milliseconds(1000));
    ASSERT_TRUE(t.started());
    failWalkReadForTests(c.failing, c.after, SQLITE_IOERR);
    int64_t added = -1;
    EXPECT_NE(AddCopies(found, docs, withLine2, added), Status::Ok);
    failWalkReadForTests(nullptr, 0, 0);
    EXPECT_NE(found.errorCode(), 0);
    t.rollback();
  }
}

// Rows added before stay, the new ones after them; the data's connection
// still reads its tables afterwards.
TEST_F(RowCopyTest, CopiesAddToTheRowsThere) {
  addDoc(1, kFirst, 1, "1.00", 0, "a");
  row = FoundRecord{};
  row.NUMBER = 100;
  ASSERT_EQ(found.add(), Status::Ok);
  int64_t added = 0;
  ASSERT_EQ(AddCopies(found, docs, march(), added), Status::Ok) << found.errorText();
  ASSERT_EQ(AddCopies(found, docs, march(), added), Status::Ok) << found.errorText();
  std::vector<Long> numbers;
  for (const Row& r : rows()) numbers.push_back(std::get<1>(r));
  EXPECT_EQ(numbers, (std::vector<Long>{100, 1, 1}));
  docs.setOrder(DOC::BY_NUMBER);
  ASSERT_EQ(docs.next(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 1);
}

// Copies of two tables at once: each table's rows after the one's before,
// each told as it ends, whether the tables are read by statements in one
// transaction or read ahead.
TEST_F(RowCopyTest, CopiesOfSeveralTablesComeInTurnEachToldAsItEnds) {
  addDoc(1, kLast, 7, "10.50", 0, "last");
  addDoc(2, kFirst, 9, "1.00", 1, "first");
  addDoc(3, kFirst - 1, 1, "1.00", 1, "before");
  addLine(3, 2);
  addLine(1, 1);
  addLine(3, 1);
  addLine(40, 1);  // out of the range
  RowCopy byDocument{.key = LIN::BY_DOC, .low = 1, .high = 9};
  byDocument.columns = {{.into = FOU::KIND, .source = Column::Source::Constant, .constant = 2},
                        {.into = FOU::NUMBER, .field = LIN::DOC},
                        {.into = FOU::NOMER, .field = LIN::NPP}};
  const std::vector<RowCopyFrom> copies{{&docs, march()}, {&lines, byDocument}};
  using Made = std::tuple<int, Long, Long>;
  const std::vector<Made> expected{{5, 2, 9}, {5, 1, 7}, {2, 1, 1}, {2, 3, 1}, {2, 3, 2}};
  const auto copyAll = [&](const char* how) {
    SCOPED_TRACE(how);
    ASSERT_EQ(found.empty(), Status::Ok);
    std::vector<int64_t> told;
    int64_t added = -1;
    ASSERT_EQ(AddCopies(
                  found, copies, [&](int64_t rows) { told.push_back(rows); }, added),
              Status::Ok)
        << found.errorText();
    std::vector<Made> made;
    for (const Row& r : rows()) made.emplace_back(std::get<0>(r), std::get<1>(r), std::get<2>(r));
    EXPECT_EQ(made, expected);
    EXPECT_EQ(told, (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(added, 5);
  };
  copyAll("as they stand");
  Transaction t({&docs, &lines}, std::chrono::milliseconds(1000));
  ASSERT_TRUE(t.started());
  copyAll("read ahead");
}

// On the file the tables' rows are written in one transaction: a row of
// the last table refused leaves none of the first's, and the failure is
// told.
TEST_F(RowCopyTest, ARefusedRowOfOneTableLeavesNoneOfTheOthers) {
  SKIP_ON_SERVER_FILE_ONLY("the data read by statements into the attached work file");
  addDoc(1, kFirst, 1, "1.00", 0, "a");
  addDoc(2, kFirst, 2, "1.00", 0, "b");
  addLine(1, 1);
  addLine(2, 1);
  RowCopy byDocument{.key = LIN::BY_DOC, .low = 1, .high = 9};
  byDocument.columns = {{.into = FOU::KIND, .source = Column::Source::Constant, .constant = 2},
                        {.into = FOU::NUMBER, .field = LIN::DOC}};
  ASSERT_EQ(
      refuseWrites(*found.database(), "refuse", "INSERT", tableSql(FoundTable)->table, "NEW", "KIND", "2"),
      kSqlOk);
  std::vector<int64_t> told;
  int64_t added = -1;
  EXPECT_NE(AddCopies(
                found, {{&docs, march()}, {&lines, byDocument}}, [&](int64_t rows) { told.push_back(rows); },
                added),
            Status::Ok);
  EXPECT_NE(found.errorCode(), 0);
  EXPECT_EQ(added, 0);
  EXPECT_EQ(told, (std::vector<int64_t>{2})) << "the first table was done";
  EXPECT_TRUE(rows().empty());
  // The data's connection goes on: nothing attached, no transaction left.
  ASSERT_EQ(allowWrites(*found.database(), "refuse", tableSql(FoundTable)->table), kSqlOk);
  ASSERT_EQ(AddCopies(found, {{&docs, march()}}, nullptr, added), Status::Ok) << found.errorText();
  EXPECT_EQ(added, 2);
}

}  // namespace
