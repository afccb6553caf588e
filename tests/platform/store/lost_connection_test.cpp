// The store on a server whose connection is lost: the session cut by the
// server's administrator, or the server restarted. A window open meanwhile
// goes on: its next write runs on a new session; a transaction cut in the
// middle fails whole and is told as the loss, not as a file's failure.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/store/database.h"
#include "platform/store/pg_connection.h"
#include "platform/store/table_access.h"
#include "platform/store/transaction.h"
#include "tests/platform/store/store_fixture.h"
#include "tests/platform/store/test_tables.h"
#include "tests/support/pg_server.h"

namespace {

constexpr const char* kLostTitle = "Связь с сервером потеряна";

class LostConnection : public StoreTest {
 public:
  void SetUp() override {
    if (!serverEngine()) GTEST_SKIP() << "a server's connection";
    StoreTest::SetUp();
  }

  // The first column of the first row, read on this thread's connection.
  int64_t value(const std::string& sql) {
    SqlStatement* st = docs.file().database()->statement(sql);
    if (!st) return -1;
    StatementUse use(st);
    return st->step() == SQLITE_ROW ? st->columnInt64(0) : -1;
  }
  // The documents' names in the order of their numbers.
  std::vector<std::string> names() {
    DocRecord record;
    TableFile file(DocTable, &record);
    std::vector<std::string> out;
    if (file.open() != Status::Ok) return out;
    file.setOrder(DOC::BY_NUMBER);
    while (file.next() == Status::Ok) out.push_back(record.NAME.str());
    return out;
  }
  int64_t marks() { return value("SELECT count(*) FROM _primed"); }

  // A document added whole, as the program fills one itself.
  void addDocument(const char* name) {
    doc = DocRecord{};
    doc.NAME = name;
    ASSERT_EQ(docs.addNumbered(), Status::Ok);
  }

