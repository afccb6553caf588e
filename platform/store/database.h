#pragma once
// This thread's connection to one database file.
//
// Every table of the dictionary lives in one SQLite file in the current
// folder, "work.db". One file, because the program's transactions span up to
// thirteen tables and a restore must be all or nothing: SQLite keeps a
// transaction atomic across the tables of one file in every journal mode,
// but across attached files only without WAL. Scratch tables whose file is
// named at run time are files of their own: the work files of windows and
// reports, thrown away with them (DatabaseKind::Throwaway), and the column
// layouts, kept across runs (DatabaseKind::Scratch).
//
// The main file runs in WAL mode: readers never wait for a writer nor a
// writer for readers, so a list walking a million rows never stalls a
// posting on another thread or in another copy of the program, and a
// transaction's time-out is spent only on waiting for other writers. A
// commit is synced (synchronous=FULL): an accountant's posting that was
// reported done survives a power cut. WAL needs every copy of the program on
// one machine (it shares memory between them); the folder may not be on a
// network share.
//
// The layer reads and writes through the engine's interface (SqlConnection,
// sql_connection.h), the file's being SqliteConnection; what only the file
// has (its log, its file controls, its PRAGMAs) is done in database.cpp alone.
//
// A connection belongs to one thread at a time: each thread has its own,
// found by file path, opened on first use (or taken over from an ended
// thread, for the main file) and kept until the thread ends. Statements are
// prepared once per connection and always reset right after use, so no
// statement holds a read snapshot or a lock between two calls of the layer.
//
// A record's id is never given again (AUTOINCREMENT; a file of version 2 has
// its tables made anew once), nor a record's own number (a key numbered on
// its first component) once its record is gone: _numbers keeps the highest
// handed out, and only a half-made record's removal gives its number back,
// when it was the last. A copy of the program still holding a record another
// copy removed (an erase, a restore) so never reaches a stranger's record by
// its id or its number.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/store/schema.h"
#include "platform/store/sql_connection.h"
#include "platform/store/sql_dialect.h"
#include "platform/store/store_status.h"

struct FileImage;
struct GroupSums;
struct ServerAddress;
struct TableSql;
struct sqlite3;
class PgConnection;
class ReadSnapshot;

// The main database file's name in the current folder.
inline constexpr const char* kDatabaseFileName = "work.db";

// How long the schema version asked for one table's open serves the next
// ones: a window opens its tables within a few milliseconds.
inline constexpr std::chrono::milliseconds kSchemaCookieLag{50};

// How long a single write outside a transaction waits for another writer.
inline constexpr std::chrono::milliseconds kWriteWait{5000};

// How long a look whether other processes committed serves the reads after
// it: 1 ms, so that a walk of rows read ahead sees another copy's commit at
// once, yet asks once for a page taken in one go. A test that counts a
// page's statements sets it, where a machine slowed down (a sanitizer's)
// would look again at every row.
void setOtherProcessesLag(std::chrono::microseconds lag);

// The page cache of a connection, as a soft limit: SQLite's default of 2 MB
// thrashes as soon as a table's keys outgrow it (adding a million document
// lines took three times as long, and grew faster than the lines). Memory is
// taken only as pages are read, and the process as a whole is held to the same
// soft limit, so many threads' connections do not add up.
inline constexpr int64_t kPageCacheBytes = int64_t(256) << 20;
// A work file's: it is written once and read back in order, and what it
// spills stays in the system's file cache. Cached whole, a report's memory
// grew with its period (a search of 100,000 documents took 40 MB more than
// one of 10,000).
inline constexpr int64_t kWorkFileCacheBytes = int64_t(8) << 20;

// How many times the process wrote one table of one file: counted as each
// write happens and again when the transaction that made it ends (a commit
// shows it to the other connections, a rollback takes it back). Shared by
// every connection of the process to the file, so that what was read of a
// table is known unchanged while its count holds, whatever else is written.
using WriteCount = std::atomic<int64_t>;
struct FileWrites;

enum class DatabaseKind {
  Main,       // the program's tables: WAL, every commit synced
  Scratch,    // a file of its own named at run time and kept (the column layouts): its journal
              // beside it, nothing synced
  Throwaway,  // a work file, which goes with the window or report that made it: its journal in
              // memory, nothing synced; a crash loses only what nobody keeps
};

// Files named at run time that go with their user (a window's or a report's
// work file, marked by whoever names it): opened as DatabaseKind::Throwaway,
// and one that does not exist yet is made at once holding its first table
// (Database::forThrowaway). Every other such file keeps its journal on disk,
// so that a crash mid-write leaves it as it was.
void markThrowawayFile(const std::string& path);
// The file is gone (or kept after all): no longer marked.
void unmarkThrowawayFile(const std::string& path);
bool isThrowawayFile(const std::string& path);

