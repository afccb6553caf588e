#include "platform/store/pg_connection.h"

#include <poll.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

#include "platform/runtime/codepage.h"
#include "platform/store/database.h"
#include "platform/store/order_key.h"
#include "platform/store/pg_parameters.h"
#include "platform/store/record_columns.h"
#include "platform/store/pq_library.h"

namespace {

// libpq, loaded by the first connection's open.
const pq::Functions& libpq() { return pq::loaded(); }

// Type oids of the results read (catalog/pg_type_d.h, which is the server's).
constexpr Oid kBool = 16, kBytea = 17, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
              kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kNumeric = 1700;

uint64_t bigEndian(const char* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | uint8_t(p[i]);
  return v;
}

// A numeric in the binary format: digit count, weight, sign, scale, then
// base-10000 digits. What a sum() of bigints gives.
struct Numeric {
  bool ok = false, negative = false;
  int64_t integer = 0;  // truncated toward zero
  double value = 0;
};

Numeric decodeNumeric(const char* p, int length) {
  Numeric n;
  if (length < 8) return n;
  const int digits = int16_t(bigEndian(p, 2));
  const int weight = int16_t(bigEndian(p + 2, 2));
  const unsigned sign = unsigned(bigEndian(p + 4, 2));
  if (sign == 0xC000 || length < 8 + 2 * digits) {
    n.value = NAN;
    return n;
  }
  n.ok = true;
  n.negative = sign == 0x4000;
  unsigned __int128 integer = 0;
  for (int i = 0; i < digits; ++i) {
    const int d = int(bigEndian(p + 8 + 2 * i, 2));
    const int power = weight - i;
    n.value += d * std::pow(10000.0, power);
    if (power >= 0) {
      unsigned __int128 term = d;
      for (int k = 0; k < power; ++k) term *= 10000;
      integer += term;
    }
  }
  const unsigned __int128 limit = n.negative ? (unsigned __int128)(INT64_MAX) + 1 : INT64_MAX;
  if (integer > limit) integer = limit;
  n.integer = n.negative ? int64_t(-integer) : int64_t(integer);
  if (n.negative) n.value = -n.value;
  return n;
}

void appendBigEndian(std::string& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += char(uint8_t(v >> (8 * i)));
}

// The parameters the file's statement binds: on the server, those of rows
// sent as arrays are that many elements of them.
int boundCount(const ServerSql& server) {
  return server.arrayRows ? server.arrayRows * server.parameters : server.parameters;
}

bool isCommand(const PGresult* r, std::string_view verb) {
  return std::string_view(libpq().PQcmdStatus(const_cast<PGresult*>(r))).substr(0, verb.size()) == verb;
}

// Whether the command changed rows or the schema, as its tag tells.
bool wrote(const PGresult* r) {
  for (std::string_view verb : {"INSERT", "UPDATE", "DELETE", "MERGE", "CREATE", "ALTER", "DROP", "TRUNCATE",
                                "COMMENT", "GRANT", "REVOKE"})
    if (isCommand(r, verb)) return true;
  return false;
}

// Whether the server refused a write for its transaction's being read-only:
// a statement run as a read that writes (every transaction is read-only but
// a writer's, pg_parameters.h).
bool refusedAsRead(const PGresult* r) {
  const char* state = r ? libpq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return state && std::strcmp(state, "25006") == 0;
}

// Notices (a table already there, …) are no failures, and no one's to read.
void quiet(void*, const char*) {}

// A read snapshot's transaction; its first statement takes the snapshot, so
// the stamp's is the one that decides what the snapshot sees.
constexpr const char* kSnapshotBegin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
constexpr const char* kSnapshotStamp = "SELECT pg_current_snapshot()::text";
// A writer's stamp, and its transaction's id given now (after the stamp's
// snapshot was taken): its COMMIT's fate can then be asked, should the
// answer be lost.
constexpr const char* kWriterStamp = "SELECT pg_current_snapshot()::text, pg_current_xact_id()::text";

// The advisory lock that stands for the database's write lock: one number
// for the program's writers, in the database's own space of such locks.
constexpr const char* kWriteLock = "2003792491";  // "work" as a 32-bit number

// The statements that take the write lock in the transaction just begun,
// waiting at most `timeoutMs` for it; lock_timeout 0 waits for ever, so a
// time-out of none is the shortest one.
std::string lockTimeoutSql(int timeoutMs) {
  return "SET LOCAL lock_timeout = " + std::to_string(timeoutMs > 0 ? timeoutMs : 1);
}
const std::string kWriteLockSql = std::string("SELECT pg_advisory_xact_lock(") + kWriteLock + ")";

// A writer tells whose it is and what it does through its session's
// application_name, set for its transaction alone: the server shows it to
// every session, and it ends with the transaction however that ends, a
// killed copy's included. The name takes printable ASCII alone, at most 63
// bytes: "work", this process's token (telling its own sessions from
// another copy's), and the activity's 1251 bytes in hex, up to
// kActivityChars of them.
constexpr const char* kActivityTag = "work";
constexpr size_t kActivityChars = 24;

const std::string& processToken() {
  static const std::string token = [] {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", unsigned(std::random_device{}()));
    return std::string(text);
  }();
  return token;
}

// The statement that names the transaction's writer.
std::string writerNameSql(std::string_view activity) {
  static const char kHex[] = "0123456789abcdef";
  std::string name = std::string(kActivityTag) + " " + processToken() + " ";
  const std::string bytes = toCp1251(activity).substr(0, kActivityChars);
  for (unsigned char c : bytes) name += {kHex[c >> 4], kHex[c & 15]};
  return "SET LOCAL application_name = '" + name + "'";
}

// The holder's application_name read back; nothing when it is no activity.
WriteLockOwner ownerOfName(std::string_view name) {
  WriteLockOwner h;
  h.found = true;
  const std::string prefix = std::string(kActivityTag) + " ";
  if (name.substr(0, prefix.size()) != prefix || name.size() < prefix.size() + 9) return h;
  h.thisProcess = name.substr(prefix.size(), 8) == processToken();
  std::string bytes;
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = prefix.size() + 9; i + 1 < name.size(); i += 2)
    bytes += char(digit(name[i]) << 4 | digit(name[i + 1]));
  h.activity = fromCp1251(bytes);
  return h;
}

// What a commit asks first, in its round trip: its transaction's id, so
// that the connection knows the commit for its own (ownCommit).
constexpr const char* kCommitId = "work_commit_id";
const std::string kCommitIdSql = std::string("SELECT pg_current_xact_id_if_assigned()::text AS ") + kCommitId;

// What became of a transaction ($1) whose COMMIT's answer was lost, asked on
// a new session. Its session ($2) may not have read the COMMIT yet, or not
// seen its client gone: ended then, so that the answer becomes final;
// asked by the transaction it runs ($3, the id's low 32 bits), so that a
// session that took its process's number since is never ended.
constexpr const char* kCommitFateSql =
    "SELECT s, CASE WHEN s = 'in progress' THEN (SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
    "WHERE pid = $2::int AND backend_xid = $3::xid) END FROM pg_xact_status($1::xid8) s";
// How long an ended session may take to be gone: its transaction then rolled
// back, or its commit made.
constexpr auto kCommitFateWait = std::chrono::seconds(3);