  DocRecord doc;
  TableAccessBase docs{DocTable, &doc};
  LineRecord line;
  TableAccessBase lines{LineTable, &line};
};

// What a window holds when the server cuts its session, and what it writes
// next: the write goes through on a new session, with nothing told.
struct WindowCase {
  const char* name;
  std::function<void(LostConnection&)> open;
  std::function<Status(LostConnection&)> write;
  std::vector<std::string> after;
};

class LostConnectionOfAWindow : public LostConnection, public testing::WithParamInterface<WindowCase> {};

TEST_P(LostConnectionOfAWindow, ItsNextWriteGoesThroughOnANewSession) {
  const WindowCase& c = GetParam();
  c.open(*this);
  ASSERT_GE(cutSessions(testStoreAddress()), 1);
  EXPECT_EQ(c.write(*this), Status::Ok);
  EXPECT_TRUE(messages().empty()) << messages().front();
  EXPECT_EQ(names(), c.after);
  EXPECT_EQ(marks(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostConnectionOfAWindow,
    testing::Values(
        WindowCase{"ANewRecordsForm", [](LostConnection& t) { ASSERT_EQ(t.docs.primeRecord(), Status::Ok); },
                   [](LostConnection& t) {
                     t.doc.NAME = "Новый";
                     return t.docs.insert();
                   },
                   {"Новый"}},
        WindowCase{"ARecordsChange",
                   [](LostConnection& t) {
                     t.addDocument("Старый");
                     t.addDocument("Другой");
                     t.doc.NUMBER = 1;
                     ASSERT_EQ(t.docs.fetch(DOC::BY_NUMBER), Status::Ok);
                   },
                   [](LostConnection& t) {
                     t.doc.NAME = "Измененный";
                     return t.docs.update();
                   },
                   {"Измененный", "Другой"}},
        WindowCase{"ARecordTheProgramAdds", [](LostConnection& t) { t.addDocument("Первый"); },
                   [](LostConnection& t) {
                     t.doc = DocRecord{};
                     t.doc.NAME = "Второй";
                     return t.docs.addNumbered();
                   },
                   {"Первый", "Второй"}},
        WindowCase{"ARecordsDelete",
                   [](LostConnection& t) {
                     t.addDocument("Оставленный");
                     t.addDocument("Удаляемый");
                   },
                   [](LostConnection& t) { return t.docs.deleteRecord(); },
                   {"Оставленный"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A posting whose connection is cut between its writes fails whole: the
// writes after the cut and its commit fail, told as the lost connection
// (never as a file's failure), and nothing of it is there. Posted again, it
// goes through.
TEST_F(LostConnection, ATransactionCutMidwayLeavesNothingAndIsToldSo) {
  auto post = [&](bool cut) {
    Transaction tx({&docs.file(), &lines.file()}, std::chrono::seconds(1));
    EXPECT_TRUE(tx.started());
    addDocument("Проводка");
    for (Long npp = 1; npp <= 3; ++npp) {
      if (cut && npp == 3) {
        EXPECT_GE(cutSessions(testStoreAddress()), 1);
      }
      line = LineRecord{};
      line.DOC = doc.NUMBER;
      line.NPP = npp;
      line.NAME = "Строка " + std::to_string(npp);
      if (lines.insert() != Status::Ok) break;
    }
    const Status s = tx.commit();
    if (cut) {
      EXPECT_EQ(tx.errorCode(), error_code::ConnectionLost);
    }
    return s;
  };
  EXPECT_NE(post(true), Status::Ok);
  EXPECT_EQ(messages(), std::vector<std::string>{kLostTitle}) << "told once, by the write it cut";
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(value("SELECT count(*) FROM \"Line\""), 0);

  EXPECT_EQ(post(false), Status::Ok);
  EXPECT_EQ(names(), std::vector<std::string>{"Проводка"});
  EXPECT_EQ(value("SELECT count(*) FROM \"Line\""), 3);
  EXPECT_EQ(messages().size(), 1u);
}

// A form's save is its record written over the primed one and the mark
// taken away, in one transaction: a session cut at any of its statements
// leaves the record as the form primed it, or saved whole, and told as
// such; saved again, it is there once.
TEST_F(LostConnection, AFormsSaveCutMidwayIsAllOrNothingAndGoesThroughOnce) {
  struct Case {
    const char* name;
    const char* cutAt;  // the beginning of the statement the session is cut at
  };
  const Case cases[] = {
      {"its record", "UPDATE \"Doc\""},
      {"its mark", "DELETE FROM _primed"},
      {"its commit", "COMMIT"},
  };
  size_t told = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(docs.primeRecord(), Status::Ok);
    const std::string name = std::string("Сохранен: ") + c.name;
    doc.NAME = name;
    auto& server = static_cast<PgConnection&>(docs.file().database()->connection());
    bool cut = false;
    server.setTrace([&](PgTrip, std::string_view sql) {
      if (!cut && sql.substr(0, std::strlen(c.cutAt)) == c.cutAt) cut = cutSessions(testStoreAddress()) >= 1;
    });
    const Status first = docs.insert();
    server.setTrace({});
    EXPECT_TRUE(cut) << "the save ran the statement";
    auto timesSaved = [&] {
      const std::vector<std::string> all = names();
      return std::count(all.begin(), all.end(), name);
    };
    if (first != Status::Ok) {
      ++told;
      ASSERT_EQ(messages().size(), told);
      EXPECT_EQ(messages().back(), kLostTitle);
      EXPECT_TRUE(docs.primed());
      EXPECT_EQ(marks(), 1) << "the record is still the form's";
      EXPECT_EQ(timesSaved(), 0);
      EXPECT_EQ(docs.insert(), Status::Ok);
    }
    EXPECT_EQ(messages().size(), told) << "a save that went through is not told";
    EXPECT_FALSE(docs.primed());
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(timesSaved(), 1);
    EXPECT_EQ(names().size(), size_t(&c - cases + 1)) << "no record but the forms'";
  }
}

// The server stopped at once and started again with a form open: a save
// while it is down is told as the lost connection and keeps the form's
// record primed; once it is back, the save goes through, once.
TEST_F(LostConnection, AFormsSaveGoesThroughOnceTheServerIsBack) {
  PgServer server;
  const ServerAddress address = server.freshDatabase();
  server.keepCommits(address);
  useServerStore(address);
  ASSERT_EQ(docs.primeRecord(), Status::Ok);
  doc.NAME = "После перезапуска";

  server.stopNow();
  EXPECT_NE(docs.insert(), Status::Ok);
  EXPECT_EQ(messages(), std::vector<std::string>{kLostTitle});
  EXPECT_TRUE(docs.primed());

  server.restart();
  EXPECT_EQ(docs.insert(), Status::Ok);
  EXPECT_EQ(names(), std::vector<std::string>{"После перезапуска"});
  EXPECT_EQ(marks(), 0);
  EXPECT_EQ(messages().size(), 1u);
  docs.kill();
  lines.kill();
  closeThreadDatabases();
}

}  // namespace
