#include "platform/store/table_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/runtime/codepage.h"
#include "platform/runtime/error_reporter.h"
#include "platform/store/database.h"
#include "platform/store/transaction.h"
#include "tests/platform/store/statements_run.h"
#include "tests/platform/store/store_fixture.h"
#include "tests/platform/store/test_tables.h"
#include "tests/support/pg_server.h"
#include "tests/support/raw_store.h"

using namespace std::chrono_literals;

namespace {

class TableFileTest : public StoreTest {
 protected:
  DocRecord doc;
  TableFile docs{DocTable, &doc};

  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(docs.open(), Status::Ok);
  }

  void addDoc(Long number, Long nomer, std::string_view name = {}, Byte current = 0, Decimal sum = 0,
              Long year = 2024, Byte action = 1) {
    doc = DocRecord{};
    doc.NUMBER = number;
    doc.NOMER = nomer;
    doc.NAME = name;
    doc.CURRENT = current;
    doc.SUM = sum;
    doc.YEAR = year;
    doc.ACTION = action;
    ASSERT_EQ(docs.add(), Status::Ok) << docs.errorText();
  }

  // The NUMBERs met walking the order forward (or backward).
  std::vector<Long> walk(TableFile& f, DocRecord& r, bool backward = false) {
    std::vector<Long> seen;
    while ((backward ? f.previous() : f.next()) == Status::Ok) seen.push_back(r.NUMBER);
    return seen;
  }
  std::vector<Long> walk(bool backward = false) { return walk(docs, doc, backward); }

  // A connection of its own, outside the file layer, is what another copy of
  // the program looks like: nothing in this process counts its commits.
  static std::unique_ptr<RawStore> anotherProgram() {
    auto other = std::make_unique<RawStore>(kDatabaseFileName);
    EXPECT_TRUE(other->open());
    return other;
  }
};

TEST_F(TableFileTest, FieldsOfEveryTypeComeBackAsWritten) {
  doc.NUMBER = -7;
  doc.YEAR = 2147483647;
  doc.ACTION = 255;
  doc.NAME = "Ёлка  и пробелы";
  doc.SUM = Decimal::fromUnits(-12345678901, 2);
  doc.DATEX = Date::fromYmd(2007, 11, 22);
  doc.BIG = Decimal::fromUnits(-(Decimal::Units(1) << 100), 3);
  doc.R = 0.1;
  doc.TIMEX = Time::fromHms(23, 59, 59, 99);
  doc.SHORT = -12345;
  DocRecord written = doc;
  ASSERT_EQ(docs.add(), Status::Ok);

  doc = DocRecord{};
  doc.NUMBER = -7;
  ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
  for (const FieldDesc& f : DocTable.fields) EXPECT_EQ(fieldText(&doc, f), fieldText(&written, f)) << f.name;
  EXPECT_EQ(doc.NAME.bytes(), written.NAME.bytes());
  EXPECT_EQ(doc.BIG.units(), written.BIG.units());
  EXPECT_EQ(doc.R, 0.1);
}