bool isWrite(SqlVerb verb) {
  return verb == SqlVerb::Insert || verb == SqlVerb::Update || verb == SqlVerb::Delete || verb == SqlVerb::Schema;
}

// One statement without parameters, sent in a pipeline.
bool sendQuery(PGconn* conn, const char* sql) {
  return libpq().PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
}

}  // namespace

// ---- statement ---------------------------------------------------------------------

PgStatement::PgStatement(PgConnection& connection, std::string sql, ServerSql server, std::string name,
                         bool returnsId, bool guard)
    : connection_(connection),
      sql_(std::move(sql)),
      server_(std::move(server)),
      name_(std::move(name)),
      returnsId_(returnsId),
      guard_(guard),
      session_(connection.session_),
      plainSql_(server_.plain),
      owned_(size_t(boundCount(server_))),
      values_(size_t(boundCount(server_)), nullptr),
      lengths_(size_t(boundCount(server_)), 0),
      formats_(size_t(boundCount(server_)), 0),
      arrays_(size_t(server_.arrayRows ? server_.parameters : 0)),
      arrayValues_(arrays_.size(), nullptr),
      arrayLengths_(arrays_.size(), 0),
      arrayFormats_(arrays_.size(), 1) {}

PgStatement::~PgStatement() {
  reset();
  // An earlier session's went with it.
  if (session_ != connection_.session_) return;
  connection_.retired_.push_back(name_);
  if (!plainName_.empty()) connection_.retired_.push_back(plainName_);
}

void PgStatement::bindInt64(int index, int64_t value) {
  if (!bound(index)) return;
  std::string& s = owned_[size_t(index - 1)];
  char text[24];
  s.assign(text, std::to_chars(text, text + sizeof text, value).ptr);
  values_[size_t(index - 1)] = s.c_str();
  formats_[size_t(index - 1)] = 0;
}

void PgStatement::bindDouble(int index, double value) {
  if (!bound(index)) return;
  std::string& s = owned_[size_t(index - 1)];
  if (std::isnan(value)) {
    s = "NaN";
  } else if (std::isinf(value)) {
    s = value > 0 ? "Infinity" : "-Infinity";
  } else {
    char text[32];
    s.assign(text, std::to_chars(text, text + sizeof text, value).ptr);  // shortest exact
  }
  values_[size_t(index - 1)] = s.c_str();
  formats_[size_t(index - 1)] = 0;
}

void PgStatement::bindText(int index, std::string_view bytes) {
  if (!bound(index)) return;
  std::string& s = owned_[size_t(index - 1)];
  s.clear();
  appendOrderKey(bytes, s);
  values_[size_t(index - 1)] = s.data();
  lengths_[size_t(index - 1)] = int(s.size());
  formats_[size_t(index - 1)] = 1;
}

void PgStatement::bindBlob(int index, std::string_view bytes) {
  if (!bound(index)) return;
  // libpq takes a null value for SQL NULL: an empty blob points somewhere.
  values_[size_t(index - 1)] = bytes.empty() ? "" : bytes.data();
  lengths_[size_t(index - 1)] = int(bytes.size());
  formats_[size_t(index - 1)] = 1;
}

void PgStatement::bindNull(int index) {
  if (bound(index)) values_[size_t(index - 1)] = nullptr;
}

void PgStatement::clearBindings() { std::fill(values_.begin(), values_.end(), nullptr); }

// The rows' parameters, one array a column in the server's binary form:
// dimensions, whether any element is null, the elements' type, the one
// dimension's length and lower bound, then each element's length and bytes.
// Numbers are bound as text, texts and blobs as their bytes.
void PgStatement::packRows() {
  const size_t width = arrays_.size();
  for (size_t c = 0; c < width; ++c) {
    const SqlArrayElement type = server_.arrayElements[c];
    std::string body;
    bool nulls = false;
    for (size_t p = c; p < values_.size(); p += width) {
      const char* value = values_[p];
      if (!value) {
        appendBigEndian(body, uint32_t(-1), 4);
        nulls = true;
      } else if (type == SqlArrayElement::Bytea) {
        const size_t n = formats_[p] ? size_t(lengths_[p]) : std::strlen(value);
        appendBigEndian(body, n, 4);
        body.append(value, n);
      } else if (type == SqlArrayElement::Int8) {
        int64_t v = 0;
        std::from_chars(value, value + std::strlen(value), v);
        appendBigEndian(body, 8, 4);
        appendBigEndian(body, uint64_t(v), 8);
      } else {
        double d = 0;
        const char* end = value + std::strlen(value);
        if (std::from_chars(value, end, d).ec != std::errc()) d = std::strtod(value, nullptr);
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        appendBigEndian(body, 8, 4);
        appendBigEndian(body, bits, 8);
      }
    }
    static constexpr Oid kElementType[] = {kInt8, kFloat8, kBytea};
    std::string& array = arrays_[c];
    array.clear();
    appendBigEndian(array, 1, 4);
    appendBigEndian(array, nulls ? 1 : 0, 4);
    appendBigEndian(array, kElementType[int(type)], 4);
    appendBigEndian(array, uint32_t(server_.arrayRows), 4);
    appendBigEndian(array, 1, 4);
    array += body;
    arrayValues_[c] = array.data();
    arrayLengths_[c] = int(array.size());
  }
}

PGresult* PgStatement::execute(const std::string& name, bool guard) {
  PGconn* conn = connection_.conn_;
  const bool packed = !arrays_.empty();
  if (packed) packRows();
  const char* const* values = packed ? arrayValues_.data() : values_.data();
  const int* lengths = packed ? arrayLengths_.data() : lengths_.data();
  const int* formats = packed ? arrayFormats_.data() : formats_.data();
  auto send = [&] {
    return libpq().PQsendQueryPrepared(conn, name.c_str(), server_.parameters, values, lengths, formats, 1);
  };
  if (guard && connection_.status() == PQTRANS_INTRANS) return connection_.guarded(PgTrip::Run, sql_, send);
  // A read snapshot's first statement takes its BEGIN along.
  if (connection_.waiting(true)) return connection_.pipelined(PgTrip::Run, sql_, true, send);
  connection_.trip(PgTrip::Run, sql_);
  return libpq().PQexecPrepared(conn, name.c_str(), server_.parameters, values, lengths, formats, 1);
}

int PgStatement::run() {
  // A write outside a transaction runs in one of its own, whose commit the
  // connection knows for its own (ownCommit), under the write lock as on
  // the file: it waits for another writer's transaction to end.
  const bool write = isWrite(server_.verb) && server_.verb != SqlVerb::Schema;
  if (!write || connection_.status() != PQTRANS_IDLE) return runOnce(guard_);
  if (int rc = beginWrite(connection_, int(kWriteWait.count())); rc != SQLITE_OK) return rc;
  const int rc = runOnce(false);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
    const int64_t changes = connection_.changes_;
    if (int committed = connection_.exec("COMMIT"); committed != SQLITE_OK) {
      reset();
      return committed;
    }
    connection_.changes_ = changes;
    return rc;
  }
  // The failure's code and words stay: a rollback that works changes neither.
  const int code = connection_.errorCode_;
  const std::string message = connection_.message_;
  connection_.exec("ROLLBACK");
  connection_.errorCode_ = code;
  connection_.message_ = message;
  return rc;
}

