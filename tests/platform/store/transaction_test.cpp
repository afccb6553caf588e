#include "platform/store/transaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <functional>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <sqlite3.h>

#include "platform/runtime/error_reporter.h"
#include "platform/store/database.h"
#include "platform/store/table_file.h"
#include "tests/platform/store/store_fixture.h"
#include "tests/support/pg_server.h"
#include "tests/platform/store/test_tables.h"

using namespace std::chrono_literals;

namespace {

class TransactionTest : public StoreTest {
 protected:
  DocRecord doc;
  LineRecord line;
  TableFile docs{DocTable, &doc};
  TableFile lines{LineTable, &line};

  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(docs.open(), Status::Ok);
    ASSERT_EQ(lines.open(), Status::Ok);
  }

  Status addDoc(Long number) {
    doc = DocRecord{};
    doc.NUMBER = number;
    return docs.add();
  }
  Status addLine(Long docNumber, Long npp) {
    line = LineRecord{};
    line.DOC = docNumber;
    line.NPP = npp;
    return lines.add();
  }
};

TEST_F(TransactionTest, FailureInsideRollsBackEveryTable) {
  ASSERT_EQ(addDoc(1), Status::Ok);
  {
    Transaction tx({&docs, &lines}, 1s);
    ASSERT_TRUE(tx.started());
    ASSERT_EQ(addDoc(2), Status::Ok);
    ASSERT_EQ(addLine(2, 1), Status::Ok);
    doc.NUMBER = 1;
    ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
    doc.NOMER = 99;
    ASSERT_EQ(docs.put(), Status::Ok);
    // The injected failure: a record repeating a unique key.
    ASSERT_EQ(addDoc(2), Status::DuplicateKey);
    // Leaving without commit rolls back.
  }
  EXPECT_EQ(docs.records(), 1);
  EXPECT_EQ(lines.records(), 0);
  doc.NUMBER = 1;
  ASSERT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
  EXPECT_EQ(doc.NOMER, 0);
}

TEST_F(TransactionTest, CommitMakesEveryChangeLastingAtOnce) {
  Transaction tx({&docs, &lines}, 2s);
  ASSERT_TRUE(tx.started());
  ASSERT_EQ(addDoc(1), Status::Ok);
  ASSERT_EQ(addLine(1, 1), Status::Ok);
  int64_t seenBefore = -1;
  std::thread([&] {  // another connection sees nothing yet
    DocRecord other;
    TableFile f(DocTable, &other);
    ASSERT_EQ(f.open(), Status::Ok);
    seenBefore = f.records();
    closeThreadDatabases();
  })
      .join();
  EXPECT_EQ(seenBefore, 0);
  ASSERT_EQ(tx.commit(), Status::Ok);
  EXPECT_EQ(docs.records(), 1);
  EXPECT_EQ(lines.records(), 1);
}

