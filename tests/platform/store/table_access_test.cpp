#include "platform/store/table_access.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/store/store_fixture.h"
#include "tests/platform/store/test_tables.h"

namespace {

class TableAccessTest : public StoreTest {
 protected:
  DocRecord doc;
  TableAccessBase docs{DocTable, &doc};
  LineRecord line;
  TableAccessBase lines{LineTable, &line};
  EntryRecord entry;
  TableAccessBase entries{EntryTable, &entry};

  // A new document of the year and direction given, as a form would start it.
  Long newDoc(Long year, Byte action) {
    doc = DocRecord{};
    doc.YEAR = year;
    doc.ACTION = action;
    EXPECT_EQ(docs.primeRecord(/*keepBuffer=*/true), Status::Ok);
    EXPECT_EQ(docs.insert(), Status::Ok);
    return doc.NOMER;
  }
};

TEST_F(TableAccessTest, TablesOpenOnFirstUse) {
  EXPECT_FALSE(docs.isOpen());
  doc.NUMBER = 1;
  EXPECT_EQ(docs.tryFetch(DOC::BY_NUMBER), Status::NotFound);
  EXPECT_TRUE(docs.isOpen());
  EXPECT_FALSE(lines.isOpen());
}

TEST_F(TableAccessTest, NumbersRestartWithinLeadingComponents) {
  EXPECT_EQ(newDoc(2024, 1), 1);
  EXPECT_EQ(newDoc(2024, 1), 2);
  EXPECT_EQ(newDoc(2024, 2), 1);  // receipts and issues apart
  EXPECT_EQ(newDoc(2025, 1), 1);  // a new year starts again
  EXPECT_EQ(newDoc(2024, 1), 3);
  EXPECT_EQ(doc.NUMBER, 5);  // the record number runs on over all

  // Lines numbered within their document.
  for (Long d : {7, 7, 8, 7}) {
    line = LineRecord{};
    line.DOC = d;
    ASSERT_EQ(lines.primeRecord(true), Status::Ok);
    ASSERT_EQ(lines.insert(), Status::Ok);
  }
  EXPECT_EQ(line.NPP, 3);
  EXPECT_TRUE(messages().empty());
}

TEST_F(TableAccessTest, PrimedRecordIsInTheFileUntilInsertedOrCancelled) {
  ASSERT_EQ(docs.primeRecord(), Status::Ok);
  Long number = doc.NUMBER;
  EXPECT_EQ(number, 1);
  EXPECT_EQ(docs.file().records(), 1);  // the number is taken at once

  doc.NAME = "Изменено в форме";
  ASSERT_EQ(docs.insert(), Status::Ok);  // writes over the primed record
  EXPECT_EQ(docs.file().records(), 1);
  doc = DocRecord{};
  doc.NUMBER = number;
  ASSERT_EQ(docs.fetch(DOC::BY_NUMBER), Status::Ok);
  EXPECT_EQ(doc.NAME, "Изменено в форме");

  ASSERT_EQ(docs.primeRecord(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 2);
  ASSERT_EQ(docs.cancelAutoInc(), Status::Ok);
  EXPECT_EQ(docs.file().records(), 1);
  ASSERT_EQ(docs.primeRecord(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 2);  // the given-up number is free again
}

TEST_F(TableAccessTest, NumberPastTheFieldsRangeIsRefusedNotWrapped) {
  entry.SET = 1;
  entry.PRIORITET = 255;
  ASSERT_EQ(entries.insert(), Status::Ok);
  entry = EntryRecord{};
  entry.SET = 2;
  entry.PRIORITET = 254;
  ASSERT_EQ(entries.insert(), Status::Ok);

  entry = EntryRecord{};
  entry.SET = 2;
  ASSERT_EQ(entries.primeRecord(true), Status::Ok);
  EXPECT_EQ(entry.PRIORITET, 255);
  ASSERT_EQ(entries.insert(), Status::Ok);

  for (Long set : {1, 2}) {
    entry = EntryRecord{};
    entry.SET = set;
    EXPECT_EQ(entries.primeRecord(true), Status::OutOfRange);
  }
  EXPECT_EQ(messages(), (std::vector<std::string>{"Ошибка добавления записи", "Ошибка добавления записи"}));
  EXPECT_EQ(entries.file().records(), 3);
  EXPECT_FALSE(entries.primed());
}

TEST_F(TableAccessTest, NumberingThatKeepsFailingAsksWhetherToGoOn) {
  // Another process holds the write lock: every attempt times out.
  ASSERT_EQ(docs.useFile(), Status::Ok);
  Helper helper = startStoreHelper("hold-write-lock", folder_);
  ASSERT_TRUE(helper.waitFor(folder_ / "locked"));
  answerQuestions(ErrorReporter::No);
  docs.numberingWait = std::chrono::milliseconds(200);
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(docs.primeRecord(), Status::Busy);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3 * 190));
  EXPECT_EQ(messages(), std::vector<std::string>{"Ошибка автоматического увеличения"});

  // Yes tries three times more; the lock is gone by then.
  answerQuestions(ErrorReporter::Yes);
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    helper.kill();
  });
  EXPECT_EQ(docs.primeRecord(), Status::Ok);
  killer.join();
  EXPECT_EQ(doc.NUMBER, 1);
}

TEST_F(TableAccessTest, WriteFailuresAreTold) {
  doc.NUMBER = 1;
  doc.NAME = "Один";
  ASSERT_EQ(docs.insert(), Status::Ok);
  doc.NUMBER = 2;
  EXPECT_EQ(docs.insert(), Status::DuplicateKey);  // the name
  EXPECT_EQ(docs.tryInsert(), Status::DuplicateKey);
  EXPECT_EQ(messages(), std::vector<std::string>{"Ошибка дублирования в ключе"});

  doc.NUMBER = 1;
  ASSERT_EQ(docs.fetch(DOC::BY_NUMBER), Status::Ok);
  std::thread([] {
    DocRecord other;
    TableAccessBase f(DocTable, &other);
    other.NUMBER = 1;
    ASSERT_EQ(f.fetch(DOC::BY_NUMBER), Status::Ok);
    other.NOMER = 5;
    ASSERT_EQ(f.update(), Status::Ok);
    f.kill();
    closeThreadDatabases();
  }).join();
  doc.NOMER = 6;
  EXPECT_EQ(docs.update(), Status::RecordChanged);
  EXPECT_EQ(messages().back(), "Запись изменена");
}

}  // namespace