// The connection made again if it was lost outside a transaction, and the
// statement prepared again if its session has ended since it was prepared;
// null, or what failed.
PGresult* PgStatement::ready() {
  if (!connection_.usable()) return connection_.unsent();
  if (session_ == connection_.session_) return nullptr;
  plainName_.clear();
  PGresult* prepared = connection_.prepareOnServer(name_, server_.sql, server_.parameters);
  if (libpq().PQresultStatus(prepared) != PGRES_COMMAND_OK) return prepared;
  libpq().PQclear(prepared);
  session_ = connection_.session_;
  return nullptr;
}

int PgStatement::runOnce(bool guard) {
  libpq().PQclear(result_);
  result_ = ready();
  if (!result_) result_ = execute(name_, guard);
  if (server_.conflictsSkipped &&
      (libpq().PQresultStatus(result_) == PGRES_TUPLES_OK ||
       libpq().PQresultStatus(result_) == PGRES_COMMAND_OK) &&
      std::strtoll(libpq().PQcmdTuples(result_), nullptr, 10) < server_.rowsGiven) {
    // A row refused for a unique key: the rows the others added are taken
    // back, and the INSERT runs again as the file runs it, in a savepoint,
    // so that its failure names the key and the statement leaves nothing.
    if (returnsId_ && libpq().PQntuples(result_) > 0) {
      std::string ids;
      for (int row = 0; row < libpq().PQntuples(result_); ++row)
        if (libpq().PQgetlength(result_, row, 0) == 8)
          ids += (ids.empty() ? "" : ",") +
                 std::to_string(int64_t(bigEndian(libpq().PQgetvalue(result_, row, 0), 8)));
      if (!ids.empty())
        libpq().PQclear(
            connection_.run(("DELETE FROM " + server_.insertInto + " WHERE _id IN (" + ids + ")").c_str()));
    }
    if (plainName_.empty()) {
      std::string name = name_ + "p";
      PGresult* prepared = connection_.prepareOnServer(name, plainSql_, server_.parameters);
      const bool ok = libpq().PQresultStatus(prepared) == PGRES_COMMAND_OK;
      if (ok) plainName_ = std::move(name);
      libpq().PQclear(prepared);
    }
    if (!plainName_.empty()) {
      libpq().PQclear(result_);
      result_ = execute(plainName_, true);
    }
  }
  const ExecStatusType status = libpq().PQresultStatus(result_);
  const bool ran = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
  if (!isWrite(server_.verb) && (ran ? wrote(result_) : refusedAsRead(result_))) {
    libpq().PQclear(result_);
    result_ = nullptr;
    state_ = State::Done;
    connection_.changes_ = 0;
    return connection_.readThatWrote(sql_);
  }
  if (!ran) {
    const int rc = connection_.fail(result_);
    connection_.changes_ = 0;  // a failed statement changed nothing
    libpq().PQclear(result_);
    result_ = nullptr;
    state_ = State::Done;
    return rc;
  }
  connection_.counted(result_);
  rows_ = libpq().PQntuples(result_);
  row_ = 0;
  if (returnsId_) {
    if (rows_ > 0 && libpq().PQgetlength(result_, rows_ - 1, 0) == 8)
      connection_.lastInsertId_ = int64_t(bigEndian(libpq().PQgetvalue(result_, rows_ - 1, 0), 8));
    rows_ = 0;
  }
  // The decoded texts keep their room from run to run.
  if (texts_.size() < size_t(libpq().PQnfields(result_))) texts_.resize(size_t(libpq().PQnfields(result_)));
  textRow_.assign(size_t(libpq().PQnfields(result_)), -1);
  state_ = rows_ > 0 ? State::Rows : State::Done;
  return rows_ > 0 ? SQLITE_ROW : SQLITE_DONE;
}

int PgStatement::step() {
  switch (state_) {
    case State::Ready: return run();
    case State::Rows:
      if (++row_ < rows_) return SQLITE_ROW;
      state_ = State::Done;
      return SQLITE_DONE;
    case State::Done:
      // As SQLite: a statement stepped past its end runs again.
      return run();
  }
  return SQLITE_MISUSE;
}

int PgStatement::columns() const { return result_ ? libpq().PQnfields(result_) : 0; }

bool PgStatement::columnNull(int column) {
  return state_ != State::Rows || column < 0 || column >= columns() ||
         libpq().PQgetisnull(result_, row_, column);
}

int64_t PgStatement::columnInt64(int column) {
  if (columnNull(column)) return 0;
  const char* p = libpq().PQgetvalue(result_, row_, column);
  const int n = libpq().PQgetlength(result_, row_, column);
  switch (libpq().PQftype(result_, column)) {
    case kInt8: return int64_t(bigEndian(p, 8));
    case kInt4: return int32_t(bigEndian(p, 4));
    case kOid: return int64_t(uint32_t(bigEndian(p, 4)));
    case kInt2: return int16_t(bigEndian(p, 2));
    case kBool: return p[0] != 0;
    case kNumeric: return decodeNumeric(p, n).integer;
    case kFloat4:
    case kFloat8: return int64_t(columnDouble(column));
    case kText:
    case kVarchar:
    case kName:
    case kBpchar: return std::strtoll(std::string(p, size_t(n)).c_str(), nullptr, 10);
    default: return 0;
  }
}