// What opening a database file came to.
enum class OpenOutcome {
  ReadWrite,
  ReadOnly,         // writing was refused (a read-only file, folder or disk): reading only
  Newer,            // written by a newer version of the program: reading only
  NetworkDrive,     // the folder is on a network drive: reading only, never written there
  NoRoomToUpgrade,  // an older version's file, which the disk has no room to bring up to
                    // date: reading only, the file as it was
  CreateFailed,     // the file did not exist and could not be created (on a server: the user
                    // may not create the program's tables in the database)
  NotDatabase,      // the file is not a database (another program's file, or garbage)
  Failed,           // the file exists but cannot be opened
};

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::Failed;
  int code = 0;            // the runtime's error code of a failure (store_status.h)
  int64_t roomToFree = 0;  // NoRoomToUpgrade: the bytes to free on the file's disk
  bool readable() const {
    return outcome == OpenOutcome::ReadWrite || outcome == OpenOutcome::ReadOnly ||
           outcome == OpenOutcome::Newer || outcome == OpenOutcome::NetworkDrive ||
           outcome == OpenOutcome::NoRoomToUpgrade;
  }
};

class Database {
 public:
  // This thread's connection to `path`, opened on first use; null when the
  // file cannot be opened (the result says why). The first connection of the
  // process to a main file brings an older file up to this program's schema
  // and removes the records that programs no longer running primed and never
  // saved. A main file that does not exist yet is made from `newFile` when
  // given (an empty database of the program's tables), else as an empty one.
  static std::shared_ptr<Database> forThread(const std::string& path, DatabaseKind kind, OpenResult& result,
                                             const FileImage* newFile = nullptr);

  // This thread's connection to a throwaway file (`path` absolute). One
  // that does not exist yet, with no connection of the thread to its name,
  // is written whole at once from an image of `table` as declared (made once
  // a process), which then needs no look: a window's work file cost more to
  // make, table by transaction, than the window's own reading.
  static std::shared_ptr<Database> forThrowaway(const std::string& path, const TableSql& table,
                                                OpenResult& result);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The engine's connection, which the layer's statements go through.
  SqlConnection& connection() const { return *conn_; }
  // The embedded file's own handle, for what only the file has (tests may
  // drive it directly); null on a server.
  sqlite3* handle() const { return db_; }
  // Whether the database lies on a server rather than in a file.
  bool onServer() const { return pg_ != nullptr; }
  // How its engine writes what the engines write differently.
  const SqlDialect& dialect() const { return sqlDialect(conn_->engine()); }
  const std::string& path() const { return path_; }
  DatabaseKind kind() const { return kind_; }
  bool readOnly() const { return readOnly_; }
  // Why it is open for reading only: ReadOnly, Newer, NetworkDrive or
  // NoRoomToUpgrade (ReadWrite when not).
  OpenOutcome outcome() const { return outcome_; }

  // A statement prepared once for this connection, a read; null when the SQL fails
  // (errorCode() and sqliteMessage() say why). Reset it after use
  // (StatementUse does).
  SqlStatement* statement(const std::string& sql);
  // The same, what the statement does told by its builder (sql_connection.h).
  SqlStatement* statement(const std::string& sql, const SqlShape& shape);
  // Runs SQL without results, as it stands (sql_connection.h); the SQLite
  // result code.
  int exec(const std::string& sql);
  // The same, what it does told by its builder.
  int exec(const std::string& sql, const SqlShape& shape);
  // Adds `count` records of `t` (each `size` bytes, at `records`), each at
  // a new version, in one statement of a server's own (COPY) inside the
  // open transaction; a failure adds none of them. The result code
  // (SQLITE_DONE when added); a file has no such statement (SQLITE_MISUSE).
  int copyRecords(const TableSql& t, const char* records, size_t size, int count);
  // The extended result code of the connection's last failure.
  int errorCode() const;
  // What the engine said of the last failure, for the developer's log.
  std::string sqliteMessage() const;
  // The runtime's error code for the last failure (`rc` its result code),
  // logging what SQLite said. A server's write lock that another writer
  // kept is DatabaseBusy, the holder noted for its text (noteBusyHolder).
  int failureCode(int rc, std::string_view what) const;

