#include "platform/store/database.h"

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/runtime/codepage.h"
#include "platform/runtime/thread.h"
#include "platform/store/table_sql.h"

namespace {

// How long an open waits for a file locked by another writer before it
// gives up on writing ("Recover=10" of the runtime's driver: ten seconds).
constexpr std::chrono::milliseconds kLockRecovery{10000};

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251(std::string_view(static_cast<const char*>(a), size_t(na)),
                       std::string_view(static_cast<const char*>(b), size_t(nb)));
}

thread_local std::unordered_map<std::string, std::shared_ptr<Database>> tlsDatabases;

}  // namespace

Status statusOfSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return Status::Ok;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Status::Busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return Status::ReadOnly;
    case SQLITE_CONSTRAINT:
      return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY
                 ? Status::DuplicateKey
                 : Status::Failed;
    case SQLITE_CORRUPT:
      return Status::BadKey;
    case SQLITE_CANTOPEN:
      return Status::NotOpen;
    default:
      return Status::Failed;
  }
}

std::string mainDatabasePath() {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::current_path(ec);
  return (folder / kDatabaseFileName).string();
}

void closeThreadDatabases() { tlsDatabases.clear(); }

void releaseThreadDatabase(const std::string& path) {
  auto it = tlsDatabases.find(path);
  if (it != tlsDatabases.end() && it->second.use_count() == 1 && it->second->depth() == 0)
    tlsDatabases.erase(it);
}

std::shared_ptr<Database> Database::forThread(const std::string& path, DatabaseKind kind,
                                              OpenOutcome& outcome, std::string& errorText) {
  auto it = tlsDatabases.find(path);
  if (it != tlsDatabases.end()) {
    outcome = it->second->readOnly() ? OpenOutcome::ReadOnly : OpenOutcome::ReadWrite;
    return it->second;
  }
  // A runtime thread lets go of its connections before it counts as ended,
  // so that whoever waits for it finds the files closed.
  static std::once_flag hooked;
  std::call_once(hooked, [] { addThreadEndHook(closeThreadDatabases); });
  std::shared_ptr<Database> db(new Database(path, kind));
  if (!db->openFile(outcome, errorText)) return nullptr;
  tlsDatabases.emplace(path, db);
  return db;
}

Database::Database(std::string path, DatabaseKind kind) : path_(std::move(path)), kind_(kind) {}

Database::~Database() { close(); }