double PgStatement::columnDouble(int column) {
  if (columnNull(column)) return 0;
  const char* p = libpq().PQgetvalue(result_, row_, column);
  const int n = libpq().PQgetlength(result_, row_, column);
  switch (libpq().PQftype(result_, column)) {
    case kFloat8: {
      const uint64_t bits = bigEndian(p, 8);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    case kFloat4: {
      const uint32_t bits = uint32_t(bigEndian(p, 4));
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    case kNumeric: return decodeNumeric(p, n).value;
    case kText:
    case kVarchar:
    case kName:
    case kBpchar: return std::strtod(std::string(p, size_t(n)).c_str(), nullptr);
    default: return double(columnInt64(column));
  }
}

std::string_view PgStatement::columnText(int column) {
  if (columnNull(column)) return {};
  const std::string_view raw = columnBlob(column);
  if (libpq().PQftype(result_, column) != kBytea) return raw;
  std::string& text = texts_[size_t(column)];
  if (textRow_[size_t(column)] != row_) {
    // A blob read as a text comes as it is, as on the file.
    if (!textOfOrderKey(raw, text)) text.assign(raw);
    textRow_[size_t(column)] = row_;
  }
  return text;
}

std::string_view PgStatement::columnBlob(int column) {
  if (columnNull(column)) return {};
  return {libpq().PQgetvalue(result_, row_, column), size_t(libpq().PQgetlength(result_, row_, column))};
}

void PgStatement::reset() {
  libpq().PQclear(result_);
  result_ = nullptr;
  state_ = State::Ready;
  rows_ = row_ = 0;
}

// ---- connection --------------------------------------------------------------------

std::unique_ptr<PgConnection> PgConnection::open(const ServerAddress& address, int& rc,
                                                 std::string& message) {
  if (!pq::functions()) {
    message = std::string("the client library ") + pq::kLibraryFile + " is not installed";
    rc = SQLITE_CANTOPEN;
    return nullptr;
  }
  const PgParameters parameters(address);
  PGconn* conn = libpq().PQconnectdbParams(parameters.keys(), parameters.values(), 0);
  if (!conn || libpq().PQstatus(conn) != CONNECTION_OK) {
    message = conn ? libpq().PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    // A database that is not there, or a user refused, is told apart from a
    // server out of reach.
    rc =
        message.find("does not exist") != std::string::npos ? SQLITE_CANTOPEN
        : message.find("authentication") != std::string::npos || message.find("password") != std::string::npos
            ? SQLITE_AUTH
            : SQLITE_CANTOPEN;
    libpq().PQfinish(conn);
    return nullptr;
  }
  libpq().PQsetNoticeProcessor(conn, quiet, nullptr);
  rc = SQLITE_OK;
  return std::unique_ptr<PgConnection>(new PgConnection(conn, address));
}

PgConnection::~PgConnection() {
  collectCommit();
  libpq().PQfinish(conn_);
}

int PgConnection::status() const {
  if (beginDeferred_) return PQTRANS_INTRANS;
  if (commitUnread_) return PQTRANS_IDLE;
  // A connection lost: in the transaction it was cut in until that is ended.
  if (libpq().PQstatus(conn_) != CONNECTION_OK) return open_ ? PQTRANS_INTRANS : PQTRANS_IDLE;
  return libpq().PQtransactionStatus(conn_);
}

bool PgConnection::gone() {
  if (libpq().PQstatus(conn_) != CONNECTION_OK) return true;
  // The server's last words (why it ended the session), then its end of
  // the connection: each read as it has come, without waiting.
  pollfd socket{libpq().PQsocket(conn_), POLLIN, 0};
  for (int reads = 0; reads < 8 && ::poll(&socket, 1, 0) > 0; ++reads)
    if (!libpq().PQconsumeInput(conn_)) break;
  return libpq().PQstatus(conn_) != CONNECTION_OK;
}

bool PgConnection::usable() {
  if (libpq().PQstatus(conn_) == CONNECTION_OK) {
    const PGTransactionStatusType server = libpq().PQtransactionStatus(conn_);
    open_ = !commitUnread_ && (server == PQTRANS_INTRANS || server == PQTRANS_INERROR);
    // Inside a transaction a loss is found by what is sent, and fails it.
    if (open_ || !gone()) return true;
  }
  return !open_ && reconnect();
}

// A new session in place of the lost one, with the parameters the first was
// made with; nothing of the old one's lasts but what the layer keeps (its
// statements, prepared again as each next runs). One that cannot be made
// stands for the connection, with why, until the next try.
bool PgConnection::reconnect() {
  const PgParameters parameters(address_);
  PGconn* made = libpq().PQconnectdbParams(parameters.keys(), parameters.values(), 0);
  trip(PgTrip::Other, "connect");
  if (!made) return false;
  libpq().PQfinish(conn_);
  conn_ = made;
  retired_.clear();
  readSnapshot_.clear();
  writeSnapshot_.clear();
  writeXid_ = 0;
  writeBackend_ = 0;
  commitUnread_ = false;
  if (libpq().PQstatus(made) != CONNECTION_OK) return false;
  libpq().PQsetNoticeProcessor(made, quiet, nullptr);
  ++session_;
  return true;
}

PGresult* PgConnection::unsent() const { return libpq().PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR); }

bool PgConnection::autocommit() const { return status() == PQTRANS_IDLE; }

bool PgConnection::transactionFailed() const { return status() == PQTRANS_INERROR; }

bool PgConnection::ownCommit(uint64_t xid) const {
  return std::find(ownCommits_.begin(), ownCommits_.end(), xid) != ownCommits_.end();
}

void PgConnection::remember(uint64_t xid) {
  constexpr size_t kKept = 64;
  if (ownCommits_.size() >= kKept) ownCommits_.erase(ownCommits_.begin());
  ownCommits_.push_back(xid);
}

int PgConnection::fail(const PGresult* result) {
  // A session the server ends (its administrator's pg_terminate_backend, a
  // shutdown) says so first: the connection is not seen closed yet, but is
  // lost all the same, and told as such.
  const char* severity = result ? libpq().PQresultErrorField(result, PG_DIAG_SEVERITY_NONLOCALIZED) : nullptr;
  const bool ended = severity && (std::strcmp(severity, "FATAL") == 0 || std::strcmp(severity, "PANIC") == 0);
  const bool lost = ended || libpq().PQstatus(conn_) == CONNECTION_BAD;
  lost_ = lost;
  const char* state = result ? libpq().PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  errorCode_ = sqliteCodeOfSqlState(state ? state : "", lost || !state);
  const char* text = result ? libpq().PQresultErrorMessage(result) : nullptr;
  message_ = text && *text ? text : libpq().PQerrorMessage(conn_);
  while (!message_.empty() && (message_.back() == '\n' || message_.back() == ' ')) message_.pop_back();
  return errorCode_;
}

void PgConnection::counted(const PGresult* result) {
  if (!isCommand(result, "INSERT") && !isCommand(result, "UPDATE") && !isCommand(result, "DELETE") &&
      !isCommand(result, "COPY"))
    return;
  changes_ = std::strtoll(libpq().PQcmdTuples(const_cast<PGresult*>(result)), nullptr, 10);
  totalChanges_ += changes_;
}

bool PgConnection::hasIdColumn(const std::string& table) {
  if (auto it = idColumns_.find(table); it != idColumns_.end()) return it->second;
  const char* values[] = {table.c_str()};
  PGresult* r = run(
      "SELECT 1 FROM pg_attribute WHERE attrelid = to_regclass($1) AND attname = '_id' AND NOT attisdropped",
      1, values);
  const bool has = libpq().PQresultStatus(r) == PGRES_TUPLES_OK && libpq().PQntuples(r) > 0;
  // Only what the catalog said is kept: a table made later is asked again.
  if (libpq().PQresultStatus(r) == PGRES_TUPLES_OK && has) idColumns_[table] = has;
  libpq().PQclear(r);
  return has;
}

// Prepared statements live as long as the session: those of statements
// gone are dropped at the next prepare outside a transaction, several at a
// time (inside one a failed transaction would refuse even that).
void PgConnection::dropRetired() {
  if (retired_.size() < 32 || status() != PQTRANS_IDLE) return;
  std::string sql;
  for (const std::string& name : retired_) sql += "DEALLOCATE " + name + ";";
  retired_.clear();
  libpq().PQclear(run(sql.c_str()));
}

// A failed statement inside a transaction fails the whole transaction on
// the server, where on the file it undoes itself alone and the transaction
// goes on (a record refused for its key, then added under another). So a
// statement that may fail so runs between a savepoint and its release, sent
// together in one round trip (libpq's pipeline); only a failure costs a
// second one, to roll back to the savepoint.
PGresult* PgConnection::guarded(PgTrip what, std::string_view sql, const std::function<int()>& send) {
  static const char* const kSavepoint = "SAVEPOINT work_statement";
  static const char* const kRelease = "RELEASE work_statement";
  auto query = [&](const char* sql) { return sendQuery(conn_, sql); };
  if (PGresult* failed = beginNow()) return failed;
  collectCommit();
  if (!libpq().PQenterPipelineMode(conn_)) return nullptr;
  PGresult* result = nullptr;
  bool sent = query(kSavepoint) && send() && query(kRelease) && libpq().PQpipelineSync(conn_);
  if (sent) trip(what, sql);
  // The results: the savepoint's, the command's, the release's, each ended
  // by a null, then the sync.
  int command = 0;
  for (int nulls = 0; sent;) {
    PGresult* r = libpq().PQgetResult(conn_);
    if (!r) {
      if (++nulls > 3) break;  // a connection gone
      ++command;
      continue;
    }
    if (libpq().PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
      libpq().PQclear(r);
      break;
    }
    if (command == 1 && !result) result = r;
    else libpq().PQclear(r);
  }
  libpq().PQexitPipelineMode(conn_);
  if (libpq().PQtransactionStatus(conn_) == PQTRANS_INERROR)
    libpq().PQclear(run("ROLLBACK TO work_statement;RELEASE work_statement"));
  return result;
}

// A statement that cannot be prepared (a table not there yet) leaves a
// transaction as it was. A read snapshot whose BEGIN waits is not begun by
// a prepare: the statement is prepared outside it, as no statement runs.
PGresult* PgConnection::prepareOnServer(const std::string& name, const std::string& sql, int parameters) {
  auto send = [&] { return libpq().PQsendPrepare(conn_, name.c_str(), sql.c_str(), parameters, nullptr); };
  if (!beginDeferred_ && status() == PQTRANS_INTRANS) return guarded(PgTrip::Prepare, sql, send);
  if (waiting(false)) return pipelined(PgTrip::Prepare, sql, false, send);
  trip(PgTrip::Prepare, sql);
  return libpq().PQprepare(conn_, name.c_str(), sql.c_str(), parameters, nullptr);
}

std::unique_ptr<SqlStatement> PgConnection::prepare(const std::string& sql, const SqlShape& shape, int& rc) {
  if (!usable()) {
    rc = fail(nullptr);
    return nullptr;
  }
  dropRetired();
  ServerSql server = toServerSql(sql);
  server.verb = shape.verb;
  server.insertInto = shape.verb == SqlVerb::Insert ? shape.table : std::string();
  // Rows of parameters, the statement's only ones, go as one array a
  // column.
  server.arrayRows = shape.parameterRows;
  for (SqlType t : shape.rowColumns)
    server.arrayElements.push_back(t == SqlType::Integer ? SqlArrayElement::Int8
                                   : t == SqlType::Real  ? SqlArrayElement::Float8
                                                         : SqlArrayElement::Bytea);
  if (shape.verb == SqlVerb::Insert && shape.rowsGiven > 0) {
    server.conflictsSkipped = true;
    server.rowsGiven = shape.rowsGiven;
    server.plain = toServerSql(shape.failing).sql;
  }
  const bool returnsId = !server.insertInto.empty() && hasIdColumn(server.insertInto);
  if (returnsId) {
    server.sql = withReturnedId(server.sql);
    if (server.conflictsSkipped) server.plain = withReturnedId(server.plain);
  }
  // What may fail for a key, be refused, or change the schema runs in a
  // savepoint inside a transaction (guarded()); an INSERT of values skips
  // conflicts instead, and a read is not paid for.
  bool guard = false;
  switch (server.verb) {
    case SqlVerb::Schema: guard = true; break;
    case SqlVerb::Insert: guard = !server.conflictsSkipped; break;
    case SqlVerb::Update: guard = shape.setsUniqueColumn; break;
    case SqlVerb::Delete:
      // A delete may be refused (a trigger, a key another table holds):
      // on the file it undoes itself alone, as it must here.
      guard = true;
      break;
    default: break;
  }
  std::string name = "w" + std::to_string(++statements_);
  PGresult* r = prepareOnServer(name, server.sql, server.parameters);
  if (libpq().PQresultStatus(r) != PGRES_COMMAND_OK) {
    rc = fail(r);
    libpq().PQclear(r);
    return nullptr;
  }
  libpq().PQclear(r);
  rc = SQLITE_OK;
  return std::unique_ptr<SqlStatement>(
      new PgStatement(*this, sql, std::move(server), std::move(name), returnsId, guard));
}

int PgConnection::exec(const std::string& sql, const SqlShape* shape) {
  const bool ends = sql == "COMMIT" || sql == "ROLLBACK";
  // A read snapshot that ran nothing ends with nothing sent.
  if (beginDeferred_ && ends) {
    beginDeferred_ = false;
    readSnapshot_.clear();
    return SQLITE_OK;
  }
  // The write transaction this ends. Its COMMIT that meets the connection's
  // loss may have been made all the same (the answer lost on the way): told
  // as the loss, it would be saved again, twice. The server is asked on a
  // new session; made, it is a commit that went through.
  const uint64_t writer = ends ? std::exchange(writeXid_, 0) : 0;
  const int writerBackend = writeBackend_;
  const bool lostBefore = lost_;
  const int codeBefore = errorCode_;
  const std::string messageBefore = writer ? message_ : std::string();
  auto madeAfterAll = [&] {
    if (!writer || sql != "COMMIT" || !lost_ || !committedAfterAll(writer, writerBackend)) return false;
    lost_ = lostBefore;
    errorCode_ = codeBefore;
    message_ = messageBefore;
    open_ = false;
    remember(writer);
    return true;
  };
  // A transaction cut with its connection was rolled back by the server
  // (unless its COMMIT came first): ended here too, its COMMIT failing as
  // the loss.
  if (ends && libpq().PQstatus(conn_) != CONNECTION_OK) {
    open_ = false;
    readSnapshot_.clear();
    forgetEndedWrite();
    if (sql == "ROLLBACK") return SQLITE_OK;
    const int rc = fail(nullptr);
    return madeAfterAll() ? SQLITE_OK : rc;
  }
  if (!usable()) return fail(nullptr);
  if (PGresult* failed = beginNow()) {
    const int rc = fail(failed);
    libpq().PQclear(failed);
    return rc;
  }
  collectCommit();
  // Whatever it runs may end the read snapshot's transaction.
  readSnapshot_.clear();
  const std::string body = toServerSql(sql).sql;
  const SqlVerb verb = shape ? shape->verb : SqlVerb::Other;
  // A table made, altered or dropped may change what an INSERT returns.
  idColumns_.clear();
  const bool writes = isWrite(verb);
  // Inside a transaction a write or a change of the schema that fails
  // undoes itself alone, as a statement does (guarded()).
  const bool guard = writes && libpq().PQtransactionStatus(conn_) == PQTRANS_INTRANS;
  // Outside one it is a transaction of its own under the write lock, as a
  // single write is (PgStatement::run), in one round trip: it waits for
  // another writer's transaction to end, and no commit of it falls inside
  // one.
  const bool idle = libpq().PQtransactionStatus(conn_) == PQTRANS_IDLE;
  const bool alone = writes && !shape->sessionOnly && idle;
  // The session's own change takes no lock, but a transaction that may
  // write all the same.
  const bool own = writes && shape->sessionOnly && idle;
  // A commit asks its transaction's id first, in the same round trip.
  const bool commit = sql == "COMMIT" && libpq().PQtransactionStatus(conn_) == PQTRANS_INTRANS;
  const std::string text = guard ? "SAVEPOINT work_statement;" + body + ";RELEASE work_statement"
                           : alone
                               ? "BEGIN READ WRITE;" + lockTimeoutSql(int(kWriteWait.count())) + ";" +
                                     kWriteLockSql + ";" + writerNameSql({}) + ";" + body + ";" + kCommitIdSql +
                                     ";COMMIT"
                           : own    ? "BEGIN READ WRITE;" + body + ";COMMIT"
                           : commit ? kCommitIdSql + ";" + body
                                    : body;
  if (!libpq().PQsendQuery(conn_, text.c_str())) {
    const int rc = fail(nullptr);
    return commit && madeAfterAll() ? SQLITE_OK : rc;
  }
  const bool statement =
      verb == SqlVerb::Read || verb == SqlVerb::Insert || verb == SqlVerb::Update || verb == SqlVerb::Delete;
  trip(statement ? PgTrip::Run : PgTrip::Other, sql);
  int rc = SQLITE_OK;
  uint64_t xid = 0;
  bool readWrote = false;
  while (PGresult* r = libpq().PQgetResult(conn_)) {
    const ExecStatusType status = libpq().PQresultStatus(r);
    const bool ran = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!writes && (ran ? wrote(r) : refusedAsRead(r))) readWrote = true;
    if (ran) counted(r);
    else if (rc == SQLITE_OK) rc = fail(r);
    if (status == PGRES_TUPLES_OK && libpq().PQntuples(r) == 1 && libpq().PQnfields(r) == 1 &&
        std::strcmp(libpq().PQfname(r, 0), kCommitId) == 0 && !libpq().PQgetisnull(r, 0, 0))
      xid = std::strtoull(libpq().PQgetvalue(r, 0, 0), nullptr, 10);
    libpq().PQclear(r);
  }
  if (rc == SQLITE_OK && libpq().PQstatus(conn_) == CONNECTION_BAD) rc = fail(nullptr);
  if (commit && rc != SQLITE_OK && madeAfterAll()) return SQLITE_OK;
  // A writer's rollback is the connection's own end of its transaction.
  if (rc == SQLITE_OK && !xid && sql == "ROLLBACK") xid = writer;
  // What failed left its transaction open and failed: rolled back, its
  // failure told as it was.
  if ((alone || own) && rc != SQLITE_OK && libpq().PQstatus(conn_) == CONNECTION_OK &&
      libpq().PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    libpq().PQclear(run("ROLLBACK"));
    xid = 0;
  }
  forgetEndedWrite();
  if (rc == SQLITE_OK && xid) remember(xid);
  if (guard && libpq().PQtransactionStatus(conn_) == PQTRANS_INERROR)
    libpq().PQclear(run("ROLLBACK TO work_statement;RELEASE work_statement"));
  // Ended, committed or not: a loss found since is no longer inside it.
  if (ends) open_ = false;
  if (readWrote) {
    changes_ = 0;
    return readThatWrote(sql);
  }
  return rc;
}

