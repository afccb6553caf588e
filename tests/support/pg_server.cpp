#include "tests/support/pg_server.h"

#include "platform/store/database.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A connection for the server's administration (databases made, altered,
// dropped), which is no writer of the program's: its SQL goes to libpq as
// it stands, in transactions that may write.
class Admin {
 public:
  explicit Admin(std::unique_ptr<PgConnection> connection) : connection_(std::move(connection)) {}
  PGconn* handle() { return connection_->handle(); }
  // 0 when `sql` ran, else 1 with message() saying why.
  int exec(const std::string& sql) {
    PGresult* r = PQexec(handle(), sql.c_str());
    const bool ran = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ran) message_ = PQresultErrorMessage(r);
    PQclear(r);
    return ran ? 0 : 1;
  }
  const std::string& message() const { return message_; }

 private:
  std::unique_ptr<PgConnection> connection_;
  std::string message_;
};

std::unique_ptr<Admin> openAdmin(const ServerAddress& address, int& rc, std::string& message) {
  auto connection = PgConnection::open(address, rc, message);
  if (!connection) return nullptr;
  auto admin = std::make_unique<Admin>(std::move(connection));
  if (admin->exec("SET default_transaction_read_only = off") != 0) {
    message = admin->message();
    return nullptr;
  }
  return admin;
}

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
    // A watcher waits for its signals blocked; the server must get them.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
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

// The server's own settings: the tests' data are thrown away, so nothing
// need reach the disk.
std::vector<std::string> serverCommand(const fs::path& bin, const fs::path& folder, int port,
                                       int connections) {
  return {(bin / "postgres").string(),
          "-D",
          (folder / "data").string(),
          "-k",
          folder.string(),
          "-p",
          std::to_string(port),
          "-c",
          "listen_addresses=",
          "-c",
          "fsync=off",
          "-c",
          "synchronous_commit=off",
          "-c",
          "full_page_writes=off",
          "-c",
          "max_connections=" + std::to_string(connections),
          "-c",
          "shared_buffers=" + std::to_string(connections < 100 ? 16 : 64) + "MB",
          "-c",
          "log_min_messages=warning",
          "-c",
          "logging_collector=off",
          "-c",
          "autovacuum=off"};
}

// A copy of the build's cluster in `folder`, given to the server's user.
fs::path newCluster(const fs::path& folder, const RunAs& as) {
  const fs::path bin = PgServer::binaries();
  if (bin.empty())
    throw std::runtime_error(
        "no PostgreSQL server under /usr/lib/postgresql (initdb, postgres): run scripts/install-deps");
  const fs::path cluster = clusterTemplate(bin, as);
  fs::copy(cluster, folder / "data", fs::copy_options::recursive);
  fs::permissions(folder / "data", fs::perms::owner_all, fs::perm_options::replace);
  ownTree(folder, as);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  return bin;
}

// A TCP port of 127.0.0.1 that no one listens on now.
int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  const bool found = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0;
  if (s >= 0) ::close(s);
  if (!found) throw std::runtime_error("no free TCP port for the server");
  return ntohs(a.sin_port);
}

// Waits until the server at `folder` answers, while `process` (the server,
// or what runs it) lives.
void awaitServer(const fs::path& folder, int port, pid_t process, const fs::path& log) {
  const std::string portText = std::to_string(port);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    const char* keys[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[] = {folder.c_str(), portText.c_str(), "postgres", "work", nullptr};
    if (PQpingParams(keys, values, 0) == PQPING_OK) return;
    int status;
    if (waitpid(process, &status, WNOHANG) == process)
      throw std::runtime_error("the PostgreSQL server did not start:\n" + readFile(log));
    if (std::chrono::steady_clock::now() > until)
      throw std::runtime_error("the PostgreSQL server did not answer in a minute:\n" + readFile(log));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A process's line in /proc: its state and start time (in clock ticks
// after boot), which tell it from a later one given the same number.
struct ProcessInfo {
  char state = 0;
  unsigned long long started = 0;
};

bool processInfo(pid_t pid, ProcessInfo& info) {
  // Read by the system's calls: a process ending under the read fails it
  // with ESRCH, which a stream would throw out of the caller's wait.
  std::string stat;
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1024];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) stat.append(buffer, size_t(n));
  ::close(fd);
  if (n < 0) return false;
  const size_t name = stat.rfind(')');
  if (name == std::string::npos || name + 2 >= stat.size()) return false;
  info.state = stat[name + 2];
  // The fields after the name: state is the 3rd, the start time the 22nd.
  const char* p = stat.c_str() + name + 2;
  for (int field = 3; field < 22 && *p; ++field) {
    p = std::strchr(p, ' ');
    if (!p) return false;
    ++p;
  }
  info.started = std::strtoull(p, nullptr, 10);
  return true;
}

