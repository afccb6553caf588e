#pragma once
// The store on a PostgreSQL server: SqlConnection and SqlStatement over
// libpq. Statements are written for the server by their builders (the
// dialect, sql_dialect.h), their parameters and literals turned
// mechanically (pg_dialect.h), and prepared on the server once; what a
// statement does is its builder's SqlShape, never read from its text; a
// text is bound and read as the field's 1251 bytes and held as its order
// key (order_key.h);
// the server's failures come back as SQLite's codes with its own message.
// As on the file, a statement that fails inside a transaction undoes itself
// alone and the transaction goes on (the server would fail all of it): an
// INSERT that skips conflicts (SqlDialect::skippingConflicts), when a row
// was refused, runs again as given in a savepoint to fail naming the key; an UPDATE of a unique key's column,
// a DELETE, a change of schema and a prepare run in a savepoint sent with
// them. A read
// that fails inside a transaction (no savepoint is paid for reads) still
// fails the transaction: SQLITE_ABORT_ROLLBACK until it is rolled back.
// A connection serves one thread and outlives its statements.
//
// Every transaction is read-only but a writer's (begun READ WRITE): a
// statement prepared or run as a read that writes, its builder having given
// no shape, is refused by the server, or, inside a writer's transaction,
// known by its command tag. Either way it fails as the program's fault
// (SQLITE_MISUSE, logged), and the transaction it ran in can only roll back:
// it would otherwise have written without the write lock or its savepoint.
//
// A connection the server ended (the session cut, the server restarted) is
// made again by the next statement sent outside a transaction, with the
// same parameters, and each prepared statement is prepared again on the new
// session at its next run. One lost inside a transaction is not: the
// transaction ended with it on the server, and every statement fails
// (SQLITE_IOERR, lost()) until the layer ends it too, so that nothing of its
// rest runs on another session outside it. But a writer's COMMIT that meets
// the loss may have been made, its answer lost on the way: the server is
// asked on a new session, and a commit made is one that went through.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/store/pg_dialect.h"
#include "platform/runtime/decimal.h"
#include "platform/store/sql_connection.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// Where the database lies: the data folder's work.server or the command line
// fill it (core/data_server.h). The password is libpq's to find (~/.pgpass,
// or PGPASSFILE) unless the user typed one: that one is held in memory only.
struct ServerAddress {
  std::string host;  // a name, an address, or the folder of the server's socket
  int port = 0;      // 0: the server's usual one
  std::string database;
  std::string user;      // empty: the system user's name
  std::string password;  // empty: the password file's, if any
  // TLS as libpq takes it: sslmode (require, verify-ca, verify-full …), the
  // authority's certificate that the server's must be signed by, this
  // workstation's own certificate and key, the revoked certificates. Empty:
  // libpq's default (encrypted when the server offers it, its certificate
  // not checked).
  std::string sslmode, sslrootcert, sslcert, sslkey, sslcrl;
};

class PgConnection;

// What a round trip to the server was for: preparing a statement, running
// one, or the connection's own work around them (a savepoint, a stamp, a
// commit).
enum class PgTrip { Prepare, Run, Other };
// Told of every round trip, with the SQL that made it (a statement's as the
// layer wrote it, else as sent).
using PgTrace = std::function<void(PgTrip, std::string_view sql)>;

class PgStatement final : public SqlStatement {
 public:
  ~PgStatement() override;

  void bindInt64(int index, int64_t value) override;
  void bindDouble(int index, double value) override;
  void bindText(int index, std::string_view bytes) override;
  void bindBlob(int index, std::string_view bytes) override;
  void bindNull(int index) override;
  void clearBindings() override;

  int step() override;

  int columns() const override;
  bool columnNull(int column) override;
  int64_t columnInt64(int column) override;
  double columnDouble(int column) override;
  std::string_view columnText(int column) override;
  std::string_view columnBlob(int column) override;

  void reset() override;
  const std::string& sql() const override { return sql_; }
  // The text the server prepared.
  const std::string& serverSql() const { return server_.sql; }

 private:
  friend class PgConnection;
  PgStatement(PgConnection& connection, std::string sql, ServerSql server, std::string name, bool returnsId,
              bool guard);
  bool bound(int index) const { return index >= 1 && size_t(index) <= values_.size(); }
  int run();
  int runOnce(bool guard);
  PGresult* ready();
  PGresult* execute(const std::string& name, bool guard);
  void packRows();