  // Transactions on this connection. The outermost one is BEGIN IMMEDIATE,
  // which takes the write lock at once, waiting up to `wait` for another
  // writer; inner ones are savepoints. begin() failing leaves nothing open.
  // A failure's runtime error code goes to `code`. `activity` says what the
  // transaction is for, in the user's words, to another copy of the program
  // that finds the write lock taken meanwhile (a server's alone can tell).
  Status begin(std::chrono::milliseconds wait, int* code = nullptr, std::string_view activity = {});
  Status commit(int* code = nullptr);
  // Writes a table's file queued in the open transaction rather than made
  // at once (TableFile::queuePut), so that a server takes many in one round
  // trip. The connection makes them before the savepoint or commit that
  // follows, and the file layer before any other statement of its own (a
  // read must see them); a rollback forgets them. One that fails then fails
  // the commit too: the transaction is rolled back whole, as if the write
  // had failed when it was asked for.
  class QueuedWrites {
   public:
    // Makes the writes, forgetting them; the failure's runtime error code
    // goes to `code`.
    virtual Status writeQueued(int* code) = 0;
    virtual void dropQueued() = 0;

   protected:
    ~QueuedWrites() = default;
  };
  // `writes` has writes queued (again); it says so until they are made or
  // dropped, and forgets itself when it goes (notQueued).
  void queued(QueuedWrites* writes);
  void notQueued(QueuedWrites* writes);
  bool hasQueued() const { return !queued_.empty(); }
  // Makes every queued write now.
  Status writeQueued(int* code = nullptr);
  // Whether commits on the main file are synced to the disk (the default).
  // Commits made unsynced reach the log in the file system's cache: a killed
  // process loses nothing, a power cut may take them back whole, never half;
  // the next synced commit or the fold into the file syncs them with it.
  // Changed only outside a transaction; false when it could not be.
  bool setSynced(bool synced);
  void rollback();
  int depth() const { return depth_; }
  // Ends the read snapshot open on the connection, if any, before a write
  // outside a transaction: run inside the snapshot's read transaction it
  // would last only from the snapshot's end, and not at all if that failed.
  void endSnapshot();
  // How many transactions and savepoints were rolled back on the connection.
  int64_t rollbacks() const { return rollbacks_; }

  // Stream mode: many writes without a transaction each. The first stream
  // opens a transaction (unless one is open) that the last flush commits.
  Status stream(int* code = nullptr);
  Status flush(int* code = nullptr);

  // What a connection read of one table may have changed since a stamp was
  // taken when any of its parts moved: writes and commits of that table by
  // any connection of this process (its WriteCount, exact), this
  // connection's rollbacks and the writes it made around the file layer,
  // whatever the process said changed everything (noteWrite), and commits
  // by other processes and other connections (the file's version as this
  // connection's reads found it; asking anew takes a statement of its own,
  // so it is asked at most once a millisecond: a read-ahead may lag another
  // process by that much).
  // Writes to the file's other tables, or to other files, leave it alone:
  // a walk that reads one table and writes another keeps its read-ahead.
  //
  // stamp() is taken before the reads it covers; sealStamp() right after
  // them, still inside their snapshot, records the version they saw. A
  // stamp without a table covers every table of the file.
  struct Stamp {
    int64_t own = 0, process = 0, table = 0;
    uint32_t others = 0;
    uint32_t pagerShift = 0;  // how the pager's count differs from it
    std::string snapshot;     // a server's: the commits seen (`others` is its hash)
    std::chrono::steady_clock::time_point checked;
    // The same version of what it covers (when each was taken aside).
    bool sameAs(const Stamp& o) const {
      return own == o.own && process == o.process && table == o.table && others == o.others;
    }
  };
  Stamp stamp(const WriteCount* table = nullptr);
  void sealStamp(Stamp& s);
  bool unchangedSince(Stamp& s, const WriteCount* table = nullptr);

  // What a read of one table gave, kept under a key (the query and its
  // values) while the table is unchanged since the read's stamp: a list
  // asks the same of a partner table at every reload. A few are kept, the
  // latest first.
  std::shared_ptr<const std::string> kept(const std::string& key, const WriteCount* table);
  void keep(const std::string& key, std::shared_ptr<const std::string> value, const Stamp& stamp);

  // The count of this process's writes to `table` of this file; it lives as
  // long as the connection.
  WriteCount* tableWrites(const std::string& table);
  // A write through the file layer that changed `changes` rows of the table
  // counted by `count` on this connection: counted now, and once more when
  // the transaction around it ends.
  void wrote(WriteCount& count, int64_t changes);