// Alive: there, and not a zombie its parent has yet to reap.
bool alive(pid_t pid) {
  ProcessInfo info;
  return pid > 0 && processInfo(pid, info) && info.state != 'Z' && info.state != 'X';
}

// Sends `signal`, then waits up to `patience` for the process to go, and
// kills it when it does not; false when it had to be killed.
bool stopProcess(pid_t pid, int signal, std::chrono::seconds patience) {
  ::kill(pid, signal);
  int status;
  const auto until = std::chrono::steady_clock::now() + patience;
  while (alive(pid)) {
    waitpid(pid, &status, WNOHANG);  // when it is a child of ours
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, WNOHANG);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  waitpid(pid, &status, WNOHANG);
  return true;
}

pid_t pidInFile(const fs::path& file) { return pid_t(std::atol(readFile(file).c_str())); }

// Two programs' paths as /proc tells them: one rebuilt since it started
// reads "… (deleted)".
bool sameProgram(std::string a, std::string b) {
  for (std::string* path : {&a, &b})
    if (path->ends_with(" (deleted)")) path->resize(path->size() - 10);
  return a == b;
}

// The process's parent, 0 when there is none to read.
pid_t parentOf(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t name = stat.rfind(')');
  return name == std::string::npos ? 0 : pid_t(std::atol(stat.c_str() + name + 4));
}