  enum class State { Ready, Rows, Done };
  PgConnection& connection_;
  const std::string sql_;
  const ServerSql server_;
  const std::string name_;
  const bool returnsId_;
  const bool guard_;  // run in a savepoint inside a transaction
  uint64_t session_;  // the connection's session it is prepared in
  // The INSERT that names the key a conflict broke, prepared at the first.
  const std::string plainSql_;
  std::string plainName_;
  // Parameters: numbers in text, texts (their keys) and blobs in binary.
  std::vector<std::string> owned_;
  std::vector<const char*> values_;
  std::vector<int> lengths_, formats_;
  // The rows' parameters as the server takes them (ServerSql::arrayRows):
  // one array a column, packed from those bound at each run.
  std::vector<std::string> arrays_;
  std::vector<const char*> arrayValues_;
  std::vector<int> arrayLengths_, arrayFormats_;
  PGresult* result_ = nullptr;
  State state_ = State::Ready;
  int row_ = 0, rows_ = 0;
  // Texts decoded from their keys, for the row read.
  std::vector<std::string> texts_;
  std::vector<int> textRow_;
};

class PgConnection final : public SqlConnection {
 public:
  // A connection to the server at `address`; null when none could be made
  // (`rc` says why, `message` in libpq's words).
  static std::unique_ptr<PgConnection> open(const ServerAddress& address, int& rc, std::string& message);
  ~PgConnection() override;

  SqlEngine engine() const override { return SqlEngine::Server; }
  std::unique_ptr<SqlStatement> prepare(const std::string& sql, int& rc) override {
    return prepare(sql, SqlShape{}, rc);
  }
  std::unique_ptr<SqlStatement> prepare(const std::string& sql, const SqlShape& shape, int& rc) override;
  int exec(const std::string& sql) override { return exec(sql, nullptr); }
  int exec(const std::string& sql, const SqlShape& shape) override { return exec(sql, &shape); }
  int64_t changes() const override { return changes_; }
  int64_t totalChanges() const override { return totalChanges_; }
  int64_t lastInsertId() const override { return lastInsertId_; }
  bool autocommit() const override;
  // Whether a statement failed the open transaction: all it can do is roll
  // back (its COMMIT would, and say nothing).
  bool transactionFailed() const;
  // Whether the transaction `xid` was one of this connection's latest
  // commits: a write outside a transaction is made one of its own, and a
  // COMMIT asks the transaction's id, so that the connection can tell its
  // own commits from others' (a read ahead outlives the former). A writer's
  // rollback counts too: its id is taken when it begins.
  bool ownCommit(uint64_t xid) const;
  std::string message() const override { return message_; }
  int errorCode() const override { return errorCode_; }
  // Whether the last failure was the connection's loss (or a failure to
  // make it again), where nothing sent since it was lost ran.
  bool lost() const { return lost_; }
  // Whether the server has ended the connection's session, as what it sent
  // meanwhile tells without a round trip.
  bool gone();

  // libpq's connection, for SQL of the caller's own: a read snapshot's
  // unread COMMIT is read first, so that the connection is out of the
  // pipeline and idle.
  PGconn* handle() {
    collectCommit();
    return conn_;
  }

  // The round trips the connection has made: every wait for the server's
  // answer, however many statements it carried. A list's page, a posting's
  // line or a stamp is as slow as its round trips on a server across a
  // network, so tests count them as they count SQLite's steps on the file.
  uint64_t roundTrips() const { return roundTrips_; }
  // Those of every connection of the process: a window's page is read on its
  // own thread's connection, which a benchmark cannot reach.
  static uint64_t processRoundTrips() { return processTrips_.load(std::memory_order_relaxed); }
  // Whether a read snapshot's BEGIN waits for its first statement.
  bool snapshotDeferred() const { return beginDeferred_; }
  // Tells `trace` of each round trip from now on; an empty one stops it.
  void setTrace(PgTrace trace) { trace_ = std::move(trace); }

  // Adds `rows` (PgCopyRows::finish()) to `table`, its columns `columns`
  // ("(a,b,…)"), by COPY inside the open transaction: the server takes a row
  // at about half an INSERT's cost. One that fails (a unique key repeated)
  // adds none of them and leaves the transaction as it was, its code and
  // words kept; SQLITE_DONE when added, changes() their count.
  int copyRows(const std::string& table, const std::string& columns, const std::string& rows);