// A file walked in some of its fields (a search's) gives those, its order's
// and no more; a record read so is never written back over the whole one,
// during the walk or once the file reads whole again.
TEST_F(TableFileTest, AWalkOfSomeFieldsNeverWritesItsPartRecordBack) {
  addDoc(1, 10, "Первый", 0, Decimal(5));
  addDoc(2, 20, "Второй", 0, Decimal(7));
  docs.readFields({DOC::SUM});
  docs.setOrder(DOC::BY_NUMBER);
  ASSERT_EQ(docs.next(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 1);
  EXPECT_EQ(doc.SUM.value(), Decimal(5));
  EXPECT_TRUE(doc.NAME.isBlank());
  EXPECT_EQ(doc.NOMER, 0);
  doc.SUM = Decimal(6);
  ASSERT_EQ(docs.put(), Status::Ok);  // the field changed alone
  ASSERT_EQ(docs.next(), Status::Ok);
  docs.readFields({});
  EXPECT_EQ(docs.put(), Status::NoRecord);
  docs.setOrder(DOC::BY_NUMBER);
  std::vector<std::tuple<Long, Long, std::string, Decimal>> whole;
  while (docs.next() == Status::Ok)
    whole.emplace_back(doc.NUMBER, doc.NOMER, doc.NAME.str(), doc.SUM.value());
  EXPECT_EQ(whole, (std::vector<std::tuple<Long, Long, std::string, Decimal>>{
                       {1, 10, "Первый", Decimal(6)}, {2, 20, "Второй", Decimal(7)}}));
}

TEST_F(TableFileTest, TablesAreCreatedOnFirstUseOnly) {
  // Every table the tests declare, by its plain name.
  auto tables = [&] {
    std::set<std::string> names;
    for (const TableDesc* t : {&DocTable, &LineTable, &ScratchTable, &PartyTable, &PayTable, &EntryTable})
      if (docs.database()->tableExists(std::string(t->label))) names.insert(std::string(t->label));
    return names;
  };
  EXPECT_EQ(tables(), std::set<std::string>{"Doc"});
  LineRecord line;
  TableFile lines(LineTable, &line);
  ASSERT_EQ(lines.open(), Status::Ok);
  EXPECT_EQ(tables(), (std::set<std::string>{"Doc", "Line"}));
  EXPECT_EQ(RawStore(folder_ / kDatabaseFileName).schemaVersion(), kSchemaVersion);
  EXPECT_TRUE(messages().empty());
}

// ---- key orders ---------------------------------------------------------------

TEST_F(TableFileTest, RussianOrderIsAlphabeticalAndCaseSensitive) {
  addDoc(1, 1, "волк");
  addDoc(2, 2, "Банк");
  addDoc(3, 3, "аист");
  addDoc(4, 4, "Москва");
  addDoc(5, 5, "москва");  // differs only in case: a different name

  docs.setOrder(DOC::BY_NAME);
  std::vector<std::string> names;
  while (docs.next() == Status::Ok) names.push_back(doc.NAME.str());
  EXPECT_EQ(names, (std::vector<std::string>{"аист", "Банк", "волк", "москва", "Москва"}));

  doc = DocRecord{};
  doc.NUMBER = 6;
  doc.NAME = "Москва";
  EXPECT_EQ(docs.add(), Status::DuplicateKey);
  EXPECT_EQ(docs.duplicateKey(), DOC::BY_NAME);

  doc.NAME = "москва";
  ASSERT_EQ(docs.get(DOC::BY_NAME), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 5);
}

TEST_F(TableFileTest, OptionalKeysLeaveOutRecordsWithAllComponentsZero) {
  addDoc(1, 0, "");  // no name, not current, no sum, NOMER 0
  addDoc(2, 0, "Б", 1);
  addDoc(3, 0, "", 0, Decimal(5));
  addDoc(4, 0, "", 1);
  doc = DocRecord{};  // all zero: in no optional key, but in BY_DATE
  ASSERT_EQ(docs.add(), Status::Ok);

  struct Case {
    int key;
    std::vector<Long> numbers;
  } cases[] = {
      {DOC::BY_NUMBER, {1, 2, 3, 4}},  {DOC::BY_NAME, {2}}, {DOC::BY_CURRENT, {2, 4}}, {DOC::BY_SUM, {3}},
      {DOC::BY_DATE, {1, 2, 3, 4, 0}},  // not optional: every record, file order within equals
  };
  for (const Case& c : cases) {
    docs.setOrder(c.key);
    EXPECT_EQ(walk(), c.numbers) << DocTable.keys[c.key].name;
  }
  // Two blank names do not collide in the unique key they are left out of.
  EXPECT_EQ(docs.records(), 5);
}

TEST_F(TableFileTest, DescendingAndMixedKeysWalkBothWays) {
  addDoc(1, 1, "", 1, Decimal(10));
  addDoc(2, 2, "", 2, Decimal(30));
  addDoc(3, 3, "", 1, Decimal(30));
  addDoc(4, 4, "", 2, Decimal(20));
  addDoc(5, 0, "", 3, Decimal(30));

  docs.setOrder(DOC::BY_CURRENT);  // CURRENT descending, then file order
  EXPECT_EQ(walk(), (std::vector<Long>{5, 2, 4, 1, 3}));
  docs.setOrder(DOC::BY_CURRENT);
  EXPECT_EQ(walk(true), (std::vector<Long>{3, 1, 4, 2, 5}));

  docs.setOrder(DOC::BY_SUM);  // SUM descending, NOMER ascending
  EXPECT_EQ(walk(), (std::vector<Long>{5, 2, 3, 4, 1}));
  docs.setOrder(DOC::BY_SUM);
  EXPECT_EQ(walk(true), (std::vector<Long>{1, 4, 3, 2, 5}));

  // From given values: the first at or after (SUM 30, NOMER 3) in that order.
  doc.SUM = Decimal(30);
  doc.NOMER = 3;
  docs.positionAtBuffer();
  EXPECT_EQ(walk(), (std::vector<Long>{3, 4, 1}));
  doc.SUM = Decimal(30);
  doc.NOMER = 3;
  docs.positionAtBuffer();
  EXPECT_EQ(walk(true), (std::vector<Long>{3, 2, 5}));
}

TEST_F(TableFileTest, NextAndPreviousTurnAroundAndStopAtTheEnds) {
  for (Long n = 1; n <= 10; ++n) addDoc(n, n);
  docs.setOrder(DOC::BY_NUMBER);
  ASSERT_EQ(docs.next(), Status::Ok);
  ASSERT_EQ(docs.next(), Status::Ok);
  ASSERT_EQ(docs.next(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 3);
  ASSERT_EQ(docs.previous(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 2);
  ASSERT_EQ(docs.previous(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 1);
  EXPECT_EQ(docs.previous(), Status::EndOfFile);
  EXPECT_EQ(docs.next(), Status::Ok);  // the position stayed on the first record
  EXPECT_EQ(doc.NUMBER, 2);

  docs.setOrder(-1);  // file order
  EXPECT_EQ(walk(true), (std::vector<Long>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(TableFileTest, RangesHoldLeadingComponentsAndBoundTheNext) {
  for (Long n = 1; n <= 6; ++n) addDoc(n, n, {}, 0, 0, 2024, 1);
  for (Long n = 1; n <= 3; ++n) addDoc(10 + n, n, {}, 0, 0, 2024, 2);
  for (Long n = 1; n <= 3; ++n) addDoc(20 + n, n, {}, 0, 0, 2025, 1);

  docs.setOrder(DOC::BY_YEAR);
  doc.YEAR = 2024;
  doc.ACTION = 2;
  docs.setRange(2);
  EXPECT_EQ(walk(), (std::vector<Long>{11, 12, 13}));
  docs.resetPosition();
  EXPECT_EQ(walk(true), (std::vector<Long>{13, 12, 11}));

  DocRecord low{}, high{};
  low.YEAR = high.YEAR = 2024;
  low.ACTION = high.ACTION = 1;
  low.NOMER = 3;
  high.NOMER = 5;
  docs.setRange(2, &low, &high);
  EXPECT_EQ(walk(), (std::vector<Long>{3, 4, 5}));

  docs.setRange(1, &low);  // the year alone
  EXPECT_EQ(walk().size(), 9u);
  docs.clearRange();
  EXPECT_EQ(walk().size(), 12u);
}

// A position near one end of a long range: reading on from it towards that
// end costs what it costs in a short range, as SQLite seeks in the key from
// the position rather than from the range's far end; a position outside the
// range reads the range's end records, the range's bound then being the
// nearer one.
TEST_F(TableFileTest, ReadingFromAPositionInARangeSeeksFromThePosition) {
  SKIP_ON_SERVER_FILE_ONLY("SQLite's count of the steps a statement took");
  constexpr Long kDays = 3000;
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 1; n <= kDays; ++n) {
    doc = DocRecord{};
    doc.NUMBER = doc.NOMER = n;
    doc.DATEX = Date(int32_t(n));
    ASSERT_EQ(docs.add(), Status::Ok);
  }
  ASSERT_EQ(docs.flush(), Status::Ok);
  int64_t steps = 0;
  sqlite3* db = docs.database()->handle();
  sqlite3_progress_handler(
      db, 1, [](void* count) { return ++*static_cast<int64_t*>(count), 0; }, &steps);
  struct Case {
    const char* name;
    Long from, to;  // the range's days
    Long at;        // the position's day
    bool backward;
    std::vector<Long> read;  // the first records read
  };
  const Case cases[] = {
      {"back near the start, short range", 1, 20, 10, true, {10, 9, 8}},
      {"back near the start, long range", 1, kDays, 10, true, {10, 9, 8}},
      {"on near the end, short range",
       kDays - 20,
       kDays,
       kDays - 10,
       false,
       {kDays - 10, kDays - 9, kDays - 8}},
      {"on near the end, long range", 1, kDays, kDays - 10, false, {kDays - 10, kDays - 9, kDays - 8}},
      {"back from after the range", 100, 200, 250, true, {200, 199, 198}},
      {"on from before the range", 100, 200, 50, false, {100, 101, 102}},
  };
  std::map<std::string, int64_t> cost;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    docs.setOrder(DOC::BY_DATE);
    DocRecord low{}, high{};
    low.DATEX = Date(int32_t(c.from));
    high.DATEX = Date(int32_t(c.to));
    docs.setRange(0, &low, &high);
    doc = DocRecord{};
    doc.DATEX = Date(int32_t(c.at));
    doc.NOMER = c.at;
    docs.positionAtBuffer();
    steps = 0;
    std::vector<Long> read;
    while (read.size() < c.read.size() && (c.backward ? docs.previous() : docs.next()) == Status::Ok)
      read.push_back(doc.NUMBER);
    EXPECT_EQ(read, c.read);
    cost[c.name] = steps;
  }
  sqlite3_progress_handler(db, 0, nullptr, nullptr);
  // Within a few steps of each other, where walking the range took some 3000 times more.
  EXPECT_LT(cost["back near the start, long range"], 2 * cost["back near the start, short range"] + 100);
  EXPECT_LT(cost["on near the end, long range"], 2 * cost["on near the end, short range"] + 100);
}

// A range bounds the component its read ahead seeks by, and so does the
// position it reads on from; SQLite seeks by one bound alone, and were it
// the range's, every read ahead would pass again over what the walk has
// read, its cost growing with the walk. So a range's walk (whatever the
// direction of the reading and of the key) costs SQLite's machine about
// what the same walk costs without the range; and from a position outside
// the range the walk still keeps to the range.
TEST_F(TableFileTest, ReadingOnInARangeStartsFromThePosition) {
  SKIP_ON_SERVER_FILE_ONLY("SQLite's count of the steps a statement took");
  constexpr Long kDocs = 3000;
  const Date first = Date::fromYmd(2024, 1, 1);
  auto dayOf = [&](Long n) { return first + int(n / 10); };
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 0; n < kDocs; ++n) {
    doc = DocRecord{};
    doc.NUMBER = n + 1;
    doc.NOMER = n + 1;
    doc.DATEX = dayOf(n);
    doc.SUM = Decimal(n % 7);
    ASSERT_EQ(docs.add(), Status::Ok);
  }
  ASSERT_EQ(docs.flush(), Status::Ok);

  // The steps SQLite's machine takes for the statements of `read`.
  sqlite3* db = docs.database()->handle();
  auto steps = [&](const std::function<void()>& read) {
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
      sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
    read();
    long long total = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
      total += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0);
    return total;
  };

  DocRecord low{}, high{};
  low.DATEX = first;
  high.DATEX = dayOf(kDocs - 1);
  low.SUM = Decimal(0);
  high.SUM = Decimal(6);
  const struct {
    int key;
    bool backward;
  } cases[] = {{DOC::BY_DATE, false}, {DOC::BY_DATE, true}, {DOC::BY_SUM, false}, {DOC::BY_SUM, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << (c.backward ? " backward" : " forward"));
    std::vector<Long> whole, ranged;
    docs.setOrder(c.key);
    const long long unbounded = steps([&] { whole = walk(c.backward); });
    docs.setRange(0, &low, &high);
    const long long bounded = steps([&] { ranged = walk(c.backward); });
    ASSERT_EQ(ranged.size(), size_t(kDocs));
    EXPECT_EQ(ranged, whole);
    EXPECT_LT(bounded, unbounded * 5 / 4) << "unbounded " << unbounded;
  }

  docs.setOrder(DOC::BY_DATE);
  low.DATEX = dayOf(1000);
  high.DATEX = dayOf(1999);
  docs.setRange(0, &low, &high);
  doc = DocRecord{};
  doc.DATEX = dayOf(500);
  docs.positionAtBuffer();
  std::vector<Long> seen = walk();
  ASSERT_EQ(seen.size(), 1000u);
  EXPECT_EQ(seen.front(), 1001);
  EXPECT_EQ(seen.back(), 2000);
  doc.DATEX = dayOf(2500);
  docs.positionAtBuffer();
  seen = walk(true);
  ASSERT_EQ(seen.size(), 1000u);
  EXPECT_EQ(seen.front(), 2000);
  EXPECT_EQ(seen.back(), 1001);

  // Texts by the Russian order, where "аист" comes before "Банк" whose code
  // is the lower.
  Long number = kDocs;
  for (const char* name : {"волк", "Банк", "аист", "москва"}) {
    ++number;
    addDoc(number, number, name);
  }
  docs.setOrder(DOC::BY_NAME);
  low.NAME = "Банк";
  high.NAME = "москва";
  docs.setRange(0, &low, &high);
  doc = DocRecord{};
  doc.NAME = "аист";
  docs.positionAtBuffer();
  std::vector<std::string> names;
  while (docs.next() == Status::Ok) names.push_back(doc.NAME.str());
  EXPECT_EQ(names, (std::vector<std::string>{"Банк", "волк", "москва"}));
}

TEST_F(TableFileTest, DuplicatesFollowFileOrderAcrossBatches) {
  // More equal values than one read-ahead holds.
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 1; n <= 300; ++n) addDoc(n, 0, {}, 1);
  ASSERT_EQ(docs.flush(), Status::Ok);
  docs.setOrder(DOC::BY_CURRENT);
  std::vector<Long> seen = walk();
  ASSERT_EQ(seen.size(), 300u);
  for (Long n = 1; n <= 300; ++n) EXPECT_EQ(seen[n - 1], n);
}

TEST_F(TableFileTest, SavedPositionReadsTheSameRecordOrTheNextWhenGone) {
  for (Long n = 1; n <= 5; ++n) addDoc(n, n, {}, 1);
  docs.setOrder(DOC::BY_CURRENT);
  ASSERT_EQ(docs.next(), Status::Ok);
  ASSERT_EQ(docs.next(), Status::Ok);
  TablePosition at2 = docs.position();
  ASSERT_EQ(docs.next(), Status::Ok);
  docs.restorePosition(at2);
  ASSERT_EQ(docs.next(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 2);

  ASSERT_EQ(docs.erase(), Status::Ok);  // record 2 is gone
  docs.setOrder(DOC::BY_NUMBER);
  docs.restorePosition(at2);
  ASSERT_EQ(docs.next(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 3);
  docs.restorePosition(at2);
  ASSERT_EQ(docs.previous(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 1);
}

// ---- single records -------------------------------------------------------------

TEST_F(TableFileTest, GetFindsExactlyAndFetchOrClearClears) {
  addDoc(1, 11, "Один");
  addDoc(2, 12, "Два");

  doc = DocRecord{};
  doc.NUMBER = 2;
  ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
  EXPECT_EQ(doc.NAME, "Два");

  doc.NUMBER = 3;
  EXPECT_EQ(docs.get(DOC::BY_NUMBER), Status::NotFound);
  EXPECT_EQ(doc.NAME, "Два");  // a failed get leaves the buffer alone

  EXPECT_FALSE(docs.fetchOrClear(DOC::BY_NUMBER));
  EXPECT_EQ(doc.NUMBER, 0);
  EXPECT_TRUE(doc.NAME.isBlank());
  EXPECT_EQ(docs.put(), Status::NoRecord);  // nothing is held after a clear

  doc.NUMBER = 1;
  EXPECT_TRUE(docs.fetchOrClear(DOC::BY_NUMBER));
  EXPECT_EQ(doc.NOMER, 11);

  // A file that cannot be read shows nothing either, not the record held
  // before.
  docs.close();
  doc.NUMBER = 2;
  EXPECT_FALSE(docs.fetchOrClear(DOC::BY_NUMBER));
  EXPECT_EQ(doc.NUMBER, 0);
  EXPECT_EQ(doc.NOMER, 0);
  EXPECT_TRUE(doc.NAME.isBlank());
}

// The records of a key's values in one statement, however many values are
// asked: a few are bound one a parameter, their count padded to a power of
// two with the last value again, many as one list; a value no record holds
// finds nothing, and a key with duplicates gives every record of a value.
TEST_F(TableFileTest, GetEachFindsEveryRecordOfTheValuesAskedHoweverMany) {
  for (Long n = 1; n <= 100; ++n) {
    doc = DocRecord{};
    doc.NUMBER = n;
    doc.NAME = "Документ " + std::to_string(n);
    doc.PARTY = n % 7 + 1;
    ASSERT_EQ(docs.add(), Status::Ok) << docs.errorText();
  }
  auto upTo = [](int64_t last, int64_t step = 1) {
    std::vector<int64_t> v;
    for (int64_t i = 1; i <= last; i += step) v.push_back(i);
    return v;
  };
  struct Case {
    const char* name;
    int key;
    std::vector<int64_t> values;
  };
  const Case cases[] = {
      {"one", DOC::BY_NUMBER, {42}},
      {"two", DOC::BY_NUMBER, {2, 99}},
      {"three, padded to four", DOC::BY_NUMBER, {5, 1, 77}},
      {"five, padded to eight", DOC::BY_NUMBER, {10, 20, 30, 40, 50}},
      {"missing among found", DOC::BY_NUMBER, {3, 1000, -4, 100}},
      {"none found", DOC::BY_NUMBER, {0, 101}},
      {"sixty-four", DOC::BY_NUMBER, upTo(64)},
      {"sixty-five", DOC::BY_NUMBER, upTo(65)},
      {"many", DOC::BY_NUMBER, upTo(200, 3)},
      {"duplicates of three values", DOC::BY_PARTY, {2, 5, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int field = c.key == DOC::BY_PARTY ? DOC::PARTY : DOC::NUMBER;
    std::multiset<Long> expected, found;
    for (Long n = 1; n <= 100; ++n) {
      const Long value = field == DOC::PARTY ? n % 7 + 1 : n;
      if (std::find(c.values.begin(), c.values.end(), value) != c.values.end()) expected.insert(n);
    }
    ASSERT_EQ(docs.getEach(c.key, c.values,
                           [&] {
                             EXPECT_EQ(doc.PARTY, doc.NUMBER % 7 + 1);  // the whole record, not the key alone
                             found.insert(doc.NUMBER);
                           }),
              Status::Ok);
    EXPECT_EQ(found, expected);
  }
}

TEST_F(TableFileTest, SecondViewHoldsAnotherRecordOfTheSameTable) {
  addDoc(1, 1, "Первый");
  addDoc(2, 2, "Второй");
  DocRecord doc2;
  TableFile docs2(Doc2Table, &doc2);
  ASSERT_EQ(docs2.open(), Status::Ok);

  doc.NUMBER = 1;
  ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
  doc2.NUMBER = 2;
  ASSERT_EQ(docs2.get(DOC::BY_NUMBER), Status::Ok);
  EXPECT_EQ(doc.NAME, "Первый");
  EXPECT_EQ(doc2.NAME, "Второй");

  docs.setOrder(DOC::BY_NUMBER);
  docs2.setOrder(DOC::BY_NUMBER);
  ASSERT_EQ(docs2.next(), Status::Ok);
  ASSERT_EQ(docs2.next(), Status::Ok);
  ASSERT_EQ(docs.next(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 1);  // each view keeps its own position
  EXPECT_EQ(doc2.NUMBER, 2);

  // A change through one view is seen by the other.
  doc2.NAME = "Другой";
  ASSERT_EQ(docs2.put(), Status::Ok);
  doc.NUMBER = 2;
  ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
  EXPECT_EQ(doc.NAME, "Другой");
}

TEST_F(TableFileTest, PutRefusesARecordChangedOrDeletedSinceItWasRead) {
  addDoc(1, 1, "Было");
  addDoc(2, 2, "Второй");
  doc.NUMBER = 1;
  ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);

  // Another thread (its own connection) changes it meanwhile.
  std::thread([] {
    DocRecord other;
    TableFile f(DocTable, &other);
    ASSERT_EQ(f.open(), Status::Ok);
    other.NUMBER = 1;
    ASSERT_EQ(f.get(DOC::BY_NUMBER), Status::Ok);
    other.NAME = "Чужое";
    ASSERT_EQ(f.put(), Status::Ok);
    closeThreadDatabases();
  }).join();

  doc.NAME = "Моё";
  EXPECT_EQ(docs.put(), Status::RecordChanged);
  ASSERT_EQ(docs.reget(), Status::Ok);
  EXPECT_EQ(doc.NAME, "Чужое");  // nothing of ours was written
  doc.NAME = "Моё";
  EXPECT_EQ(docs.put(), Status::Ok);  // read again, it may be changed
  EXPECT_EQ(docs.put(), Status::Ok);  // and changed again by the same holder

  // Deleted by another view meanwhile.
  DocRecord doc2;
  TableFile docs2(Doc2Table, &doc2);
  ASSERT_EQ(docs2.open(), Status::Ok);
  doc2.NUMBER = 1;
  ASSERT_EQ(docs2.get(DOC::BY_NUMBER), Status::Ok);
  ASSERT_EQ(docs2.erase(), Status::Ok);
  EXPECT_EQ(docs.put(), Status::RecordChanged);
  EXPECT_EQ(docs.records(), 1);
}

TEST_F(TableFileTest, PutKeepsUniqueKeysUnique) {
  addDoc(1, 1, "А");
  addDoc(2, 2, "Б");
  doc.NAME = "А";
  EXPECT_EQ(docs.put(), Status::DuplicateKey);
  EXPECT_EQ(docs.duplicateKey(), DOC::BY_NAME);
  doc.NAME = "Б";
  doc.NUMBER = 1;
  EXPECT_EQ(docs.put(), Status::DuplicateKey);
  EXPECT_EQ(docs.duplicateKey(), DOC::BY_NUMBER);
}

// A put refused for a unique key undoes itself alone, as on the file: the
// transaction's other writes, before and after it, are committed. Whether
// the fields it changed are known (a record read) or not (a record held by
// its id) makes a statement of its own.
TEST_F(TableFileTest, APutRefusedForAUniqueKeyLeavesItsTransactionGoingOn) {
  addDoc(1, 1, "А");
  addDoc(2, 2, "Б");
  for (const bool read : {true, false}) {
    SCOPED_TRACE(read ? "read" : "held");
    auto take = [&](Long number) {
      doc.NUMBER = number;
      ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
      if (!read) docs.hold(docs.heldId(), docs.heldVersion());
    };
    Transaction tx({&docs}, std::chrono::milliseconds(1000));
    ASSERT_TRUE(tx.started());
    take(1);
    doc.SUM = Decimal::fromUnits(read ? 100 : 300, 2);
    ASSERT_EQ(docs.put(), Status::Ok) << docs.errorText();
    take(2);
    doc.NAME = "А";
    EXPECT_EQ(docs.put(), Status::DuplicateKey);
    take(2);
    doc.SUM = Decimal::fromUnits(read ? 200 : 400, 2);
    ASSERT_EQ(docs.put(), Status::Ok) << docs.errorText();
    ASSERT_EQ(tx.commit(), Status::Ok);
    take(1);
    EXPECT_EQ(doc.SUM.value(), Decimal::fromUnits(read ? 100 : 300, 2));
    take(2);
    EXPECT_EQ(doc.NAME, "Б");
    EXPECT_EQ(doc.SUM.value(), Decimal::fromUnits(read ? 200 : 400, 2));
  }
}

// An update writes only the fields the holder changed: a field it left as
// read keeps what the file holds, even where the file holds something else
// (changed here behind the store's back, without a new version).
TEST_F(TableFileTest, PutWritesOnlyTheFieldsThatChanged) {
  addDoc(1, 1, "Было", 0, Decimal::fromUnits(100, 2));
  addDoc(2, 2, "Второй", 0, Decimal::fromUnits(200, 2));
  // Another program's write of record 1, the name bound in 1251.
  auto sneak = [&](const char* sql, const char* name) {
    RawStore raw(folder_ / kDatabaseFileName);
    ASSERT_TRUE(raw.open());
    int rc = 0;
    auto st = raw.connection().prepare(sql, rc);
    ASSERT_TRUE(st) << raw.message();
    const std::string bytes = toCp1251(name);
    st->bindText(1, bytes);
    ASSERT_EQ(st->step(), SQLITE_DONE) << raw.message();
  };
  auto byNumber = [&](Long n) {
    doc = DocRecord{};
    doc.NUMBER = n;
    return docs.get(DOC::BY_NUMBER);
  };
  struct Case {
    const char* what;
    std::function<void()> change;  // of the buffer, after record 1 was read
    Long nomer;                    // what record 1 holds afterwards
    const char* name;
    int64_t sum;
  };
  const Case cases[] = {
      {"one field", [&] { doc.SUM = Decimal::fromUnits(150, 2); }, 1, "Чужое", 150},
      {"a key's field", [&] { doc.NOMER = 7; }, 7, "Чужое", 100},
      {"nothing", [] {}, 1, "Чужое", 100},
      // As a walk that reads a chunk before writing it: another record read
      // between, the buffer put back as record 1 was read.
      {"one field, held again as read",
       [&] {
         const DocRecord asRead = doc;
         const int64_t id = docs.heldId(), read = docs.heldVersion();
         ASSERT_EQ(byNumber(2), Status::Ok);
         doc = asRead;
         docs.holdAsRead(id, read);
         doc.SUM = Decimal::fromUnits(150, 2);
       },
       1, "Чужое", 150},
      {"every field",
       [&] {
         doc = DocRecord{};
         doc.NUMBER = 1;
         doc.NAME = "Моё";
       },
       0, "Моё", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sneak("UPDATE \"Doc\" SET \"NOMER\"=1, \"NAME\"=?, \"SUM\"=100 WHERE \"NUMBER\"=1", "Было");
    ASSERT_EQ(byNumber(1), Status::Ok);
    const int64_t version = docs.heldVersion();
    sneak("UPDATE \"Doc\" SET \"NAME\"=? WHERE \"NUMBER\"=1", "Чужое");
    c.change();
    ASSERT_EQ(docs.put(), Status::Ok) << docs.errorText();
    EXPECT_EQ(docs.heldVersion(), version + 1);
    ASSERT_EQ(byNumber(1), Status::Ok);
    EXPECT_EQ(doc.NOMER, c.nomer);
    EXPECT_EQ(doc.NAME, c.name);
    EXPECT_EQ(doc.SUM.value(), Decimal::fromUnits(c.sum, 2));
    EXPECT_EQ(docs.heldVersion(), version + 1);
  }
  // The key follows the written field.
  doc = DocRecord{};
  doc.YEAR = 2024;
  doc.ACTION = 1;
  doc.NOMER = 7;
  EXPECT_EQ(docs.get(DOC::BY_YEAR), Status::NotFound);
  ASSERT_EQ(byNumber(2), Status::Ok);
  doc.NOMER = 7;
  ASSERT_EQ(docs.put(), Status::Ok);
  doc = DocRecord{};
  doc.YEAR = 2024;
  doc.ACTION = 1;
  doc.NOMER = 7;
  ASSERT_EQ(docs.get(DOC::BY_YEAR), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 2);
}

// Where the file cannot know what the held record holds, the whole buffer is
// written: a record made the held one again with another's fields in the
// buffer, and one whose last write was rolled back.
TEST_F(TableFileTest, PutWritesEveryFieldOfARecordHeldAgain) {
  addDoc(1, 1, "Первый", 0, Decimal::fromUnits(100, 2));
  const int64_t first = docs.heldId(), firstVersion = docs.heldVersion();
  addDoc(2, 2, "Второй", 0, Decimal::fromUnits(200, 2));
  DocRecord seen;
  TableFile reader(DocTable, &seen);
  ASSERT_EQ(reader.open(), Status::Ok);

  // The buffer holds record 2 as added, made unique again; record 1 is held.
  doc.NUMBER = 3;
  doc.NAME = "Третий";
  docs.hold(first, firstVersion);
  ASSERT_EQ(docs.put(), Status::Ok) << docs.errorText();
  ASSERT_EQ(reader.getById(first), Status::Ok);
  EXPECT_EQ(seen.NUMBER, 3);
  EXPECT_EQ(seen.NOMER, 2);
  EXPECT_EQ(seen.NAME, "Третий");
  EXPECT_EQ(seen.SUM.value(), Decimal::fromUnits(200, 2));

  // A write undone: the record is as it was before it, at its old version.
  ASSERT_EQ(docs.getById(first), Status::Ok);
  const int64_t version = docs.heldVersion();
  {
    Transaction tx({&docs}, std::chrono::milliseconds(1000));
    ASSERT_TRUE(tx.started());
    doc.SUM = Decimal::fromUnits(500, 2);
    ASSERT_EQ(docs.put(), Status::Ok);
  }
  EXPECT_EQ(docs.put(), Status::RecordChanged);
  docs.hold(first, version);
  ASSERT_EQ(docs.put(), Status::Ok) << docs.errorText();
  ASSERT_EQ(reader.getById(first), Status::Ok);
  EXPECT_EQ(seen.SUM.value(), Decimal::fromUnits(500, 2));
}

// A sum over an order's range counts the key's records in range alike
// whether it goes through the key (a range of a small part of the table) or
// over the whole table: a record the optional key leaves out is never
// counted, though its fields lie in range.
TEST_F(TableFileTest, SumInRangeCountsTheKeysRecordsInRange) {
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 1; n <= 100; ++n) addDoc(n, n, "", 0, Decimal::fromUnits(n, 2), 2000 + n % 20);
  // Left out of BY_YEAR: every component zero.
  addDoc(101, 0, "", 0, Decimal::fromUnits(100000, 2), 0, 0);
  ASSERT_EQ(docs.flush(), Status::Ok);
  struct Case {
    Long from, to;
    int64_t units;  // the sum, in kopecks
  };
  const Case cases[] = {
      {2003, 2003, 3 + 23 + 43 + 63 + 83},  // a few records: through the key
      {2018, 2019, 18 + 38 + 58 + 78 + 98 + 19 + 39 + 59 + 79 + 99},
      {0, 2100, 5050},  // all of them: over the table
      {0, 1999, 0},     // only the record left out
      {2100, 2200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
    docs.setOrder(DOC::BY_YEAR);
    DocRecord low{}, high{};
    low.YEAR = c.from;
    high.YEAR = c.to;
    docs.setRange(0, &low, &high);
    Decimal total = Decimal(7);
    ASSERT_EQ(docs.sumInRange(DOC::SUM, total), Status::Ok);
    EXPECT_EQ(total, Decimal::fromUnits(c.units, 2));
  }
}

// Split by two integer fields, the sums over a range are those of the
// records in range of each combination of their values, through the key or
// over the table alike, the optional key's left-out record never among
// them; fields that cannot be summed or grouped are refused.
TEST_F(TableFileTest, SumsInRangeSplitByFieldsCountTheKeysRecordsInRange) {
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 1; n <= 100; ++n) {
    addDoc(n, n, "", Byte(n % 2), Decimal::fromUnits(n, 2), 2000 + n % 20, Byte(n % 3));
    // Reaches the largest SHORT, so that values are not taken as small.
    doc.SHORT = Short(n % 2 ? 32767 : -32768);
    ASSERT_EQ(docs.put(), Status::Ok);
  }
  addDoc(101, 0, "", 0, Decimal::fromUnits(100000, 2), 0, 0);  // left out of BY_YEAR
  ASSERT_EQ(docs.flush(), Status::Ok);
  struct Case {
    Long from, to;
    std::vector<int> by;
  };
  const Case cases[] = {
      {2003, 2003, {DOC::ACTION, DOC::CURRENT}},  // through the key
      {2018, 2019, {DOC::CURRENT}},
      {0, 2100, {DOC::ACTION, DOC::CURRENT}},  // over the table
      {0, 2100, {DOC::SHORT, DOC::ACTION}},
      {0, 2100, {}},  // one sum of everything in range
      {0, 1999, {DOC::ACTION}},
      {2100, 2200, {DOC::ACTION}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to) + " by " + std::to_string(c.by.size()));
    // What each combination of the fields' values should hold.
    std::map<std::vector<int64_t>, std::pair<int64_t, int64_t>> expected;  // units, count
    for (Long n = 1; n <= 100; ++n) {
      if (2000 + n % 20 < c.from || 2000 + n % 20 > c.to) continue;
      std::vector<int64_t> values;
      for (int f : c.by)
        values.push_back(f == DOC::ACTION ? n % 3 : f == DOC::CURRENT ? n % 2 : n % 2 ? 32767 : -32768);
      expected[values].first += n;
      ++expected[values].second;
    }
    docs.setOrder(DOC::BY_YEAR);
    DocRecord low{}, high{};
    low.YEAR = c.from;
    high.YEAR = c.to;
    docs.setRange(0, &low, &high);
    std::vector<TableFile::FieldSums> sums{{{1}, Decimal(7), 7}};
    ASSERT_EQ(docs.sumsInRange(DOC::SUM, c.by, sums), Status::Ok);
    std::map<std::vector<int64_t>, std::pair<int64_t, int64_t>> got;
    for (const TableFile::FieldSums& g : sums) {
      EXPECT_EQ(g.total.scale(), 2);
      got[g.values] = {int64_t(g.total.units()), g.count};
    }
    EXPECT_EQ(got, expected);
  }
  std::vector<TableFile::FieldSums> sums;
  EXPECT_EQ(docs.sumsInRange(DOC::BIG, {DOC::ACTION}, sums), Status::Failed);    // too wide for SQLite
  EXPECT_EQ(docs.sumsInRange(DOC::NOMER, {DOC::ACTION}, sums), Status::Failed);  // not a decimal
  EXPECT_EQ(docs.sumsInRange(DOC::SUM, {DOC::NAME}, sums), Status::Failed);      // not an integer
  EXPECT_EQ(docs.sumsInRange(DOC::SUM, {DOC::R}, sums), Status::Failed);
  EXPECT_TRUE(sums.empty());
}

TEST_F(TableFileTest, StreamWritesManyRecordsInOneTransaction) {
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 1; n <= 1000; ++n) addDoc(n, n);
  // Not yet seen by another connection…
  int64_t seenMeanwhile = -1;
  std::thread([&] {
    DocRecord other;
    TableFile f(DocTable, &other);
    ASSERT_EQ(f.open(), Status::Ok);
    seenMeanwhile = f.records();
    closeThreadDatabases();
  }).join();
  EXPECT_EQ(seenMeanwhile, 0);
  ASSERT_EQ(docs.flush(), Status::Ok);
  std::thread([&] {
    DocRecord other;
    TableFile f(DocTable, &other);
    ASSERT_EQ(f.open(), Status::Ok);
    seenMeanwhile = f.records();
    closeThreadDatabases();
  }).join();
  EXPECT_EQ(seenMeanwhile, 1000);

  ASSERT_EQ(docs.empty(), Status::Ok);
  EXPECT_EQ(docs.records(), 0);
}

// Queued adds write every record as add() would, in their order, several
// to a statement; a repeated unique key stops them at the record that
// repeats it, which the buffer then holds, the ones before it written.
TEST_F(TableFileTest, QueuedAddsWriteEveryRecordAndStopAtARepeatedKey) {
  auto queue = [&](Long n, const std::string& name) {
    doc = DocRecord{};
    doc.NUMBER = n;
    doc.NOMER = n * 10;
    doc.NAME = name;
    doc.SUM = Decimal::fromUnits(n * 101, 2);
    doc.DATEX = Date::fromYmd(2024, 1, 1) + int(n);
    return docs.queueAdd();
  };
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 1; n <= 100; ++n) ASSERT_EQ(queue(n, "Документ " + std::to_string(n)), Status::Ok);
  EXPECT_GT(docs.queuedAdds(), 0) << "a hundred records are not written one by one";
  ASSERT_EQ(docs.flushAdds(), Status::Ok);
  EXPECT_EQ(docs.queuedAdds(), 0);
  ASSERT_EQ(docs.flush(), Status::Ok);
  docs.setOrder(-1);
  docs.resetPosition();
  std::vector<Long> numbers;
  while (docs.next() == Status::Ok) {
    EXPECT_EQ(doc.NOMER, doc.NUMBER * 10);
    EXPECT_EQ(doc.NAME.str(), "Документ " + std::to_string(doc.NUMBER));
    EXPECT_EQ(Decimal(doc.SUM), Decimal::fromUnits(doc.NUMBER * 101, 2));
    EXPECT_EQ(doc.DATEX, Date::fromYmd(2024, 1, 1) + int(doc.NUMBER));
    numbers.push_back(doc.NUMBER);
  }
  std::vector<Long> expected;
  for (Long n = 1; n <= 100; ++n) expected.push_back(n);
  EXPECT_EQ(numbers, expected) << "in the order queued";

  // A name already there, in the middle of a statement's records and at
  // the first of them.
  for (Long repeatedAt : {137, 101}) {
    SCOPED_TRACE(repeatedAt);
    ASSERT_EQ(docs.empty(), Status::Ok);
    ASSERT_EQ(queue(1, "Первый"), Status::Ok);
    ASSERT_EQ(docs.flushAdds(), Status::Ok);
    Status s = Status::Ok;
    Long first = 0;  // the first record of those the failing call wrote
    for (Long n = 101; n <= 200 && s == Status::Ok; ++n) {
      first = n - docs.queuedAdds();
      s = queue(n, n == repeatedAt ? "Первый" : "Документ " + std::to_string(n));
    }
    if (s == Status::Ok) {
      first = 201 - docs.queuedAdds();
      s = docs.flushAdds();
    }
    EXPECT_EQ(s, Status::DuplicateKey);
    EXPECT_EQ(docs.duplicateKey(), DOC::BY_NAME);
    EXPECT_EQ(doc.NUMBER, repeatedAt) << "the buffer holds the record that repeats the key";
    EXPECT_EQ(first + docs.failedAdd(), repeatedAt);
    EXPECT_EQ(docs.records(), 1 + (repeatedAt - 101)) << "the records before it are written";
    docs.dropAdds();
    EXPECT_EQ(docs.queuedAdds(), 0);
  }
}

// ---- walks while others write -------------------------------------------------------

TEST_F(TableFileTest, WalkSurvivesInsertsAndDeletesByAnotherThread) {
  // Even numbers stay all along; odd ones come and go around the walk.
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 2; n <= 400; n += 2) addDoc(n, n);
  ASSERT_EQ(docs.flush(), Status::Ok);
  docs.setOrder(DOC::BY_NUMBER);

  std::vector<Long> seen;
  Long step = 0;
  while (docs.next() == Status::Ok) {
    seen.push_back(doc.NUMBER);
    if (++step % 7) continue;
    Long here = doc.NUMBER;
    std::thread([here] {
      DocRecord other;
      TableFile f(DocTable, &other);
      ASSERT_EQ(f.open(), Status::Ok);
      for (Long n : {here + 1, here + 3, here - 1}) {  // ahead and behind
        other = DocRecord{};
        other.NUMBER = n;
        ASSERT_EQ(f.add(), Status::Ok);
      }
      other.NUMBER = here + 1;  // delete one just added ahead
      if (f.get(DOC::BY_NUMBER) == Status::Ok) {
        ASSERT_EQ(f.erase(), Status::Ok);
      }
      closeThreadDatabases();
    }).join();
  }
  // Strictly ascending: nothing twice, nothing out of order.
  for (size_t i = 1; i < seen.size(); ++i) ASSERT_LT(seen[i - 1], seen[i]);
  // Every record that was there all along was met.
  std::set<Long> met(seen.begin(), seen.end());
  for (Long n = 2; n <= 400; n += 2) EXPECT_TRUE(met.count(n)) << n;
  // Records added ahead were met; the one deleted ahead never was.
  EXPECT_TRUE(met.count(14 + 3));
  EXPECT_FALSE(met.count(14 + 1));
}

TEST_F(TableFileTest, WalkSurvivesAWriterRunningAlongside) {
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 1; n <= 2000; ++n) addDoc(n * 10, n);
  ASSERT_EQ(docs.flush(), Status::Ok);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    DocRecord other;
    TableFile f(DocTable, &other);
    ASSERT_EQ(f.open(), Status::Ok);
    for (Long i = 0; !stop; ++i) {
      other = DocRecord{};
      other.NUMBER = Long(i % 2000) * 10 + 5;  // between two of the walk's records
      if (f.get(DOC::BY_NUMBER) == Status::Ok) ASSERT_EQ(f.erase(), Status::Ok);
      else ASSERT_EQ(f.add(), Status::Ok);
    }
    closeThreadDatabases();
  });
  docs.setOrder(DOC::BY_NUMBER);
  std::vector<Long> seen = walk();
  stop = true;
  writer.join();
  for (size_t i = 1; i < seen.size(); ++i) ASSERT_LT(seen[i - 1], seen[i]);
  size_t steady = 0;
  for (Long n : seen) steady += n % 10 == 0;
  EXPECT_EQ(steady, 2000u);
}