// A window reads its start in one snapshot; a write made meanwhile outside a
// transaction lasts at once, as any single write does, not only from the
// snapshot's end (nor never, if ending it failed).
TEST_F(TransactionTest, AWriteDuringAReadSnapshotLastsAtOnce) {
  struct Case {
    const char* write;
    std::function<Status()> act;
    int64_t docsAfter;
  };
  // The document `number` read, as a write of it needs.
  const auto read = [&](Long number) {
    doc.NUMBER = number;
    EXPECT_EQ(docs.get(DOC::BY_NUMBER), Status::Ok);
  };
  const std::vector<Case> cases = {
      {"add", [&] { return addDoc(3); }, 3},
      {"put",
       [&] {
         read(1);
         doc.NOMER = 7;
         return docs.put();
       },
       2},
      {"erase",
       [&] {
         read(2);
         return docs.erase();
       },
       1},
      {"eraseId",
       [&] {
         read(2);
         return docs.eraseId(docs.heldId());
       },
       1},
      {"empty", [&] { return docs.empty(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    ASSERT_EQ(docs.empty(), Status::Ok);
    ASSERT_EQ(addDoc(1), Status::Ok);
    ASSERT_EQ(addDoc(2), Status::Ok);
    int64_t seen = -1;
    Long nomer = -1;
    {
      ReadSnapshot snapshot(*docs.database());
      EXPECT_EQ(docs.records(), 2);
      ASSERT_EQ(c.act(), Status::Ok);
      std::thread([&] {  // another connection, while the snapshot would still be open
        DocRecord other;
        TableFile f(DocTable, &other);
        ASSERT_EQ(f.open(), Status::Ok);
        seen = f.records();
        other.NUMBER = 1;
        if (f.get(DOC::BY_NUMBER) == Status::Ok) nomer = other.NOMER;
        closeThreadDatabases();
      })
          .join();
    }
    EXPECT_EQ(seen, c.docsAfter);
    if (std::string(c.write) == "put") {
      EXPECT_EQ(nomer, 7);
    }
  }
}

TEST_F(TransactionTest, InnerTransactionRollsBackOnlyItsOwnWrites) {
  Transaction outer({&docs}, 1s);
  ASSERT_TRUE(outer.started());
  ASSERT_EQ(addDoc(1), Status::Ok);
  {
    Transaction inner({&docs, &lines}, 1s);
    ASSERT_TRUE(inner.started());
    ASSERT_EQ(addDoc(2), Status::Ok);
    ASSERT_EQ(addLine(2, 1), Status::Ok);
  }
  ASSERT_EQ(outer.commit(), Status::Ok);
  EXPECT_EQ(docs.records(), 1);
  EXPECT_EQ(lines.records(), 0);
}

// A new database's defaults are committed without a disk sync: the commit
// must still be whole and seen by every connection, a rollback must still
// undo, and every commit after it must be synced again (an accountant's
// posting survives a power cut).
TEST_F(TransactionTest, UnsyncedCommitsAreWholeAndLaterOnesAreSyncedAgain) {
  SKIP_ON_SERVER_FILE_ONLY("the sync of its commits to the disk");
  auto synchronous = [&] {
    SqlStatement* st = docs.database()->statement("PRAGMA synchronous");
    StatementUse use(st);
    return st->step() == SQLITE_ROW ? int(st->columnInt64(0)) : -1;
  };
  auto seenElsewhere = [] {
    int64_t seen = -1;
    std::thread([&] {
      DocRecord other;
      TableFile f(DocTable, &other);
      ASSERT_EQ(f.open(), Status::Ok);
      seen = f.records();
      closeThreadDatabases();
    }).join();
    return seen;
  };
  constexpr int kFull = 2, kNormal = 1;
  ASSERT_EQ(synchronous(), kFull);
  {
    UnsyncedCommits unsynced;
    EXPECT_EQ(synchronous(), kNormal);
    Transaction tx({&docs, &lines}, 1s);
    ASSERT_TRUE(tx.started());
    ASSERT_EQ(addDoc(1), Status::Ok);
    ASSERT_EQ(addLine(1, 1), Status::Ok);
    ASSERT_EQ(tx.commit(), Status::Ok);
    Transaction undone({&docs}, 1s);
    ASSERT_TRUE(undone.started());
    ASSERT_EQ(addDoc(2), Status::Ok);
  }
  EXPECT_EQ(seenElsewhere(), 1);
  EXPECT_EQ(lines.records(), 1);
  EXPECT_EQ(synchronous(), kFull);
  {
    // Made while a transaction is open, it changes nothing.
    Transaction outer({&docs}, 1s);
    ASSERT_TRUE(outer.started());
    UnsyncedCommits unsynced;
    EXPECT_EQ(synchronous(), kFull);
  }
  EXPECT_EQ(synchronous(), kFull);
}

TEST_F(TransactionTest, WalkAfterRollbackDoesNotShowRolledBackRecords) {
  for (Long n = 1; n <= 10; ++n) ASSERT_EQ(addDoc(n * 10), Status::Ok);
  docs.setOrder(DOC::BY_NUMBER);
  ASSERT_EQ(docs.next(), Status::Ok);
  {
    Transaction tx({&docs}, 1s);
    ASSERT_EQ(addDoc(15), Status::Ok);
    docs.setOrder(DOC::BY_NUMBER);
    ASSERT_EQ(docs.next(), Status::Ok);  // reads ahead, 15 among the rows
    ASSERT_EQ(docs.next(), Status::Ok);
    EXPECT_EQ(doc.NUMBER, 15);
  }
  docs.setOrder(DOC::BY_NUMBER);
  std::vector<Long> seen;
  while (docs.next() == Status::Ok) seen.push_back(doc.NUMBER);
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 15), 0);
}

TEST_F(TransactionTest, CannotBeginWhileAnotherProcessHoldsTheWriteLock) {
  Helper helper = startStoreHelper("hold-write-lock", folder_);
  ASSERT_GT(helper.pid, 0);
  ASSERT_TRUE(helper.waitFor(folder_ / "locked"));

  auto started = std::chrono::steady_clock::now();
  {
    Transaction tx({&docs, &lines}, 1s);
    EXPECT_FALSE(tx.started());
    EXPECT_EQ(tx.status(), Status::Busy);
    EXPECT_EQ(tx.commit(), Status::Busy);  // nothing to commit: told as it was
  }
  auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 5s);
  // Reading goes on meanwhile.
  EXPECT_EQ(docs.records(), 0);

  helper.kill();
  Transaction tx({&docs, &lines}, 1s);
  EXPECT_TRUE(tx.started());
}

