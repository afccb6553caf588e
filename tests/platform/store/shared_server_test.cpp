// The PostgreSQL server a CTest run shares (tests/support/pg_server.h):
// a database a program took goes with the program; the server goes with
// the run that started it, even one killed without a word; and the next
// run's start clears what a killed one left in its folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/store/pg_connection.h"
#include "tests/support/pg_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kPort = 5432;

bool answers(const fs::path& folder, const std::string& database = "postgres") {
  int rc;
  std::string message;
  ServerAddress a;
  a.host = folder.string();
  a.port = kPort;
  a.database = database;
  a.user = "work";
  return PgConnection::open(a, rc, message) != nullptr;
}

pid_t serverOf(const fs::path& folder) {
  std::ifstream in(folder / "data" / "postmaster.pid");
  long pid = 0;
  in >> pid;
  return pid_t(pid);
}

// The state of process `pid` as /proc tells it (R, S, T, Z …); 0 for none.
char stateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  const size_t name = stat.rfind(')');
  return name != std::string::npos && stat.size() > name + 2 ? stat[name + 2] : 0;
}

bool gone(pid_t pid) {
  const char state = stateOf(pid);
  return state == 0 || state == 'Z';
}

// Waits a while for `done`.
template <class F>
bool within(std::chrono::seconds patience, F done) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A process standing for a CTest run, ended by kill.
pid_t newRun() {
  const pid_t run = fork();
  if (run == 0) {
    pause();
    _exit(0);
  }
  return run;
}

void endRun(pid_t run) {
  ::kill(run, SIGKILL);
  waitpid(run, nullptr, 0);
}

class SharedTestServer : public testing::Test {
 protected:
  void SetUp() override {
    if (serverEngine()) GTEST_SKIP() << "the same on either engine";
    if (PgServer::binaries().empty()) GTEST_SKIP() << "no PostgreSQL server: run scripts/install-deps";
  }
  void TearDown() override {
    for (pid_t run : runs_) PgServer::stopShared(base_, run);
  }

  fs::path folder(pid_t run) {
    runs_.push_back(run);
    return PgServer::runFolder(base_, run);
  }

  const fs::path base_ = fs::temp_directory_path() / ("work-pgrun-test-" + std::to_string(getpid()));
  std::vector<pid_t> runs_;
};

TEST_F(SharedTestServer, GoesWithTheRunThatStartedItAndTakesItsDatabasesAlong) {
  const pid_t run = newRun();
  ASSERT_GT(run, 0);
  const fs::path at = folder(run);
  PgServer::startShared(base_, kPort, run);
  ASSERT_TRUE(answers(at));
  const pid_t server = serverOf(at);
  ASSERT_GT(server, 0);

  std::string database;
  {
    PgServer program(at, kPort);
    database = program.freshDatabase().database;
    EXPECT_TRUE(answers(at, database));
  }
  EXPECT_FALSE(answers(at, database)) << "the program's database is dropped when it ends";
  EXPECT_TRUE(answers(at)) << "the server runs on for the other programs";

  // The run killed: nobody stops the server but its watcher.
  endRun(run);
  EXPECT_TRUE(within(30s, [&] { return gone(server); })) << "the server outlives its run";
  EXPECT_TRUE(within(10s, [&] { return !fs::exists(at); })) << "its folder stays";
}

TEST_F(SharedTestServer, ANewRunClearsWhatEndedRunsLeftAndNoOtherRunsServer) {
  enum class Earlier { SameRunStartedBefore, KilledOutright, AnotherRunGoingOn };
  struct Case {
    const char* what;
    Earlier earlier;
    bool cleared;
  };
  const Case cases[] = {
      {"this run's server, started before", Earlier::SameRunStartedBefore, true},
      {"a killed run's stale postmaster.pid, its watcher and server killed too", Earlier::KilledOutright,
       true},
      {"the server of another run still going", Earlier::AnotherRunGoingOn, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const pid_t other = c.earlier == Earlier::SameRunStartedBefore ? getpid() : newRun();
    ASSERT_GT(other, 0);
    const fs::path earlierAt = folder(other);
    PgServer::startShared(base_, kPort, other);
    const pid_t earlier = serverOf(earlierAt);
    ASSERT_GT(earlier, 0);
    if (c.earlier == Earlier::KilledOutright) {
      std::ifstream in(earlierAt / "watcher.pid");
      long watcher = 0;
      in >> watcher;
      ASSERT_GT(watcher, 0);
      // The server killed first, its watcher held stopped meanwhile: a
      // watcher that saw its server end would clear the folder, and a
      // server that outlived its watcher would be told so and shut down,
      // taking its postmaster.pid along.
      ::kill(pid_t(watcher), SIGSTOP);
      ASSERT_TRUE(within(30s, [&] { return stateOf(pid_t(watcher)) == 'T'; }));
      ::kill(earlier, SIGKILL);
      EXPECT_TRUE(within(30s, [&] { return gone(earlier); }));
      ::kill(pid_t(watcher), SIGKILL);
      endRun(other);
      ASSERT_EQ(serverOf(earlierAt), earlier) << "the folder is left as a killed run leaves it";
    }

    const fs::path at = folder(getpid());
    PgServer::startShared(base_, kPort, getpid());
    EXPECT_EQ(gone(earlier), c.cleared);
    EXPECT_EQ(fs::exists(earlierAt), !c.cleared || earlierAt == at);
    const pid_t now = serverOf(at);
    EXPECT_NE(now, earlier);
    {
      PgServer program(at, kPort);
      EXPECT_TRUE(answers(at, program.freshDatabase().database)) << "the template is made anew";
    }
    if (!c.cleared) {
      EXPECT_TRUE(answers(earlierAt));
      EXPECT_TRUE(PgServer::stopShared(base_, other));
      endRun(other);
    }

    EXPECT_TRUE(PgServer::stopShared(base_, getpid())) << "stopped by its watcher, nothing killed";
    EXPECT_TRUE(gone(now));
    EXPECT_FALSE(fs::exists(at));
  }
}

}  // namespace
