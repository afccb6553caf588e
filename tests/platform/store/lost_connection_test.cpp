// The store on a server whose connection is lost: the session cut by the
// server's administrator, or the server restarted. A window open meanwhile
// goes on: its next write runs on a new session; a transaction cut in the
// middle fails whole and is told as the loss, not as a file's failure.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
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

  // How a session is cut at a statement, once it is sent.
  enum class Cut {
    Session,  // ended by the server's administrator
    Answer,   // the server has answered, and the answer is lost with the socket
    Sending,  // the statement's answer comes, but nothing after it reaches the server
    Unseen,   // as Sending, where the server sees nothing of it (a network's cut): the session waits on
  };
  // Cuts the session of this thread's connection as `how` says at the first
  // statement that begins with `at`; cut() tells whether it was, after()
  // what the connection sent after it.
  void cutAt(std::string at, Cut how) {
    cut_ = false;
    after_.clear();
    server().setTrace([this, at, how](PgTrip trip, std::string_view sql) {
      if (cut_) {
        after_.emplace_back(sql);
        return;
      }
      if (sql.substr(0, at.size()) != at) return;
      // What is sent after the statement ran, not after it was prepared.
      if ((how == Cut::Sending || how == Cut::Unseen) && trip == PgTrip::Prepare) return;
      PGconn* conn = server().handle();
      switch (how) {
        case Cut::Session: cut_ = cutSessions(testStoreAddress()) >= 1; break;
        case Cut::Answer: {
          if (!answered(PQbackendPID(conn))) return;
          // The socket replaced under libpq by one whose other end is gone:
          // the answer is never read, and the server sees its client gone.
          int ends[2];
          if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
          cut_ = dup2(ends[0], PQsocket(conn)) >= 0;
          close(ends[0]);
          close(ends[1]);
          break;
        }
        case Cut::Sending: cut_ = shutdown(PQsocket(conn), SHUT_WR) == 0; break;
        case Cut::Unseen: {
          // The statement's answer read here and handed to libpq on a
          // socket of the test's, closed after it; the server's socket is
          // kept open until the test ends.
          const int fd = PQsocket(conn);
          const std::string answer = answerOf(fd);
          int ends[2];
          if (answer.empty() || socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
          kept_.push_back(dup(fd));
          cut_ = write(ends[1], answer.data(), answer.size()) == ssize_t(answer.size()) && dup2(ends[0], fd) >= 0;
          close(ends[0]);
          close(ends[1]);
          break;
        }
      }
    });
  }
  void stopCutting() { server().setTrace({}); }
  bool cut() const { return cut_; }
  const std::vector<std::string>& after() const { return after_; }

  ~LostConnection() override {
    for (int fd : kept_) close(fd);
  }

  PgConnection& server() { return static_cast<PgConnection&>(docs.file().database()->connection()); }
  // What the server sends on `fd` up to its next readiness for a query
  // (the message 'Z', 5 bytes long); empty when it does not come.
  static std::string answerOf(int fd) {
    std::string answer;
    auto ready = [&] {
      const size_t n = answer.size();
      return n >= 6 && answer[n - 6] == 'Z' && answer.compare(n - 5, 4, std::string("\0\0\0\5", 4)) == 0;
    };
    char buffer[4096];
    for (pollfd in{fd, POLLIN, 0}; !ready();) {
      if (poll(&in, 1, 30000) != 1) return {};
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return {};
      answer.append(buffer, size_t(n));
    }
    return answer;
  }
  // Whether the session `pid` has answered what it was sent and waits for
  // more, as another session sees it.
  static bool answered(int pid) {
    int rc;
    std::string message;
    auto watch = PgConnection::open(testStoreAddress(), rc, message);
    if (!watch) {
      ADD_FAILURE() << message;
      return false;
    }
    const std::string sql = "SELECT state FROM pg_stat_activity WHERE pid = " + std::to_string(pid);
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
      PGresult* r = PQexec(watch->handle(), sql.c_str());
      const bool idle = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                        std::strcmp(PQgetvalue(r, 0, 0), "idle") == 0;
      PQclear(r);
      if (idle) return true;
    }
    ADD_FAILURE() << "the session " << pid << " never answered";
    return false;
  }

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

 private:
  bool cut_ = false;
  std::vector<std::string> after_;
  std::vector<int> kept_;  // sockets of sessions cut unseen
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
// such; saved again, it is there once. A commit the server made is saved,
// its answer lost or not: told as lost, it would be saved again.
TEST_F(LostConnection, AFormsSaveCutMidwayIsAllOrNothingAndGoesThroughOnce) {
  enum class Saved { No, Yes, Either };
  struct Case {
    const char* name;
    const char* cutAt;  // the beginning of the statement the session is cut at
    Cut how;
    Saved saved;
  };
  const Case cases[] = {
      {"its record", "UPDATE \"Doc\"", Cut::Session, Saved::No},
      {"its mark", "DELETE FROM _primed", Cut::Session, Saved::No},
      {"its commit", "COMMIT", Cut::Session, Saved::Either},
      {"its commit's answer", "COMMIT", Cut::Answer, Saved::Yes},
      {"its unsent commit", "DELETE FROM _primed", Cut::Sending, Saved::No},
      // The session holds the write lock until it is ended: saved again,
      // the record would wait for it.
      {"its lost commit", "DELETE FROM _primed", Cut::Unseen, Saved::No},
  };
  size_t told = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(docs.primeRecord(), Status::Ok);
    // Told apart, and whole, in the field's 20 characters.
    const std::string name = (std::to_string(&c - cases + 1) + ": " + c.name).substr(0, 20);
    doc.NAME = name;
    cutAt(c.cutAt, c.how);
    const Status first = docs.insert();
    stopCutting();
    EXPECT_TRUE(cut()) << "the save ran the statement";
    if (c.how == Cut::Sending || c.how == Cut::Unseen) {
      EXPECT_EQ(after().empty() ? "" : after().front(), "COMMIT") << "the commit is what finds the loss";
    }
    if (c.saved != Saved::Either) {
      EXPECT_EQ(first == Status::Ok, c.saved == Saved::Yes);
    }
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

// Documents added in one transaction whose commit the server made, its
// answer lost: saved, both once, with nothing told; what follows goes on a
// new session.
TEST_F(LostConnection, ATransactionWhoseCommitsAnswerIsLostIsSavedOnce) {
  {
    Transaction tx({&docs.file()}, std::chrono::seconds(1));
    ASSERT_TRUE(tx.started());
    addDocument("Первый");
    addDocument("Второй");
    cutAt("COMMIT", Cut::Answer);
    EXPECT_EQ(tx.commit(), Status::Ok);
    stopCutting();
    EXPECT_TRUE(cut());
  }
  EXPECT_TRUE(messages().empty()) << messages().front();
  EXPECT_EQ(names(), (std::vector<std::string>{"Первый", "Второй"}));
  addDocument("Третий");
  EXPECT_EQ(names(), (std::vector<std::string>{"Первый", "Второй", "Третий"}));
  EXPECT_TRUE(messages().empty());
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
