#include "platform/store/database.h"

#include "platform/store/database_copy.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/runtime/codepage.h"
#include "platform/runtime/hex.h"
#include "platform/runtime/thread.h"
#include "platform/store/file_image.h"
#include "platform/store/file_schema.h"
#include "platform/store/free_space.h"
#include "platform/store/group_sums.h"
#include "platform/store/network_drive.h"
#include "platform/store/pg_connection.h"
#include "platform/store/record_columns.h"
#include "platform/store/sqlite_connection.h"
#include "platform/store/store_messages.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"

namespace {

namespace fs = std::filesystem;

// How long an open waits for a file locked by another writer before it
// gives up on writing ("Recover=10" of the runtime's driver: ten seconds).
// Bringing a file up to date waits as long for another copy of the program
// doing the same.
constexpr std::chrono::milliseconds kLockRecovery{10000};

// The program's tables in a file: every table but SQLite's and the store's
// own bookkeeping (names beginning with "_").
std::vector<std::pair<std::string, std::string>> programTables(Database& db) {
  std::vector<std::pair<std::string, std::string>> tables;  // name, its CREATE statement
  SqlStatement* st = db.statement(
      "SELECT name, sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite!_%' "
      "ESCAPE '!' AND name NOT LIKE '!_%' ESCAPE '!'");
  if (!st) return tables;
  StatementUse use(st);
  while (st->step() == SQLITE_ROW)
    tables.emplace_back(std::string(st->columnText(0)), std::string(st->columnText(1)));
  return tables;
}

// Step 3: a record's id is never given again. SQLite gives the highest id
// plus one, so the id of a record removed last went to the next record, and
// a copy of the program still holding it (a form's primed record) reached a
// stranger's record by it. SQLite cannot make a table's ids so afterwards:
// each table is made anew with its records and keys.
int neverReuseIds(Database& db) {
  const std::string plain = "_id INTEGER PRIMARY KEY,";
  for (auto& [name, create] : programTables(db)) {
    size_t id = create.find(plain), open = create.find('(');
    if (id == std::string::npos || open == std::string::npos || open > id) continue;
    std::vector<std::string> keys;
    if (SqlStatement* st = db.statement(
            "SELECT sql FROM sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL")) {
      StatementUse use(st);
      st->bindText(1, name);
      while (st->step() == SQLITE_ROW) keys.emplace_back(std::string(st->columnText(0)));
    } else {
      return db.errorCode();
    }
    std::string columns = create.substr(open);
    columns.replace(id - open, plain.size() - 1, db.dialect().idColumn());
    const std::string table = quoteName(name);
    for (const std::string& sql :
         {"CREATE TABLE _rebuilt" + columns, "INSERT INTO _rebuilt SELECT * FROM " + table,
          "DROP TABLE " + table, "ALTER TABLE _rebuilt RENAME TO " + table})
      if (int rc = db.exec(sql); rc != SQLITE_OK) return rc;
    for (const std::string& key : keys)
      if (int rc = db.exec(key); rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

// The store's own bookkeeping, step by step: step n brings a file of schema
// version n - 1 to version n, all steps in one transaction. Version 1 is the
// dictionary's tables alone (each created on its first use, as they still
// are); version 2 adds the marks of records primed and not yet saved;
// version 3 makes ids never given again and keeps the highest number handed
// out for a numbered key, so that neither is handed out twice.
struct SchemaStep {
  std::string (*sql)(const SqlDialect&);
  int (*more)(Database&) = nullptr;
};
const SchemaStep kSchemaSteps[] = {
    /* 1 */ {[](const SqlDialect&) { return std::string(); }},
    /* 2 */
    {[](const SqlDialect& d) {
      return "CREATE TABLE _primed(tbl " + d.type(SqlType::Text) + " NOT NULL, id " +
             d.type(SqlType::Integer) + " NOT NULL, owner " + d.type(SqlType::Text) +
             " NOT NULL, PRIMARY KEY(tbl, id))" + d.keyedTableEnd();
    }},
    /* 3 */
    {[](const SqlDialect& d) {
       const std::string text = d.type(SqlType::Text), integer = d.type(SqlType::Integer);
       return "CREATE TABLE _numbers(tbl " + text + " NOT NULL, key " + text + " NOT NULL, field " + text +
              " NOT NULL, step " + integer + " NOT NULL, high " + integer +
              " NOT NULL, PRIMARY KEY(tbl, key))" + d.keyedTableEnd();
     },
     neverReuseIds},
};
static_assert(std::size(kSchemaSteps) == kSchemaVersion, "one step per schema version");

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251(std::string_view(static_cast<const char*>(a), size_t(na)),
                       std::string_view(static_cast<const char*>(b), size_t(nb)));
}

thread_local std::unordered_map<std::string, std::shared_ptr<Database>> tlsDatabases;

// Connections to the main file that ended threads let go of, kept for the
// next threads: a window procedure runs on a thread of its own, and opening a
// connection each time cost more than the window's own reading (SQLite reads
// the whole schema, every statement is prepared anew, the page cache starts
// empty). A connection passes from one thread to the next only while no
// thread uses it, which SQLite allows. A few are kept; the rest are closed.
// Only the connections of a thread that ends are kept: one let go of
// otherwise (closeThreadDatabases) is closed, as are the idle ones then, so
// that the file is left as a program that ended leaves it.
constexpr size_t kIdleConnections = 4;
std::mutex idleMutex;
std::vector<Database*> idleConnections;
thread_local bool tlsThreadEnding = false;

// Whether the path no longer names the file a connection has open (deleted,
// or replaced by another). The embedded file's own, as is closeIdle's log.
bool fileMoved(Database* d) {
  if (!d->handle()) return false;  // a server's
  int moved = 1;
  return sqlite3_file_control(d->handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
}

// Closes an idle connection. One whose file the path no longer names must
// not remove the log and shared-memory files beside the path, which SQLite
// does by name as the last connection closes: they may be the new file's by
// now. Its log is kept, on the file it has open.
void closeIdle(Database* d) {
  if (fileMoved(d)) {
    int keep = 1;
    sqlite3_file_control(d->handle(), "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
  }
  delete d;
}

void closeIdleConnections() {
  std::vector<Database*> closing;
  {
    std::lock_guard lock(idleMutex);
    closing.swap(idleConnections);
  }
  for (Database* d : closing) closeIdle(d);
}

// What the whole process knows of its database files.
std::mutex processMutex;
using FileKey = std::tuple<std::string, dev_t, ino_t>;
std::set<FileKey> upToDate;  // files this process brought up to date
// Older files the disk had no room to bring up to date, with the bytes to
// free: read only until the next start, never copied again meanwhile.
std::map<FileKey, int64_t> noRoomToUpgrade;
std::set<std::pair<std::string, Notice>> noticesGiven;
// Tables whose schema a connection of this process found as declared, by
// file and the file's schema version: any change to the schema raises it.
std::map<std::pair<FileKey, int>, std::set<std::string>> schemaChecked;

bool keyOf(const std::string& path, FileKey& key) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  key = FileKey(path, st.st_dev, st.st_ino);
  return true;
}

int codeOfErrno(int err) {
  namespace e = error_code;
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: return e::AccessDenied;
    case ENOSPC:
    case EDQUOT: return e::DiskFull;
    case ENOENT:
    case ENOTDIR: return e::PathNotFound;
    case ENOMEM: return e::NoMemory;
    case EMFILE:
    case ENFILE: return e::TooManyFiles;
    default: return e::DriverError;
  }
}

int codeOfSqlite(int rc, int systemError) {
  namespace e = error_code;
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return 0;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return e::FileLocked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return e::AccessDenied;
    case SQLITE_FULL: return e::DiskFull;
    case SQLITE_NOMEM: return e::NoMemory;
    case SQLITE_CORRUPT: return e::DataFileDamaged;
    case SQLITE_NOTADB: return e::BadFileStructure;
    case SQLITE_CONSTRAINT:
      return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY ? e::DuplicateKey
                                                                                  : e::DriverError;
    case SQLITE_CANTOPEN: return systemError ? codeOfErrno(systemError) : e::AccessDenied;
    case SQLITE_IOERR: return systemError ? codeOfErrno(systemError) : e::DriverError;
    default: return e::DriverError;
  }
}

// ---- the processes that primed records ------------------------------------

std::string readLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// A process as /proc tells of it: its state letter and when it started, in
// the system's clock ticks since boot; an empty start when there is no such
// process.
struct ProcessStat {
  char state = 0;
  std::string start;
};

ProcessStat processStat(long pid) {
  std::string stat = readLine(("/proc/" + std::to_string(pid) + "/stat").c_str());
  // The command name in parentheses may hold blanks: fields are counted
  // after its closing parenthesis, where the state is field 3 and the start
  // time field 22.
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return {};
  std::istringstream fields(stat.substr(paren + 1));
  ProcessStat out;
  std::string field;
  for (int n = 3; n <= 22 && fields >> field; ++n) {
    if (n == 3) out.state = field[0];
    if (n == 22) out.start = field;
  }
  return out;
}

const std::string& bootId() {
  static const std::string id = readLine("/proc/sys/kernel/random/boot_id");
  return id;
}

// This process as the bookkeeping names it: the boot of the machine, the
// process number and its start time, so that a number the system hands out
// again later never passes for this process.
const std::string& ownProcess() {
  static const std::string self =
      bootId() + "/" + std::to_string(long(getpid())) + "/" + processStat(long(getpid())).start;
  return self;
}

bool processRunning(const std::string& owner) {
  size_t a = owner.find('/'), b = owner.rfind('/');
  if (a == std::string::npos || a == b || owner.substr(0, a) != bootId()) return false;
  long pid = std::atol(owner.c_str() + a + 1);
  const ProcessStat p = processStat(pid);
  // A process killed whose parent has not waited for it yet (Z), or on its
  // way out of the table (X), will never save its record.
  if (p.state == 'Z' || p.state == 'X') return false;
  return !p.start.empty() && p.start == owner.substr(b + 1);
}

// ---- the store on a server ------------------------------------------------

std::mutex serverMutex;
std::shared_ptr<const ServerAddress> serverAddress;  // null: the file

std::shared_ptr<const ServerAddress> currentServer() {
  std::lock_guard lock(serverMutex);
  return serverAddress;
}

// The server's database as the process's connections are found by: in place
// of the file's path.
std::string serverKey(const ServerAddress& a) {
  return "server:" + a.user + "@" + a.host + ":" + std::to_string(a.port) + "/" + a.database;
}

// A text as an SQL literal: names given to the server's catalog are written
// so, a text parameter being bound as its order key.
std::string sqlLiteral(std::string_view text) {
  std::string literal = "'";
  for (char c : text) {
    if (c == '\'') literal += '\'';
    literal += c;
  }
  return literal + "'";
}

// This computer, as the marks of records primed on a server name it: a
// start sweeps only its own computer's, the others' sessions being beyond
// its sight (their own next start sweeps them).
const std::string& machineId() {
  static const std::string id = [] {
    std::string machine = readLine("/etc/machine-id");
    if (machine.empty()) {
      char host[256] = {};
      ::gethostname(host, sizeof host - 1);
      machine = host;
    }
    return machine;
  }();
  return id;
}

// The processes this one sees in /proc: those of its pid namespace.
const std::string& pidNamespace() {
  static const std::string space = [] {
    char link[64] = {};
    return ::readlink("/proc/self/ns/pid", link, sizeof link - 1) > 0 ? std::string(link) : std::string();
  }();
  return space;
}

// A mark on a server: "<computer>|<process>|<pid namespace>|<session>", the
// process as a file's marks name it; an older program's named the computer
// and the session alone.
struct ServerMark {
  std::string machine, process, space, session;
  explicit ServerMark(const std::string& owner) {
    std::vector<std::string> parts;
    for (size_t from = 0;;) {
      const size_t bar = owner.find('|', from);
      parts.push_back(owner.substr(from, bar - from));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    machine = parts.front();
    session = parts.back();
    if (parts.size() == 4) {
      process = parts[1];
      space = parts[2];
    }
  }
  // Whether /proc tells surely of the process: one of this boot of this
  // computer, in this process's view of them.
  bool seen() const {
    return machine == machineId() && !process.empty() && space == pidNamespace() &&
           process.compare(0, process.find('/'), bootId()) == 0;
  }
};

// The session that stands for this process on the server, kept open while
// the process lives: marks made by any thread of the process name it, so
// that they die with the process and not with a thread's connection, which
// comes and goes. One the server has ended is made again, so that later
// marks name a session that runs. Its identity, or empty when it cannot be
// had.
std::string presenceOnServer(const ServerAddress& address) {
  static std::mutex mutex;
  static std::unique_ptr<PgConnection> presence;
  static std::string key, identity;
  std::lock_guard lock(mutex);
  if (presence && key == serverKey(address) && !identity.empty() && !presence->gone()) return identity;
  presence.reset();
  identity.clear();
  int rc = 0;
  std::string message;
  presence = PgConnection::open(address, rc, message);
  if (!presence) {
    storeLog(serverKey(address) + ": the session of the process", message);
    return {};
  }
  key = serverKey(address);
  identity = sessionIdentity(*presence);
  return identity;
}

// A path as a URI file name: every byte but the plain ones escaped.
std::string fileUri(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri += char(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

// A new main file is made whole beside its place and put there in one step:
// a copy of the program that finds the file finds it complete (in WAL mode,
// at this program's schema version), a crash leaves no half-made file, and
// making it costs one sync to the disk instead of the several that switching
// a file in place to WAL takes. Another copy of the program that made its
// file first wins; this one's is dropped. Where the folder's file system
// cannot put a file in place without replacing one (no hard links, no
// no-replace rename), nothing is done here and the file is made in place.
//
// Made from an image, the file holds every table of the program with its
// keys at once; the tables of the file this process put in place are known
// as declared (the file, as this process knows it, at the image's schema
// version), so opening them looks at nothing. A file another copy put there
// first is looked at as any other.
void makeNewFile(const std::string& path, const FileImage* image) {
  unsigned char random[8];
  {
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    urandom.read(reinterpret_cast<char*>(random), sizeof random);
  }
  const std::string tag = hexDigits(random, sizeof random);
  fs::path target(path);
  fs::path made = target.parent_path() / ("." + target.filename().string() + "." + tag + ".new");
  // The image's schema version, as the file's header says it.
  constexpr uint64_t kSchemaCookieAt = 40;
  bool fromImage = image && image->whole();
  uint32_t cookie = 0;
  for (uint64_t i = 0; fromImage && i < 4; ++i) cookie = cookie << 8 | image->at(kSchemaCookieAt + i);
  bool ok = true;
  int fd = -1;
  if (fromImage) {
    fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ok = fd >= 0 && image->writeTo(fd);
  } else {
    // The embedded file's own: a server's database is made by its own SQL.
    sqlite3* db = nullptr;
    ok = sqlite3_open_v2(made.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    // Nothing is synced while the file is private: it is synced once, whole.
    std::string sql = "PRAGMA synchronous=OFF;PRAGMA journal_mode=WAL;BEGIN;";
    // A new file has no table of the program yet: each step's SQL is all.
    for (const SchemaStep& step : kSchemaSteps)
      if (const std::string made = step.sql(sqlDialect(SqlEngine::File)); !made.empty()) sql += made + ";";
    sql += "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);  // the log goes into the file, and the file stays in WAL mode
    if (ok) fd = ::open(made.c_str(), O_RDONLY | O_CLOEXEC);
  }
  struct stat madeStat {};
  ok = ok && fd >= 0 && ::fsync(fd) == 0 && ::fstat(fd, &madeStat) == 0;
  if (fd >= 0) ::close(fd);
  bool placed = ok && (::link(made.c_str(), path.c_str()) == 0 ||
                       (errno != EEXIST &&
                        ::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0));
  std::error_code ec;
  fs::remove(made, ec);
  for (const char* end : {"-wal", "-shm"}) fs::remove(made.string() + end, ec);
  if (placed) {
    int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  if (placed && fromImage) {
    std::lock_guard lock(processMutex);
    auto& known = schemaChecked[{FileKey(path, madeStat.st_dev, madeStat.st_ino), int(cookie)}];
    for (const char* table : image->tables) known.insert(table);
  }
}

}  // namespace

void useServerStore(const ServerAddress& address) {
  std::lock_guard lock(serverMutex);
  serverAddress = std::make_shared<const ServerAddress>(address);
}

void useFileStore() {
  std::lock_guard lock(serverMutex);
  serverAddress.reset();
}

bool serverStore() { return currentServer() != nullptr; }

Status statusOfSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return Status::Ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Status::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM: return Status::ReadOnly;
    case SQLITE_CONSTRAINT:
      return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY ? Status::DuplicateKey
                                                                                  : Status::Failed;
    case SQLITE_CORRUPT: return Status::BadKey;
    case SQLITE_CANTOPEN: return Status::NotOpen;
    default: return Status::Failed;
  }
}

bool firstNotice(const std::string& path, Notice what) {
  std::lock_guard lock(processMutex);
  return noticesGiven.emplace(path, what).second;
}

std::string mainDatabasePath() {
  // Asked at every table's open: the folder into a buffer of our own, without
  // the allocations of a filesystem path.
  char folder[PATH_MAX];
  if (!::getcwd(folder, sizeof folder)) {
    std::error_code ec;
    return (std::filesystem::current_path(ec) / kDatabaseFileName).string();
  }
  std::string path = folder;
  if (path.back() != '/') path += '/';
  return path += kDatabaseFileName;
}

void prepareNewMainFile(const std::string& path, const FileImage& image) {
  std::error_code ec;
  if (!fs::exists(path, ec) && !ec) makeNewFile(path, &image);
}

void openMainFileAhead(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec) || ec) return;
  OpenResult result;
  bool ready = Database::forThread(path, DatabaseKind::Main, result) != nullptr &&
               result.outcome == OpenOutcome::ReadWrite;
  // Let go as a runtime thread lets go at its end, which keeps a connection
  // ready to write idle for the next thread.
  tlsThreadEnding = ready;
  tlsDatabases.erase(path);
  tlsThreadEnding = false;
}

void closeThreadDatabases() {
  tlsDatabases.clear();
  if (!tlsThreadEnding) closeIdleConnections();
}

namespace {

std::mutex throwawayMutex;
std::set<std::string> throwawayPaths;

std::string absolutePath(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  return ec ? path : p.string();
}

// The bytes of a new throwaway file holding `table`: an empty database of it
// with its keys, at this program's schema version, as its first open would
// make it. Made once a process; empty when it could not be made (the file is
// then made as any other).
std::shared_ptr<const std::string> throwawayImage(const TableSql& table) {
  static std::mutex mutex;
  static std::map<const TableSql*, std::shared_ptr<const std::string>> images;
  std::lock_guard lock(mutex);
  std::shared_ptr<const std::string>& image = images[&table];
  if (image) return image;
  std::string bytes;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
    sqlite3_create_collation_v2(db, kRussianCollation, SQLITE_UTF8, nullptr, collate, nullptr);
    std::string sql = "BEGIN;" + table.createTable(sqlDialect(SqlEngine::File)) + ";";
    for (const std::string& index : table.createIndex) sql += index + ";";
    sql += "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
    sqlite3_int64 size = 0;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) {
      if (unsigned char* data = sqlite3_serialize(db, "main", &size, 0)) {
        bytes.assign(reinterpret_cast<const char*>(data), size_t(size));
        sqlite3_free(data);
      }
    }
  }
  sqlite3_close_v2(db);
  image = std::make_shared<const std::string>(std::move(bytes));
  return image;
}

// Writes a new file at `path` with `bytes`; false, and nothing left there,
// when it cannot (the file's open then says why).
bool writeNewFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += size_t(n);
  }
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(path.c_str());
  return ok;
}

}  // namespace

