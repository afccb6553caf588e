// The PostgreSQL server a CTest run shares (tests/support/pg_server.h): the
// run's first test starts it, its last stops it, whatever the tests between
// did. The server watches the run that started it (this program's parent,
// CTest) and goes with it if it is killed.
//
//   work_test_server start <socket folder> <port>
//   work_test_server stop <socket folder>
//
// The folder is named by the run as well ("<socket folder>-<CTest's
// process>"), so that runs side by side never meet.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <unistd.h>

#include "tests/support/pg_server.h"

int main(int argc, char** argv) {
  const std::string verb = argc > 2 ? argv[1] : "";
  try {
    if (verb == "start" && argc == 4) {
      PgServer::startShared(argv[2], std::atoi(argv[3]), getppid());
      std::printf("the run's server answers at %s, port %s\n", argv[2], argv[3]);
      return 0;
    }
    if (verb == "stop" && argc == 3) {
      if (PgServer::stopShared(argv[2], getppid())) return 0;
      std::fprintf(stderr, "the run's server at %s had to be killed, or its folder is left\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: %s start <socket folder> <port> | stop <socket folder>\n", argv[0]);
  return 2;
}