// A single write waits for another copy's transaction to end, as a
// transaction waits for the write lock: no commit falls inside another
// copy's transaction, which reads the data as it left it until it ends.
TEST_F(TableFileTest, ASingleWriteWaitsForAnotherCopysTransaction) {
  addDoc(10, 10);
  auto other = anotherProgram();
  ASSERT_TRUE(other->holdWriteLock());
  const std::string nomer = "SELECT \"NOMER\" FROM \"Doc\" WHERE \"NUMBER\"=10";
  std::atomic<bool> written{false};
  Status put = Status::Failed;
  std::thread writer([&] {
    DocRecord mine;
    TableFile f(DocTable, &mine);
    mine.NUMBER = 10;
    if (f.open() == Status::Ok && f.get(DOC::BY_NUMBER) == Status::Ok) {
      mine.NOMER = 11;
      put = f.put();
    }
    written = true;
    f.close();
    closeThreadDatabases();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(written) << "the write waits for the other's transaction";
  EXPECT_EQ(other->value(nomer), 10) << "the other's transaction reads the record as it was";
  other->release();
  writer.join();
  EXPECT_EQ(put, Status::Ok);
  EXPECT_EQ(other->value(nomer), 11);
}

// So does a write the layer sends as SQL of its own: a table emptied, a key
// made on a table already open.
TEST_F(TableFileTest, AWriteSentAsSqlWaitsForAnotherCopysTransaction) {
  struct Case {
    const char* what;
    std::function<Status(TableFile&)> write;
    std::string seen;  // what the other copy reads of it
    int64_t before, after;
  };
  const Case cases[] = {
      {"a table emptied", [](TableFile& f) { return f.empty(); }, "SELECT count(*) FROM \"Doc\"", 1, 0},
      {"a key made",
       [](TableFile& f) {
         return f.database()->exec("CREATE INDEX \"Doc_extra\" ON \"Doc\"(\"NOMER\")", {.verb = SqlVerb::Schema}) == SQLITE_OK
                    ? Status::Ok
                    : Status::Failed;
       },
       {},
       0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(docs.empty(), Status::Ok);
    addDoc(10, 10);
    auto other = anotherProgram();
    auto seen = [&] { return c.seen.empty() ? int64_t(other->hasIndex("Doc_extra")) : other->value(c.seen); };
    ASSERT_TRUE(other->holdWriteLock());
    std::atomic<bool> written{false};
    Status done = Status::Failed;
    std::thread writer([&] {
      DocRecord mine;
      TableFile f(DocTable, &mine);
      if (f.open() == Status::Ok) done = c.write(f);
      written = true;
      f.close();
      closeThreadDatabases();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(written) << "the write waits for the other's transaction";
    EXPECT_EQ(seen(), c.before) << "the other's transaction reads the data as it was";
    other->release();
    writer.join();
    EXPECT_EQ(done, Status::Ok);
    EXPECT_EQ(seen(), c.after);
  }
}

// While a write transaction holds the write lock no other writer commits:
// its read aheads ask a server nothing besides their reads.
TEST_F(TableFileTest, ReadAheadsOfAWriteTransactionAreTheirReadsAlone) {
  if (!serverEngine()) GTEST_SKIP() << "a server's round trips";
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 1; n <= 2000; ++n) addDoc(n, n);
  ASSERT_EQ(docs.flush(), Status::Ok);
  Transaction tx({&docs}, std::chrono::seconds(1));
  ASSERT_TRUE(tx.started());
  docs.setOrder(DOC::BY_NUMBER);
  docs.readAhead(250);
  StatementsRun trips(docs.database());
  int n = 0;
  while (docs.next() == Status::Ok)
    if (++n % 250 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // past a stamp's lag
  EXPECT_EQ(n, 2000);
  EXPECT_LE(trips.count(), 2000 / 250 + 1);
  EXPECT_EQ(tx.commit(), Status::Ok);
}

TEST_F(TableFileTest, ReadAheadIsDroppedWhenAnotherProgramWrites) {
  auto other = anotherProgram();
  struct Case {
    int key;
    std::vector<Long> rest;  // after 10 and 20, once 30 is gone and 25 came
  };
  // A unique key reads ahead in one query, a key with duplicates in two.
  for (const Case& c : {Case{DOC::BY_NUMBER, {25, 40, 50}}, Case{DOC::BY_CURRENT, {40, 50, 25}}}) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(docs.empty(), Status::Ok);
    for (Long n : {10, 20, 30, 40, 50}) addDoc(n, n, {}, 1);
    docs.setOrder(c.key);
    ASSERT_EQ(docs.next(), Status::Ok);
    ASSERT_EQ(docs.next(), Status::Ok);
    ASSERT_EQ(doc.NUMBER, 20);  // 30 and 40 are read ahead by now
    ASSERT_EQ(other->exec("DELETE FROM \"Doc\" WHERE \"NUMBER\"=30;"
                          "INSERT INTO \"Doc\"(_v,\"NUMBER\",\"NOMER\",\"CURRENT\") VALUES(1,25,25,1)"),
              SQLITE_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // past the lag allowed
    EXPECT_EQ(walk(), c.rest);
  }
  other.reset();
}

// A walk whose read ahead ran to the end of the order finds the end
// without asking again; a record written after it, by another thread or by
// another copy of the program, is still found by the next read.
TEST_F(TableFileTest, TheEndOfAShortWalkCostsNoStatementAndLaterRecordsAreStillFound) {
  for (Long n : {10, 20, 30}) addDoc(n, n);
  docs.setOrder(DOC::BY_NUMBER);
  {
    StatementsRun reads(docs.database(), "Doc");
    EXPECT_EQ(walk(), (std::vector<Long>{10, 20, 30}));
    EXPECT_EQ(docs.next(), Status::EndOfFile) << "and so it stays";
    EXPECT_EQ(reads.count(), 1);
  }
  auto other = anotherProgram();
  struct Case {
    const char* who;
    std::function<void(Long)> add;
  };
  const Case cases[] = {
      {"another thread",
       [](Long n) {
         std::thread([n] {
           DocRecord mine{};
           TableFile f(DocTable, &mine);
           ASSERT_EQ(f.open(), Status::Ok);
           mine.NUMBER = n;
           ASSERT_EQ(f.add(), Status::Ok);
           f.close();
           closeThreadDatabases();
         }).join();
       }},
      {"another program",
       [&](Long n) {
         ASSERT_EQ(other->exec("INSERT INTO \"Doc\"(_v,\"NUMBER\") VALUES(1," + std::to_string(n) + ")"),
                   SQLITE_OK);
         std::this_thread::sleep_for(std::chrono::milliseconds(5));  // past the lag allowed
       }},
  };
  Long n = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    n += 10;
    c.add(n);
    EXPECT_EQ(walk(), std::vector<Long>{n});
  }
  other.reset();
}

TEST_F(TableFileTest, ReadAheadAfterAnOwnCommitStillSeesAnotherProgramsWrite) {
  // The file's version as this connection reads it moves with its own
  // commits as well as with other programs': a read ahead taken after a
  // commit of its own to another table must still see another program's.
  for (Long n : {10, 20, 30, 40, 50}) addDoc(n, n);
  LineRecord line{};
  TableFile lines(LineTable, &line);
  ASSERT_EQ(lines.open(), Status::Ok);
  docs.setOrder(DOC::BY_NUMBER);
  ASSERT_EQ(docs.next(), Status::Ok);  // a read ahead taken before the commit
  line.DOC = 1;
  ASSERT_EQ(lines.add(), Status::Ok);
  docs.setOrder(DOC::BY_NUMBER);
  ASSERT_EQ(docs.next(), Status::Ok);
  ASSERT_EQ(docs.next(), Status::Ok);
  ASSERT_EQ(doc.NUMBER, 20);  // 30 and 40 are read ahead by now
  auto other = anotherProgram();
  ASSERT_EQ(other->exec("DELETE FROM \"Doc\" WHERE \"NUMBER\"=30"), SQLITE_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // past the lag allowed
  EXPECT_EQ(walk(), (std::vector<Long>{40, 50}));
  other.reset();
}

TEST_F(TableFileTest, ReadAheadLastsAcrossWritesToOtherTablesButNotToItsOwn) {
  // A walk that writes as it reads (a report filling its work file) must not
  // read its table again for every record; a write to the table it walks
  // must still be seen.
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 1; n <= 100; ++n) addDoc(n * 10, n);
  ASSERT_EQ(docs.flush(), Status::Ok);
  LineRecord line;
  TableFile lines(LineTable, &line);
  ASSERT_EQ(lines.open(), Status::Ok);
  ScratchRecord row;
  TableFile scratch(ScratchTable, &row);
  scratch.setNameHook([] { return std::string("walk.tmp"); });
  ASSERT_EQ(scratch.open(), Status::Ok);
  DocRecord again;
  TableFile sameTable(DocTable, &again);
  ASSERT_EQ(sameTable.open(), Status::Ok);
  Long added = 0;

  struct Case {
    const char* what;
    std::function<void()> write;
    bool kept;
  };
  const Case cases[] = {
      {"a record of another table of the file",
       [&] {
         line = {};
         line.DOC = 1;
         ASSERT_EQ(lines.add(), Status::Ok);
       },
       true},
      {"records of another table in a transaction",
       [&] {
         ASSERT_EQ(lines.stream(), Status::Ok);
         for (Long n = 0; n < 3; ++n) {
           line.NPP = n;
           ASSERT_EQ(lines.add(), Status::Ok);
         }
         ASSERT_EQ(lines.flush(), Status::Ok);
       },
       true},
      {"a row of a work file",
       [&] {
         row = {};
         row.NUMBER = 1;
         ASSERT_EQ(scratch.add(), Status::Ok);
       },
       true},
      {"a record of the walked table",
       [&] {
         again = {};
         again.NUMBER = added = doc.NUMBER + 5;  // just ahead of the walk
         ASSERT_EQ(sameTable.add(), Status::Ok);
       },
       false},
      {"a record of the walked table by another thread",
       [&] {
         std::thread([&] {
           DocRecord other{};
           TableFile f(DocTable, &other);
           ASSERT_EQ(f.open(), Status::Ok);
           other.NUMBER = added = doc.NUMBER + 5;
           ASSERT_EQ(f.add(), Status::Ok);
           closeThreadDatabases();
         }).join();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    docs.setOrder(DOC::BY_NUMBER);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(docs.next(), Status::Ok);  // well into a batch
    const uint64_t batch = docs.readAheadNumber();
    added = 0;
    c.write();
    ASSERT_EQ(docs.next(), Status::Ok);
    if (c.kept) {
      EXPECT_EQ(docs.readAheadNumber(), batch);
    } else {
      EXPECT_GT(docs.readAheadNumber(), batch);
      EXPECT_EQ(doc.NUMBER, added);
      sameTable.clearBuffer();
      again.NUMBER = added;
      ASSERT_EQ(sameTable.get(DOC::BY_NUMBER), Status::Ok);
      ASSERT_EQ(sameTable.erase(), Status::Ok);
    }
  }
}

// ---- scratch files ------------------------------------------------------------------

TEST_F(TableFileTest, ScratchTableLivesInTheFileItsHookNames) {
  std::string name = "first.tmp";
  ScratchRecord row;
  TableFile scratch(ScratchTable, &row);
  scratch.setNameHook([&] { return name; });
  ASSERT_EQ(scratch.open(), Status::Ok);
  row.NUMBER = 1;
  row.QTY = Decimal::fromUnits(Decimal::Units(123456789012345678) * 1000, 3);
  ASSERT_EQ(scratch.add(), Status::Ok);
  scratch.close();
  EXPECT_TRUE(std::filesystem::exists("first.tmp"));
  EXPECT_EQ(scratch.displayName(), "first.tmp");

  name = "second.tmp";  // takes effect on the next open
  ASSERT_EQ(scratch.open(), Status::Ok);
  EXPECT_EQ(scratch.records(), 0);
  scratch.close();
  EXPECT_TRUE(std::filesystem::exists("second.tmp"));

  name = "first.tmp";
  ASSERT_EQ(scratch.open(), Status::Ok);
  scratch.setOrder(-1);
  ASSERT_EQ(scratch.next(), Status::Ok);
  EXPECT_EQ(row.QTY.units(), Decimal::Units(123456789012345678) * 1000);
  scratch.close();
  // Closed, nothing holds the file: it can go.
  EXPECT_TRUE(std::filesystem::remove("first.tmp"));
}

// A work file goes with its window: its journal never reaches the disk, yet
// a transaction on it still rolls back whole. A file named at run time and
// kept (the column layouts) keeps its journal beside it, so that a crash
// mid-write leaves it as it was. Either is made with its keys.
TEST_F(TableFileTest, ThrowawayFilesKeepTheirJournalInMemoryAndKeptOnesOnDisk) {
  static const TableDesc keyed = [] {
    TableDesc d = DocTable;
    d.file = {};
    return d;
  }();
  struct Case {
    const char* name;
    bool throwaway;
  } cases[] = {{"work.tmp", true}, {"layouts.tlx", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder_ / c.name).string();
    if (c.throwaway) markThrowawayFile(path);
    DocRecord r{};
    TableFile f(keyed, &r);
    f.setNameHook([&] { return std::string(c.name); });
    ASSERT_EQ(f.open(), Status::Ok) << f.errorText();
    EXPECT_EQ(f.database()->kind(), c.throwaway ? DatabaseKind::Throwaway : DatabaseKind::Scratch);
    r.NUMBER = 1;
    r.NAME = "Первый";
    ASSERT_EQ(f.add(), Status::Ok) << f.errorText();
    ASSERT_EQ(f.database()->begin(kWriteWait), Status::Ok);
    r = DocRecord{};
    r.NUMBER = 2;
    r.NAME = "Второй";
    ASSERT_EQ(f.add(), Status::Ok) << f.errorText();
    EXPECT_EQ(std::filesystem::exists(path + "-journal"), !c.throwaway);
    f.database()->rollback();
    EXPECT_EQ(f.records(), 1);
    r = DocRecord{};
    r.NUMBER = 3;
    r.NAME = "Первый";
    EXPECT_EQ(f.add(), Status::DuplicateKey);
    f.close();
    unmarkThrowawayFile(path);
  }
}

// A throwaway file that is there already (a snapshot handed to a report) is
// opened as it is; a name another program's file holds is refused, that
// file left as it was.
TEST_F(TableFileTest, ThrowawayFileThereAlreadyIsOpenedAsItIs) {
  const auto withRows = [](const std::string& name) {
    ScratchRecord row{};
    TableFile made(ScratchTable, &row);
    made.setNameHook([&] { return name; });
    ASSERT_EQ(made.open(), Status::Ok);
    for (Long n : {1, 2}) {
      row.NUMBER = n;
      ASSERT_EQ(made.add(), Status::Ok);
    }
  };
  const auto withText = [](const std::string& text) {
    return [text](const std::string& name) { std::ofstream(name, std::ios::binary) << text; };
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    Status open;
    int64_t records;
  } cases[] = {
      {"nothing", [](const std::string&) {}, Status::Ok, 0},
      {"a snapshot of two rows", withRows, Status::Ok, 2},
      {"an empty file", withText(""), Status::Ok, 0},
      {"another program's file", withText(std::string(5000, 'x')), Status::NotOpen, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = (folder_ / ("snapshot" + std::to_string(++n) + ".tmp")).string();
    c.make(name);
    std::error_code ec;
    const auto sizeBefore = std::filesystem::file_size(name, ec);
    markThrowawayFile(name);
    ScratchRecord row{};
    TableFile f(ScratchTable, &row);
    f.setNameHook([&] { return name; });
    ASSERT_EQ(f.open(), c.open);
    if (c.open == Status::Ok) {
      EXPECT_EQ(f.records(), c.records);
      row.NUMBER = 9;
      EXPECT_EQ(f.add(), Status::Ok) << f.errorText();
      EXPECT_EQ(f.records(), c.records + 1);
    } else {
      EXPECT_EQ(std::filesystem::file_size(name), sizeBefore);
    }
    f.close();
    unmarkThrowawayFile(name);
  }
}

TEST_F(TableFileTest, FieldOrderSortsWideDecimalsByValue) {
  ScratchRecord row;
  TableFile scratch(ScratchTable, &row);
  scratch.setNameHook([] { return std::string("sort.tmp"); });
  ASSERT_EQ(scratch.open(), Status::Ok);
  const Decimal::Units values[] = {Decimal::Units(10) << 70, -5, 3, -(Decimal::Units(1) << 90), 0};
  for (size_t i = 0; i < std::size(values); ++i) {
    row.NUMBER = Long(i);
    row.QTY = Decimal::fromUnits(values[i], 3);
    ASSERT_EQ(scratch.add(), Status::Ok);
  }
  scratch.setFieldOrder({{SCR::QTY}});
  std::vector<Long> order;
  while (scratch.next() == Status::Ok) order.push_back(row.NUMBER);
  EXPECT_EQ(order, (std::vector<Long>{3, 1, 4, 2, 0}));
  scratch.setFieldOrder({{SCR::QTY, true}});
  order.clear();
  while (scratch.next() == Status::Ok) order.push_back(row.NUMBER);
  EXPECT_EQ(order, (std::vector<Long>{0, 2, 4, 1, 3}));
}

// ---- damaged keys and refused writing -----------------------------------------------

TEST_F(TableFileTest, MissingKeyIsToldAndRebuiltOnOpen) {
  for (Long n = 1; n <= 20; ++n) addDoc(n, n, "Имя" + std::to_string(n));
  docs.close();
  closeThreadDatabases();
  ASSERT_EQ(RawStore(kDatabaseFileName).exec("DROP INDEX \"Doc.BY_SUM\""), SQLITE_OK);

  ASSERT_EQ(docs.open(), Status::Ok);
  EXPECT_EQ(messages(), std::vector<std::string>{"Неверный ключ"});
  docs.setOrder(DOC::BY_SUM);
  EXPECT_EQ(walk(true).front(), 20);  // the rebuilt key orders again
  docs.close();
  closeThreadDatabases();
  ASSERT_EQ(docs.open(), Status::Ok);  // nothing to tell the second time
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(TableFileTest, DamagedKeyPagesAreToldAndRebuiltWhenMet) {
  SKIP_ON_SERVER_FILE_ONLY("pages of the file overwritten");
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 1; n <= 3000; ++n) addDoc(n, n, "Имя" + std::to_string(n));
  ASSERT_EQ(docs.flush(), Status::Ok);
  docs.close();
  closeThreadDatabases();  // the last close folds the WAL into the file

  // Overwrite the pages of the name key with garbage.
  sqlite3* raw;
  ASSERT_EQ(sqlite3_open("work.db", &raw), SQLITE_OK);
  sqlite3_stmt* st;
  sqlite3_prepare_v2(raw, "SELECT rootpage FROM sqlite_master WHERE name='Doc.BY_NAME'", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  int root = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(raw);
  {
    FILE* f = std::fopen("work.db", "r+b");
    ASSERT_NE(f, nullptr);
    std::vector<char> junk(4096, '\x5a');
    std::fseek(f, long(root - 1) * 4096 + 8, SEEK_SET);  // keep the page header's type byte
    std::fwrite(junk.data(), 1, 2000, f);
    std::fclose(f);
  }

  ASSERT_EQ(docs.open(), Status::Ok);
  doc.NAME = "Имя1234";
  ASSERT_EQ(docs.get(DOC::BY_NAME), Status::Ok) << docs.errorText();
  EXPECT_EQ(doc.NUMBER, 1234);
  EXPECT_EQ(messages(), std::vector<std::string>{"Неверный ключ"});
  docs.setOrder(DOC::BY_NAME);
  EXPECT_EQ(walk().size(), 3000u);

  // Nothing of the damage is left in the file.
  ASSERT_EQ(sqlite3_open("work.db", &raw), SQLITE_OK);
  sqlite3_create_collation(raw, "RU", SQLITE_UTF8, nullptr,
                           [](void*, int na, const void* a, int nb, const void* b) {
                             return collateRu1251({static_cast<const char*>(a), size_t(na)},
                                                  {static_cast<const char*>(b), size_t(nb)});
                           });
  sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  sqlite3_close(raw);
}

TEST_F(TableFileTest, FileThatCannotBeWrittenOpensForReadingOnly) {
  SKIP_ON_SERVER_FILE_ONLY("a file that cannot be written");
  addDoc(1, 1, "Только чтение");
  docs.close();
  closeThreadDatabases();
  // Root may write anything; an immutable file refuses even root.
  if (std::system("chattr +i work.db 2>/dev/null") != 0) GTEST_SKIP() << "no chattr here";
  struct Undo {
    ~Undo() { std::system("chattr -i work.db"); }
  } undo;

  ASSERT_EQ(docs.open(), Status::Ok);
  EXPECT_TRUE(docs.readOnly());
  EXPECT_EQ(messages(), std::vector<std::string>{"Доступ запрещен"});
  doc.NUMBER = 1;
  ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
  EXPECT_EQ(doc.NAME, "Только чтение");
  doc.NUMBER = 2;
  EXPECT_EQ(docs.add(), Status::ReadOnly);

  // A table not yet in the file cannot be made: it is shown empty, without
  // a message of its own.
  LineRecord line;
  TableFile lines(LineTable, &line);
  EXPECT_EQ(lines.open(), Status::Ok);
  EXPECT_EQ(lines.records(), 0);
  line.DOC = 1;
  EXPECT_EQ(lines.add(), Status::ReadOnly);
  EXPECT_EQ(messages(), std::vector<std::string>{"Доступ запрещен"});
}

TEST_F(TableFileTest, FileThatIsNoDatabaseCannotBeOpened) {
  SKIP_ON_SERVER_FILE_ONLY("a foreign file in its place");
  docs.close();
  closeThreadDatabases();
  std::filesystem::remove("work.db");
  std::filesystem::remove("work.db-wal");
  std::filesystem::remove("work.db-shm");
  {
    FILE* f = std::fopen("work.db", "wb");
    std::fputs("this is not a database file, just some text that is long enough", f);
    std::fclose(f);
  }
  EXPECT_EQ(docs.open(), Status::NotOpen);
  EXPECT_EQ(messages(), std::vector<std::string>{"Ошибка доступа к файлу"});
}

// Updates queued inside a transaction (queuePut): written many to a
// statement, yet as if each had been written when asked for: seen by the
// transaction's later reads, refused whole when another writer changed a
// record meanwhile, undone with what undoes them.
class QueuedPutsTest : public TableFileTest {
 protected:
  void addDocs(int count) {
    Transaction tx({&docs}, 1s);
    ASSERT_TRUE(tx.started());
    for (int i = 1; i <= count; ++i) {
      doc = DocRecord{};
      doc.NUMBER = i;
      doc.NAME = "Был " + std::to_string(i);
      ASSERT_EQ(docs.add(), Status::Ok) << docs.errorText();
    }
    ASSERT_EQ(tx.commit(), Status::Ok);
  }

  // Every field kind changed, as record `n` is to read afterwards.
  static void change(DocRecord& r, int n) {
    r.NAME = "Стал " + std::to_string(n);
    r.SUM = Decimal::fromUnits(n * 101, 2);
    r.BIG = Decimal::fromUnits(Decimal::Units(n) * 100'000'000'000'000'007LL, 3);  // past 64 bits
    r.R = n + 0.25;
    r.DATEX = Date(45'000 + n);
  }
  static void expectChanged(const DocRecord& r, int n) {
    DocRecord want = r;
    change(want, n);
    EXPECT_EQ(r.NAME.str(), want.NAME.str()) << n;
    EXPECT_EQ(r.SUM.value(), want.SUM.value()) << n;
    EXPECT_EQ(r.BIG.value(), want.BIG.value()) << n;
    EXPECT_EQ(r.R, want.R) << n;
    EXPECT_EQ(r.DATEX, want.DATEX) << n;
  }

  // The records by NUMBER as another connection sees them.
  static std::vector<DocRecord> seenByAnother() {
    std::vector<DocRecord> seen;
    std::thread([&] {
      DocRecord other;
      TableFile f(DocTable, &other);
      ASSERT_EQ(f.open(), Status::Ok);
      f.setOrder(DOC::BY_NUMBER);
      while (f.next() == Status::Ok) seen.push_back(other);
      f.close();
      closeThreadDatabases();
    }).join();
    return seen;
  }

  // Changes record `number` through a connection of its own, committed.
  static void changedByAnother(Long number, const char* name) {
    std::thread([&] {
      DocRecord other;
      TableFile f(DocTable, &other);
      ASSERT_EQ(f.open(), Status::Ok);
      other.NUMBER = number;
      ASSERT_EQ(f.get(DOC::BY_NUMBER), Status::Ok);
      other.NAME = name;
      ASSERT_EQ(f.put(), Status::Ok);
      f.close();
      closeThreadDatabases();
    }).join();
  }
};

// Enough records for several statements of the largest size and a rest of
// every smaller one, each field kind bound in a row of VALUES.
TEST_F(QueuedPutsTest, ReadLaterInTheTransactionAndByOthersOnlyOnceCommitted) {
  const int count = 1000;
  addDocs(count);
  Transaction tx({&docs}, 1s);
  ASSERT_TRUE(tx.started());
  docs.setOrder(DOC::BY_NUMBER);
  for (int n = 1; docs.next() == Status::Ok; ++n) {
    ASSERT_EQ(doc.NUMBER, n);
    change(doc, n);
    ASSERT_EQ(docs.queuePut(), Status::Ok) << docs.errorText();
  }
  // Queued again, changed further: the later version wins.
  doc.NUMBER = 7;
  ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
  expectChanged(doc, 7);
  doc.NOMER = 70;
  ASSERT_EQ(docs.queuePut(), Status::Ok);

  // A walk of the same transaction sees every one.
  docs.resetPosition();
  int n = 0;
  while (docs.next() == Status::Ok) expectChanged(doc, ++n);
  EXPECT_EQ(n, count);
  for (const DocRecord& r : seenByAnother()) EXPECT_EQ(r.NAME.str(), "Был " + std::to_string(r.NUMBER));

  ASSERT_EQ(tx.commit(), Status::Ok) << tx.errorText();
  const std::vector<DocRecord> seen = seenByAnother();
  ASSERT_EQ(seen.size(), size_t(count));
  for (const DocRecord& r : seen) expectChanged(r, r.NUMBER);
  EXPECT_EQ(seen[6].NOMER, 70);
  // The held record is at the version written: it is written over again.
  doc.NUMBER = 7;
  ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
  doc.NOMER = 71;
  EXPECT_EQ(docs.put(), Status::Ok);
}

// Another writer changed one record after it was read: its queued update
// fails the transaction whole, whether the commit or a read made the
// writes, and whatever was queued before or after it.
TEST_F(QueuedPutsTest, ARecordChangedMeanwhileFailsTheCommitAndNothingIsWritten) {
  struct Case {
    const char* name;
    bool readFirst;  // a read of the transaction makes the writes
  };
  for (const Case c : {Case{"at the commit", false}, Case{"by a read", true}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(docs.empty(), Status::Ok);
    addDocs(3);
    std::vector<DocRecord> read;
    std::vector<std::pair<int64_t, int64_t>> held;
    docs.setOrder(DOC::BY_NUMBER);
    while (docs.next() == Status::Ok) {
      read.push_back(doc);
      held.emplace_back(docs.heldId(), docs.heldVersion());
    }
    ASSERT_EQ(read.size(), 3u);
    changedByAnother(2, "Чужое");
    {
      Transaction tx({&docs}, 1s);
      ASSERT_TRUE(tx.started());
      for (size_t i = 0; i < read.size(); ++i) {
        doc = read[i];
        docs.holdAsRead(held[i].first, held[i].second);
        change(doc, int(i) + 1);
        // Written at once on neither engine: only the version check tells.
        ASSERT_EQ(docs.queuePut(), Status::Ok);
      }
      if (c.readFirst) {
        doc.NUMBER = 1;
        EXPECT_EQ(docs.get(DOC::BY_NUMBER), Status::RecordChanged) << "the read that made the writes";
      }
      EXPECT_EQ(tx.commit(), Status::RecordChanged);
    }
    const std::vector<DocRecord> seen = seenByAnother();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].NAME, "Был 1");
    EXPECT_EQ(seen[1].NAME, "Чужое");
    EXPECT_EQ(seen[2].NAME, "Был 3");
  }
}

// A rollback forgets what it undoes: an inner transaction's queued updates
// go with it, the outer one's stay and are committed.
TEST_F(QueuedPutsTest, RolledBackWithTheTransactionThatQueuedThem) {
  addDocs(3);
  auto queue = [&](Long number) {
    doc.NUMBER = number;
    ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
    change(doc, number);
    ASSERT_EQ(docs.queuePut(), Status::Ok);
  };
  {
    Transaction outer({&docs}, 1s);
    ASSERT_TRUE(outer.started());
    queue(1);
    {
      Transaction inner({&docs}, 1s);
      ASSERT_TRUE(inner.started());
      queue(2);
    }
    ASSERT_EQ(outer.commit(), Status::Ok);
  }
  {
    Transaction dropped({&docs}, 1s);
    ASSERT_TRUE(dropped.started());
    queue(3);
  }
  // A later transaction of the same connection commits nothing of them.
  {
    Transaction later({&docs}, 1s);
    ASSERT_TRUE(later.started());
    ASSERT_EQ(later.commit(), Status::Ok);
  }
  const std::vector<DocRecord> seen = seenByAnother();
  ASSERT_EQ(seen.size(), 3u);
  expectChanged(seen[0], 1);
  EXPECT_EQ(seen[1].NAME, "Был 2");
  EXPECT_EQ(seen[2].NAME, "Был 3");
}

// Many updates are a few statements, however many records: on a server a
// few round trips rather than one a record.
TEST_F(QueuedPutsTest, ManyRecordsTakeAFewStatements) {
  addDocs(2000);
  std::vector<std::pair<int64_t, int64_t>> held;
  std::vector<DocRecord> read;
  docs.setOrder(DOC::BY_NUMBER);
  while (docs.next() == Status::Ok) {
    read.push_back(doc);
    held.emplace_back(docs.heldId(), docs.heldVersion());
  }
  Transaction tx({&docs}, 1s);
  ASSERT_TRUE(tx.started());
  StatementsRun run(docs.database());
  for (size_t i = 0; i < read.size(); ++i) {
    doc = read[i];
    docs.holdAsRead(held[i].first, held[i].second);
    change(doc, int(i) + 1);
    ASSERT_EQ(docs.queuePut(), Status::Ok);
  }
  ASSERT_EQ(tx.commit(), Status::Ok);
  EXPECT_LE(run.count(), 20);
}

}  // namespace