  // SQL run as it stands (no dialect, no savepoint), counted as a round
  // trip; the caller clears the result. For the connection's own queries.
  // The second, one statement, goes with what waits to be sent (a read
  // snapshot's BEGIN, its COMMIT's answer) in the same round trip.
  PGresult* run(const char* sql);
  PGresult* run(const char* sql, int parameters, const char* const* values);

 private:
  friend class PgStatement;
  PgConnection(PGconn* conn, const ServerAddress& address) : conn_(conn), address_(address) {}
  // Whether what comes next may be sent; see the header. False with the
  // failure kept.
  bool usable();
  bool reconnect();
  // A failed result for what could not be sent, with the connection's words.
  PGresult* unsent() const;
  // The code of a failed result (or of the connection's failure), kept with
  // the server's message.
  int fail(const PGresult* result);
  void counted(const PGresult* result);
  bool hasIdColumn(const std::string& table);
  PGresult* guarded(PgTrip what, std::string_view sql, const std::function<int()>& send);
  PGresult* prepareOnServer(const std::string& name, const std::string& sql, int parameters);
  // SQL run with what it does told by `shape`, or as it stands (null).
  int exec(const std::string& sql, const SqlShape* shape);
  // A statement run as a read that wrote, or that the server refused to
  // write: a fault of the program's (a write whose builder gave no shape
  // would go without its lock and savepoint), logged as one and failed
  // (SQLITE_MISUSE) with the transaction it was made in.
  int readThatWrote(std::string_view sql);
  void dropRetired();
  // The transaction as the connection's user sees it (PGTransactionStatusType):
  // in one while a read snapshot's BEGIN waits to be sent, out of it once its
  // COMMIT is sent, answered or not.
  int status() const;
  // Whether what `carry` runs goes with a deferred BEGIN or an unread
  // COMMIT, and so through pipelined().
  bool waiting(bool carry) const { return commitUnread_ || (carry && beginDeferred_); }
  // Sends what `send` sends (none: nothing but what waits; it returns how
  // many queries it sent, 0 when it could not) behind the unread COMMIT
  // and, when `carry`, the deferred BEGIN and its stamp, in one round trip,
  // and reads them all. The result of its first query that failed, else of
  // its last; or the BEGIN's or stamp's failure, in which case nothing of
  // `send` ran and no transaction is left open.
  PGresult* pipelined(PgTrip what, std::string_view sql, bool carry, const std::function<int()>& send);
  // The unread COMMIT's answer, waited for (a round trip) where what comes
  // next cannot go in a pipeline with it.
  void collectCommit();
  // What comes next cannot carry the deferred BEGIN: it is sent now, with
  // its stamp, in a round trip of its own. Null, or the failure.
  PGresult* beginNow();
  // A read of the pipeline: the next statement's result (null when the
  // connection is gone), and everything up to the next sync.
  PGresult* nextResult();
  void toSync();
  void trip(PgTrip what, std::string_view sql) {
    ++roundTrips_;
    processTrips_.fetch_add(1, std::memory_order_relaxed);
    if (trace_) trace_(what, sql);
  }

  PGconn* conn_;
  const ServerAddress address_;  // to connect again
  // Counts the sessions the connection has had: a statement prepared in an
  // earlier one is prepared again.
  uint64_t session_ = 1;
  // A transaction was open on the server when the connection was last used:
  // lost now, it stays open to the layer, and fails, until the layer ends it.
  bool open_ = false;
  bool lost_ = false;
  uint64_t roundTrips_ = 0;
  static inline std::atomic<uint64_t> processTrips_{0};
  PgTrace trace_;
  int64_t changes_ = 0, totalChanges_ = 0, lastInsertId_ = 0;
  std::string message_;
  int errorCode_ = 0;
  uint64_t statements_ = 0;
  std::vector<std::string> retired_;  // prepared names no statement uses any more
  std::unordered_map<std::string, bool> idColumns_;
  std::vector<uint64_t> ownCommits_;  // the latest, oldest first
  void remember(uint64_t xid);
  // The commits a read snapshot's transaction sees, asked with its BEGIN:
  // they stay the same until it ends. Forgotten by the next exec().
  std::string readSnapshot_;
  // The commits there were when a write transaction took the write lock,
  // asked in the same round trip: every writer of the program holds that
  // lock until its commit, so none ends while this transaction lasts, and
  // what its reads see changes by its own writes alone. Forgotten when the
  // transaction ends.
  std::string writeSnapshot_;
  // The write transaction's id and its session's backend, had when it
  // begins: its COMMIT, should the answer be lost, is asked after by them.
  // Kept through a loss inside it, until it ends or a new session is made.
  uint64_t writeXid_ = 0;
  int writeBackend_ = 0;
  void forgetEndedWrite();
  // Whether the write transaction `xid`, whose COMMIT met the connection's
  // loss, was committed all the same: asked on a new session (the loss's
  // failure kept). One the session `backend` still runs, its COMMIT not
  // read yet, is ended first, so that the answer is final.
  bool committedAfterAll(uint64_t xid, int backend);
  // A read snapshot's BEGIN not sent yet: its first statement carries it.
  bool beginDeferred_ = false;
  // A read snapshot's COMMIT (or ROLLBACK) sent in a pipeline whose answer
  // is not read yet: read with the next round trip.
  bool commitUnread_ = false;
  friend int beginReadSnapshot(PgConnection& connection);
  friend void endReadSnapshot(PgConnection& connection);
  friend int beginWrite(PgConnection& connection, int timeoutMs, std::string_view activity);
  friend int readSchemaVersion(PgConnection& connection, int64_t& version);
  friend std::string commitStamp(PgConnection& connection);
};