int PgConnection::readThatWrote(std::string_view sql) {
  storeLog("program fault: a write run as a read, its builder gave it no SqlShape", sql);
  // Inside a writer's transaction it was made (elsewhere the server refused
  // it): the transaction fails, so that nothing of it is committed.
  if (libpq().PQstatus(conn_) == CONNECTION_OK && libpq().PQtransactionStatus(conn_) == PQTRANS_INTRANS)
    libpq().PQclear(run("DO $$BEGIN RAISE EXCEPTION 'a write run as a read'; END$$"));
  lost_ = false;
  errorCode_ = SQLITE_MISUSE;
  message_ = "a write run as a read: " + std::string(sql);
  return errorCode_;
}

PGresult* PgConnection::run(const char* sql) {
  if (!usable()) return unsent();
  if (PGresult* failed = beginNow()) return failed;
  collectCommit();
  trip(PgTrip::Other, sql);
  PGresult* r = libpq().PQexec(conn_, sql);
  forgetEndedWrite();
  return r;
}

PGresult* PgConnection::run(const char* sql, int parameters, const char* const* values) {
  if (!usable()) return unsent();
  if (waiting(true))
    return pipelined(PgTrip::Other, sql, true, [&] {
      return libpq().PQsendQueryParams(conn_, sql, parameters, nullptr, values, nullptr, nullptr, 0);
    });
  trip(PgTrip::Other, sql);
  PGresult* r = libpq().PQexecParams(conn_, sql, parameters, nullptr, values, nullptr, nullptr, 0);
  forgetEndedWrite();
  return r;
}