void markThrowawayFile(const std::string& path) {
  std::lock_guard lock(throwawayMutex);
  throwawayPaths.insert(absolutePath(path));
}

void unmarkThrowawayFile(const std::string& path) {
  std::lock_guard lock(throwawayMutex);
  throwawayPaths.erase(absolutePath(path));
}

bool isThrowawayFile(const std::string& path) {
  std::lock_guard lock(throwawayMutex);
  return throwawayPaths.count(absolutePath(path)) > 0;
}

std::shared_ptr<Database> Database::forThrowaway(const std::string& path, const TableSql& table,
                                                 OpenResult& result) {
  bool made = false;
  std::error_code ec;
  if (!tlsDatabases.count(path) && !fs::exists(path, ec) && !ec) {
    std::shared_ptr<const std::string> image = throwawayImage(table);
    made = !image->empty() && writeNewFile(path, *image);
  }
  std::shared_ptr<Database> db = forThread(path, DatabaseKind::Throwaway, result);
  if (db && made && !db->readOnly()) db->checkedTables.insert(table.label);
  return db;
}

void releaseThreadDatabase(const std::string& path) {
  auto it = tlsDatabases.find(path);
  if (it != tlsDatabases.end() && it->second.use_count() == 1 && it->second->depth() == 0)
    tlsDatabases.erase(it);
}