// A writer that finds the data taken for longer than it waits is told who
// holds it: on a server, another copy of the program or another window of
// this one, and what the holder said it does; the file cannot tell.
TEST_F(TransactionTest, AWriterFindingTheDataTakenIsToldWhoHoldsIt) {
  namespace e = error_code;
  for (auto [code, text] :
       {std::pair{e::DatabaseBusy, "busy"}, std::pair{e::BusyHere, "busy here"},
        std::pair{e::BusyElsewhereDoing, "elsewhere: "}, std::pair{e::BusyHereDoing, "here: "}})
    AppErrorReporter().setCodeText(code, text);
  struct Case {
    const char* what;
    bool anotherCopy;
    const char* activity;
    const char* told;
  };
  const Case cases[] = {
      {"another copy doing something", true, "пересчет остатков", "elsewhere: пересчет остатков"},
      {"another copy", true, "", "busy"},
      {"another window doing something", false, "удаление документов", "here: удаление документов"},
      {"another window", false, "", "busy here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder_ / "locked");
    std::optional<Helper> copy;
    std::atomic<bool> holding{false}, release{false};
    std::thread window;
    if (c.anotherCopy) {
      copy = startStoreHelper("hold-write-lock", folder_, c.activity);
      ASSERT_TRUE(copy->waitFor(folder_ / "locked"));
    } else {
      window = std::thread([&] {
        DocRecord d;
        TableFile own(DocTable, &d);
        ASSERT_EQ(own.open(), Status::Ok);
        Transaction tx({&own}, 5s, c.activity);
        holding = tx.started();
        while (!release) std::this_thread::sleep_for(5ms);
        tx.rollback();
        closeThreadDatabases();
      });
      while (!holding) std::this_thread::sleep_for(5ms);
    }
    {
      Transaction tx({&docs, &lines}, 200ms);
      EXPECT_FALSE(tx.started());
      EXPECT_EQ(tx.errorCode(), serverEngine() ? e::DatabaseBusy : e::FileLocked);
      if (serverEngine()) {
        EXPECT_EQ(tx.errorText(), c.told);
      }
    }
    if (copy) copy->kill();
    release = true;
    if (window.joinable()) window.join();
  }
}

// A process killed in the middle of its transactions leaves each of them in
// every table completely or not at all.
TEST_F(TransactionTest, ProcessKilledMidTransactionLeavesAllOrNothing) {
  std::mt19937 random(12345);
  for (int round = 0; round < 4; ++round) {
    docs.close();
    lines.close();
    closeThreadDatabases();
    std::filesystem::remove(folder_ / "writing");
    Helper helper = startStoreHelper("write-pairs", folder_, std::to_string(round * 1000000));
    ASSERT_TRUE(helper.waitFor(folder_ / "writing"));
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 200));
    helper.kill();

    ASSERT_EQ(docs.open(), Status::Ok);
    ASSERT_EQ(lines.open(), Status::Ok);
    // Every document has its three lines and its lines a document.
    std::set<Long> numbers;
    docs.setOrder(DOC::BY_NUMBER);
    while (docs.next() == Status::Ok) {
      numbers.insert(doc.NUMBER);
      EXPECT_EQ(doc.NOMER, 3) << "a change to an earlier record belongs to the same transaction";
    }
    std::map<Long, int> linesOf;
    lines.setOrder(LIN::BY_DOC);
    while (lines.next() == Status::Ok) ++linesOf[line.DOC];
    EXPECT_GE(numbers.size(), size_t(3 * (round + 1)));  // at least what was known committed
    EXPECT_EQ(linesOf.size(), numbers.size());
    for (auto& [d, n] : linesOf) {
      EXPECT_TRUE(numbers.count(d)) << d;
      EXPECT_EQ(n, 3) << d;
    }
  }
}