void PgConnection::forgetEndedWrite() {
  const PGTransactionStatusType status = libpq().PQtransactionStatus(conn_);
  if (status != PQTRANS_INTRANS && status != PQTRANS_INERROR) writeSnapshot_.clear();
  if (status == PQTRANS_IDLE) writeXid_ = 0;
}

bool PgConnection::committedAfterAll(uint64_t xid, int backend) {
  if (!reconnect()) return false;
  const std::string id = std::to_string(xid), pid = std::to_string(backend),
                    low = std::to_string(uint32_t(xid));
  const char* values[] = {id.c_str(), pid.c_str(), low.c_str()};
  const auto until = std::chrono::steady_clock::now() + kCommitFateWait;
  for (;;) {
    PGresult* r = run(kCommitFateSql, 3, values);
    const bool read =
        libpq().PQresultStatus(r) == PGRES_TUPLES_OK && libpq().PQntuples(r) == 1 && !libpq().PQgetisnull(r, 0, 0);
    const std::string fate = read ? libpq().PQgetvalue(r, 0, 0) : "";
    libpq().PQclear(r);
    if (fate != "in progress" || std::chrono::steady_clock::now() >= until) return fate == "committed";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int PgConnection::copyRows(const std::string& table, const std::string& columns, const std::string& rows) {
  if (PGresult* failed = beginNow()) {
    const int rc = fail(failed);
    libpq().PQclear(failed);
    return rc;
  }
  collectCommit();
  // Outside a transaction a transaction of its own under the write lock, as
  // a single write is (PgStatement::run); inside one, undone alone when it
  // fails (a savepoint).
  const bool alone = libpq().PQtransactionStatus(conn_) == PQTRANS_IDLE;
  if (alone)
    if (int rc = beginWrite(*this, int(kWriteWait.count())); rc != SQLITE_OK) return rc;
  changes_ = 0;
  trip(PgTrip::Run, "COPY " + table);
  // The savepoint and the COPY in one round trip; the rows follow it.
  const std::string copy = "COPY " + table + columns + " FROM STDIN (FORMAT binary)";
  PGresult* r = libpq().PQexec(conn_, (alone ? copy : "SAVEPOINT work_statement;" + copy).c_str());
  int rc = SQLITE_OK;
  if (libpq().PQresultStatus(r) != PGRES_COPY_IN) {
    rc = fail(r);
  } else if (libpq().PQputCopyData(conn_, rows.data(), int(rows.size())) != 1 ||
             libpq().PQputCopyEnd(conn_, nullptr) != 1) {
    rc = fail(nullptr);
  }
  libpq().PQclear(r);
  while (PGresult* done = libpq().PQgetResult(conn_)) {
    if (rc == SQLITE_OK && libpq().PQresultStatus(done) != PGRES_COMMAND_OK) rc = fail(done);
    else if (rc == SQLITE_OK) counted(done);
    libpq().PQclear(done);
  }
  if (rc == SQLITE_OK && libpq().PQstatus(conn_) == CONNECTION_BAD) rc = fail(nullptr);
  const int64_t added = rc == SQLITE_OK ? changes_ : 0;
  if (libpq().PQstatus(conn_) == CONNECTION_OK) {
    if (rc == SQLITE_OK && alone) {
      rc = exec("COMMIT");
    } else if (rc == SQLITE_OK) {
      libpq().PQclear(run("RELEASE work_statement"));
    } else {
      // Undone, the failure's code and words kept.
      const int code = errorCode_;
      const std::string message = message_;
      libpq().PQclear(run(alone ? "ROLLBACK" : "ROLLBACK TO work_statement;RELEASE work_statement"));
      errorCode_ = code;
      message_ = message;
    }
  }
  changes_ = rc == SQLITE_OK ? added : 0;
  return rc == SQLITE_OK ? SQLITE_DONE : rc;
}

void PgCopyRows::row(int fields) { appendBigEndian(body_, uint16_t(fields), 2); }

void PgCopyRows::bindInt64(int, int64_t value) {
  appendBigEndian(body_, 8, 4);
  appendBigEndian(body_, uint64_t(value), 8);
}

void PgCopyRows::bindDouble(int, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  appendBigEndian(body_, 8, 4);
  appendBigEndian(body_, bits, 8);
}

void PgCopyRows::bindText(int, std::string_view cp1251) {
  const size_t at = body_.size();
  body_.append(4, '\0');
  appendOrderKey(cp1251, body_);
  std::string length;
  appendBigEndian(length, uint32_t(body_.size() - at - 4), 4);
  body_.replace(at, 4, length);
}

void PgCopyRows::bindBlob(int, std::string_view bytes) {
  appendBigEndian(body_, uint32_t(bytes.size()), 4);
  body_ += bytes;
}

void PgCopyRows::bindNull(int) { appendBigEndian(body_, uint32_t(-1), 4); }

std::string PgCopyRows::finish() {
  // The signature, no flags, no header extension; the rows; the end mark.
  std::string rows("PGCOPY\n\xff\r\n\0", 11);
  appendBigEndian(rows, 0, 4);
  appendBigEndian(rows, 0, 4);
  rows += body_;
  appendBigEndian(rows, uint16_t(-1), 2);
  body_.clear();
  return rows;
}

void bindWide(PgCopyRows& rows, int index, Decimal::Units units) {
  unsigned char bytes[16];
  wideToBytes(units, bytes);
  rows.bindBlob(index, {reinterpret_cast<const char*>(bytes), sizeof bytes});
}

// ---- what waits to be sent or read -------------------------------------------------

// A read snapshot that shows one page would otherwise cost three round
// trips (BEGIN, the page, COMMIT) where the page's statement alone costs
// one: its BEGIN goes with the first statement and its COMMIT with the
// statement after it, each in the pipeline of libpq that carries them.
PGresult* PgConnection::pipelined(PgTrip what, std::string_view sql, bool carry,
                                  const std::function<int()>& send) {
  const bool begin = carry && beginDeferred_;
  // The unread COMMIT left the connection in pipeline mode.
  const bool commit = std::exchange(commitUnread_, false);
  bool sent = commit || libpq().PQenterPipelineMode(conn_);
  if (sent && begin) sent = sendQuery(conn_, kSnapshotBegin) && sendQuery(conn_, kSnapshotStamp);
  const int queries = sent && send ? send() : 0;
  sent = sent && (!send || queries > 0) && libpq().PQpipelineSync(conn_);
  trip(what, sql);
  // The results in the order sent, each part ended by its sync: a failure
  // aborts what follows it up to the sync, so nothing runs outside the
  // snapshot it was sent in.
  if (commit) toSync();
  PGresult* failed = nullptr;
  if (begin) {
    PGresult* began = sent ? nextResult() : nullptr;
    PGresult* stamp = sent ? nextResult() : nullptr;
    if (stamp && libpq().PQresultStatus(stamp) == PGRES_TUPLES_OK && libpq().PQntuples(stamp) == 1) {
      readSnapshot_.assign(libpq().PQgetvalue(stamp, 0, 0), size_t(libpq().PQgetlength(stamp, 0, 0)));
      beginDeferred_ = false;
      libpq().PQclear(began);
      libpq().PQclear(stamp);
    } else {
      // The first failure is the one told.
      const bool beganBadly = began && libpq().PQresultStatus(began) != PGRES_COMMAND_OK;
      failed = beganBadly ? began : stamp;
      libpq().PQclear(beganBadly ? stamp : began);
      if (!failed) failed = libpq().PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR);
    }
  }
  // Of several queries sent, the first that failed tells, else the last.
  PGresult* result = nullptr;
  for (int i = 0; sent && i < queries; ++i) {
    libpq().PQclear(result);
    result = nextResult();
    const ExecStatusType status = libpq().PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) break;
  }
  if (sent) toSync();
  libpq().PQexitPipelineMode(conn_);
  if (failed) {
    libpq().PQclear(result);
    // A transaction begun without its stamp is no read snapshot of ours.
    if (libpq().PQstatus(conn_) == CONNECTION_OK && libpq().PQtransactionStatus(conn_) != PQTRANS_IDLE) {
      trip(PgTrip::Other, "ROLLBACK");
      libpq().PQclear(libpq().PQexec(conn_, "ROLLBACK"));
    }
    return failed;
  }
  if (send && !result) return libpq().PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR);
  return result;
}