bool holdsWriteLock() {
  for (const auto& [path, db] : tlsDatabases)
    if (db->kind() == DatabaseKind::Main && db->depth() > 0) return true;
  return false;
}

std::shared_ptr<Database> Database::forThread(const std::string& filePath, DatabaseKind kind,
                                              OpenResult& result, const FileImage* newFile) {
  // The main data on a server is found by the server's database, whatever
  // path asked for it.
  std::shared_ptr<const ServerAddress> server = kind == DatabaseKind::Main ? currentServer() : nullptr;
  const std::string path = server ? serverKey(*server) : filePath;
  auto it = tlsDatabases.find(path);
  if (it != tlsDatabases.end()) {
    result.outcome = it->second->outcome();
    result.code = 0;
    return it->second;
  }
  // A runtime thread lets go of its connections before it counts as ended:
  // those of the main file wait for the next thread, the others are closed.
  static std::once_flag hooked;
  std::call_once(hooked, [] {
    addThreadStartHook([] { tlsThreadEnding = false; });
    addThreadEndHook([] {
      tlsThreadEnding = true;
      tlsDatabases.clear();
    });
    sqlite3_soft_heap_limit64(kPageCacheBytes);  // the embedded file's own page caches
  });
  // Back to the idle ones when the thread lets go of it, if it may serve
  // another: the main file, writable, with nothing open on it.
  auto release = [](Database* d) {
    if (tlsThreadEnding && d->kind_ == DatabaseKind::Main && d->conn_ && !d->readOnly_ && d->depth_ == 0 &&
        d->streams_ == 0 && !d->snapshot_ && !std::get<0>(d->fileKey_).empty() && d->conn_->autocommit()) {
      // The next thread looks at its tables again (the process-wide record of
      // checked schemas, which notices any change, makes that cheap).
      d->checkedTables.clear();
      d->cookie_ = -1;
      Database* closing = nullptr;
      {
        std::lock_guard lock(idleMutex);
        idleConnections.push_back(d);
        if (idleConnections.size() > kIdleConnections) {
          closing = idleConnections.front();
          idleConnections.erase(idleConnections.begin());
        }
      }
      if (closing) closeIdle(closing);
      return;
    }
    delete d;
  };
  // An idle connection serves only while its file is the one at the path,
  // still writable and up to date; otherwise it is closed and a new one opened,
  // which says what changed.
  if (kind == DatabaseKind::Main) {
    for (;;) {
      Database* idle = nullptr;
      {
        std::lock_guard lock(idleMutex);
        for (auto it = idleConnections.end(); it != idleConnections.begin();) {
          --it;
          if ((*it)->path_ == path) {
            idle = *it;
            idleConnections.erase(it);
            break;
          }
        }
      }
      if (!idle) break;
      if (idle->pg_) {
        // A server's database is the same while its schema version is.
        int64_t version = -1;
        if (readSchemaVersion(*idle->pg_, version) == SQLITE_OK && version == kSchemaVersion) {
          idle->cookie_ = -1;
          std::shared_ptr<Database> db(idle, release);
          result.outcome = OpenOutcome::ReadWrite;
          result.code = 0;
          tlsDatabases.emplace(path, db);
          return db;
        }
        closeIdle(idle);
        continue;
      }
      FileKey now;
      bool same = keyOf(path, now) && now == idle->fileKey_ && ::access(path.c_str(), R_OK | W_OK) == 0;
      // The path may name another file now: SQLite asks the open file itself.
      same = same && !fileMoved(idle);
      if (same) {
        std::lock_guard lock(processMutex);
        same = upToDate.count(now) > 0;
      }
      // Both versions in one read of the file: the schema version then
      // serves the tables the new thread opens first.
      if (same) {
        same = false;
        if (SqlStatement* st = idle->statement("SELECT * FROM pragma_user_version, pragma_schema_version")) {
          StatementUse use(st);
          if (st->step() == SQLITE_ROW && int(st->columnInt64(0)) == kSchemaVersion) {
            same = true;
            idle->cookie_ = int(st->columnInt64(1));
            idle->cookieAsked_ = std::chrono::steady_clock::now();
          }
        }
      }
      if (same) {
        std::shared_ptr<Database> db(idle, release);
        result.outcome = OpenOutcome::ReadWrite;
        result.code = 0;
        tlsDatabases.emplace(path, db);
        return db;
      }
      closeIdle(idle);
    }
  }
  std::shared_ptr<Database> db(new Database(path, kind), release);
  db->server_ = std::move(server);
  if (!db->openFile(result, newFile)) return nullptr;
  {
    std::lock_guard lock(processMutex);
    noticesGiven.erase({path, Notice::OpenFailed});
  }
  tlsDatabases.emplace(path, db);
  return db;
}

Database::Database(std::string path, DatabaseKind kind) : path_(std::move(path)), kind_(kind) {}

Database::~Database() { close(); }

void Database::close() {
  statements_.clear();  // before their connection
  conn_.reset();
  db_ = nullptr;
  pg_ = nullptr;
}

std::string Database::sqliteMessage() const { return conn_ ? conn_->message() : "database not open"; }

int Database::errorCode() const { return conn_ ? conn_->errorCode() : SQLITE_CANTOPEN; }

int Database::failureCode(int rc, std::string_view what) const {
  // The system's errno of a failed read or write is the embedded file's own.
  int systemError = db_ ? sqlite3_system_errno(db_) : 0;
  std::string detail = conn_ ? conn_->message() : sqlite3_errstr(rc);
  if (systemError) detail += " (" + std::string(std::strerror(systemError)) + ")";
  storeLog(path_ + ": " + std::string(what), detail);
  // The connection's loss, whatever the statement: told as such.
  if (pg_ && pg_->lost() && rc == pg_->errorCode()) return error_code::ConnectionLost;
  if (pg_ && (rc & 0xff) == SQLITE_BUSY) {
    // Asked once the failed write has let its transaction go: inside one,
    // the holder's session could be read only as it was at its start.
    const WriteLockOwner holder = pg_->autocommit() ? writeLockOwner(*pg_) : WriteLockOwner{};
    noteBusyHolder(holder.thisProcess, holder.activity);
    return error_code::DatabaseBusy;
  }
  return codeOfSqlite(rc, systemError);
}

// Opens the file with `flags` (as immutable: a file on a read-only disk that
// nobody changes) and makes the connection ready; the SQLite result code of
// the first thing that failed, the connection kept for its message.
int Database::attempt(int flags, bool immutable) {
  close();
  std::string name = immutable ? fileUri(path_) + "?immutable=1" : path_;
  int rc = SQLITE_OK;
  auto file =
      SqliteConnection::open(name, flags | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0), rc);
  if (!file) return SQLITE_NOMEM;
  db_ = file->sqlite();
  conn_ = std::move(file);
  if (rc != SQLITE_OK) return rc;
  // The embedded file's own from here on: its collation, aggregate, lock
  // waits, commit hook and PRAGMAs (a server's connection is set up by its
  // own SQL).
  sqlite3_create_collation_v2(db_, kRussianCollation, SQLITE_UTF8, nullptr, collate, nullptr);
  registerGroupSums(db_);
  sqlite3_busy_timeout(db_, int(kLockRecovery.count()));
  shiftKnown_ = false;
  sqlite3_commit_hook(db_, forgetShift, this);
  bool writable = flags & SQLITE_OPEN_READWRITE;
  std::string setup =
      "PRAGMA cache_size=-" +
      std::to_string((kind_ == DatabaseKind::Main ? kPageCacheBytes : kWorkFileCacheBytes) / 1024) + ";";
  if (writable && kind_ == DatabaseKind::Main) setup += "PRAGMA synchronous=FULL;";
  else if (writable) setup += "PRAGMA synchronous=OFF;";
  // A throwaway file's journal never reaches the disk: a transaction still
  // rolls back, and a crash leaves a file nobody reads again.
  if (writable && kind_ == DatabaseKind::Throwaway) setup += "PRAGMA journal_mode=MEMORY;";
  // Reading the schema proves that the file is a database and readable.
  setup += "SELECT count(*) FROM sqlite_master;";
  rc = exec(setup);
  if (rc != SQLITE_OK) return errorCode();
  sqlite3_busy_timeout(db_, int(kWriteWait.count()));
  return SQLITE_OK;
}

// New files that copies of the program were killed making: once the file
// is in place, nobody will put them there.
void Database::removeUnplacedFiles() {
  fs::path target(path_);
  std::string prefix = "." + target.filename().string() + ".";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(target.parent_path(), ec)) {
    std::string name = e.path().filename().string();
    if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find(".new") != std::string::npos)
      fs::remove(e.path(), ec);
  }
}

