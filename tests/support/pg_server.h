#pragma once
// A PostgreSQL server for the test program: a cluster copied from one made
// once per build with Debian's initdb, in a scratch folder, listening only
// on a Unix socket in that folder (no TCP), run by postgres itself. Run as
// root, the cluster and the server belong to `nobody` (the server refuses
// root). The system's own clusters are never touched.
//
// Under CTest the run shares one server (WORK_TEST_SERVER names its socket
// folder, less the run's number, and port; the fixture's tests start and
// stop it, see startShared), and a test program takes databases of its own
// on it, dropped when the program ends. A program run by hand, and a test that
// needs a server to itself (registered without the fixture), starts one of
// its own, stopped, folder and all, when the program ends.
//
//   ServerAddress db = testServer().freshDatabase();
//   auto c = PgConnection::open(db, rc, message);
//
// Without the server's binaries the first use fails the test, naming
// scripts/install-deps.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/pg_connection.h"

class PgServer {
 public:
  // Starts a server of the program's own; throws std::runtime_error, with
  // the server's log, when it cannot.
  PgServer();
  // One of the program's own that listens on 127.0.0.1 too, at a free port
  // (port()): TLS offered with `certificate` and its `key` (PEM files, copied
  // for the server), none when they are empty.
  struct Tcp {
    std::filesystem::path certificate, key;
  };
  explicit PgServer(const Tcp& tcp);
  // The run's shared server, at its socket folder and port: nothing is
  // started or stopped, only the databases this program makes are its own.
  PgServer(const std::filesystem::path& folder, int port);
  ~PgServer();
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  // The folder of the newest server binaries installed (initdb, postgres);
  // empty when there are none.
  static std::filesystem::path binaries();

  // The server's maintenance database, and a new empty one (UTF8, set up as
  // the store sets up a database of its own: a copy of a template database
  // made so when the server started). Dropped when this object goes.
  ServerAddress address(const std::string& database = "postgres") const;
  ServerAddress freshDatabase();
  // A new database as an administrator makes it for the program
  // (createdb -E UTF8 -T template0): nothing of the program's in it.
  // Dropped as above.
  ServerAddress emptyDatabase();

  // Its port: on 127.0.0.1 for a Tcp one, as for its socket.
  int port() const { return port_; }

  // Stops the server as `pg_ctl stop -m immediate` does (every session cut,
  // nothing written back), and starts it again on the same data, socket and
  // port (restart() both, when it runs), returning once it answers. Only a
  // server of the program's own.
  void stopNow();
  void restart();
  // Commits to `database` wait for the server's log, as on a real server:
  // the tests' servers do not wait (nothing need outlive them), so that a
  // commit just made would not outlive stopNow().
  void keepCommits(const ServerAddress& database);

  // A run's shared server, in the folder runFolder(base, run), watched by
  // a process of its own that stops it, and removes the folder, when told
  // to (stopShared) or when the process `run` (the CTest that started it)
  // has ended, so that a killed run leaves no server behind; runs side by
  // side each have their own. What earlier runs left (a watcher, a server,
  // a stale postmaster.pid) is cleared first: in this run's folder, and in
  // those of runs that have ended. Returns once the server answers; throws
  // when it does not.
  static void startShared(const std::filesystem::path& base, int port, pid_t run);
  // Stops the run's shared server, if any, and removes its folder; false
  // when something had to be killed or is left.
  static bool stopShared(const std::filesystem::path& base, pid_t run);
  // The socket folder of the shared server of `run`.
  static std::filesystem::path runFolder(const std::filesystem::path& base, pid_t run);

 private:
  static constexpr int kPort = 5432;
  void start(const std::vector<std::string>& settings = {});
  void makeTemplate();
  // A new database of this program's, made by CREATE DATABASE name `how`.
  ServerAddress newDatabase(const std::string& how);
  std::filesystem::path folder_;
  int port_ = kPort;
  pid_t pid_ = -1;    // the server's, when it is this program's own (0: stopped)
  pid_t owner_ = -1;  // the process whose databases they are (not a fork's)
  int made_ = 0;
  std::vector<std::string> databases_;
};

// The program's one server, taken at its first use: the run's shared one
// when WORK_TEST_SERVER names it, else one of its own.
PgServer& testServer();
// Stops it, or lets the shared one go with this program's databases
// dropped, if taken (at the end of the tests, and at exit).
void stopTestServer();

// Ends the sessions of `database` on its server but the caller's own (all,
// or those of the backends `pids`), as pg_terminate_backend does, and returns
// once their processes have ended and so closed their connections; how many
// it ended.
int cutSessions(const ServerAddress& database, const std::vector<int>& pids = {});

// The engine the test program's store runs on: the file, or a server when
// WORK_TEST_ENGINE=server (CTest registers the store's suites a second time
// so).
bool serverEngine();

// Puts the main data of the test that begins where the engine says: on the
// server, a fresh database of the program's server (a helper process: its
// parent's database, which the parent names to it in the environment).
void useTestStore();

// The database useTestStore gave the test (or its parent, in a helper).
ServerAddress testStoreAddress();

// Skips a test of what only the file has (its log, a torn or foreign file,
// its folder's rights, a network drive) when the store runs on a server.
#define SKIP_ON_SERVER_FILE_ONLY(why) \
  if (serverEngine()) GTEST_SKIP() << "the embedded file's own: " why