void PgConnection::collectCommit() {
  if (!std::exchange(commitUnread_, false)) return;
  trip(PgTrip::Other, "COMMIT");
  toSync();
  libpq().PQexitPipelineMode(conn_);
}

PGresult* PgConnection::beginNow() {
  if (!beginDeferred_) return nullptr;
  return pipelined(PgTrip::Other, kSnapshotBegin, true, nullptr);
}

PGresult* PgConnection::nextResult() {
  PGresult* first = libpq().PQgetResult(conn_);
  if (first && libpq().PQresultStatus(first) == PGRES_PIPELINE_SYNC) {
    libpq().PQclear(first);  // fewer results than sent: a connection gone
    return nullptr;
  }
  if (first)
    while (PGresult* more = libpq().PQgetResult(conn_)) libpq().PQclear(more);
  return first;
}

void PgConnection::toSync() {
  // Two nulls in a row: nothing is left to read (a connection gone).
  for (int nulls = 0; nulls < 2;) {
    PGresult* r = libpq().PQgetResult(conn_);
    if (!r) {
      if (libpq().PQstatus(conn_) == CONNECTION_BAD) return;
      ++nulls;
      continue;
    }
    nulls = 0;
    const bool sync = libpq().PQresultStatus(r) == PGRES_PIPELINE_SYNC;
    libpq().PQclear(r);
    if (sync) return;
  }
}

// ---- transactions ------------------------------------------------------------------

