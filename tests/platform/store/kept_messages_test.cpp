// A write that fails inside a transaction is told once the transaction is
// over, never while its write lock keeps every other writer waiting: each
// box finds the data free for another copy of the program, in the order the
// failures were met, and nothing is asked under the lock.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/store/database.h"
#include "platform/store/sql_result.h"
#include "platform/store/table_access.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "tests/platform/store/store_fixture.h"
#include "tests/platform/store/test_tables.h"
#include "tests/support/raw_store.h"
#include "tests/support/refusal.h"

using namespace std::chrono_literals;

namespace {

class KeptMessages;

struct FailedWrite {
  const char* name;
  const char* refused;  // the event the file refuses on Doc, if any
  std::function<void(KeptMessages&)> write;  // inside the transaction
  bool commit;                               // the caller commits what went through
  std::vector<std::string> told;             // the boxes' titles, in order
};

class KeptMessages : public StoreTest, public ::testing::WithParamInterface<FailedWrite> {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    addDoc(1, "Один");
    // Each box as it stands: whether another copy takes the write lock then.
    AppErrorReporter().setShowHook([this](const ErrorReporter::Box& b) {
      RawStore other(kDatabaseFileName);
      shown.push_back(b.title);
      dataFree.push_back(other.holdWriteLock(200));
      other.release();
      return b.defaultButton;
    });
  }

 public:
  void addDoc(Long number, const char* name) {
    doc = DocRecord{};
    doc.NUMBER = number;
    doc.NAME = name;
    ASSERT_EQ(docs.insert(), Status::Ok);
  }
  void readDoc(Long number) {
    doc.NUMBER = number;
    ASSERT_EQ(docs.fetch(DOC::BY_NUMBER), Status::Ok);
  }

  DocRecord doc;
  TableAccessBase docs{DocTable, &doc};
  std::vector<std::string> shown;
  std::vector<bool> dataFree;
};

const FailedWrite kFailedWrites[] = {
    {"AChange", "UPDATE",
     [](KeptMessages& t) {
       t.readDoc(1);
       t.doc.NOMER = 5;
       EXPECT_NE(t.docs.update(), Status::Ok);
     },
     false, {"Ошибка записи"}},
    {"ARepeatedKeyWhoseTransactionCommitsTheRest", nullptr,
     [](KeptMessages& t) {
       t.addDoc(2, "Два");
       t.doc = DocRecord{};
       t.doc.NUMBER = 3;
       t.doc.NAME = "Один";
       EXPECT_EQ(t.docs.insert(), Status::DuplicateKey);
     },
     true, {"Ошибка дублирования в ключе"}},
    // Trying again under the lock cannot help: it is not offered.
    {"ANumbering", "INSERT",
     [](KeptMessages& t) {
       t.doc = DocRecord{};
       t.doc.NAME = "Новый";
       EXPECT_NE(t.docs.addNumbered(), Status::Ok);
     },
     false, {"Ошибка добавления записи"}},
    {"ADelete", "DELETE",
     [](KeptMessages& t) {
       t.readDoc(1);
       EXPECT_NE(t.docs.deleteRecord(), Status::Ok);
     },
     false, {"Транзакция отменена"}},
    // A repeated key first: a server's transaction goes on after it, and
    // after a refused write no longer.
    {"TwoInOrder", "UPDATE",
     [](KeptMessages& t) {
       t.doc = DocRecord{};
       t.doc.NUMBER = 3;
       t.doc.NAME = "Один";
       EXPECT_EQ(t.docs.insert(), Status::DuplicateKey);
       t.readDoc(1);
       EXPECT_NE(t.docs.update(), Status::Ok);
     },
     false, {"Ошибка дублирования в ключе", "Ошибка записи"}},
};

TEST_P(KeptMessages, AreToldOnceTheTransactionIsOverWithTheDataFree) {
  const FailedWrite& c = GetParam();
  if (c.refused) {
    ASSERT_EQ(refuseWrites(*docs.file().database(), "refuse", c.refused, tableSql(DocTable)->table), kSqlOk);
  }
  {
    Transaction tx({&docs.file()}, 1s);
    ASSERT_TRUE(tx.started());
    c.write(*this);
    EXPECT_EQ(shown, std::vector<std::string>{}) << "told under the lock";
    if (c.commit) {
      EXPECT_EQ(tx.commit(), Status::Ok);
    }
  }
  // What the caller tells after its transaction comes after them.
  ErrorReporter::Box after;
  after.title = "Сообщение";
  after.text = " Не удалось выполнить операцию !";
  AppErrorReporter().ask(after);
  std::vector<std::string> expected = c.told;
  expected.push_back("Сообщение");
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(dataFree, std::vector<bool>(expected.size(), true));
  EXPECT_EQ(docs.file().records(), c.commit ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Writes, KeptMessages, ::testing::ValuesIn(kFailedWrites),
                         [](const ::testing::TestParamInfo<FailedWrite>& i) { return std::string(i.param.name); });

}  // namespace
