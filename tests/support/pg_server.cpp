#include "tests/support/pg_server.h"

#include "platform/store/database.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The user the cluster and the server run as: the caller, or nobody for root.
struct RunAs {
  bool change = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

RunAs runAs() {
  RunAs r;
  if (geteuid() != 0) return r;
  const passwd* pw = getpwnam("nobody");
  if (!pw) throw std::runtime_error("the tests run as root, and there is no user 'nobody' to run the server");
  r.change = true;
  r.uid = pw->pw_uid;
  r.gid = pw->pw_gid;
  return r;
}

void ownTree(const fs::path& root, const RunAs& as) {
  if (!as.change) return;
  if (::lchown(root.c_str(), as.uid, as.gid) != 0)
    throw std::runtime_error("cannot give " + root.string() + " away");
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (::lchown(e.path().c_str(), as.uid, as.gid) != 0)
      throw std::runtime_error("cannot give " + e.path().string() + " away");
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `argv` as `as`, output into `log`; with `wait`, its exit status,
// else its pid. A server dies with the test program that started it.
pid_t spawn(const std::vector<std::string>& argv, const RunAs& as, const fs::path& log, bool wait) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    if (as.change && (setgroups(0, nullptr) != 0 || setgid(as.gid) != 0 || setuid(as.uid) != 0)) _exit(126);
    // After the change of user, which would clear it.
    prctl(PR_SET_PDEATHSIG, SIGQUIT);
    if (getppid() != parent) _exit(1);
    execv(args[0], args.data());
    _exit(127);
  }
  if (!wait) return pid;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The cluster every test program copies: made once per build (initdb takes
// seconds; a copy a fraction of one), by whichever program gets there first.
// initdb runs in the temporary folder, which `nobody` can reach wherever
// the build lies (a build under root's home it could not).
fs::path clusterTemplate(const fs::path& bin, const RunAs& as) {
  const fs::path made = fs::path(WORK_PG_TEMPLATE);
  if (fs::exists(made / "PG_VERSION")) return made;
  std::string pattern =
      (fs::temp_directory_path() / ("work-pg-" + std::to_string(getpid()) + "-initdb-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder for initdb");
  const fs::path work = pattern;
  struct Remove {
    fs::path path;
    ~Remove() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } removeWork{work};
  ownTree(work, as);
  const fs::path log = work / "initdb.log";
  const int status = spawn({(bin / "initdb").string(), "-D", (work / "data").string(), "-U", "work", "-A",
                            "trust", "-E", "UTF8", "--no-locale", "--no-sync", "--no-instructions"},
                           as, log, true);
  if (status != 0)
    throw std::runtime_error("initdb failed (" + std::to_string(status) + "):\n" + readFile(log));
  // Copied beside its place, then put there whole: another program's copy
  // may have got there first, and then theirs serves.
  fs::create_directories(made.parent_path());
  const fs::path copy = made.parent_path() / (made.filename().string() + ".tmp" + std::to_string(getpid()));
  fs::remove_all(copy);
  fs::copy(work / "data", copy, fs::copy_options::recursive);
  std::error_code lost;
  fs::rename(copy, made, lost);
  fs::remove_all(copy, lost);
  if (!fs::exists(made / "PG_VERSION")) throw std::runtime_error("no cluster at " + made.string());
  return made;
}

std::unique_ptr<PgServer>& theServer() {
  static std::unique_ptr<PgServer> server;
  return server;
}

std::mutex& serverMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

fs::path PgServer::binaries() {
  const fs::path root = "/usr/lib/postgresql";
  std::error_code error;
  int newest = -1;
  fs::path found;
  for (const auto& e : fs::directory_iterator(root, error)) {
    const std::string name = e.path().filename().string();
    const int version = std::atoi(name.c_str());
    if (version > newest && fs::exists(e.path() / "bin" / "postgres") &&
        fs::exists(e.path() / "bin" / "initdb")) {
      newest = version;
      found = e.path() / "bin";
    }
  }
  return found;
}

// The folders of servers whose test programs died without stopping them
// (the server dies with its program; its folder stays).
static void removeAbandoned() {
  std::error_code error;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), error)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("work-pg-", 0) != 0) continue;
    const pid_t owner = pid_t(std::atol(name.c_str() + 8));
    if (owner > 0 && ::kill(owner, 0) != 0 && errno == ESRCH) fs::remove_all(e.path(), error);
  }
}