bool Database::openFile(OpenResult& result, const FileImage* newFile) {
  if (server_) return openServer(result);
  if (kind_ == DatabaseKind::Main && onNetworkDrive(fs::path(path_).parent_path().string()))
    return openOnNetworkDrive(result);
  std::error_code ec;
  bool existed = fs::exists(path_, ec);
  if (!existed && kind_ == DatabaseKind::Main) makeNewFile(path_, newFile);
  auto fail = [&](OpenOutcome outcome, int code) {
    close();
    result.outcome = outcome;
    result.code = code;
    return false;
  };

  int rc = attempt(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false);
  bool newer = false, noRoom = false;
  int whyNotWritable = error_code::AccessDenied;
  if (rc == SQLITE_OK && sqlite3_db_readonly(db_, "main") != 1) {  // the embedded file's own
    int version = schemaVersion();
    // A file this process has already checked and brought up to date needs
    // nothing more: a new thread's connection costs little more than SQLite's.
    if (kind_ == DatabaseKind::Main && version <= kSchemaVersion && keyOf(path_, fileKey_)) {
      std::lock_guard lock(processMutex);
      if (upToDate.count(fileKey_)) {
        outcome_ = result.outcome = OpenOutcome::ReadWrite;
        result.code = 0;
        return true;
      }
    }
    // Every file of the program says its version from its first table on: a
    // database without one that holds tables is another program's, and is
    // left exactly as it is.
    if (version == 0 && kind_ == DatabaseKind::Main && hasTables())
      return fail(OpenOutcome::NotDatabase, error_code::BadFileStructure);
    if (version <= kSchemaVersion) {
      // Only now is anything written: the log mode, kept in the file.
      rc = kind_ == DatabaseKind::Main ? setWal() : SQLITE_OK;
      if (rc == SQLITE_OK) {
        if (kind_ != DatabaseKind::Main || bringUpToDate(result)) {
          outcome_ = result.outcome = OpenOutcome::ReadWrite;
          result.code = 0;
          return true;
        }
        if (result.outcome != OpenOutcome::NoRoomToUpgrade) return fail(result.outcome, result.code);
        // Read as it is, by this version's tables.
        noRoom = true;
        whyNotWritable = result.code;
      } else {
        rc = errorCode();
        whyNotWritable = failureCode(rc, "open for writing");
      }
    } else {
      // A newer program's tables: this one must not change them.
      newer = true;
    }
  } else if (rc != SQLITE_OK) {
    int code = failureCode(rc, "open");
    if ((rc & 0xff) == SQLITE_NOTADB) return fail(OpenOutcome::NotDatabase, code);
    // Nothing is ever removed here: a file that another copy of the program
    // is creating at this moment may be the one that could not be opened.
    if (!existed) {
      // SQLite's own errno may be that of a later probe; the folder says why.
      std::string folder = fs::path(path_).parent_path().string();
      if (::access(folder.c_str(), W_OK | X_OK) != 0) code = codeOfErrno(errno);
      return fail(OpenOutcome::CreateFailed, code);
    }
    whyNotWritable = code;
  }

  // Writing is refused: a read-only file, folder or disk, or a newer file.
  rc = attempt(SQLITE_OPEN_READONLY, false);
  if (((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_READONLY) && kind_ == DatabaseKind::Main) {
    // A cleanly closed file in a folder nobody may write: WAL cannot make its
    // shared-memory file beside it, so the file is read as immutable. Not
    // when its log still holds commits: they would be missed.
    std::error_code e;
    auto logSize = fs::file_size(path_ + "-wal", e);
    if (e || logSize == 0) rc = attempt(SQLITE_OPEN_READONLY, true);
  }
  if (rc != SQLITE_OK) {
    int code = failureCode(rc, "open for reading");
    if ((rc & 0xff) == SQLITE_NOTADB) return fail(OpenOutcome::NotDatabase, code);
    return fail(OpenOutcome::Failed, code == error_code::DriverError ? whyNotWritable : code);
  }
  readOnly_ = true;
  newer = newer || schemaVersion() > kSchemaVersion;
  outcome_ = result.outcome = newer    ? OpenOutcome::Newer
                              : noRoom ? OpenOutcome::NoRoomToUpgrade
                                       : OpenOutcome::ReadOnly;
  result.code = newer ? error_code::NewerVersion : whyNotWritable;
  return true;
}

// A data file on a network drive is only read, and only when it was closed
// cleanly: written there from two computers it is corrupted, and read
// through a log that another computer is writing it is read half-made.
// Opened as immutable, it gets no shared-memory file beside it; nothing is
// created, brought up to date or swept there.
bool Database::openOnNetworkDrive(OpenResult& result) {
  auto fail = [&](OpenOutcome outcome, int code) {
    close();
    result.outcome = outcome;
    result.code = code;
    return false;
  };
  std::error_code e;
  if (!fs::exists(path_, e)) return fail(OpenOutcome::CreateFailed, error_code::NetworkDrive);
  auto logSize = fs::file_size(path_ + "-wal", e);
  if (!e && logSize > 0) return fail(OpenOutcome::Failed, error_code::NetworkDrive);
  int rc = attempt(SQLITE_OPEN_READONLY, true);
  if (rc != SQLITE_OK) {
    int code = failureCode(rc, "open for reading");
    return fail((rc & 0xff) == SQLITE_NOTADB ? OpenOutcome::NotDatabase : OpenOutcome::Failed, code);
  }
  int version = schemaVersion();
  if (version == 0 && hasTables()) return fail(OpenOutcome::NotDatabase, error_code::BadFileStructure);
  readOnly_ = true;
  bool newer = version > kSchemaVersion;
  outcome_ = result.outcome = newer ? OpenOutcome::Newer : OpenOutcome::NetworkDrive;
  result.code = newer ? error_code::NewerVersion : error_code::NetworkDrive;
  return true;
}

// The main data on a server: a database the program has not used yet is set
// up (its own functions and the version's table), then brought up to this
// program's schema as a file is; the tables of the program are made as a
// file's are, on their first use, by the same SQL. A database of a newer
// program is only read. One that holds another program's objects, or where
// the user may not create tables, is refused with nothing written in it.
bool Database::openServer(OpenResult& result) {
  auto fail = [&](OpenOutcome outcome, int code) {
    close();
    result.outcome = outcome;
    result.code = code;
    return false;
  };
  int rc = SQLITE_OK;
  std::string message;
  auto server = PgConnection::open(*server_, rc, message);
  if (!server) {
    storeLog(path_ + ": connect", message);
    return fail(OpenOutcome::Failed, rc == SQLITE_AUTH ? error_code::AccessDenied : error_code::DriverError);
  }
  pg_ = server.get();
  conn_ = std::move(server);
  fileKey_ = FileKey(path_, 0, 0);
  int64_t version = 0;
  if (readSchemaVersion(*pg_, version) != SQLITE_OK) {
    // Set up under the write lock: two programs setting up one database at
    // once would trip over each other's functions. What it holds is looked
    // at under that lock, before anything is written.
    rc = beginWrite(*pg_, int(kLockRecovery.count()));
    bool setUp = false, foreign = false, mayCreate = false;
    if (rc == SQLITE_OK) {
      SqlStatement* look = statement(kServerDatabaseLook);
      StatementUse use(look);
      if (look && look->step() == SQLITE_ROW) {
        setUp = look->columnInt64(0) != 0;
        foreign = look->columnInt64(1) != 0;
        mayCreate = look->columnInt64(2) != 0;
      } else {
        rc = errorCode();
      }
    }
    if (rc == SQLITE_OK && !setUp && (foreign || !mayCreate)) {
      exec("ROLLBACK");
      return fail(foreign ? OpenOutcome::NotDatabase : OpenOutcome::CreateFailed,
                  foreign ? error_code::BadFileStructure : error_code::AccessDenied);
    }
    if (rc == SQLITE_OK && !setUp) rc = exec(kServerDatabaseSetup);
    if (rc == SQLITE_OK) rc = exec("COMMIT");
    if (rc != SQLITE_OK) {
      const int code = failureCode(errorCode(), "setting the database up");
      if (!conn_->autocommit()) exec("ROLLBACK");
      return fail(OpenOutcome::Failed, code);
    }
    if (int rc = readSchemaVersion(*pg_, version); rc != SQLITE_OK)
      return fail(OpenOutcome::Failed, failureCode(rc, "open"));
  }
  if (version > kSchemaVersion) {
    readOnly_ = true;
    outcome_ = result.outcome = OpenOutcome::Newer;
    result.code = error_code::NewerVersion;
    return true;
  }
  if (!bringUpToDate(result)) return fail(result.outcome, result.code);
  outcome_ = result.outcome = OpenOutcome::ReadWrite;
  result.code = 0;
  return true;
}

bool Database::bringUpToDate(OpenResult& result) {
  if (!pg_ && !keyOf(path_, fileKey_)) return true;  // nothing to go by: done at the next open
  const FileKey& file = fileKey_;
  // Other threads of the process wait until the first one is done.
  std::lock_guard lock(processMutex);
  if (upToDate.count(file)) return true;

  auto fail = [&](OpenOutcome outcome, int code) {
    if (depth_ > 0) rollback();
    result.outcome = outcome;
    result.code = code;
    return false;
  };
  // The disk had no room for the copy or the tables made anew: nothing of
  // them is kept, and the file is read as it was.
  auto noRoom = [&](int code, int64_t toFree) {
    fail(OpenOutcome::NoRoomToUpgrade, code);
    result.roomToFree = noRoomToUpgrade[file] = toFree;
    return false;
  };

  int version = schemaVersion();
  if (!pg_) removeUnplacedFiles();
  if (auto it = noRoomToUpgrade.find(file); it != noRoomToUpgrade.end() && version < kSchemaVersion)
    return noRoom(error_code::DiskFull, it->second);
  if (version < kSchemaVersion) {
    int code = 0;
    if (Status s = begin(kLockRecovery, &code); s != Status::Ok) return fail(OpenOutcome::Failed, code);
    // Another copy of the program may have done it meanwhile.
    version = schemaVersion();
    // Every file of the program says its version from its first table on: a
    // database without one that holds tables is another program's.
    if (version == 0 && hasTables()) return fail(OpenOutcome::NotDatabase, error_code::BadFileStructure);
    // The file as it was, kept beside it: of no use once nothing changed.
    std::string copy;
    // A write that found the disk full after the room was measured (a
    // quota, another program writing meanwhile): as much again as the file.
    int64_t shortOfRoom = 0;
    auto failed = [&](int code) {
      if (!copy.empty()) removeDatabaseCopy(copy);
      return code == error_code::DiskFull && shortOfRoom ? noRoom(code, shortOfRoom)
                                                         : fail(OpenOutcome::Failed, code);
    };
    if (version > 0 && version < kSchemaVersion && !pg_) {
      // Measured before anything is written, so that a disk too full is
      // never filled half-way: the copy, and the tables made anew beside
      // the old ones until the commit.
      const int64_t bytes = pageBytes();
      const int64_t wanted = 2 * bytes + 2 * largestTableBytes(bytes) + bytes / 10;
      const std::optional<int64_t> free = freeSpace(fs::path(path_).parent_path().string());
      if (free && *free < wanted) return noRoom(error_code::DiskFull, wanted - *free);
      shortOfRoom = bytes;
      // The file as it was is kept beside it before anything is changed,
      // read through a connection of its own: the pages as they stand, since
      // no other writer can commit while this transaction is open.
      copy = fs::path(path_).replace_extension(".v" + std::to_string(version) + ".db").string();
      if (int code = copyDatabaseFile(path_, copy)) return failed(code);
    }
    for (int step = version + 1; step <= kSchemaVersion; ++step) {
      const SchemaStep& s = kSchemaSteps[step - 1];
      const std::string made = s.sql(dialect());
      int rc = made.empty() ? SQLITE_OK : exec(made);
      // A server's ids are never given again from the first (identity).
      if (rc == SQLITE_OK && s.more && !pg_) rc = s.more(*this);
      if (rc != SQLITE_OK) return failed(failureCode(rc, "schema step " + std::to_string(step)));
    }
    if (int rc = setSchemaVersion(*this, kSchemaVersion); rc != SQLITE_OK)
      return failed(failureCode(rc, "schema version"));
    if (Status s = commit(&code); s != Status::Ok) return failed(code);
  }
  removeHalfMadeRecords();
  upToDate.insert(file);
  return true;
}

// The bytes of the file's pages as this connection sees them, its log's
// included: what a copy of it takes.
int64_t Database::pageBytes() {
  SqlStatement* st = statement("SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
  if (!st) return 0;
  StatementUse use(st);
  return st->step() == SQLITE_ROW ? st->columnInt64(0) : 0;
}

// The bytes of the largest table of the file with its keys; `whole` (the
// file's) where SQLite is built without its page statistics.
//
// Bringing a file up to date writes beside it, at the most, the copy kept
// (the file's bytes B), and in the log every table made anew (B again) and
// the pages of the old one dropped, which SQLite blanks (secure delete, as
// Debian builds it) and the next table takes again: the largest table's (L)
// more. The log written back, the file grows by the pages taken while the
// old table still stood: L once more. 2B + 2L in all, and a tenth of B for
// the log's frame headers and the pages that list free ones; measured on
// files of 100 MB in 1, 5 and 20 tables of one size: 3.8, 2.4 and 2.1 B
// (2B + 2L: 3.9, 2.4, 2.1), and 4.01 B on one of 5 MB in one table (3.98).
int64_t Database::largestTableBytes(int64_t whole) {
  SqlStatement* st = statement(
      "SELECT sum(d.pgsize) AS bytes FROM dbstat AS d JOIN sqlite_master AS m ON m.name = d.name "
      "WHERE d.aggregate = 1 GROUP BY m.tbl_name ORDER BY bytes DESC LIMIT 1");
  if (!st) return whole;
  StatementUse use(st);
  return st->step() == SQLITE_ROW ? st->columnInt64(0) : whole;
}

// Its journal too: a rollback on a full disk may leave it.
void removeDatabaseCopy(const std::string& copy) {
  std::error_code ec;
  for (const char* part : {"", "-journal", "-wal", "-shm"}) fs::remove(copy + part, ec);
}

// The embedded file's own: SQLite's online backup, which reads the file
// through a read-only connection of its own.
int copyDatabaseFile(const std::string& path, const std::string& copy) {
  std::error_code ec;
  fs::remove(copy, ec);
  sqlite3 *from = nullptr, *to = nullptr;
  // A file closed cleanly has no log beside it, and a reading connection
  // would leave an empty one (and its index) there: SQLite removes them only
  // at a writing connection's close, which writes nothing when the log is
  // empty. A log already there is someone's, and is left to them.
  const bool closedCleanly = !fs::exists(path + "-wal", ec);
  int rc = sqlite3_open_v2(path.c_str(), &from, closedCleanly ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY,
                           nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_open_v2(copy.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
      rc = sqlite3_extended_errcode(to);
    } else {
      rc = sqlite3_backup_step(backup, -1);
      int finished = sqlite3_backup_finish(backup);
      rc = rc == SQLITE_DONE ? finished : rc;
    }
  }
  // A file of its own, without a log beside it.
  if (rc == SQLITE_OK) rc = sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  int code = 0;
  if (rc != SQLITE_OK) {
    sqlite3* said = to ? to : from;
    int systemError = said ? sqlite3_system_errno(said) : 0;
    storeLog(copy, said ? sqlite3_errmsg(said) : sqlite3_errstr(rc));
    code = codeOfSqlite(rc, systemError);
  }
  sqlite3_close_v2(to);
  sqlite3_close_v2(from);
  if (code) removeDatabaseCopy(copy);
  return code;
}

namespace {

std::mutex halfMadeMutex;
std::vector<RelationDesc> halfMadeRelations;

std::vector<RelationDesc> relationsOf(std::string_view table) {
  std::lock_guard lock(halfMadeMutex);
  std::vector<RelationDesc> found;
  for (const RelationDesc& r : halfMadeRelations)
    if (baseTable(*r.parent).label == table) found.push_back(r);
  return found;
}

// A link's value as read from its parent's column, to be bound again where
// the children's column is compared with it.
struct LinkValue {
  enum Kind { Null, Integer, Float, Text, Blob } kind = Null;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;

  void read(SqlStatement& st, int column, const FieldDesc& f) {
    if (st.columnNull(column)) {
      kind = Null;
    } else if (f.type == FieldType::Text) {
      kind = Text;
      bytes = st.columnText(column);
    } else if (f.type == FieldType::Decimal && f.digits > 18) {
      kind = Blob;
      bytes = st.columnBlob(column);
    } else if (f.type == FieldType::Real) {
      kind = Float;
      real = st.columnDouble(column);
    } else {
      kind = Integer;
      integer = st.columnInt64(column);
    }
  }
  void bind(SqlStatement& st, int index) const {
    switch (kind) {
      case Null: st.bindNull(index); break;
      case Integer: st.bindInt64(index, integer); break;
      case Float: st.bindDouble(index, real); break;
      case Text: st.bindText(index, bytes); break;
      case Blob: st.bindBlob(index, bytes); break;
    }
  }
  // Whether it names no record: records that hold it belong to none.
  bool blank() const {
    return kind == Null || (kind == Integer && integer == 0) || (kind == Text && bytes.empty());
  }
};

}  // namespace

void setHalfMadeRelations(std::vector<RelationDesc> relations) {
  std::lock_guard lock(halfMadeMutex);
  halfMadeRelations = std::move(relations);
}

bool Database::tableExists(const std::string& table) {
  SqlStatement* st =
      statement(pg_ ? "SELECT 1 WHERE to_regclass(" + sqlLiteral(quoteName(table)) + ") IS NOT NULL"
                    : "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?");
  if (!st) return false;
  StatementUse use(st);
  if (!pg_) st->bindText(1, table);
  return st->step() == SQLITE_ROW;
}

// Removes one record with the records that belong to it, as a delete with
// relations would, by SQL alone: the next start has no table objects.
Database::Removal Database::removeOwned(const std::string& table, int64_t id, int depth) {
  if (depth > 8) return Removal::Failed;  // no relations nest so deep: a loop
  const std::string quoted = quoteName(table);
  for (const RelationDesc& r : relationsOf(table)) {
    const std::string child(baseTable(*r.child).label);
    if (!tableExists(child)) continue;
    SqlStatement* read = statement("SELECT " + quoteName(r.parent->fields[r.parentField].name) + " FROM " +
                                   quoted + " WHERE _id=?");
    if (!read) return Removal::Failed;
    LinkValue link;
    {
      StatementUse use(read);
      read->bindInt64(1, id);
      int rc = read->step();
      if (rc == SQLITE_DONE) return Removal::Done;  // gone already
      if (rc != SQLITE_ROW) return Removal::Failed;
      link.read(*read, 0, r.parent->fields[r.parentField]);
    }
    if (link.blank()) continue;
    const FieldDesc& f = r.child->fields[r.childField];
    const std::string column = quoteName(f.name), from = quoteName(child);
    // The child's records that name the record, each handed to `row`.
    auto naming = [&](const std::string& what, auto&& row) {
      SqlStatement* st = statement("SELECT " + what + " FROM " + from + " WHERE " + column + "=?");
      if (!st) return false;
      StatementUse use(st);
      link.bind(*st, 1);
      int rc;
      while ((rc = st->step()) == SQLITE_ROW) row(st);
      return rc == SQLITE_DONE;
    };
    switch (r.onDelete) {
      case DeleteRule::Cascade: {
        std::vector<int64_t> ids;
        if (!naming("_id", [&](SqlStatement* st) { ids.push_back(st->columnInt64(0)); }))
          return Removal::Failed;
        for (int64_t owned : ids)
          if (Removal done = removeOwned(child, owned, depth + 1); done != Removal::Done) return done;
        break;
      }
      case DeleteRule::Clear: {
        SqlStatement* st = statement("UPDATE " + from + " SET _v=_v+1," + column + "=" +
                                         (f.type == FieldType::Text ? "''" : "0") + " WHERE " + column + "=?",
                                     {SqlVerb::Update, from, tableSql(*r.child)->inUniqueKey[r.childField]});
        if (!st) return Removal::Failed;
        StatementUse use(st);
        link.bind(*st, 1);
        if (st->step() != SQLITE_DONE) return Removal::Failed;
        if (int64_t changed = conn_->changes(); changed > 0) wrote(*tableWrites(from), changed);
        break;
      }
      case DeleteRule::Restrict: {
        bool named = false;
        if (!naming("1", [&](SqlStatement*) { named = true; })) return Removal::Failed;
        if (named) return Removal::Kept;
        break;
      }
      case DeleteRule::None: break;
    }
  }
  if (!giveNumbersBack(table, id)) return Removal::Failed;
  SqlStatement* erase = statement("DELETE FROM " + quoted + " WHERE _id=?", {SqlVerb::Delete, quoted});
  if (!erase) return Removal::Failed;
  StatementUse use(erase);
  erase->bindInt64(1, id);
  if (erase->step() != SQLITE_DONE) return Removal::Failed;
  if (int64_t changed = conn_->changes(); changed > 0) wrote(*tableWrites(quoted), changed);
  return Removal::Done;
}

// The numbers of a record removed as half-made that were the last handed
// out under their keys are handed out again: nothing names the record any
// more, and a form given up leaves no gap in the numbers the user sees.
// One handed out later, or a record removed by another copy of the program
// while its form may still write for it, keeps its number taken.
bool Database::giveNumbersBack(const std::string& table, int64_t id) {
  if (kind_ != DatabaseKind::Main) return true;
  std::vector<std::pair<std::string, std::string>> keys;  // key, field
  SqlStatement* st = statement("SELECT key, field FROM _numbers WHERE tbl = ?");
  if (!st) return false;
  {
    StatementUse use(st);
    st->bindText(1, table);
    int rc;
    while ((rc = st->step()) == SQLITE_ROW)
      keys.emplace_back(std::string(st->columnText(0)), std::string(st->columnText(1)));
    if (rc != SQLITE_DONE) return false;
  }
  for (const auto& [key, field] : keys) {
    SqlStatement* back = statement(
        "UPDATE _numbers SET high = high - step WHERE tbl = ?1 AND key = ?2 "
        "AND high = (SELECT " +
            quoteName(field) + " FROM " + quoteName(table) + " WHERE _id = ?3)",
        {SqlVerb::Update, "_numbers"});
    if (!back) return false;
    StatementUse use(back);
    back->bindText(1, table);
    back->bindText(2, key);
    back->bindInt64(3, id);
    if (back->step() != SQLITE_DONE) return false;
  }
  return true;
}

Status Database::removeHalfMade(const std::string& table, int64_t id, int* code) {
  auto failed = [&](std::string_view what) {
    int c = failureCode(errorCode(), what);
    if (code) *code = c;
    return Status::Failed;
  };
  if (depth_ == 0) return failed("removing a half-made record outside a transaction");
  if (Status s = begin(kWriteWait, code); s != Status::Ok) return s;
  Removal done = tableExists(table) ? removeOwned(table, id, 0) : Removal::Done;
  if (done == Removal::Failed) {
    Status s = failed("removing a half-made record");
    rollback();
    return s;
  }
  // A record that others name stays, an ordinary one: they must not name nothing.
  if (done == Removal::Kept) {
    rollback();
  } else if (Status s = commit(code); s != Status::Ok) {
    return s;
  }
  return unmarkPrimed(table, id, code);
}

// Records primed by programs that are no longer running were never saved:
// nobody can finish them, no list shows them (their fields are blank).
// They go, with what was written for them meanwhile (a copied document's
// lines, a copied item's prices) and their marks, in one transaction; one
// that cannot be had now is tried again at the next start.
void Database::removeHalfMadeRecords() {
  auto deadMarks = [&] {
    std::vector<std::pair<std::string, int64_t>> dead;
    SqlStatement* st = statement("SELECT tbl, id, owner FROM _primed");
    if (!st) return dead;
    StatementUse use(st);
    while (st->step() == SQLITE_ROW) {
      std::string owner = std::string(st->columnText(2));
      if (!ownerRunning(owner)) dead.emplace_back(std::string(st->columnText(0)), st->columnInt64(1));
    }
    return dead;
  };
  if (deadMarks().empty()) return;
  if (begin(kLockRecovery) != Status::Ok) return;
  bool ok = true;
  for (auto& [table, id] : deadMarks())
    if (ok) ok = removeHalfMade(table, id) == Status::Ok;
  if (ok && commit() == Status::Ok) {
    noteWrite();
  } else {
    if (ok) failureCode(errorCode(), "removing half-made records");
    rollback();
  }
}

// The process as its marks name it. On a server: this computer, the process
// as on the file with the view of processes it is seen in, and the session
// that stands for the process there, which ends with the process however it
// ends (the server sees its connection close).
const std::string& Database::owner() {
  if (!pg_) return ownProcess();
  static thread_local std::string named;
  std::string session = presenceOnServer(*server_);
  // Without a session of the process's own, the thread's connection's: the
  // mark dies with it at the latest.
  if (session.empty()) session = sessionIdentity(*pg_);
  named = machineId() + "|" + ownProcess() + "|" + pidNamespace() + "|" + session;
  return named;
}

// Whether the process that made a mark may still save its record. On a
// server, another computer's marks are that computer's to sweep. A session
// ends with its process, but also with its connection, which a process that
// runs on makes again: a process this one can see is judged by /proc alone,
// others (an older program's, a restarted computer's, another view of
// processes) by their session.
bool Database::ownerRunning(const std::string& owner) {
  if (!pg_) return processRunning(owner);
  const ServerMark mark(owner);
  if (mark.machine != machineId()) return true;
  if (mark.seen()) return processRunning(mark.process);
  return sessionAlive(*pg_, mark.session);
}

// A statement's failure as a status, its runtime error code in `code`.
Status Database::failure(int rc, std::string_view what, int* code) {
  int c = failureCode(rc, what);
  if (code) *code = c;
  return statusOfSqlite(rc) == Status::Ok ? Status::Failed : statusOfSqlite(rc);
}

Status Database::markPrimed(const std::string& table, int64_t id, int* code) {
  endSnapshot();
  SqlStatement* st = statement(dialect().replaceRow("_primed", {"tbl", "id", "owner"}, {SqlUniqueKey{{"tbl", "id"}}}),
                               {SqlVerb::Insert, "_primed"});
  int rc = st ? SQLITE_OK : errorCode();
  if (st) {
    StatementUse use(st);
    st->bindText(1, table);
    st->bindInt64(2, id);
    st->bindText(3, owner());
    rc = st->step();
  }
  if (rc == SQLITE_DONE) return Status::Ok;
  return failure(rc, "marking a primed record", code);
}

Status Database::unmarkPrimed(const std::string& table, int64_t id, int* code) {
  endSnapshot();
  SqlStatement* st = statement("DELETE FROM _primed WHERE tbl = ? AND id = ?", {SqlVerb::Delete, "_primed"});
  int rc = st ? SQLITE_OK : errorCode();
  if (st) {
    StatementUse use(st);
    st->bindText(1, table);
    st->bindInt64(2, id);
    rc = st->step();
  }
  if (rc == SQLITE_DONE) return Status::Ok;
  return failure(rc, "unmarking a primed record", code);
}

Status Database::unmarkAllPrimed(const std::string& table, int* code) {
  if (kind_ != DatabaseKind::Main) return Status::Ok;  // work files have no marks
  endSnapshot();
  SqlStatement* st = statement("DELETE FROM _primed WHERE tbl = ?", {SqlVerb::Delete, "_primed"});
  int rc = st ? SQLITE_OK : errorCode();
  if (st) {
    StatementUse use(st);
    st->bindText(1, table);
    rc = st->step();
  }
  if (rc == SQLITE_DONE) return Status::Ok;
  return failure(rc, "unmarking an emptied table's records", code);
}

Status Database::numberHandedOut(const std::string& table, std::string_view key, int64_t& high, int* code) {
  high = 0;
  if (kind_ != DatabaseKind::Main) return Status::Ok;
  SqlStatement* st = statement("SELECT high FROM _numbers WHERE tbl = ? AND key = ?");
  int rc = st ? SQLITE_OK : errorCode();
  if (st) {
    StatementUse use(st);
    st->bindText(1, table);
    st->bindText(2, key);
    rc = st->step();
    if (rc == SQLITE_ROW) high = st->columnInt64(0);
  }
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return Status::Ok;
  return failure(rc, "reading the number handed out", code);
}

Status Database::keepNumberHandedOut(const std::string& table, std::string_view key, std::string_view field,
                                     int64_t step, int64_t high, int* code) {
  if (kind_ != DatabaseKind::Main) return Status::Ok;
  endSnapshot();
  SqlStatement* st = statement(
      "INSERT INTO _numbers(tbl, key, field, step, high) VALUES(?, ?, ?, ?, ?) "
      // The stored column named by its table: a server finds a bare `high`
      // ambiguous beside excluded.high, the file reads both alike.
      "ON CONFLICT(tbl, key) DO UPDATE SET high = " +
          dialect().greatest("_numbers.high", "excluded.high"),
      {SqlVerb::Insert, "_numbers"});
  int rc = st ? SQLITE_OK : errorCode();
  if (st) {
    StatementUse use(st);
    st->bindText(1, table);
    st->bindText(2, key);
    st->bindText(3, field);
    st->bindInt64(4, step);
    st->bindInt64(5, high);
    rc = st->step();
  }
  if (rc == SQLITE_DONE) return Status::Ok;
  return failure(rc, "keeping the number handed out", code);
}

// Switching a new file to WAL needs it alone for a moment, and SQLite does
// not wait for that as it waits for a lock: another copy of the program
// opening the same new file at the same moment is waited for here. The
// embedded file's own, as are the schema's and the file's versions below
// (PRAGMAs: a server's database keeps them otherwise).
int Database::setWal() {
  auto until = std::chrono::steady_clock::now() + kLockRecovery;
  for (;;) {
    int rc = exec("PRAGMA journal_mode=WAL");
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) return rc;
    if (std::chrono::steady_clock::now() > until) return errorCode();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// On a server: every change of the schema adds, changes or removes a row of
// the catalog's relations, each row naming the transaction that wrote it.
// The transaction's number is read through its functions, not a cast to
// text: the dialect takes the word TEXT for the column type it stores texts
// as, and the statement would fail, the schema never be known.
int Database::schemaCookie() {
  SqlStatement* st = statement(pg_ ? "SELECT count(*), sum(int8in(xidout(xmin))) FROM pg_class "
                                     "WHERE relnamespace = 'public'::regnamespace"
                                   : "PRAGMA schema_version");
  if (!st) return -1;
  StatementUse use(st);
  if (st->step() != SQLITE_ROW) return -1;
  if (!pg_) return int(st->columnInt64(0));
  const uint64_t mixed = uint64_t(st->columnInt64(0)) * 1000003u + uint64_t(st->columnInt64(1));
  return int((mixed ^ mixed >> 31) & 0x7fffffff);
}

int Database::recentSchemaCookie() {
  auto now = std::chrono::steady_clock::now();
  if (cookie_ < 0 || now - cookieAsked_ >= kSchemaCookieLag) {
    cookie_ = schemaCookie();
    cookieAsked_ = now;
  }
  return cookie_;
}

bool Database::schemaKnownGood(const std::string& table) {
  if (std::get<0>(fileKey_).empty()) return false;
  int cookie = recentSchemaCookie();
  if (cookie < 0) return false;
  std::lock_guard lock(processMutex);
  auto it = schemaChecked.find({fileKey_, cookie});
  return it != schemaChecked.end() && it->second.count(table);
}

void Database::noteSchemaGood(const std::string& table) {
  // Within a transaction the schema may yet be undone.
  if (depth_ > 0 || std::get<0>(fileKey_).empty()) return;
  int cookie = schemaCookie();
  if (cookie < 0) return;
  cookie_ = cookie;
  cookieAsked_ = std::chrono::steady_clock::now();
  std::lock_guard lock(processMutex);
  schemaChecked[{fileKey_, cookie}].insert(table);
}

bool Database::hasTables() {
  SqlStatement* st = statement(pg_ ? "SELECT EXISTS (SELECT 1 FROM pg_tables WHERE schemaname = 'public' "
                                     "AND tablename <> '_schema')"
                                   : "SELECT EXISTS (SELECT 1 FROM sqlite_master)");
  if (!st) return true;
  StatementUse use(st);
  return st->step() != SQLITE_ROW || int(st->columnInt64(0)) != 0;
}

int Database::schemaVersion() {
  if (pg_) {
    int64_t version = 0;
    return readSchemaVersion(*pg_, version) == SQLITE_OK ? int(version) : 0;
  }
  SqlStatement* st = statement("PRAGMA user_version");
  if (!st) return 0;
  StatementUse use(st);
  return st->step() == SQLITE_ROW ? int(st->columnInt64(0)) : 0;
}

int setSchemaVersion(Database& db, int version) {
  if (db.onServer()) return writeSchemaVersion(static_cast<PgConnection&>(db.connection()), version);
  return db.exec("PRAGMA user_version=" + std::to_string(version));
}

int unlinkIndexes(Database& db, const std::vector<std::string>& names) {
  // A server's index is dropped as it is, damaged or not.
  if (db.onServer()) {
    for (const std::string& n : names)
      if (int rc = db.exec("DROP INDEX IF EXISTS " + quoteName(n), {SqlVerb::Schema}); rc != SQLITE_OK)
        return rc;
    return SQLITE_OK;
  }
  int version = 0;
  if (SqlStatement* st = db.statement("PRAGMA schema_version")) {
    StatementUse use(st);
    if (st->step() == SQLITE_ROW) version = int(st->columnInt64(0));
  }
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "'" : ",'") + n + "'";
  int rc = db.exec("PRAGMA writable_schema=ON");
  if (rc == SQLITE_OK)
    rc = db.exec("DELETE FROM sqlite_master WHERE type='index' AND name IN (" + list + ")");
  if (rc == SQLITE_OK) rc = db.exec("PRAGMA schema_version=" + std::to_string(version + 1));
  db.exec("PRAGMA writable_schema=RESET");
  return rc;
}

SqlStatement* Database::statement(const std::string& sql) { return prepared(sql, nullptr); }

SqlStatement* Database::statement(const std::string& sql, const SqlShape& shape) {
  return prepared(sql, &shape);
}

SqlStatement* Database::prepared(const std::string& sql, const SqlShape* shape) {
  // A server's rows of parameters are arrays of any length: the same text
  // serves another count of rows, which its shape tells.
  const std::string key =
      shape && shape->parameterRows ? sql + "\n" + std::to_string(shape->parameterRows) : sql;
  auto it = statements_.find(key);
  if (it != statements_.end()) return it->second.get();
  int rc = SQLITE_OK;
  std::unique_ptr<SqlStatement> st = shape ? conn_->prepare(sql, *shape, rc) : conn_->prepare(sql, rc);
  if (!st) return nullptr;
  return statements_.emplace(key, std::move(st)).first->second.get();
}

int Database::exec(const std::string& sql) { return conn_->exec(sql); }

int Database::exec(const std::string& sql, const SqlShape& shape) {
  // A server's catalog holds an index as it understood it: the SQL the
  // index was made by is kept beside it, for readTableShape, sent with it
  // (one round trip, and one transaction when outside any).
  static const std::string kIndex = "CREATE INDEX ", kUnique = "CREATE UNIQUE INDEX ";
  if (pg_ && shape.verb == SqlVerb::Schema) {
    size_t at = sql.compare(0, kIndex.size(), kIndex) == 0     ? kIndex.size()
                : sql.compare(0, kUnique.size(), kUnique) == 0 ? kUnique.size()
                                                               : 0;
    size_t end = at ? sql.find(" ON ", at) : std::string::npos;
    if (end != std::string::npos)
      return conn_->exec(sql + ";COMMENT ON INDEX " + sql.substr(at, end - at) + " IS " + sqlLiteral(sql),
                         shape);
  }
  return conn_->exec(sql, shape);
}

int Database::copyRecords(const TableSql& t, const char* records, size_t size, int count) {
  if (!pg_) return SQLITE_MISUSE;
  PgCopyRows rows;
  const int fields = int(t.columns.size()) + 1;
  for (int i = 0; i < count; ++i) {
    rows.row(fields);
    rows.bindInt64(1, newRowVersion());
    for (size_t c = 0; c < t.columns.size(); ++c)
      bindColumnField(rows, int(c) + 2, records + size_t(i) * size, t.columns[c]);
  }
  std::string columns = "(_v";
  for (const std::string& c : t.columnNames) columns += "," + c;
  return pg_->copyRows(t.table, columns + ")", rows.finish());
}

bool Database::readTableShape(const std::string& table, TableShape& shape) {
  shape = TableShape{};
  // The file's catalog takes the name as a parameter; a server's as a
  // literal (a text parameter is bound as its order key).
  const std::string name = sqlLiteral(quoteName(table));
  SqlStatement* st = statement(
      pg_ ? "SELECT CASE c.relkind WHEN 'i' THEN 'index' ELSE 'table' END, c.relname::text, "
            "obj_description(c.oid, 'pg_class') FROM pg_class c WHERE c.oid = to_regclass(" +
                name + ") OR c.oid IN (SELECT indexrelid FROM pg_index WHERE indrelid = to_regclass(" + name +
                "))"
          : "SELECT type,name,sql FROM sqlite_master WHERE tbl_name=?");
  if (!st) return false;
  {
    StatementUse use(st);
    if (!pg_) st->bindText(1, table);
    int rc;
    while ((rc = st->step()) == SQLITE_ROW) {
      std::string type(st->columnText(0));
      if (type == "table") shape.exists = true;
      if (type == "index" && !st->columnNull(2))
        shape.indexes[std::string(st->columnText(1))] = st->columnText(2);
    }
    if (rc != SQLITE_DONE) return false;
  }
  if (!shape.exists) return true;
  SqlStatement* info =
      statement(pg_ ? "SELECT attname::text FROM pg_attribute WHERE attrelid = to_regclass(" + name +
                          ") AND attnum > 0 AND NOT attisdropped"
                    : "SELECT name FROM pragma_table_info(?)");
  if (!info) return false;
  StatementUse use(info);
  if (!pg_) info->bindText(1, table);
  int rc;
  while ((rc = info->step()) == SQLITE_ROW) shape.columns.emplace_back(info->columnText(0));
  return rc == SQLITE_DONE;
}

// The embedded file's own: SQLite counts per statement the rows it sorted
// and the steps of a whole table's scan; a server's plan is asked otherwise.
bool Database::sortedOrScanned(SqlStatement* st) {
  if (conn_->engine() != SqlEngine::File) return false;
  sqlite3_stmt* file = static_cast<SqliteStatement*>(st)->sqlite();
  bool sorted = sqlite3_stmt_status(file, SQLITE_STMTSTATUS_SORT, 1) > 0;
  bool scanned = sqlite3_stmt_status(file, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1) > 0;
  return sorted || scanned;
}

// The embedded file's own: the aggregate is a function of the program's
// registered on the file's connection, given the sums by pointer; a server
// groups by SQL.
int Database::stepGroupSums(SqlStatement* st, int index, GroupSums& sums) {
  if (conn_->engine() != SqlEngine::File) return SQLITE_MISUSE;
  sqlite3_stmt* file = static_cast<SqliteStatement*>(st)->sqlite();
  sqlite3_bind_pointer(file, index, &sums, kGroupSumsPointer, nullptr);
  const int rc = st->step();
  // The cached statement keeps no pointer to a local.
  st->reset();
  st->bindNull(index);
  return rc;
}

void Database::endSnapshot() {
  if (snapshot_) snapshot_->end();
}

void Database::queued(QueuedWrites* writes) {
  if (std::find(queued_.begin(), queued_.end(), writes) == queued_.end()) queued_.push_back(writes);
}

void Database::notQueued(QueuedWrites* writes) { std::erase(queued_, writes); }

Status Database::writeQueued(int* code) {
  // Taken first: what a write runs must not make the writes again.
  std::vector<QueuedWrites*> writes;
  writes.swap(queued_);
  Status s = Status::Ok;
  for (QueuedWrites* w : writes) {
    if (s == Status::Ok) s = w->writeQueued(code);
    else w->dropQueued();
  }
  if (s != Status::Ok && queueFailedAt_ == 0) {
    queueFailedAt_ = std::max(depth_, 1);
    queueFailure_ = s;
  }
  return s;
}

Status Database::begin(std::chrono::milliseconds wait, int* code, std::string_view activity) {
  forgetBusyHolder();
  if (readOnly_) {
    if (code) *code = statusCode(Status::ReadOnly);
    return Status::ReadOnly;
  }
  // A savepoint's rollback undoes only what was written inside it.
  if (!queued_.empty())
    if (Status s = writeQueued(code); s != Status::Ok) return s;
  endSnapshot();
  int rc;
  if (depth_ == 0 && pg_) {
    rc = beginWrite(*pg_, int(wait.count()), activity);
  } else if (depth_ == 0) {
    // The embedded file's own wait for the write lock.
    sqlite3_busy_timeout(db_, int(wait.count()));
    rc = exec("BEGIN IMMEDIATE");
    sqlite3_busy_timeout(db_, int(kWriteWait.count()));
  } else {
    rc = exec("SAVEPOINT s" + std::to_string(depth_));
  }
  if (rc != SQLITE_OK) {
    int result = errorCode();
    int c = failureCode(result, "begin");
    if (code) *code = c;
    Status s = statusOfSqlite(result);
    return s == Status::Ok ? Status::Failed : s;
  }
  ++depth_;
  return Status::Ok;
}

Status Database::commit(int* code) {
  if (depth_ == 0) return Status::Ok;
  if (!queued_.empty()) (void)writeQueued(code);
  if (queueFailedAt_ != 0) {
    // Told when it failed (a read that made the writes), and again here.
    if (code) *code = statusCode(queueFailure_);
    rollback();
    return queueFailure_;
  }
  // A server's transaction that a statement failed is rolled back by its
  // COMMIT, which says nothing of it: it fails here, as it is.
  const bool failed = pg_ && pg_->transactionFailed();
  int rc = failed        ? SQLITE_ABORT_ROLLBACK
           : depth_ == 1 ? exec("COMMIT")
                         : exec("RELEASE s" + std::to_string(depth_ - 1));
  if (rc != SQLITE_OK) {
    int result = failed ? SQLITE_ABORT_ROLLBACK : errorCode();
    int c = failureCode(result, "commit");
    if (code) *code = c;
    rollback();
    return statusOfSqlite(result) == Status::Ok ? Status::Failed : statusOfSqlite(result);
  }
  --depth_;
  if (depth_ == 0) {
    endWrites(true);
    tellKeptStoreMessages();
  }
  return Status::Ok;
}

// The embedded file's own: a server syncs its commits itself.
bool Database::setSynced(bool synced) {
  if (depth_ != 0 || kind_ != DatabaseKind::Main || readOnly_) return false;
  if (pg_) return true;
  return exec(synced ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL") == SQLITE_OK;
}

void Database::rollback() {
  if (depth_ == 0) return;
  // Tables created in what is undone are gone again: checked anew when used.
  checkedTables.clear();
  cookie_ = -1;
  if (depth_ == 1) {
    // SQLite may have ended the transaction itself after an I/O error.
    if (!conn_->autocommit()) exec("ROLLBACK");
  } else {
    std::string name = "s" + std::to_string(depth_ - 1);
    exec("ROLLBACK TO " + name);
    exec("RELEASE " + name);
  }
  --depth_;
  ++rollbacks_;
  // What was queued inside what is undone is undone with it: everything
  // queued before a savepoint was written when it began.
  for (QueuedWrites* w : std::exchange(queued_, {})) w->dropQueued();
  if (queueFailedAt_ > depth_) queueFailedAt_ = 0;
  // What the undone writes changed changes back.
  endWrites(depth_ == 0);
  if (depth_ == 0) tellKeptStoreMessages();
}

Status Database::stream(int* code) {
  if (streams_ == 0 && depth_ == 0) {
    Status s = begin(kWriteWait, code);
    if (s != Status::Ok) return s;
    streamOwnsTransaction_ = true;
  }
  ++streams_;
  return Status::Ok;
}

Status Database::flush(int* code) {
  if (streams_ == 0) return Status::Ok;
  if (--streams_ == 0 && streamOwnsTransaction_) {
    streamOwnsTransaction_ = false;
    return commit(code);
  }
  return Status::Ok;
}

// The write counts of one file's tables, shared by the process's
// connections to it. A count, once made, stays where it is.
struct FileWrites {
  std::mutex mutex;
  std::unordered_map<std::string, std::unique_ptr<WriteCount>> tables;
  WriteCount anyTable{0};
};

namespace {

std::atomic<int64_t> processWrites{0};

// The write counts of the files the process has open, by path; a file's go
// with its last connection.
std::shared_ptr<FileWrites> writesOfFile(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::weak_ptr<FileWrites>> files;
  std::lock_guard lock(mutex);
  if (auto found = files[path].lock()) return found;
  for (auto it = files.begin(); it != files.end();)
    it = it->second.expired() ? files.erase(it) : std::next(it);
  auto made = std::make_shared<FileWrites>();
  files[path] = made;
  return made;
}

// How long a look at other processes' commits serves: a read within it
// takes what it read ahead as still standing (otherProcessesLag()).
std::atomic<int64_t> otherProcessesLagUs{1000};

}  // namespace

void noteWrite() { processWrites.fetch_add(1, std::memory_order_release); }

// The pager's count of the file's changes as of this connection's latest
// read: it moves when a read finds the file changed by a commit of any
// connection, its own included. Asked of the pager, without a statement:
// the embedded file's own, as are data_version and the commit hook below.
uint32_t Database::readVersion() {
  if (pg_) return 0;  // a server's stamp is othersVersion's alone
  unsigned int version = 0;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
  return version;
}

WriteCount& Database::anyTableWrites() {
  if (!writes_) {
    writes_ = writesOfFile(path_);
    anyTable_ = &writes_->anyTable;
  }
  return *anyTable_;
}

WriteCount* Database::tableWrites(const std::string& table) {
  anyTableWrites();
  std::lock_guard lock(writes_->mutex);
  auto& count = writes_->tables[table];
  if (!count) count = std::make_unique<WriteCount>(0);
  return count.get();
}

void Database::wrote(WriteCount& count, int64_t changes) {
  tracked_ += changes;
  count.fetch_add(1, std::memory_order_release);
  anyTable_->fetch_add(1, std::memory_order_release);
  if (depth_ > 0 && std::find(touched_.begin(), touched_.end(), &count) == touched_.end())
    touched_.push_back(&count);
}

void Database::endWrites(bool clear) {
  for (WriteCount* count : touched_) count->fetch_add(1, std::memory_order_release);
  if (!touched_.empty()) anyTable_->fetch_add(1, std::memory_order_release);
  if (clear) touched_.clear();
}

// The file's version as "PRAGMA data_version" tells it: moved by the
// commits of other connections only.
bool Database::othersVersion(uint32_t& version) {
  SqlStatement* st = statement("PRAGMA data_version");
  if (!st) return false;
  StatementUse use(st);
  if (st->step() != SQLITE_ROW) return false;
  version = uint32_t(st->columnInt64(0));
  return true;
}

// The pager's own count (readVersion) moves with this connection's commits
// too, by one each, and nothing else makes the two differ: the difference is
// asked once, and again only after a commit of this connection has been
// seen, rather than with a statement of its own for every read ahead.
int Database::forgetShift(void* self) {
  static_cast<Database*>(self)->shiftKnown_ = false;
  return 0;  // the commit goes on
}

// A server's version: the commits its snapshot sees, as the server says
// them ("xmin:xmax:ids in progress").
bool Database::serverStamp(Stamp& s) {
  std::string snapshot = commitStamp(*pg_);
  if (snapshot.empty()) return false;
  s.others = uint32_t(std::hash<std::string>()(snapshot));
  s.snapshot = std::move(snapshot);
  return true;
}

namespace {

struct ServerSnapshot {
  uint64_t xmin = 0, xmax = 0;
  std::vector<uint64_t> running;
  bool parse(const std::string& text) {
    const char* p = text.c_str();
    char* end = nullptr;
    xmin = std::strtoull(p, &end, 10);
    if (*end != ':') return false;
    xmax = std::strtoull(end + 1, &end, 10);
    if (*end != ':') return false;
    running.clear();
    while (*end == ':' || *end == ',') {
      if (!std::isdigit(static_cast<unsigned char>(end[1]))) break;
      running.push_back(std::strtoull(end + 1, &end, 10));
    }
    return true;
  }
  bool runs(uint64_t xid) const { return std::find(running.begin(), running.end(), xid) != running.end(); }
};

}  // namespace

// Whether a transaction other than this connection's own ended between two
// snapshots: one that the first did not see as ended (running then, or not
// yet begun) and the second does. One rolled back counts too: it is not
// told apart, and costs a read again only.
bool Database::othersCommitted(const std::string& before, const std::string& now) const {
  ServerSnapshot a, b;
  if (!a.parse(before) || !b.parse(now)) return true;
  constexpr uint64_t kLooked = 256;  // more transactions than that: surely others'
  if (b.xmax < a.xmax || b.xmax - a.xmax > kLooked) return b.xmax != a.xmax;
  auto endedSince = [&](uint64_t xid) { return xid < b.xmax && !b.runs(xid) && !pg_->ownCommit(xid); };
  for (uint64_t xid : a.running)
    if (endedSince(xid)) return true;
  for (uint64_t xid = a.xmax; xid < b.xmax; ++xid)
    if (endedSince(xid)) return true;
  return false;
}

bool Database::pagerShift(uint32_t& shift) {
  if (!shiftKnown_) {
    uint32_t others = 0;
    if (!othersVersion(others)) return false;
    pagerShift_ = others - readVersion();
    shiftKnown_ = true;
  }
  shift = pagerShift_;
  return true;
}

Database::Stamp Database::stamp(const WriteCount* table) {
  Stamp s;
  s.process = processWrites.load(std::memory_order_acquire);
  if (!table) table = &anyTableWrites();
  s.table = table->load(std::memory_order_acquire);
  // The connection's changes made around the file layer, and its rollbacks.
  s.own = conn_->totalChanges() - tracked_ + (rollbacks_ << 40);
  if (pg_) {
    // In a read snapshot not begun yet the stamp is the snapshot's, known
    // once its first statement has run: sealStamp() takes it then, where
    // asking now would cost the snapshot's BEGIN a round trip of its own.
    if (!pg_->snapshotDeferred() && !serverStamp(s)) ++s.own;
    s.checked = std::chrono::steady_clock::now();
    return s;
  }
  // A stamp whose version cannot be told never passes for unchanged.
  if (!pagerShift(s.pagerShift)) ++s.own;
  s.others = readVersion() + s.pagerShift;
  s.checked = std::chrono::steady_clock::now();
  return s;
}

void Database::sealStamp(Stamp& s) {
  // A server's reads outside a transaction saw what the stamp did, or later
  // commits: the stamp's version stands, and those commits make it look
  // changed. In a transaction, the version its snapshot sees.
  if (pg_) {
    // One taken before the snapshot began that cannot be told never passes
    // for unchanged.
    if (!conn_->autocommit() && !serverStamp(s) && s.snapshot.empty()) ++s.own;
    return;
  }
  s.others = readVersion() + s.pagerShift;
}

void setOtherProcessesLag(std::chrono::microseconds lag) {
  otherProcessesLagUs.store(lag.count(), std::memory_order_relaxed);
}

bool Database::unchangedSince(Stamp& s, const WriteCount* table) {
  if (processWrites.load(std::memory_order_acquire) != s.process) return false;
  if (!table) table = &anyTableWrites();
  if (table->load(std::memory_order_acquire) != s.table) return false;
  if (conn_->totalChanges() - tracked_ + (rollbacks_ << 40) != s.own) return false;
  auto now = std::chrono::steady_clock::now();
  if (now - s.checked < std::chrono::microseconds(otherProcessesLagUs.load(std::memory_order_relaxed)))
    return true;
  if (pg_) {
    // Commits of its own since leave it as it was: the stamp moves on.
    const std::string seen = s.snapshot;
    const uint32_t others = s.others;
    if (!serverStamp(s)) return false;
    s.others = others;
    if (s.snapshot != seen && othersCommitted(seen, s.snapshot)) {
      s.snapshot = seen;  // changed, and stays so
      return false;
    }
    s.checked = now;
    return true;
  }
  // Any read brings the pager up to date with the file; this one is the
  // cheapest there is.
  uint32_t others = 0;
  if (!othersVersion(others) || others != s.others) return false;
  s.checked = now;
  return true;
}

std::shared_ptr<const std::string> Database::kept(const std::string& key, const WriteCount* table) {
  auto k = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& e) { return e.key == key; });
  if (k == kept_.end()) return nullptr;
  if (unchangedSince(k->stamp, table)) return k->value;
  kept_.erase(k);
  return nullptr;
}

void Database::keep(const std::string& key, std::shared_ptr<const std::string> value, const Stamp& stamp) {
  constexpr size_t kKept = 8;
  std::erase_if(kept_, [&](const Kept& e) { return e.key == key; });
  if (kept_.size() >= kKept) kept_.pop_back();
  kept_.insert(kept_.begin(), {key, std::move(value), stamp});
}

ReadSnapshot::ReadSnapshot(Database& db) {
  if (!db.connection().autocommit()) return;
  if (db.pg_) {
    if (beginReadSnapshot(*db.pg_) != SQLITE_OK) return;
    db_ = &db;
    db.snapshot_ = this;
    return;
  }
  SqlStatement* begin = db.statement("BEGIN");
  if (!begin) return;
  StatementUse use(begin);
  if (begin->step() != SQLITE_DONE) return;
  db_ = &db;
  db.snapshot_ = this;
}

void ReadSnapshot::end() {
  if (!db_) return;
  Database& db = *db_;
  db_ = nullptr;
  db.snapshot_ = nullptr;
  // A server's is not waited for: its answer comes with the next round trip.
  if (db.pg_) {
    endReadSnapshot(*db.pg_);
    return;
  }
  // Ends a transaction that wrote nothing: nothing to sync, nothing to fail.
  SqlStatement* commit = db.statement("COMMIT");
  bool ended = false;
  if (commit) {
    StatementUse use(commit);
    ended = commit->step() == SQLITE_DONE;
  }
  if (!ended && !db.connection().autocommit()) db.exec("ROLLBACK");
}

StatementUse::~StatementUse() {
  // Parameters are not cleared: every use binds all of them again.
  if (st_) st_->reset();
}
