#pragma once
// A PostgreSQL server of the test program's own: a cluster copied from one
// made once per build with Debian's initdb, in a scratch folder, listening
// only on a Unix socket in that folder (no TCP), run by postgres itself
// and stopped, folder and all, when the program ends. Run as root, the
// cluster and the server belong to `nobody` (the server refuses root). The
// system's own clusters are never touched.
//
//   ServerAddress db = testServer().freshDatabase();
//   auto c = PgConnection::open(db, rc, message);
//
// Without the server's binaries the first use fails the test, naming
// scripts/install-deps.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/store/pg_connection.h"

class PgServer {
 public:
  // Starts the server; throws std::runtime_error, with the server's log,
  // when it cannot.
  PgServer();
  ~PgServer();
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  // The folder of the newest server binaries installed (initdb, postgres);
  // empty when there are none.
  static std::filesystem::path binaries();

  // The server's maintenance database, and a new empty one (UTF8, made from
  // template0 and set up as the store sets up a database of its own).
  ServerAddress address(const std::string& database = "postgres") const;
  ServerAddress freshDatabase();

 private:
  void start();
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int databases_ = 0;
};

// The program's one server, started at its first use.
PgServer& testServer();
// Stops it, if started (at the end of the tests, and at exit).
void stopTestServer();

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