PgServer::PgServer() {
  removeAbandoned();
  std::string pattern =
      (fs::temp_directory_path() / ("work-pg-" + std::to_string(getpid()) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder for the server");
  folder_ = pattern;
  try {
    start();
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    throw;
  }
}

void PgServer::start() {
  const fs::path bin = binaries();
  if (bin.empty())
    throw std::runtime_error(
        "no PostgreSQL server under /usr/lib/postgresql (initdb, postgres): run scripts/install-deps");
  const RunAs as = runAs();
  const fs::path cluster = clusterTemplate(bin, as);
  fs::copy(cluster, folder_ / "data", fs::copy_options::recursive);
  fs::permissions(folder_ / "data", fs::perms::owner_all, fs::perm_options::replace);
  ownTree(folder_, as);
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
  // The tests' data are thrown away: nothing need reach the disk.
  pid_ = spawn({(bin / "postgres").string(),
                "-D",
                (folder_ / "data").string(),
                "-k",
                folder_.string(),
                "-c",
                "listen_addresses=",
                "-c",
                "fsync=off",
                "-c",
                "synchronous_commit=off",
                "-c",
                "full_page_writes=off",
                "-c",
                "max_connections=40",
                "-c",
                "shared_buffers=16MB",
                "-c",
                "log_min_messages=warning",
                "-c",
                "logging_collector=off",
                "-c",
                "autovacuum=off"},
               as, folder_ / "server.log", false);
  const std::string port = "5432";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const char* keys[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[] = {folder_.c_str(), port.c_str(), "postgres", "work", nullptr};
    if (PQpingParams(keys, values, 0) == PQPING_OK) return;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the PostgreSQL server did not start:\n" + readFile(folder_ / "server.log"));
    }
    if (std::chrono::steady_clock::now() > until)
      throw std::runtime_error("the PostgreSQL server did not answer in a minute:\n" +
                               readFile(folder_ / "server.log"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

PgServer::~PgServer() {
  if (pid_ > 0) {
    // Fast shutdown: sessions ended, nothing written back (fsync is off).
    ::kill(pid_, SIGINT);
    int status;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

ServerAddress PgServer::address(const std::string& database) const {
  return ServerAddress{folder_.string(), 5432, database, "work", {}};
}

ServerAddress PgServer::freshDatabase() {
  const std::string name = "test" + std::to_string(++databases_);
  int rc;
  std::string message;
  auto admin = PgConnection::open(address(), rc, message);
  if (!admin) throw std::runtime_error("no connection to the test server: " + message);
  if (admin->exec("CREATE DATABASE " + name + " TEMPLATE template0 ENCODING 'UTF8'") != 0)
    throw std::runtime_error("CREATE DATABASE failed: " + admin->message());
  auto db = PgConnection::open(address(name), rc, message);
  if (!db || db->exec(kServerDatabaseSetup) != 0)
    throw std::runtime_error("the new database was not set up: " + (db ? db->message() : message));
  return address(name);
}

PgServer& testServer() {
  std::lock_guard lock(serverMutex());
  auto& server = theServer();
  if (!server) {
    server = std::make_unique<PgServer>();
    static const bool stopAtExit = (std::atexit(stopTestServer), true);
    (void)stopAtExit;
  }
  return *server;
}

void stopTestServer() {
  std::lock_guard lock(serverMutex());
  theServer().reset();
}

bool serverEngine() {
  const char* engine = std::getenv("WORK_TEST_ENGINE");
  return engine && std::string(engine) == "server";
}

namespace {

constexpr const char* kTestDatabase = "WORK_TEST_SERVER_DATABASE";
constexpr char kApart = '\x1f';

std::string named(const ServerAddress& a) {
  return a.host + kApart + std::to_string(a.port) + kApart + a.database + kApart + a.user;
}

bool parsed(const std::string& text, ServerAddress& a) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == kApart) parts.emplace_back();
    else parts.back() += c;
  }
  if (parts.size() != 4) return false;
  a = ServerAddress{parts[0], std::atoi(parts[1].c_str()), parts[2], parts[3], {}};
  return true;
}

}  // namespace

void useTestStore() {
  if (!serverEngine()) {
    useFileStore();
    return;
  }
  // A helper process, or the next start's: the parent's database.
  const char* helper = std::getenv("WORK_TEST_HELPER");
  const char* nextStart = std::getenv("WORK_NEXT_START");
  const char* given = std::getenv(kTestDatabase);
  ServerAddress address;
  if (((helper && *helper) || nextStart) && given && parsed(given, address)) {
    useServerStore(address);
    return;
  }
  address = testServer().freshDatabase();
  ::setenv(kTestDatabase, named(address).c_str(), 1);
  useServerStore(address);
}

ServerAddress testStoreAddress() {
  ServerAddress address;
  const char* given = std::getenv(kTestDatabase);
  if (given) parsed(given, address);
  return address;
}