namespace {

// One value of a query without parameters, as text.
bool queryText(PgConnection& c, const char* sql, std::string& out) {
  PGresult* r = c.run(sql, 0, nullptr);
  const bool ok =
      libpq().PQresultStatus(r) == PGRES_TUPLES_OK && libpq().PQntuples(r) == 1 && libpq().PQnfields(r) >= 1;
  if (ok) out.assign(libpq().PQgetvalue(r, 0, 0), size_t(libpq().PQgetlength(r, 0, 0)));
  libpq().PQclear(r);
  return ok;
}

}  // namespace

int beginWrite(PgConnection& connection, int timeoutMs, std::string_view activity) {
  connection.readSnapshot_.clear();
  connection.writeSnapshot_.clear();
  connection.writeXid_ = 0;
  if (!connection.usable()) return connection.fail(nullptr);
  const std::string timeout = lockTimeoutSql(timeoutMs);
  const std::string told = writerNameSql(activity);
  if (PGresult* failed = connection.beginNow()) {
    const int rc = connection.fail(failed);
    libpq().PQclear(failed);
    return rc;
  }
  connection.readSnapshot_.clear();
  connection.writeSnapshot_.clear();
  // In the round trip that reads a read snapshot's COMMIT, if one waits. The
  // stamp's statement comes after the lock's: it sees the commit of the
  // writer that held the lock last.
  PGconn* conn = connection.conn_;
  PGresult* r = connection.pipelined(PgTrip::Other, "BEGIN", false, [&] {
    return sendQuery(conn, "BEGIN READ WRITE") && sendQuery(conn, timeout.c_str()) &&
                   sendQuery(conn, kWriteLockSql.c_str()) && sendQuery(conn, told.c_str()) &&
                   sendQuery(conn, kWriterStamp)
               ? 5
               : 0;
  });
  const bool locked = libpq().PQresultStatus(r) == PGRES_TUPLES_OK && libpq().PQntuples(r) == 1 &&
                      libpq().PQnfields(r) == 2;
  if (locked) {
    connection.writeSnapshot_.assign(libpq().PQgetvalue(r, 0, 0), size_t(libpq().PQgetlength(r, 0, 0)));
    connection.writeXid_ = std::strtoull(libpq().PQgetvalue(r, 0, 1), nullptr, 10);
    connection.writeBackend_ = libpq().PQbackendPID(conn);
  }
  const int rc = locked ? SQLITE_OK : connection.fail(r);
  libpq().PQclear(r);
  // The failure's code and words stay: a rollback that works changes neither.
  if (rc != SQLITE_OK && !connection.autocommit()) connection.exec("ROLLBACK");
  return rc;
}

WriteLockOwner writeLockOwner(PgConnection& connection) {
  // The activity's view is kept from its first read within a transaction:
  // dropped first, so that what the holder says now is read.
  libpq().PQclear(connection.run("SELECT pg_stat_clear_snapshot()"));
  PGresult* r = connection.run(
      (std::string("SELECT a.application_name FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                   "WHERE l.locktype = 'advisory' AND l.granted AND l.classid = 0 AND l.objsubid = 1 "
                   "AND l.objid = ") +
       kWriteLock + " AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())")
          .c_str());
  WriteLockOwner h;
  if (libpq().PQresultStatus(r) == PGRES_TUPLES_OK && libpq().PQntuples(r) == 1)
    h = ownerOfName({libpq().PQgetvalue(r, 0, 0), size_t(libpq().PQgetlength(r, 0, 0))});
  libpq().PQclear(r);
  return h;
}

int beginReadSnapshot(PgConnection& connection) {
  connection.readSnapshot_.clear();
  connection.beginDeferred_ = true;
  return SQLITE_OK;
}

void endReadSnapshot(PgConnection& connection) {
  connection.readSnapshot_.clear();
  if (std::exchange(connection.beginDeferred_, false)) return;  // nothing was sent
  connection.collectCommit();
  PGconn* conn = connection.conn_;
  // Ended on the server with the connection.
  if (libpq().PQstatus(conn) != CONNECTION_OK) {
    connection.open_ = false;
    return;
  }
  const PGTransactionStatusType status = libpq().PQtransactionStatus(conn);
  if (status != PQTRANS_INTRANS && status != PQTRANS_INERROR) return;
  // It wrote nothing: nothing to wait for but the answer, read with the
  // next round trip. A read that failed it leaves it to roll back.
  const char* end = status == PQTRANS_INTRANS ? "COMMIT" : "ROLLBACK";
  if (libpq().PQenterPipelineMode(conn)) {
    if (sendQuery(conn, end) && libpq().PQpipelineSync(conn)) {
      connection.commitUnread_ = true;
      return;
    }
    connection.toSync();
    libpq().PQexitPipelineMode(conn);
  }
  if (!connection.autocommit()) connection.exec(end);
}

std::string commitStamp(PgConnection& connection) {
  if (!connection.usable()) {
    connection.fail(nullptr);
    return {};
  }
  if (PGresult* failed = connection.beginNow()) {
    connection.fail(failed);
    libpq().PQclear(failed);
    return {};
  }
  if (connection.status() == PQTRANS_INTRANS) {
    if (!connection.readSnapshot_.empty()) return connection.readSnapshot_;
    if (!connection.writeSnapshot_.empty()) return connection.writeSnapshot_;
  }
  std::string stamp;
  if (!queryText(connection, "SELECT pg_current_snapshot()::text", stamp)) stamp.clear();
  return stamp;
}

int readSchemaVersion(PgConnection& connection, int64_t& version) {
  version = 0;
  // Sent as it stands: each thread that takes a connection over asks it once,
  // and preparing it would cost a round trip more each time.
  PGresult* r = connection.run("SELECT version FROM _schema", 0, nullptr);
  const bool read = libpq().PQresultStatus(r) == PGRES_TUPLES_OK;
  if (read && libpq().PQntuples(r) > 0) version = std::strtoll(libpq().PQgetvalue(r, 0, 0), nullptr, 10);
  const int rc = read ? SQLITE_OK : connection.fail(r);
  libpq().PQclear(r);
  return rc;
}

int writeSchemaVersion(PgConnection& connection, int64_t version) {
  return connection.exec("UPDATE _schema SET version = " + std::to_string(version), {SqlVerb::Update, "_schema"});
}

std::string sessionIdentity(PgConnection& connection) {
  std::string identity;
  if (!queryText(connection,
                 "SELECT pid || ':' || (extract(epoch FROM backend_start) * 1000000)::bigint "
                 "FROM pg_stat_activity WHERE pid = pg_backend_pid()",
                 identity))
    identity.clear();
  return identity;
}

bool sessionAlive(PgConnection& connection, const std::string& identity) {
  const size_t colon = identity.find(':');
  if (colon == std::string::npos) return false;
  const std::string pid = identity.substr(0, colon), start = identity.substr(colon + 1);
  // Within a transaction the activity's view is kept from its first read:
  // dropped first, so that a session gone since shows as gone.
  libpq().PQclear(connection.run("SELECT pg_stat_clear_snapshot()"));
  const char* values[] = {pid.c_str(), start.c_str()};
  PGresult* r = connection.run(
      "SELECT 1 FROM pg_stat_activity WHERE pid = $1::int "
      "AND (extract(epoch FROM backend_start) * 1000000)::bigint = $2::bigint",
      2, values);
  const bool alive = libpq().PQresultStatus(r) == PGRES_TUPLES_OK && libpq().PQntuples(r) == 1;
  libpq().PQclear(r);
  return alive;
}