// Stops the shared server of `folder`, if any, and removes the folder;
// false when something had to be killed or is left.
bool stopFolder(const fs::path& folder) {
  if (!fs::exists(folder)) return true;
  bool clean = true;
  // The watcher stops its server and removes the folder.
  const pid_t watcher = pidInFile(folder / "watcher.pid");
  char self[4096] = {}, its[4096] = {};
  const std::string exe = "/proc/" + std::to_string(watcher) + "/exe";
  if (alive(watcher) && ::readlink("/proc/self/exe", self, sizeof self - 1) > 0 &&
      ::readlink(exe.c_str(), its, sizeof its - 1) > 0 && sameProgram(self, its))
    clean = stopProcess(watcher, SIGTERM, std::chrono::seconds(30));
  // A server whose watcher is gone: the first line of its postmaster.pid,
  // if that process is a server of this folder still.
  const pid_t server = pidInFile(folder / "data" / "postmaster.pid");
  const std::string command = readFile("/proc/" + std::to_string(server) + "/cmdline");
  if (alive(server) && command.find((folder / "data").string()) != std::string::npos) {
    clean = false;
    stopProcess(server, SIGINT, std::chrono::seconds(20));
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return clean && !fs::exists(folder);
}

// The database every fresh one is copied from, set up once a server.
constexpr const char* kTemplateDatabase = "work_template";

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

PgServer::PgServer() : owner_(getpid()) {
  removeAbandoned();
  std::string pattern =
      (fs::temp_directory_path() / ("work-pg-" + std::to_string(getpid()) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder for the server");
  folder_ = pattern;
  try {
    start();
    makeTemplate();
  } catch (...) {
    if (pid_ > 0) stopProcess(pid_, SIGINT, std::chrono::seconds(20));
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    throw;
  }
}

PgServer::PgServer(const Tcp& tcp) : owner_(getpid()) {
  removeAbandoned();
  std::string pattern =
      (fs::temp_directory_path() / ("work-pg-" + std::to_string(getpid()) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder for the server");
  folder_ = pattern;
  try {
    port_ = freePort();
    std::vector<std::string> settings = {"listen_addresses=127.0.0.1"};
    if (!tcp.certificate.empty()) {
      // The server's user must own its key, readable by no one else.
      fs::copy_file(tcp.certificate, folder_ / "server.crt");
      fs::copy_file(tcp.key, folder_ / "server.key");
      fs::permissions(folder_ / "server.key", fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::replace);
      settings.insert(settings.end(), {"ssl=on", "ssl_cert_file=" + (folder_ / "server.crt").string(),
                                       "ssl_key_file=" + (folder_ / "server.key").string()});
    }
    start(settings);
    makeTemplate();
  } catch (...) {
    if (pid_ > 0) stopProcess(pid_, SIGINT, std::chrono::seconds(20));
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    throw;
  }
}

PgServer::PgServer(const fs::path& folder, int port) : folder_(folder), port_(port), owner_(getpid()) {}

void PgServer::start(const std::vector<std::string>& settings) {
  const RunAs as = runAs();
  const fs::path bin = newCluster(folder_, as);
  std::vector<std::string> command = serverCommand(bin, folder_, port_, 40);
  for (const std::string& setting : settings) command.insert(command.end(), {"-c", setting});
  pid_ = spawn(command, as, folder_ / "server.log", false);
  try {
    awaitServer(folder_, port_, pid_, folder_ / "server.log");
  } catch (...) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    throw;
  }
}

void PgServer::makeTemplate() {
  int rc;
  std::string message;
  auto admin = openAdmin(address(), rc, message);
  if (!admin) throw std::runtime_error("no connection to the test server: " + message);
  if (admin->exec(std::string("CREATE DATABASE ") + kTemplateDatabase +
                  " TEMPLATE template0 ENCODING 'UTF8'") != 0)
    throw std::runtime_error("CREATE DATABASE failed: " + admin->message());
  {
    auto db = PgConnection::open(address(kTemplateDatabase), rc, message);
    if (!db || db->exec(kServerDatabaseSetup, {SqlVerb::Schema}) != 0)
      throw std::runtime_error("the template database was not set up: " + (db ? db->message() : message));
  }
  // Copied only while no one is connected to it: no one may be.
  if (admin->exec(std::string("ALTER DATABASE ") + kTemplateDatabase +
                  " WITH IS_TEMPLATE true ALLOW_CONNECTIONS false") != 0)
    throw std::runtime_error("the template database was not closed: " + admin->message());
}

PgServer::~PgServer() {
  if (getpid() != owner_) return;  // a fork's copy: the server and the databases are its parent's
  if (pid_ >= 0) {  // its own, running or stopped
    // Fast shutdown: sessions ended, nothing written back (fsync is off).
    if (pid_ > 0) stopProcess(pid_, SIGINT, std::chrono::seconds(20));
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    return;
  }
  if (databases_.empty()) return;
  // The shared server runs on; this program's databases go (a session a
  // helper process left open with them).
  int rc;
  std::string message;
  auto admin = openAdmin(address(), rc, message);
  if (!admin) return;
  for (const std::string& name : databases_) admin->exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

ServerAddress PgServer::address(const std::string& database) const {
  ServerAddress a;
  a.host = folder_.string();
  a.port = port_;
  a.database = database;
  a.user = "work";
  return a;
}

ServerAddress PgServer::freshDatabase() { return newDatabase(std::string(" TEMPLATE ") + kTemplateDatabase); }

ServerAddress PgServer::emptyDatabase() { return newDatabase(" TEMPLATE template0 ENCODING 'UTF8'"); }

ServerAddress PgServer::newDatabase(const std::string& how) {
  // Named by the process too: programs side by side share the server.
  const std::string name = "test" + std::to_string(getpid()) + "_" + std::to_string(++made_);
  int rc;
  std::string message;
  auto admin = openAdmin(address(), rc, message);
  if (!admin) throw std::runtime_error("no connection to the test server: " + message);
  const std::string create = "CREATE DATABASE " + name + how;
  if (admin->exec(create) != 0) {
    // Left by a program of the same number that died earlier in the run.
    if (admin->exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)") != 0 || admin->exec(create) != 0)
      throw std::runtime_error("CREATE DATABASE failed: " + admin->message());
  }
  databases_.push_back(name);
  return address(name);
}

void PgServer::stopNow() {
  if (pid_ < 0) throw std::logic_error("only a server of the test program's own stops");
  // SIGQUIT is the server's immediate shutdown.
  if (pid_ > 0) stopProcess(pid_, SIGQUIT, std::chrono::seconds(20));
  pid_ = 0;
}

void PgServer::restart() {
  if (pid_ < 0) throw std::logic_error("only a server of the test program's own is restarted");
  if (pid_ > 0) stopNow();
  pid_ = spawn(serverCommand(binaries(), folder_, port_, 40), runAs(), folder_ / "server.log", false);
  awaitServer(folder_, port_, pid_, folder_ / "server.log");
}

void PgServer::keepCommits(const ServerAddress& database) {
  int rc;
  std::string message;
  auto admin = openAdmin(address(), rc, message);
  if (!admin || admin->exec("ALTER DATABASE " + database.database + " SET synchronous_commit = on") != 0)
    throw std::runtime_error("commits to " + database.database +
                             " are not kept: " + (admin ? admin->message() : message));
}

int cutSessions(const ServerAddress& database, const std::vector<int>& pids) {
  int rc;
  std::string message;
  auto admin = openAdmin(database, rc, message);
  if (!admin) throw std::runtime_error("no connection to cut others' with: " + message);
  PGresult* r = PQexec(admin->handle(),
                       "SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                       "AND pid <> pg_backend_pid() AND backend_type = 'client backend'");
  std::vector<pid_t> cut;
  for (int row = 0; PQresultStatus(r) == PGRES_TUPLES_OK && row < PQntuples(r); ++row) {
    const int pid = std::atoi(PQgetvalue(r, row, 0));
    if (pids.empty() || std::find(pids.begin(), pids.end(), pid) != pids.end()) cut.push_back(pid);
  }
  PQclear(r);
  for (pid_t pid : cut) {
    const std::string sql = "SELECT pg_terminate_backend(" + std::to_string(pid) + ")";
    PQclear(PQexec(admin->handle(), sql.c_str()));
  }
  // Ended by the server once it has noticed; its connection closes when the
  // process does.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (pid_t pid : cut)
    while (alive(pid)) {
      if (std::chrono::steady_clock::now() > until)
        throw std::runtime_error("the server's backend " + std::to_string(pid) + " did not end");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  return int(cut.size());
}

fs::path PgServer::runFolder(const fs::path& base, pid_t run) {
  return base.string() + "-" + std::to_string(run);
}

void PgServer::startShared(const fs::path& base, int port, pid_t run) {
  // Runs that ended without stopping theirs; a run still going keeps its own.
  const std::string prefix = base.filename().string() + "-";
  std::error_code error;
  for (const auto& e : fs::directory_iterator(base.parent_path(), error)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    const pid_t earlier = pid_t(std::atol(name.c_str() + prefix.size()));
    if (earlier > 0 && earlier != run && !alive(earlier) && !stopFolder(e.path()))
      std::fprintf(stderr, "an ended run's server in %s was killed\n", e.path().c_str());
  }
  const fs::path folder = runFolder(base, run);
  if (!stopFolder(folder)) std::fprintf(stderr, "an earlier server in %s was killed\n", folder.c_str());
  ProcessInfo runInfo;
  if (!processInfo(run, runInfo)) throw std::runtime_error("no process " + std::to_string(run) + " to serve");
  fs::create_directories(folder);
  const RunAs as = runAs();
  const fs::path bin = newCluster(folder, as);
  const fs::path log = folder / "server.log";
  const pid_t watcher = fork();
  if (watcher < 0) throw std::runtime_error("fork failed");
  if (watcher == 0) {
    // The watcher: a session of its own, away from the run's output (which
    // CTest reads until every writer has closed it) and its signals.
    setsid();
    const int out = ::open((folder / "watcher.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int null = ::open("/dev/null", O_RDONLY);
    if (out < 0 || null < 0) _exit(1);
    dup2(null, 0);
    dup2(out, 1);
    dup2(out, 2);
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    sigset_t stop;
    sigemptyset(&stop);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stop, s);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    pid_t server = -1;
    try {
      server = spawn(serverCommand(bin, folder, port, 200), as, log, false);
    } catch (...) {
      _exit(1);
    }
    // Stopped when told, or when the run has ended without telling (the
    // same number with another start time is another process).
    const timespec tick{0, 200'000'000};
    for (;;) {
      const int got = sigtimedwait(&stop, nullptr, &tick);
      if (got > 0) break;
      int status;
      if (waitpid(server, &status, WNOHANG) == server) {
        server = -1;
        break;
      }
      ProcessInfo now;
      if (!processInfo(run, now) || now.started != runInfo.started || now.state == 'Z') break;
    }
    if (server > 0) stopProcess(server, SIGINT, std::chrono::seconds(20));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    _exit(0);
  }
  std::ofstream(folder / "watcher.pid") << watcher << "\n";
  try {
    awaitServer(folder, port, watcher, log);
    PgServer(folder, port).makeTemplate();
  } catch (...) {
    stopProcess(watcher, SIGTERM, std::chrono::seconds(30));
    throw;
  }
}

bool PgServer::stopShared(const fs::path& base, pid_t run) { return stopFolder(runFolder(base, run)); }

PgServer& testServer() {
  std::lock_guard lock(serverMutex());
  auto& server = theServer();
  if (!server) {
    // "<socket folder>:<port>" of the run's shared server.
    const char* shared = std::getenv("WORK_TEST_SERVER");
    const std::string given = shared ? shared : "";
    const size_t colon = given.rfind(':');
    if (colon != std::string::npos && colon > 0) {
      // The run's folder: that of the CTest above (a helper program's
      // parent is a test program).
      const fs::path base = given.substr(0, colon);
      fs::path folder;
      for (pid_t p = getppid(); p > 1 && folder.empty(); p = parentOf(p))
        if (fs::exists(PgServer::runFolder(base, p))) folder = PgServer::runFolder(base, p);
      if (folder.empty())
        throw std::runtime_error("no shared server of this run at " + base.string() +
                                 "-<CTest's process>: was its fixture's first test run?");
      server = std::make_unique<PgServer>(folder, std::atoi(given.c_str() + colon + 1));
    } else server = std::make_unique<PgServer>();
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
  a = ServerAddress();
  a.host = parts[0];
  a.port = std::atoi(parts[1].c_str());
  a.database = parts[2];
  a.user = parts[3];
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
