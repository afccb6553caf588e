// Updates queued inside a transaction (TableFile::queuePut): written many to
// a statement, yet as if each had been written when asked for: seen by the
// transaction's later reads, refused whole when another writer changed a
// record meanwhile, undone with what undoes them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/database.h"
#include "platform/store/table_file.h"
#include "platform/store/transaction.h"
#include "tests/platform/store/statements_run.h"
#include "tests/platform/store/store_fixture.h"
#include "tests/platform/store/test_tables.h"

using namespace std::chrono_literals;

namespace {

class QueuedPuts : public StoreTest {
 protected:
  DocRecord doc;
  TableFile docs{DocTable, &doc};

  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(docs.open(), Status::Ok);
  }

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
TEST_F(QueuedPuts, ReadLaterInTheTransactionAndByOthersOnlyOnceCommitted) {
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
TEST_F(QueuedPuts, ARecordChangedMeanwhileFailsTheCommitAndNothingIsWritten) {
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
TEST_F(QueuedPuts, RolledBackWithTheTransactionThatQueuedThem) {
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
TEST_F(QueuedPuts, ManyRecordsTakeAFewStatements) {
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