void Database::close() {
  for (auto& [sql, st] : statements_) sqlite3_finalize(st);
  statements_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Database::openFile(OpenOutcome& outcome, std::string& errorText) {
  std::error_code ec;
  bool existed = std::filesystem::exists(path_, ec);

  // Opens the file with `flags` and makes the connection ready; the SQLite
  // result code of the first thing that failed.
  auto attempt = [&](int flags) -> int {
    close();
    int rc = sqlite3_open_v2(path_.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      errorText = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
      return rc;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_create_collation_v2(db_, kRussianCollation, SQLITE_UTF8, nullptr, collate, nullptr);
    sqlite3_busy_timeout(db_, int(kLockRecovery.count()));
    bool writable = flags & SQLITE_OPEN_READWRITE;
    std::string setup;
    if (writable && kind_ == DatabaseKind::Main)
      setup = "PRAGMA journal_mode=WAL;PRAGMA synchronous=FULL;";
    else if (writable)
      setup = "PRAGMA synchronous=OFF;";
    // Reading the schema proves that the file is a database and readable.
    setup += "SELECT count(*) FROM sqlite_master;";
    rc = sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      errorText = sqlite3_errmsg(db_);
      return rc;
    }
    sqlite3_busy_timeout(db_, int(kWriteWait.count()));
    return SQLITE_OK;
  };

  int rc = attempt(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (rc == SQLITE_OK && sqlite3_db_readonly(db_, "main") != 1 &&
      schemaVersion() <= kSchemaVersion) {
    outcome = OpenOutcome::ReadWrite;
    return true;
  }
  if (rc != SQLITE_OK && !existed) {
    close();
    std::filesystem::remove(path_, ec);  // an empty file left by the failed attempt
    outcome = OpenOutcome::CreateFailed;
    return false;
  }
  // Writing is refused (a read-only file or folder, or a file of a newer
  // program, whose tables this one must not change): read only.
  std::string whyNotWritable = errorText;
  rc = attempt(SQLITE_OPEN_READONLY);
  if (rc != SQLITE_OK) {
    if (errorText.empty()) errorText = whyNotWritable;
    close();
    outcome = OpenOutcome::Failed;
    return false;
  }
  readOnly_ = true;
  outcome = OpenOutcome::ReadOnly;
  return true;
}

int Database::schemaVersion() {
  sqlite3_stmt* st = statement("PRAGMA user_version");
  if (!st) return 0;
  StatementUse use(st);
  return sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
}

sqlite3_stmt* Database::statement(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return nullptr;
  }
  statements_.emplace(sql, st);
  return st;
}

int Database::exec(const std::string& sql) {
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

std::string Database::errorText() const { return db_ ? sqlite3_errmsg(db_) : "database not open"; }

Status Database::begin(std::chrono::milliseconds wait, std::string* errorText) {
  if (readOnly_) {
    if (errorText) *errorText = std::string(statusText(Status::ReadOnly));
    return Status::ReadOnly;
  }
  if (snapshot_) snapshot_->end();
  int rc;
  if (depth_ == 0) {
    sqlite3_busy_timeout(db_, int(wait.count()));
    rc = exec("BEGIN IMMEDIATE");
    sqlite3_busy_timeout(db_, int(kWriteWait.count()));
  } else {
    rc = exec("SAVEPOINT s" + std::to_string(depth_));
  }
  if (rc != SQLITE_OK) {
    int code = sqlite3_extended_errcode(db_);
    if (errorText) *errorText = sqlite3_errmsg(db_);
    return statusOfSqlite(code);
  }
  ++depth_;
  return Status::Ok;
}

Status Database::commit(std::string* errorText) {
  if (depth_ == 0) return Status::Ok;
  int rc = depth_ == 1 ? exec("COMMIT") : exec("RELEASE s" + std::to_string(depth_ - 1));
  if (rc != SQLITE_OK) {
    int code = sqlite3_extended_errcode(db_);
    if (errorText) *errorText = sqlite3_errmsg(db_);
    rollback();
    return statusOfSqlite(code) == Status::Ok ? Status::Failed : statusOfSqlite(code);
  }
  --depth_;
  noteWrite();
  return Status::Ok;
}

void Database::rollback() {
  if (depth_ == 0) return;
  if (depth_ == 1) {
    // SQLite may have ended the transaction itself after an I/O error.
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  } else {
    std::string name = "s" + std::to_string(depth_ - 1);
    exec("ROLLBACK TO " + name);
    exec("RELEASE " + name);
  }
  --depth_;
  ++rollbacks_;
  noteWrite();
}

Status Database::stream() {
  if (streams_ == 0 && depth_ == 0) {
    Status s = begin(kWriteWait);
    if (s != Status::Ok) return s;
    streamOwnsTransaction_ = true;
  }
  ++streams_;
  return Status::Ok;
}

Status Database::flush() {
  if (streams_ == 0) return Status::Ok;
  if (--streams_ == 0 && streamOwnsTransaction_) {
    streamOwnsTransaction_ = false;
    return commit();
  }
  return Status::Ok;
}

namespace {

std::atomic<int64_t> processWrites{0};

constexpr std::chrono::milliseconds kOtherProcessesLag{1};

}  // namespace

void noteWrite() { processWrites.fetch_add(1, std::memory_order_release); }

// The pager's count of the file's changes as of this connection's latest
// read: it moves when a read finds the file changed by a commit of any
// connection, its own included. Asked of the pager, without a statement.
uint32_t Database::readVersion() {
  unsigned int version = 0;
  sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
  return version;
}

Database::Stamp Database::stamp() {
  Stamp s;
  s.process = processWrites.load(std::memory_order_acquire);
  s.own = sqlite3_total_changes64(db_) + (rollbacks_ << 40);
  s.others = readVersion();
  s.checked = std::chrono::steady_clock::now();
  return s;
}

void Database::sealStamp(Stamp& s) { s.others = readVersion(); }

bool Database::unchangedSince(Stamp& s) {
  if (processWrites.load(std::memory_order_acquire) != s.process) return false;
  if (sqlite3_total_changes64(db_) + (rollbacks_ << 40) != s.own) return false;
  auto now = std::chrono::steady_clock::now();
  if (now - s.checked < kOtherProcessesLag) return true;
  // Any read brings the pager up to date with the file; this one is the
  // cheapest there is.
  sqlite3_stmt* st = statement("PRAGMA data_version");
  if (!st) return false;
  {
    StatementUse use(st);
    if (sqlite3_step(st) != SQLITE_ROW) return false;
  }
  if (readVersion() != s.others) return false;
  s.checked = now;
  return true;
}

ReadSnapshot::ReadSnapshot(Database& db) {
  if (!sqlite3_get_autocommit(db.handle())) return;
  sqlite3_stmt* begin = db.statement("BEGIN");
  if (!begin) return;
  StatementUse use(begin);
  if (sqlite3_step(begin) != SQLITE_DONE) return;
  db_ = &db;
  db.snapshot_ = this;
}

void ReadSnapshot::end() {
  if (!db_) return;
  Database& db = *db_;
  db_ = nullptr;
  db.snapshot_ = nullptr;
  // Ends a transaction that wrote nothing: nothing to sync, nothing to fail.
  sqlite3_stmt* commit = db.statement("COMMIT");
  bool ended = false;
  if (commit) {
    StatementUse use(commit);
    ended = sqlite3_step(commit) == SQLITE_DONE;
  }
  if (!ended && !sqlite3_get_autocommit(db.handle())) db.exec("ROLLBACK");
}

StatementUse::~StatementUse() {
  // Parameters are not cleared: every use binds all of them again.
  if (st_) sqlite3_reset(st_);
}