TEST_F(TransactionTest, WalkSurvivesAnotherProcessAddingAndDeleting) {
  ASSERT_EQ(docs.stream(), Status::Ok);
  for (Long n = 1; n <= 3000; ++n) ASSERT_EQ(addDoc(n * 10), Status::Ok);
  ASSERT_EQ(docs.flush(), Status::Ok);
  Helper helper = startStoreHelper("churn", folder_);
  ASSERT_TRUE(helper.waitFor(folder_ / "churning"));
  docs.setOrder(DOC::BY_NUMBER);
  std::vector<Long> seen;
  while (docs.next() == Status::Ok) {
    seen.push_back(doc.NUMBER);
    if (seen.size() % 100 == 0) std::this_thread::sleep_for(2ms);  // let the other one in
  }
  helper.kill();
  for (size_t i = 1; i < seen.size(); ++i) ASSERT_LT(seen[i - 1], seen[i]);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](Long n) { return n % 10 == 0; }), 3000);
}

// ---- the helper processes ---------------------------------------------------------

TEST(StoreHelper, DISABLED_Run) {
  std::filesystem::current_path(Helper::folder());
  useTestStore();
  std::string mode = Helper::mode();
  DocRecord doc;
  LineRecord line;
  TableFile docs(DocTable, &doc), lines(LineTable, &line);
  ASSERT_EQ(docs.open(), Status::Ok);
  ASSERT_EQ(lines.open(), Status::Ok);

  if (mode == "hold-write-lock") {
    // Saying what it does when the test names it.
    Transaction tx({&docs, &lines}, 5s, Helper::argument());
    ASSERT_TRUE(tx.started());
    // A write inside it; the folder of some tests holds document 1 already.
    doc.NUMBER = 1;
    const Status added = docs.add();
    ASSERT_TRUE(added == Status::Ok || added == Status::DuplicateKey) << int(added);
    std::ofstream("locked") << "yes";
    std::this_thread::sleep_for(60s);  // until killed
  } else if (mode == "churn") {
    // Adds and deletes records between those of the walk, as fast as it can.
    for (Long i = 0;; ++i) {
      doc = DocRecord{};
      doc.NUMBER = Long(i % 3000) * 10 + 5;
      if (docs.get(DOC::BY_NUMBER) == Status::Ok) ASSERT_EQ(docs.erase(), Status::Ok);
      else ASSERT_EQ(docs.add(), Status::Ok);
      if (i == 10) std::ofstream("churning") << "yes";
    }
  } else if (mode == "write-pairs") {
    // Each transaction adds a document and its three lines and renumbers
    // every document in between: all or nothing of that in both tables.
    Long base = std::stol(Helper::argument());
    for (Long n = 1;; ++n) {
      Transaction tx({&docs, &lines}, 5s);
      ASSERT_TRUE(tx.started());
      doc = DocRecord{};
      doc.NUMBER = base + n;
      doc.NOMER = 0;
      ASSERT_EQ(docs.add(), Status::Ok);
      for (Long i = 1; i <= 3; ++i) {
        line = LineRecord{};
        line.DOC = base + n;
        line.NPP = i;
        ASSERT_EQ(lines.add(), Status::Ok);
        // A record changed several times within the transaction.
        doc.NOMER = i;
        ASSERT_EQ(docs.put(), Status::Ok);
      }
      ASSERT_EQ(tx.commit(), Status::Ok);
      if (n == 3) std::ofstream("writing") << "yes";
    }
  }
}

}  // namespace