  // Tables whose schema this connection has checked.
  std::set<std::string> checkedTables;
  // Whether a connection of this process found the table's schema as
  // declared at the file's present schema version (so that a new thread's
  // connection need not look again), and noting that it did. Only the main
  // file is known so; nothing is noted inside a transaction. The version is
  // asked once for the tables a window opens together (each asking took the
  // file's read lock): one asked less than kSchemaCookieLag ago serves.
  bool schemaKnownGood(const std::string& table);
  void noteSchemaGood(const std::string& table);

  // The schema version the file says (PRAGMA user_version).
  int schemaVersion();

  // What the database holds of one table of the program (`table` its plain
  // name): whether it is there, its indexes with the SQL each was made by
  // (those made with the table's primary key left out), and its columns.
  // False when it could not be read.
  struct TableShape {
    bool exists = false;
    std::map<std::string, std::string> indexes;
    std::vector<std::string> columns;
  };
  bool readTableShape(const std::string& table, TableShape& shape);
  bool tableExists(const std::string& table);

  // Whether the statement's runs since this was last asked sorted their rows
  // or scanned a table whole: an order no key serves.
  bool sortedOrScanned(SqlStatement* st);
  // Steps a statement of the group sums aggregate (group_sums.h) whose
  // parameter `index` is the sums' pointer, adding its rows to `sums`; the
  // result code of the step. The statement is reset and holds no pointer
  // after.
  int stepGroupSums(SqlStatement* st, int index, GroupSums& sums);

  // Records primed for a form (numbered and added before the user fills
  // them) are marked in the store's own bookkeeping with the process that
  // primed them, in the transaction that adds them; saving or giving one up
  // unmarks it in the transaction that does so. A record still marked by a
  // process that has ended is a half-made one, removed when the file is next
  // opened by a program. `table` is the table's plain name.
  Status markPrimed(const std::string& table, int64_t id, int* code = nullptr);
  Status unmarkPrimed(const std::string& table, int64_t id, int* code = nullptr);
  // Every mark of the table, when it has been emptied: its records are gone.
  Status unmarkAllPrimed(const std::string& table, int* code = nullptr);
  // Removes a primed record that was never saved, with what was written for
  // it meanwhile (see setHalfMadeRelations), and its mark; inside a
  // transaction. A record gone already (erased, or restored over by another
  // copy of the program) takes nothing with it: its id is never another's.
  Status removeHalfMade(const std::string& table, int64_t id, int* code = nullptr);

  // The highest number handed out for the records of `table` under `key`
  // (a key whose first component, `field`, is numbered in steps of `step`),
  // kept apart from the records so that a number is not handed out twice
  // once its record is gone: the lines a copy of the program wrote for a
  // document it numbered must never become another document's when another
  // copy erased that document. Only a record removed as half-made gives its
  // number back (removeHalfMade), if it was the last one handed out. 0 when
  // none was kept (a work file keeps none).
  Status numberHandedOut(const std::string& table, std::string_view key, int64_t& high, int* code = nullptr);
  Status keepNumberHandedOut(const std::string& table, std::string_view key, std::string_view field,
                             int64_t step, int64_t high, int* code = nullptr);

 private:
  Database(std::string path, DatabaseKind kind);
  SqlStatement* prepared(const std::string& sql, const SqlShape* shape);
  bool openFile(OpenResult& result, const FileImage* newFile);
  bool openOnNetworkDrive(OpenResult& result);
  void removeUnplacedFiles();
  int attempt(int flags, bool immutable);
  bool bringUpToDate(OpenResult& result);
  int64_t pageBytes();
  int64_t largestTableBytes(int64_t whole);
  bool openServer(OpenResult& result);
  bool hasTables();
  int schemaCookie();
  int recentSchemaCookie();
  int setWal();
  void removeHalfMadeRecords();
  const std::string& owner();
  bool ownerRunning(const std::string& owner);
  enum class Removal { Done, Kept, Failed };
  Removal removeOwned(const std::string& table, int64_t id, int depth);
  bool giveNumbersBack(const std::string& table, int64_t id);
  Status failure(int rc, std::string_view what, int* code);
  void close();
  uint32_t readVersion();
  bool othersVersion(uint32_t& version);
  bool serverStamp(Stamp& s);
  bool othersCommitted(const std::string& before, const std::string& now) const;
  bool pagerShift(uint32_t& shift);
  static int forgetShift(void* self);