// Rows for PgConnection::copyRows in the server's binary form of COPY: each
// row begun, then its fields bound as a statement's parameters are
// (bindColumnField, record_columns.h), in the columns' order.
class PgCopyRows {
 public:
  void row(int fields);
  void bindInt64(int, int64_t value);
  void bindDouble(int, double value);
  void bindText(int, std::string_view cp1251);  // held as its order key
  void bindBlob(int, std::string_view bytes);
  void bindNull(int);
  // The rows with COPY's header and trailer; empty after.
  std::string finish();

 private:
  std::string body_;
};
// A wide decimal's 16 bytes, as a statement binds it.
void bindWide(PgCopyRows& rows, int index, Decimal::Units units);

// Pieces of the store's transactions on a server.

// The write transaction: BEGIN, then the database's one write lock (what
// BEGIN IMMEDIATE takes on the file; here a transaction's advisory lock
// under lock_timeout), waited for at most `timeoutMs`;
// SQLITE_BUSY, and no transaction, when it stays taken. Released by COMMIT
// or ROLLBACK. A single write outside a transaction takes it too, as on the
// file, so no writer's commit falls inside another's transaction. The
// stamp and the transaction's id are asked in the same round trip; the
// stamp serves every commitStamp() until the transaction ends. `activity` says what the writer does, in the
// user's words ("пересчет остатков"), to another copy that finds the lock
// taken meanwhile (writeLockOwner); it is the session's until the
// transaction ends.
int beginWrite(PgConnection& connection, int timeoutMs, std::string_view activity = {});
// Who holds the database's write lock: nobody found (it was let go
// meanwhile), a session of this process or of another copy of the program,
// and what it said it does (empty: nothing).
struct WriteLockOwner {
  bool found = false;
  bool thisProcess = false;
  std::string activity;
};
WriteLockOwner writeLockOwner(PgConnection& connection);
// A read transaction that sees the database as it was at its first
// statement, whatever is committed meanwhile (REPEATABLE READ READ ONLY).
// Nothing is sent yet: its BEGIN and stamp go with its first statement, in
// that statement's round trip (or with commitStamp(), asked first). The
// stamp serves every commitStamp() until the transaction ends: a list's
// page then waits for its statements alone. A BEGIN that fails fails that
// statement, which does not run, and is tried again by the next.
int beginReadSnapshot(PgConnection& connection);
// Ends the read snapshot without waiting: its COMMIT is sent, and its answer
// read with the connection's next round trip; a snapshot that ran nothing
// sends nothing.
void endReadSnapshot(PgConnection& connection);
// A stamp of the server's commits: two stamps differ when any transaction
// ended between them (in a read snapshot: the one it sees; in a write
// transaction: the one there was when it took the write lock). Empty on
// failure.
std::string commitStamp(PgConnection& connection);
// The schema's version kept in the database (in place of user_version);
// the database must have been set up (kServerDatabaseSetup).
int readSchemaVersion(PgConnection& connection, int64_t& version);
int writeSchemaVersion(PgConnection& connection, int64_t version);
// The connection's session on the server, as "<backend pid>:<start in
// microseconds>", for marks that must die with it; empty on failure.
std::string sessionIdentity(PgConnection& connection);
// Whether the session of that identity is still connected; false on failure.
bool sessionAlive(PgConnection& connection, const std::string& identity);