  std::string path_;
  DatabaseKind kind_;
  std::unique_ptr<SqlConnection> conn_;
  sqlite3* db_ = nullptr;                        // conn_'s, the file's own
  PgConnection* pg_ = nullptr;                   // conn_'s, a server's
  std::shared_ptr<const ServerAddress> server_;  // where the main data lies, if on a server
  bool readOnly_ = false;
  OpenOutcome outcome_ = OpenOutcome::ReadWrite;
  std::tuple<std::string, dev_t, ino_t> fileKey_;  // the main file as the process knows it
  int depth_ = 0;
  std::vector<QueuedWrites*> queued_;
  // The depth of the transaction in which a queued write failed (0: none):
  // nothing it holds may be committed.
  int queueFailedAt_ = 0;
  Status queueFailure_ = Status::Ok;
  int streams_ = 0;
  bool streamOwnsTransaction_ = false;
  int64_t rollbacks_ = 0;
  // How "PRAGMA data_version" differs from the pager's count, while known.
  uint32_t pagerShift_ = 0;
  bool shiftKnown_ = false;
  std::shared_ptr<FileWrites> writes_;  // the file's counts, made on first use
  WriteCount* anyTable_ = nullptr;      // counts the writes of every table
  // The counts of the tables written in the open transaction, and how many
  // of the connection's changes were made through the file layer.
  std::vector<WriteCount*> touched_;
  int64_t tracked_ = 0;
  void endWrites(bool clear);
  WriteCount& anyTableWrites();
  std::unordered_map<std::string, std::unique_ptr<SqlStatement>> statements_;
  // The schema version as last asked, and when (cookie_ < 0: ask anew).
  int cookie_ = -1;
  std::chrono::steady_clock::time_point cookieAsked_;
  ReadSnapshot* snapshot_ = nullptr;  // the one open on the connection
  friend class ReadSnapshot;
  struct Kept {
    std::string key;
    std::shared_ptr<const std::string> value;
    Stamp stamp;
  };
  std::vector<Kept> kept_;
};

// Several reads of one snapshot: outside a transaction, the statements run
// while it lives see the file as it was when the first of them began and take
// the file's read lock once instead of each; inside a transaction it does
// nothing. Only the file layer's own reads may run meanwhile: a write on the
// connection would find a read transaction it cannot always upgrade, so a
// transaction begun meanwhile (a damaged key's rebuild) ends it first.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(Database& db);
  ~ReadSnapshot() { end(); }
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;
  void end();

 private:
  Database* db_ = nullptr;  // null when it began nothing or has ended
};

// Resets a statement when the scope ends, ending its read of the file.
class StatementUse {
 public:
  explicit StatementUse(SqlStatement* st) : st_(st) {}
  ~StatementUse();
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  SqlStatement* st_;
};

// The main database file of the current folder, as an absolute path.
std::string mainDatabasePath();

// From now on the program's tables (the main data, DatabaseKind::Main, of
// every thread, whatever its path) lie in the database on the server at
// `address`; work files stay files, as they are one copy's own. Called by
// the start before anything opens; the connections already open are kept
// until their threads let them go.
void useServerStore(const ServerAddress& address);
// Back to the file in the data folder.
void useFileStore();
// Whether the main data lies on a server.
bool serverStore();

// Puts a new main file at `path`, made from `image`, when there is none yet,
// as its first open would: a start may have it written beside other work
// before it opens it. Whatever stands in the way is told by that open.
void prepareNewMainFile(const std::string& path, const FileImage& image);

// Opens the main file at `path`, when there is one, on a thread that is not
// the runtime's, and leaves its connection idle for the first runtime thread
// that opens the file: a start has the schema read and the file checked
// beside other work. A file that cannot be written is let go: its open tells
// what stands in the way.
void openMainFileAhead(const std::string& path);

// How a record removed as half-made (primed for a form that was never saved)
// treats the records that name it, as deleting it with its relations would:
// a copied document's lines go with it, a payment made from it is let go,
// and a record that others must keep naming stays, an ordinary one. The
// program sets them once, before it opens its file.
void setHalfMadeRelations(std::vector<RelationDesc> relations);

// Forgets this thread's connections, each closed (with the idle ones of ended
// threads) once no table file of the thread uses it any more. At the
// program's end the last one closed folds the log into work.db, so that the
// file alone holds every commit.
void closeThreadDatabases();

// Forgets this thread's connection to `path` when nothing else uses it and
// no transaction is open on it.
void releaseThreadDatabase(const std::string& path);

// Tells every connection of the process that anything may have changed
// (a write around the file layer): every read-ahead is read again.
void noteWrite();

// Maps a SQLite result code to the file layer's status.
Status statusOfSqlite(int rc);

// Tells a condition of a database file once per process: true the first time
// it is asked for `path` and `what` (the read-only notice, an open that
// failed), so a window opening twenty tables shows one message, not twenty.
// A successful open of the file forgets its failures.
enum class Notice { ReadOnly, OpenFailed };
bool firstNotice(const std::string& path, Notice what);
