#include "platform/store/table_file.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/store/file_schema.h"
#include "platform/store/group_sums.h"
#include "platform/store/read_fault.h"
#include "platform/store/sql_result.h"
#include "platform/store/store_messages.h"

namespace {

// A walk reads a few records ahead at first and more the longer it goes, so
// a form reading one record pays for one and a report pays one query per
// five hundred records (the query and its snapshot cost about as much as
// reading a hundred records: a fifth of a walk at batches of 128).
constexpr int kFirstBatch = 4;
constexpr int kLargestBatch = 512;

// What a way of reading answers when it cannot serve (another way then
// does); apart from the failures' minus result codes.
constexpr int kNotServed = std::numeric_limits<int>::min();

const std::vector<KeyPart> kNoParts;
const std::string kNoCondition;

// failWalkReadForTests: the table whose walk read is to fail (looked at by
// every read, so an atomic), the reads left before it and its result code.
std::atomic<const TableDesc*> failingTable{nullptr};
std::mutex failingMutex;
int failingAfter = 0, failingCode = 0;

// " WHERE a AND b …", or nothing for no term.
std::string whereClause(const std::vector<std::string>& terms) {
  std::string sql;
  for (const std::string& t : terms) sql += (sql.empty() ? " WHERE " : " AND ") + t;
  return sql;
}

}  // namespace

void failWalkReadForTests(const TableDesc* table, int after, int code) {
  std::lock_guard lock(failingMutex);
  failingAfter = after;
  failingCode = code;
  failingTable.store(table);
}

TableFile::TableFile(const TableDesc& desc, void* record) : desc_(desc), record_(record) {}

namespace {

// The key values of a file's position and range, made when it is first
// opened or positioned: every thread has an object of every table (and of
// its second views) and opens a few, and making three records' worth for
// each cost a new thread more than opening the tables its window reads.
void makeKeyValues(size_t size, std::vector<char>& pos, std::vector<char>& low, std::vector<char>& high) {
  if (!pos.empty()) return;
  pos.resize(size);
  low.resize(size);
  high.resize(size);
}

// The values of the order's fields of record `from` into record `to`: all a
// read from a position looks at (the key set's terms bind those alone), so
// a row read costs a copy of its whole record less.
void copyOrderValues(const TableDesc& desc, const std::vector<KeyPart>& parts, const void* from, void* to) {
  for (const KeyPart& part : parts) {
    const FieldDesc& f = desc.fields[size_t(part.field)];
    copyFieldValue(from, f, to, f);
  }
}

}  // namespace

TableFile::~TableFile() { close(); }

std::string TableFile::displayName() const {
  if (!desc_.file.empty())
    return desc_.title.empty() ? std::string(desc_.label) : "«" + std::string(desc_.title) + "»";
  if (open_) return fileName_;
  return nameHook_ ? nameHook_() : std::string(desc_.label);
}

// ---- opening ------------------------------------------------------------------

Status TableFile::open() {
  if (open_) return Status::Ok;
  errorText_.clear();
  // Made on first use: every thread has a file of every table, most never opened.
  if (!sql_) sql_ = tableSql(desc_);
  std::string path;
  DatabaseKind kind = DatabaseKind::Main;
  if (desc_.file.empty()) {
    fileName_ = nameHook_ ? nameHook_() : std::string();
    while (!fileName_.empty() && fileName_.back() == ' ') fileName_.pop_back();
    if (fileName_.empty()) {
      setError(error_code::BadFileName);
      storeMessage(FrameworkMessage::OpenFailed, *this, errorText_);
      return Status::NotOpen;
    }
    std::error_code ec;
    path = std::filesystem::absolute(fileName_, ec).string();
    kind = isThrowawayFile(path) ? DatabaseKind::Throwaway : DatabaseKind::Scratch;
  } else {
    path = mainPath_.empty() ? mainDatabasePath() : mainPath_;
  }

  // A failure of the file itself is told once, naming the file: a window
  // opening ten tables of it shows one message, not ten.
  OpenResult result;
  db_ = kind == DatabaseKind::Throwaway ? Database::forThrowaway(path, *sql_, result)
                                        : Database::forThread(path, kind, result);
  if (!db_) {
    setError(result.code);
    if (firstNotice(path, Notice::OpenFailed))
      storeMessage(result.outcome == OpenOutcome::CreateFailed ? FrameworkMessage::CreateFailed
                                                               : FrameworkMessage::OpenFailed,
                   kind == DatabaseKind::Main ? path : displayName(), errorText_);
    return Status::NotOpen;
  }
  if (db_->readOnly() && firstNotice(path, Notice::ReadOnly))
    storeMessage(FrameworkMessage::OpenReadOnly, kind == DatabaseKind::Main ? path : displayName());
  if (!ensureSchema()) {
    db_.reset();
    return Status::NotOpen;
  }

  makeKeyValues(desc_.structSize, pos_, low_, high_);
  open_ = true;
  writes_ = db_->tableWrites(sql_->table);
  watchLink();
  insert_ = insertMany_ = update_ = delete_ = byId_ = nullptr;
  queued_.clear();
  queuedCount_ = 0;
  partialUpdates_.clear();
  queuedUpdates_.clear();
  byKey_.assign(desc_.keys.size(), nullptr);
  heldId_ = heldVersion_ = 0;
  imageValid_ = false;
  resetPosition();
  return Status::Ok;
}

void TableFile::close() {
  if (!open_) return;
  // Closing ends the file's stream mode, as the runtime's close does. Every
  // caller that keeps what it streamed flushes and checks before this; a
  // commit failing here (a way out that skipped the flush) is in the
  // developer's log (Database::failureCode).
  while (streams_ > 0) (void)flush();
  // A write asked for is never lost: a failure fails the transaction.
  if (!queuedIds_.empty()) (void)db_->writeQueued();
  db_->notQueued(this);
  open_ = false;
  insert_ = insertMany_ = update_ = delete_ = byId_ = nullptr;
  queued_.clear();
  queuedCount_ = 0;
  partialUpdates_.clear();
  queuedUpdates_.clear();
  imageValid_ = false;
  byKey_.clear();
  dropBatch();
  forgetKeySet();
  stamped_ = false;
  linkedValues_.reset();
  writes_ = nullptr;
  watched_.clear();
  std::string path = db_->path();
  bool scratch = db_->kind() != DatabaseKind::Main;
  db_.reset();
  // A work file is used once; its connection goes with its last user.
  if (scratch) releaseThreadDatabase(path);
}

namespace {

// A sum over a range goes through the key when the range holds less than
// this share (one in so many) of the table's records.
constexpr int64_t kKeySumShare = 10;

// What a table looks like in the file compared with its declaration.
struct Inspection {
  bool exists = false;
  std::vector<int> badKeys;               // missing or declared otherwise
  std::vector<std::string> strayIndexes;  // indexes no key declares
  std::vector<int> missingColumns;        // fields added since the file was made
  bool clean() const { return exists && badKeys.empty() && strayIndexes.empty() && missingColumns.empty(); }
};

bool inspect(Database& db, const TableSql& sql, const TableDesc& desc, Inspection& out) {
  out = Inspection{};
  Database::TableShape shape;
  if (!db.readTableShape(sql.label, shape)) return false;
  out.exists = shape.exists;
  if (!out.exists) return true;
  std::map<std::string, std::string>& indexes = shape.indexes;
  for (size_t k = 0; k < sql.indexNames.size(); ++k) {
    auto it = indexes.find(sql.indexNames[k]);
    if (it == indexes.end() || it->second != sql.createIndex[k]) out.badKeys.push_back(int(k));
    if (it != indexes.end()) indexes.erase(it);
  }
  for (auto& [name, text] : indexes) out.strayIndexes.push_back(name);
  for (size_t f = 0; f < desc.fields.size(); ++f)
    if (std::find(shape.columns.begin(), shape.columns.end(), desc.fields[f].name) == shape.columns.end())
      out.missingColumns.push_back(int(f));
  return true;
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

bool TableFile::ensureSchema() {
  if (db_->checkedTables.count(sql_->label)) return true;
  Database& db = *db_;
  if (db.schemaKnownGood(sql_->label)) {
    db.checkedTables.insert(sql_->label);
    return true;
  }
  Inspection look;
  if (!inspect(db, *sql_, desc_, look)) {
    setError(db.failureCode(db.errorCode(), sql_->label));
    storeMessage(FrameworkMessage::OpenFailed, *this, errorText_);
    return false;
  }
  if (look.clean()) {
    db.checkedTables.insert(sql_->label);
    db.noteSchemaGood(sql_->label);
    return true;
  }
  // Told before the rebuild takes the write lock, so no other writer waits
  // on the user reading the message.
  bool damaged = look.exists && !look.badKeys.empty();
  if (damaged) storeMessage(FrameworkMessage::KeyDamaged, *this);

  if (db.readOnly()) {
    setError(statusCode(Status::ReadOnly));
    // A table the file does not hold yet (tables are made on first use) is
    // shown empty: nothing can be added to a file that is only read, and a
    // window that opens many tables tells nothing of each.
    const std::string create = "CREATE TABLE ", made = sql_->createTable(db.dialect());
    if (!look.exists && made.compare(0, create.size(), create) == 0 &&
        db.exec("CREATE TEMP TABLE " + made.substr(create.size()),
                {.verb = SqlVerb::Schema, .sessionOnly = true}) == kSqlOk) {
      db.checkedTables.insert(sql_->label);
      return true;
    }
    if (!look.exists || !look.missingColumns.empty()) {
      storeMessage(look.exists ? FrameworkMessage::OpenFailed : FrameworkMessage::CreateFailed, *this,
                   errorText_);
      return false;
    }
    // The records can still be read, if more slowly.
    if (damaged) storeMessage(FrameworkMessage::RebuildFailed, *this, errorText_);
    db.checkedTables.insert(sql_->label);
    return true;
  }

  int code = 0;
  if (Status s = db.begin(kWriteWait, &code); s != Status::Ok) {
    setError(code);
    storeMessage(look.exists ? FrameworkMessage::OpenFailed : FrameworkMessage::CreateFailed, *this,
                 errorText_);
    return false;
  }
  // Another thread or copy of the program may have done it meanwhile.
  if (!inspect(db, *sql_, desc_, look)) {
    setError(db.failureCode(db.errorCode(), sql_->label));
    db.rollback();
    storeMessage(FrameworkMessage::OpenFailed, *this, errorText_);
    return false;
  }
  int keyError = 0;  // a damaged key that could not be built again
  if (!look.exists) {
    bool ok = db.exec(sql_->createTable(db.dialect()), {SqlVerb::Schema}) == kSqlOk;
    for (size_t k = 0; ok && k < sql_->createIndex.size(); ++k) ok = db.exec(sql_->createIndex[k], {SqlVerb::Schema}) == kSqlOk;
    if (ok && db.schemaVersion() == 0) ok = setSchemaVersion(db, kSchemaVersion) == kSqlOk;
    if (!ok) {
      setError(db.failureCode(db.errorCode(), sql_->label));
      db.rollback();
      storeMessage(FrameworkMessage::CreateFailed, *this, errorText_);
      return false;
    }
  } else {
    bool ok = true;
    for (int f : look.missingColumns)
      ok = ok && db.exec("ALTER TABLE " + sql_->table + " ADD COLUMN " +
                         sql_->columnDefinition(db.dialect(), size_t(f)),
                         {SqlVerb::Schema}) == kSqlOk;
    for (const std::string& name : look.strayIndexes)
      ok = ok && db.exec("DROP INDEX " + quoted(name), {SqlVerb::Schema}) == kSqlOk;
    if (!ok) {
      setError(db.failureCode(db.errorCode(), sql_->label));
      db.rollback();
      storeMessage(FrameworkMessage::OpenFailed, *this, errorText_);
      return false;
    }
    for (int k : look.badKeys) {
      db.exec("DROP INDEX IF EXISTS " + quoted(sql_->indexNames[k]), {SqlVerb::Schema});
      // A key that cannot be built (records repeating a unique key) is left
      // out; the others still are built.
      if (db.exec("SAVEPOINT key") != kSqlOk) continue;
      if (int rc = db.exec(sql_->createIndex[k], {SqlVerb::Schema}); rc != kSqlOk) {
        keyError = db.failureCode(db.errorCode(), sql_->indexNames[k]);
        db.exec("ROLLBACK TO key");
      }
      db.exec("RELEASE key");
    }
    if (keyError) storeMessage(FrameworkMessage::RebuildFailed, *this, errorCodeText(keyError));
  }
  if (Status s = db.commit(&code); s != Status::Ok) {
    setError(code);
    storeMessage(look.exists ? FrameworkMessage::OpenFailed : FrameworkMessage::CreateFailed, *this,
                 errorText_);
    return false;
  }
  db.checkedTables.insert(sql_->label);
  if (!keyError) db.noteSchemaGood(sql_->label);
  return true;
}

// A key found damaged while in use: told, rebuilt from the records.
bool TableFile::rebuildKeys(bool reportDamage) {
  if (reportDamage) storeMessage(FrameworkMessage::KeyDamaged, *this);
  dropBatch();
  Database& db = *db_;
  if (db.readOnly()) {
    storeMessage(FrameworkMessage::RebuildFailed, *this, statusText(Status::ReadOnly));
    return false;
  }
  int lastResult = kSqlOk;
  auto rebuild = [&](bool unlinkDamaged) -> bool {
    int code = 0;
    if (db.begin(kWriteWait, &code) != Status::Ok) {
      setError(code);
      return false;
    }
    bool ok = true;
    if (unlinkDamaged) {
      // Dropping an index walks its pages to free them, which fails on the
      // damaged ones: they are taken out of the schema instead.
      ok = unlinkIndexes(db, sql_->indexNames) == kSqlOk;
    }
    for (size_t k = 0; ok && k < sql_->indexNames.size(); ++k)
      ok = db.exec("DROP INDEX IF EXISTS " + quoted(sql_->indexNames[k]), {SqlVerb::Schema}) == kSqlOk &&
           db.exec(sql_->createIndex[k], {SqlVerb::Schema}) == kSqlOk;
    if (!ok) {
      lastResult = db.errorCode();
      setError(db.failureCode(lastResult, sql_->label));
      db.rollback();
      return false;
    }
    if (db.commit(&code) == Status::Ok) return true;
    setError(code);
    return false;
  };
  if (rebuild(false)) return true;
  if (statusOfSqlite(lastResult) == Status::BadKey) {
    if (rebuild(true)) {
      // Gives the pages of the damaged indexes back; not possible inside a
      // transaction, and harmless to skip.
      if (db.depth() == 0) db.exec("VACUUM");
      return true;
    }
  }
  storeMessage(FrameworkMessage::RebuildFailed, *this, errorText_);
  return false;
}

Status TableFile::ensureOpen() {
  if (!open_) {
    setError(statusCode(Status::NotOpen));
    return Status::NotOpen;
  }
  // What the thread queued is written before anything reads past it.
  if (db_->hasQueued()) {
    int code = 0;
    if (Status s = db_->writeQueued(&code); s != Status::Ok) {
      setError(code ? code : statusCode(s));
      return s;
    }
  }
  return Status::Ok;
}

void TableFile::setError(int code) {
  errorCode_ = code;
  errorText_ = errorCodeText(code);
}

Status TableFile::fail(Status s) {
  setError(statusCode(s));
  return s;
}

Status TableFile::failSqlite(int rc) {
  Status s = statusOfSqlite(rc);
  if (s == Status::Ok) s = Status::Failed;
  if (!db_) return fail(s);
  duplicateKey_ = s == Status::DuplicateKey ? findDuplicateKey(db_->sqliteMessage()) : -1;
  // A repeated key is the user's to hear about (by the key's description),
  // not the developer's.
  if (s == Status::DuplicateKey) return fail(s);
  setError(db_->failureCode(rc, sql_->label));
  return s;
}

int TableFile::findDuplicateKey(const std::string& message) const {
  // A server names the key's index: 'duplicate key value violates unique
  // constraint "Shet.k1"'.
  static const std::string kServerSays = "unique constraint \"";
  if (size_t named = message.find(kServerSays); named != std::string::npos) {
    named += kServerSays.size();
    const std::string index = message.substr(named, message.find('"', named) - named);
    for (size_t k = 0; k < sql_->indexNames.size(); ++k)
      if (sql_->indexNames[k] == index && desc_.keys[k].kind != KeyKind::Duplicates) return int(k);
    return -1;
  }
  // The file names the key's columns: "UNIQUE constraint failed: Shet.YEAR, Shet.NOMER"
  size_t at = message.find(": ");
  if (at == std::string::npos) return -1;
  std::vector<std::string> columns;
  std::string rest = message.substr(at + 2);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find(", ", start);
    std::string item = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t dot = item.rfind('.');
    columns.push_back(dot == std::string::npos ? item : item.substr(dot + 1));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  for (size_t k = 0; k < desc_.keys.size(); ++k) {
    const KeyDesc& key = desc_.keys[k];
    if (key.kind == KeyKind::Duplicates || key.parts.size() != columns.size()) continue;
    bool same = true;
    for (size_t i = 0; same && i < columns.size(); ++i)
      same = desc_.fields[key.parts[i].field].name == columns[i];
    if (same) return int(k);
  }
  return -1;
}

// ---- orders and positions --------------------------------------------------------

const std::vector<KeyPart>& TableFile::orderParts() const {
  return orderKey_ >= 0 ? desc_.keys[orderKey_].parts : fieldOrder_;
}

bool TableFile::orderUnique() const {
  return orderKey_ >= 0 && desc_.keys[orderKey_].kind != KeyKind::Duplicates;
}

const std::string& TableFile::orderCondition() const {
  return orderKey_ >= 0 ? sql_->keyCondition[orderKey_] : kNoCondition;
}

void TableFile::setOrder(int key) {
  orderKey_ = key >= 0 && size_t(key) < desc_.keys.size() ? key : -1;
  fieldOrder_.clear();
  clearRange();
}

void TableFile::setFieldOrder(std::vector<KeyPart> fields) {
  orderKey_ = -1;
  fieldOrder_ = std::move(fields);
  clearRange();
}

void TableFile::resetPosition() {
  cursor_ = Cursor::Unset;
  posId_ = 0;
  batchSize_ = 0;
  dropBatch();
}

void TableFile::positionAtBuffer() {
  resetPosition();
  if (orderParts().empty()) return;
  makeKeyValues(desc_.structSize, pos_, low_, high_);
  std::memcpy(pos_.data(), record_, desc_.structSize);
  cursor_ = Cursor::Values;
}

void TableFile::setRange(int fixed, const void* low, const void* high) {
  resetPosition();
  rangeFixed_ = std::clamp(fixed, 0, int(orderParts().size()));
  makeKeyValues(desc_.structSize, pos_, low_, high_);
  std::memcpy(low_.data(), low ? low : record_, desc_.structSize);
  rangeLow_ = rangeHigh_ = high != nullptr && size_t(rangeFixed_) < orderParts().size();
  if (rangeHigh_) std::memcpy(high_.data(), high, desc_.structSize);
  forgetKeySet();
}

void TableFile::clearRange() {
  rangeFixed_ = 0;
  rangeLow_ = rangeHigh_ = false;
  resetPosition();
  forgetKeySet();
}

void TableFile::setLink(Link link) {
  link_ = std::move(link);
  linkSql_ = link_.partner ? tableSql(*link_.partner) : nullptr;
  resetPosition();
  forgetKeySet();
  watchLink();
}

void TableFile::watchLink() {
  if (!linkSql_ || !db_) return;
  const WriteCount* partner = db_->tableWrites(linkSql_->table);
  if (partner != writes_ && std::find(watched_.begin(), watched_.end(), partner) == watched_.end())
    watched_.push_back(partner);
}

void TableFile::forgetKeySet() {
  orderSorts_ = false;
  keySet_.reset();
  keyBatchCount_ = 0;
}

TablePosition TableFile::position() const {
  TablePosition p;
  p.key = orderKey_;
  p.fields = fieldOrder_;
  p.positioned = cursor_ != Cursor::Unset;
  p.values = pos_;
  p.id = cursor_ == Cursor::Values ? 0 : posId_;
  p.version = p.id != 0 && p.id == heldId_ ? heldVersion_ : 0;
  return p;
}

void TableFile::positionInto(TablePosition& p) const {
  p.key = orderKey_;
  p.fields = fieldOrder_;
  p.positioned = cursor_ != Cursor::Unset;
  p.id = cursor_ == Cursor::Values ? 0 : posId_;
  p.version = p.id != 0 && p.id == heldId_ ? heldVersion_ : 0;
  if (p.values.size() != pos_.size()) p.values = pos_;
  else copyOrderValues(desc_, orderParts(), pos_.data(), p.values.data());
}

void TableFile::restorePosition(const TablePosition& p, bool inclusive) {
  if (p.key != orderKey_ || p.fields.size() != fieldOrder_.size() ||
      !std::equal(p.fields.begin(), p.fields.end(), fieldOrder_.begin(),
                  [](const KeyPart& a, const KeyPart& b) {
                    return a.field == b.field && a.descending == b.descending;
                  })) {
    if (p.key >= 0) setOrder(p.key);
    else setFieldOrder(p.fields);
  }
  resetPosition();
  makeKeyValues(desc_.structSize, pos_, low_, high_);
  if (!p.positioned || p.values.size() != pos_.size()) return;
  pos_ = p.values;
  posId_ = p.id;
  // A position taken from given values (no record) is always inclusive.
  cursor_ = inclusive || p.id == 0 ? Cursor::AtOrAfter : Cursor::At;
}

Status TableFile::next() { return read(+1); }
Status TableFile::previous() { return read(-1); }

Status TableFile::read(int direction) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (failingTable.load(std::memory_order_relaxed) == &desc_) {
    std::unique_lock lock(failingMutex);
    if (failingTable.load() == &desc_ && failingAfter-- == 0) {
      failingTable.store(nullptr);
      const int code = failingCode;
      lock.unlock();
      dropBatch();
      return failSqlite(code);
    }
  }
  if (batchNext_ < batchCount_ && batchDirection_ == direction && db_->unchangedSince(stamp_, writes_) &&
      watchedUnchanged()) {
    take(batchNext_++);
    return Status::Ok;
  }
  // Past the last row of a batch that ran to the end: a walk to the end of
  // a short list (a drop list's items, a document's lines) costs its rows'
  // query alone, where asking for more cost a statement, on a server a
  // round trip, that finds nothing.
  if (batchEnded_ && batchNext_ == batchCount_ && batchCount_ > 0 && batchDirection_ == direction &&
      db_->unchangedSince(stamp_, writes_) && watchedUnchanged())
    return fail(Status::EndOfFile);
  dropBatch();
  for (int attempt = 0;; ++attempt) {
    int n = fillBatch(direction);
    if (n > 0) {
      take(batchNext_++);
      return Status::Ok;
    }
    if (n == 0) return fail(Status::EndOfFile);
    Status s = statusOfSqlite(-n);
    if (s == Status::BadKey && attempt == 0 && rebuildKeys(true)) continue;
    return failSqlite(-n);
  }
}

void TableFile::watchAlso(const TableFile& other) {
  if (other.writes_ && other.writes_ != writes_ &&
      std::find(watched_.begin(), watched_.end(), other.writes_) == watched_.end())
    watched_.push_back(other.writes_);
}

void TableFile::stampWatched() {
  watchedSeen_.resize(watched_.size());
  for (size_t i = 0; i < watched_.size(); ++i) watchedSeen_[i] = watched_[i]->load(std::memory_order_acquire);
}

bool TableFile::watchedUnchanged() const {
  for (size_t i = 0; i < watched_.size(); ++i)
    if (watched_[i]->load(std::memory_order_acquire) != watchedSeen_[i]) return false;
  return true;
}

void TableFile::take(int slot) {
  const char* row = batch_.data() + size_t(slot) * desc_.structSize;
  std::memcpy(record_, row, desc_.structSize);
  copyOrderValues(desc_, orderParts(), row, pos_.data());
  posId_ = heldId_ = batchIds_[slot];
  heldVersion_ = batchVersions_[slot];
  cursor_ = Cursor::At;
  keepImage();
}

void TableFile::keepImage() {
  image_.assign(static_cast<const char*>(record_), static_cast<const char*>(record_) + desc_.structSize);
  imageValid_ = true;
  imageRollbacks_ = db_ ? db_->rollbacks() : 0;
}

void TableFile::bindParam(SqlStatement* st, int index, const Param& p, int limit) {
  switch (p.source) {
    case Param::Position: bindField(st, index, pos_.data(), sql_->columns[p.field]); break;
    case Param::Low: bindField(st, index, low_.data(), sql_->columns[p.field]); break;
    case Param::High: bindField(st, index, high_.data(), sql_->columns[p.field]); break;
    case Param::Id: st->bindInt64(index, posId_); break;
    case Param::Limit: st->bindInt64(index, limit); break;
    case Param::Linked: st->bindInt64(index, link_.values[size_t(p.field)].value_or(0)); break;
    case Param::LinkedValues: ValueList::bind(db_->connection().engine(), st, index, *linkedValues_); break;
  }
}

// Runs one read-ahead query into the batch; the rows it gave, or minus the
// SQLite result code of a failure.
int TableFile::runBatchQuery(const std::string& sql, const std::vector<Param>& params, int room) {
  SqlStatement* st = db_->statement(sql);
  if (!st) return -db_->errorCode();
  StatementUse use(st);
  for (size_t i = 0; i < params.size(); ++i) bindParam(st, int(i) + 1, params[i], room);
  int got = 0, rc = kSqlDone;
  while (got < room && (rc = st->step()) == kSqlRow) {
    int slot = batchCount_ + got;
    readBatchRecord(st, batch_.data() + size_t(slot) * desc_.structSize);
    batchIds_[slot] = st->columnInt64(0);
    batchVersions_[slot] = st->columnInt64(1);
    ++got;
  }
  if (got < room && rc != kSqlDone) return -rc;
  batchCount_ += got;
  // A field order that makes SQLite sort the table, or scan it whole, is
  // read from a key set from now on.
  if (db_->sortedOrScanned(st) && orderKey_ < 0 && !fieldOrder_.empty()) orderSorts_ = true;
  return got;
}

int TableFile::fillBatch(int direction) {
  if (readAhead_ > 0) batchSize_ = std::min(readAhead_, kLargestBatch);
  else batchSize_ = batchSize_ ? std::min(batchSize_ * 2, kLargestBatch) : kFirstBatch;
  readAhead_ = 0;
  if (batchIds_.size() < size_t(batchSize_)) {
    batch_.resize(size_t(batchSize_) * desc_.structSize);
    batchIds_.resize(size_t(batchSize_));
    batchVersions_.resize(size_t(batchSize_));
    batchPlaces_.resize(size_t(batchSize_));
  }
  batchDirection_ = direction;
  batchCount_ = batchNext_ = 0;
  ++readAheadNumber_;
  // What the reader reads besides shares the snapshot of the records.
  std::optional<ReadSnapshot> snapshot;
  if (readAheadHook_ || linkSql_) snapshot.emplace(*db_);
  if (int rc = readLinkedValues(); rc != kSqlOk) return -rc;
  int n = fillRows(direction);
  if (n > 0 && readAheadHook_) readAheadHook_(n);
  return n;
}

int TableFile::fillRows(int direction) {
  // The first page of an order SQLite sorts comes from a query all the same:
  // ordering every record is for reading on.
  if (orderSorts_ && (keySet_ || cursor_ != Cursor::Unset)) {
    int n = fillFromKeySet(direction);
    if (n != kNotServed) return n;
    batchCount_ = 0;
  }
  keyBatchCount_ = 0;
  return fillFromQuery(direction);
}

// A term only tested: given the position's equals on the same columns,
// SQLite would otherwise seek by the range's bounds and sort what it found.
void TableFile::rangeTerms(std::vector<std::string>& terms, std::vector<Param>& params, Bound implied,
                           RangeUse use) const {
  linkTerm(terms, params);
  const std::vector<KeyPart>& parts = orderParts();
  if (parts.empty()) return;
  const auto& cols = sql_->columnNames;
  auto column = [&](int field) {
    return use == RangeUse::Test ? db_->dialect().tested(cols[field]) : cols[field];
  };
  for (int i = 0; i < rangeFixed_; ++i) {
    terms.push_back(column(parts[i].field) + "=?");
    params.push_back({Param::Low, parts[i].field});
  }
  if (rangeLow_) {
    if (implied != Bound::Low) {
      terms.push_back(column(parts[rangeFixed_].field) + ">=?");
      params.push_back({Param::Low, parts[rangeFixed_].field});
    }
    if (implied != Bound::High) {
      terms.push_back(column(parts[rangeFixed_].field) + "<=?");
      params.push_back({Param::High, parts[rangeFixed_].field});
    }
  }
}

// The range's bound on the side a read ahead starts from, when the position
// lies within it: the position's own term then implies that bound. Given
// both, SQLite may seek by the range's and pass again over every record the
// walk has read, a read ahead costing more the further the walk has come.
TableFile::Bound TableFile::boundAtPosition(int direction) const {
  if (cursor_ == Cursor::Unset || !rangeLow_) return Bound::None;
  const KeyPart& part = orderParts()[size_t(rangeFixed_)];
  const bool rising = part.descending == (direction < 0);  // the values read grow
  const std::optional<int> order =
      compareField(pos_.data(), rising ? low_.data() : high_.data(), sql_->columns[part.field]);
  if (!order) return Bound::None;
  if (rising) return *order >= 0 ? Bound::Low : Bound::None;
  return *order <= 0 ? Bound::High : Bound::None;
}

// field IN (the partners' values, as read last): SQLite would otherwise
// look every partner up again for each query, a read ahead costing as much
// as the partners are many however few records it reads.
void TableFile::linkTerm(std::vector<std::string>& terms, std::vector<Param>& params) const {
  if (!linkSql_) return;
  terms.push_back(db_->dialect().amongValues(sql_->columnNames[size_t(link_.field)]));
  params.push_back({Param::LinkedValues, 0});
}

// SELECT link FROM partner WHERE c0=? AND c1 IN (every value) …: a component
// without a value runs over the values its key holds, each found by a seek
// in the key (the earlier given components fixed), so that SQLite still
// reads the partners by the key's later components.
std::string TableFile::partnersQuery(std::vector<Param>& params) const {
  const TableSql& p = *linkSql_;
  const KeyDesc& key = link_.partner->keys[size_t(link_.key)];
  const size_t given = std::min(link_.values.size(), key.parts.size());
  size_t last = 0;  // past the last component with a value
  for (size_t i = 0; i < given; ++i)
    if (link_.values[i]) last = i + 1;
  const std::string& condition = p.keyCondition[size_t(link_.key)];
  // The query's terms, and those of a seek: the partial key's condition and
  // the components given before it.
  std::vector<std::string> terms, earlier;
  if (!condition.empty()) terms.push_back(condition);
  earlier = terms;
  std::vector<Param> earlierParams;
  for (size_t i = 0; i < last; ++i) {
    const std::string& c = p.columnNames[size_t(key.parts[i].field)];
    if (link_.values[i]) {
      terms.push_back(c + "=?");
      params.push_back({Param::Linked, int(i)});
      earlier.push_back(c + "=?");
      earlierParams.push_back({Param::Linked, int(i)});
      continue;
    }
    std::vector<std::string> above = earlier;
    above.push_back(c + ">x");
    terms.push_back(c + " IN (WITH RECURSIVE v(x) AS (SELECT min(" + c + ") FROM " + p.table +
                    whereClause(earlier) + " UNION ALL SELECT (SELECT min(" + c + ") FROM " + p.table +
                    whereClause(above) + ") FROM v WHERE x IS NOT NULL) SELECT x FROM v)");
    params.insert(params.end(), earlierParams.begin(), earlierParams.end());
    params.insert(params.end(), earlierParams.begin(), earlierParams.end());
  }
  return "SELECT " + p.columnNames[size_t(link_.link)] + " FROM " + p.table + whereClause(terms);
}

// The partners' values are read again only when the partner may have
// changed: a list's reload runs several queries, each of which would
// otherwise read them all, and builds its view anew.
int TableFile::readLinkedValues() {
  if (!linkSql_) return kSqlOk;
  std::vector<Param> params;
  const std::string sql = partnersQuery(params);
  std::string key = sql;
  for (const std::optional<int64_t>& v : link_.values) key += v ? "," + std::to_string(*v) : ",*";
  const WriteCount* partner = db_->tableWrites(linkSql_->table);
  if ((linkedValues_ = db_->kept(key, partner))) return kSqlOk;
  ReadSnapshot snapshot(*db_);
  Database::Stamp stamp = db_->stamp(partner);
  SqlStatement* st = db_->statement(sql);
  if (!st) return db_->errorCode();
  StatementUse use(st);
  for (size_t i = 0; i < params.size(); ++i) bindParam(st, int(i) + 1, params[i], 0);
  const ColumnPlan& linked = linkSql_->columns[size_t(link_.link)];
  ValueList list(db_->connection().engine(), sql_->columns[size_t(link_.field)]);
  int rc;
  while ((rc = st->step()) == kSqlRow) list.add(st, 0, linked);
  if (rc != kSqlDone) return rc;
  auto values = std::make_shared<std::string>(list.finish());
  db_->sealStamp(stamp);
  db_->keep(key, values, stamp);
  linkedValues_ = std::move(values);
  return kSqlOk;
}

int TableFile::fillFromQuery(int direction) {
  // Taken before reading: a commit between the two makes the batch look
  // stale, never the other way round. Sealed after reading, with the version
  // of the file the reads saw.
  stamp_ = db_->stamp(writes_);
  stampWatched();
  stamped_ = true;
  struct Seal {
    TableFile& file;
    ~Seal() { file.db_->sealStamp(file.stamp_); }
  };

  const bool back = direction < 0;
  const std::vector<KeyPart>& parts = orderParts();
  const std::string& condition = orderCondition();
  const auto& cols = sql_->columnNames;
  const bool byId = parts.empty();
  const bool unique = orderUnique();
  std::vector<Param> params;
  std::string sql;
  const std::string select = "SELECT " + batchSelect() + " FROM " + sql_->table;

  // After a record of a key with duplicates come the rest of the records
  // with its values, in file order, then those after its values. Where the
  // key's free components run the way the file position does, that is one
  // order, read on from (components, _id) by one statement; otherwise two
  // queries, read in one snapshot (sealed before it ends): they see the
  // file as one, and take its read lock once.
  const bool afterRecord = !byId && !unique && (cursor_ == Cursor::At || cursor_ == Cursor::AtOrAfter);
  bool withId = afterRecord;
  for (size_t i = size_t(rangeFixed_); withId && i < parts.size(); ++i) withId = !parts[i].descending;
  const bool twoQueries = afterRecord && !withId;
  std::optional<ReadSnapshot> snapshot;
  if (twoQueries) snapshot.emplace(*db_);
  Seal seal{*this};
  if (twoQueries) {
    sql = select + " WHERE ";
    if (!condition.empty()) sql += condition + " AND ";
    // The range's terms too: a position outside it (a list's row before its
    // period changed) has its equals outside it. Tested only: SQLite seeks
    // by the position's equals, in file order, whatever the range.
    std::vector<std::string> limits;
    rangeTerms(limits, params, Bound::None, RangeUse::Test);
    for (const std::string& t : limits) sql += t + " AND ";
    for (const KeyPart& p : parts) {
      sql += cols[p.field] + "=? AND ";
      params.push_back({Param::Position, p.field});
    }
    sql += "_id";
    sql += back ? "<" : ">";
    if (cursor_ == Cursor::AtOrAfter) sql += "=";
    sql += "? ORDER BY _id";
    sql += back ? " DESC" : "";
    sql += " LIMIT ?";
    params.push_back({Param::Id, 0});
    params.push_back({Param::Limit, 0});
    int n = runBatchQuery(sql, params, batchSize_);
    if (n < 0) return n;
  }
  if (batchCount_ >= batchSize_) return batchCount_;

  // The records after the position's key values (or the first ones).
  sql = select;
  params.clear();
  std::vector<std::string> terms;
  if (!condition.empty()) terms.push_back(condition);
  rangeTerms(terms, params, byId ? Bound::None : boundAtPosition(direction));
  const int fixed = byId ? 0 : rangeFixed_;
  if (cursor_ != Cursor::Unset) {
    if (byId) {
      if (cursor_ != Cursor::Values) {
        std::string t = back ? "_id<" : "_id>";
        if (cursor_ == Cursor::AtOrAfter) t += "=";
        terms.push_back(t + "?");
        params.push_back({Param::Id, 0});
      }
    } else {
      // Strict after a record of a key with duplicates (its equals came
      // above); inclusive from values, or at a restored position of a
      // unique key.
      bool inclusive = cursor_ == Cursor::Values || (cursor_ == Cursor::AtOrAfter && unique);
      if (withId) {
        // (free components…, _id) beyond the record's: its equals after it
        // and the records after its values, all in the key's order.
        std::string lhs, rhs;
        for (size_t i = fixed; i < parts.size(); ++i) {
          lhs += cols[parts[i].field] + ",";
          rhs += "?,";
          params.push_back({Param::Position, parts[i].field});
        }
        params.push_back({Param::Id, 0});
        const bool tuple = parts.size() > size_t(fixed);
        terms.push_back((tuple ? "(" + lhs + "_id)" : "_id") + (back ? "<" : ">") +
                        (cursor_ == Cursor::AtOrAfter ? "=" : "") + (tuple ? "(" + rhs + "?)" : "?"));
      } else if (size_t(fixed) == parts.size()) {
        if (!inclusive) return batchCount_;  // nothing lies after the last equal record
      } else {
        auto op = [&](size_t i) { return parts[i].descending != back ? '<' : '>'; };
        bool uniform = true;
        for (size_t i = fixed + 1; i < parts.size(); ++i) uniform = uniform && op(i) == op(fixed);
        std::string t;
        if (uniform) {
          std::string lhs, rhs;
          for (size_t i = fixed; i < parts.size(); ++i) {
            lhs += (i > size_t(fixed) ? "," : "") + cols[parts[i].field];
            rhs += i > size_t(fixed) ? ",?" : "?";
            params.push_back({Param::Position, parts[i].field});
          }
          bool tuple = parts.size() - fixed > 1;
          t = (tuple ? "(" + lhs + ")" : lhs) + op(fixed) + (inclusive ? "=" : "") +
              (tuple ? "(" + rhs + ")" : rhs);
        } else {
          // Mixed directions: a op v OR (a = v AND (b op w OR (b = w AND …))),
          // after a bound on a alone that the condition implies: it lets
          // SQLite start in the key at v instead of filtering from its start.
          const std::string& first = cols[parts[fixed].field];
          t = first + op(fixed) + "=? AND ";
          params.push_back({Param::Position, parts[fixed].field});
          std::string close;
          for (size_t i = fixed; i < parts.size(); ++i) {
            const std::string& c = cols[parts[i].field];
            bool last = i + 1 == parts.size();
            t += "(" + c + op(i) + (last && inclusive ? "=" : "") + "?";
            params.push_back({Param::Position, parts[i].field});
            if (!last) {
              t += " OR (" + c + "=? AND ";
              params.push_back({Param::Position, parts[i].field});
              close += "))";
            } else {
              t += ")";
            }
          }
          t += close;
        }
        terms.push_back(t);
      }
    }
  }
  for (size_t i = 0; i < terms.size(); ++i) sql += (i ? " AND " : " WHERE ") + terms[i];
  sql += " ORDER BY ";
  for (const KeyPart& p : parts) sql += cols[p.field] + (p.descending != back ? " DESC," : ",");
  if (!unique || byId) sql += back ? "_id DESC," : "_id,";
  sql.pop_back();
  sql += " LIMIT ?";
  params.push_back({Param::Limit, 0});
  int n = runBatchQuery(sql, params, batchSize_ - batchCount_);
  if (n < 0) return n;
  batchEnded_ = batchCount_ < batchSize_;
  return batchCount_;
}

// ---- orders SQLite sorts ----------------------------------------------------------
//
// A field order that no key holds makes SQLite sort the table for every read
// ahead. Once that is seen, the view reads the file positions of all its
// records in order once (the key set) and reads ahead by position from it,
// for as long as the file stays the version the key set was read from.

bool TableFile::readKeySet() {
  if (readLinkedValues() != kSqlOk) return false;
  std::vector<std::string> terms;
  std::vector<Param> params;
  rangeTerms(terms, params);
  std::string sql = "SELECT _id FROM " + sql_->table;
  for (size_t i = 0; i < terms.size(); ++i) sql += (i ? " AND " : " WHERE ") + terms[i];
  sql += " ORDER BY ";
  for (const KeyPart& p : fieldOrder_) sql += sql_->columnNames[p.field] + (p.descending ? " DESC," : ",");
  sql += "_id";
  SqlStatement* st = db_->statement(sql);
  if (!st) return false;
  auto keys = std::make_unique<KeySet>();
  keys->stamp = db_->stamp(writes_);
  {
    StatementUse use(st);
    for (size_t i = 0; i < params.size(); ++i) bindParam(st, int(i) + 1, params[i], 0);
    int rc;
    while ((rc = st->step()) == kSqlRow) keys->ids.push_back(st->columnInt64(0));
    if (rc != kSqlDone) return false;
  }
  db_->sealStamp(keys->stamp);
  keySet_ = std::move(keys);
  keyBatchCount_ = 0;
  return true;
}

// How the record at `place` of the key set compares with the position in
// the order: below, equal or above 0 as it comes before, with or after it;
// `withId` breaks ties of the fields by file position. kNotServed when the
// record is gone.
int TableFile::compareWithPosition(size_t place, bool withId) {
  std::string sql = "SELECT CASE";
  for (const KeyPart& p : fieldOrder_) {
    const std::string& c = sql_->columnNames[p.field];
    sql += p.descending ? " WHEN " + c + ">? THEN -1 WHEN " + c + "<? THEN 1"
                        : " WHEN " + c + "<? THEN -1 WHEN " + c + ">? THEN 1";
  }
  sql += " ELSE 0 END FROM " + sql_->table + " WHERE _id=?";
  SqlStatement* st = db_->statement(sql);
  if (!st) return kNotServed;
  StatementUse use(st);
  int index = 1;
  for (const KeyPart& p : fieldOrder_) {
    bindField(st, index++, pos_.data(), sql_->columns[p.field]);
    bindField(st, index++, pos_.data(), sql_->columns[p.field]);
  }
  int64_t id = keySet_->ids[place];
  st->bindInt64(index, id);
  if (st->step() != kSqlRow) return kNotServed;
  int c = int(st->columnInt64(0));
  if (c == 0 && withId) c = id < posId_ ? -1 : id > posId_ ? 1 : 0;
  return c;
}

// The place in the key set the read ahead starts from; -1 or the key set's
// size when nothing lies that way; kNotServed when a record the search met
// is gone.
long TableFile::placeInKeySet(int direction) {
  const long size = long(keySet_->ids.size());
  if (cursor_ == Cursor::Unset) return direction > 0 ? 0 : size - 1;
  // The first place whose record lies after the position (reading forward:
  // strictly after it unless the position is inclusive), or not before it
  // (reading backward); reading backward starts just before that place.
  const bool forward = direction > 0;
  const bool withId = cursor_ != Cursor::Values;
  const bool strict = forward ? cursor_ == Cursor::At : cursor_ != Cursor::At;
  auto past = [&](int c) { return strict ? c > 0 : c >= 0; };
  long first = -1;
  // Most often the position is a record the last read ahead gave.
  for (int s = 0; withId && s < keyBatchCount_; ++s) {
    if (batchIds_[s] != posId_) continue;
    size_t place = size_t(batchPlaces_[s]);
    if (keySet_->ids[place] == posId_ && compareWithPosition(place, false) == 0)
      first = long(place) + (strict ? 1 : 0);
    break;
  }
  if (first < 0) {
    long low = 0, high = size;
    while (low < high) {
      long mid = low + (high - low) / 2;
      int c = compareWithPosition(size_t(mid), withId);
      if (c == kNotServed) return kNotServed;
      if (past(c)) high = mid;
      else low = mid + 1;
    }
    first = low;
  }
  return forward ? first : first - 1;
}

int TableFile::fillFromKeySet(int direction) {
  // Ordering every record pays once the file holds still: while it keeps
  // changing, each read ahead has SQLite sort only what it reads.
  Database::Stamp previous = stamp_;
  const bool hadPrevious = stamped_;
  auto quiet = [&] { return hadPrevious && db_->unchangedSince(previous, writes_); };
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!keySet_ && (!quiet() || !readKeySet())) return kNotServed;
    stamp_ = db_->stamp(writes_);
    stampWatched();
    stamped_ = true;
    int rc = kSqlOk;
    {
      ReadSnapshot snapshot(*db_);
      long place = placeInKeySet(direction);
      SqlStatement* st = place == kNotServed ? nullptr : db_->statement(sql_->selectById);
      const long size = long(keySet_->ids.size());
      for (; st && place >= 0 && place < size && batchCount_ < batchSize_; place += direction) {
        StatementUse use(st);
        st->bindInt64(1, keySet_->ids[size_t(place)]);
        rc = st->step();
        if (rc == kSqlDone) continue;  // gone meanwhile
        if (rc != kSqlRow) break;
        rc = kSqlOk;
        readRecord(st, 2, batch_.data() + size_t(batchCount_) * desc_.structSize, *sql_);
        batchIds_[batchCount_] = st->columnInt64(0);
        batchVersions_[batchCount_] = st->columnInt64(1);
        batchPlaces_[batchCount_] = int32_t(place);
        ++batchCount_;
      }
      if (!st) rc = kSqlAbort;
      db_->sealStamp(stamp_);
    }
    if (rc == kSqlOk && stamp_.sameAs(keySet_->stamp)) {
      keyBatchCount_ = batchCount_;
      return batchCount_;
    }
    // The file changed since the key set was read (or the search met a
    // record gone meanwhile): in order again, once.
    keySet_.reset();
    keyBatchCount_ = batchCount_ = 0;
  }
  return kNotServed;
}

// ---- single records ---------------------------------------------------------------

void TableFile::readFields(std::vector<int> fields) {
  // A record read in part is written back by the fields changed since it
  // was read (the image holds the same cleared rest), and is held no longer
  // once the file reads otherwise.
  if (!readFields_.empty()) {
    heldId_ = heldVersion_ = 0;
    imageValid_ = false;
  }
  std::sort(fields.begin(), fields.end());
  fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
  readFields_ = std::move(fields);
  cleared_.assign(desc_.structSize, 0);
  clearFields(cleared_.data(), desc_);
  dropBatch();
}

std::string TableFile::batchSelect(int also) {
  selected_.clear();
  if (readFields_.empty()) return sql_->selectList;
  // The position is the order's values of the record read, and a linked
  // read tests its field.
  selected_ = readFields_;
  for (const KeyPart& p : orderParts()) selected_.push_back(p.field);
  if (linkSql_) selected_.push_back(link_.field);
  if (also >= 0) selected_.push_back(also);
  std::sort(selected_.begin(), selected_.end());
  selected_.erase(std::unique(selected_.begin(), selected_.end()), selected_.end());
  std::string list = "_id,_v";
  for (int f : selected_) list += "," + sql_->columnNames[size_t(f)];
  return list;
}

void TableFile::readBatchRecord(SqlStatement* st, void* to) const {
  if (selected_.empty()) {
    readRecord(st, 2, to, *sql_);
    return;
  }
  std::memcpy(to, cleared_.data(), desc_.structSize);
  for (size_t i = 0; i < selected_.size(); ++i)
    readField(st, 2 + int(i), to, sql_->columns[size_t(selected_[i])]);
}

Status TableFile::getEach(int key, const std::vector<int64_t>& values, const std::function<void()>& found) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (key < 0 || size_t(key) >= desc_.keys.size() || desc_.keys[size_t(key)].parts.size() != 1)
    return fail(Status::Failed);
  if (values.empty()) return Status::Ok;
  const SqlEngine engine = db_->connection().engine();
  if (ValueList::few(engine, values.size()))
    return getListed(
        key, keyColumn(key) + " IN (" + ValueList::fewParameters(values.size()) + ")",
        [&](SqlStatement* st) { ValueList::bindFew(st, 1, values); }, found);
  ValueList each(engine, sql_->columns[size_t(desc_.keys[size_t(key)].parts[0].field)]);
  for (int64_t v : values) each.add(v);
  const std::string list = each.finish();
  return getListed(
      key, db_->dialect().amongValues(keyColumn(key)),
      [&](SqlStatement* st) { ValueList::bind(engine, st, 1, list); }, found);
}

Status TableFile::getEach(int key, const std::vector<std::string>& texts,
                          const std::function<void()>& found) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (key < 0 || size_t(key) >= desc_.keys.size() || desc_.keys[size_t(key)].parts.size() != 1 ||
      sql_->columns[size_t(desc_.keys[size_t(key)].parts[0].field)].type != FieldType::Text)
    return fail(Status::Failed);
  if (texts.empty()) return Status::Ok;
  const SqlEngine engine = db_->connection().engine();
  ValueList each(engine, sql_->columns[size_t(desc_.keys[size_t(key)].parts[0].field)]);
  for (const std::string& t : texts) each.add(t);
  const std::string list = each.finish();
  return getListed(
      key, db_->dialect().amongValues(keyColumn(key)),
      [&](SqlStatement* st) { ValueList::bind(engine, st, 1, list); }, found);
}

const std::string& TableFile::keyColumn(int key) const {
  return sql_->columnNames[size_t(desc_.keys[size_t(key)].parts[0].field)];
}

Status TableFile::getListed(int key, const std::string& condition,
                            const std::function<void(SqlStatement*)>& bind,
                            const std::function<void()>& found) {
  const int field = desc_.keys[size_t(key)].parts[0].field;
  std::string sql = "SELECT " + batchSelect(field) + " FROM " + sql_->table + " WHERE ";
  if (!sql_->keyCondition[size_t(key)].empty()) sql += sql_->keyCondition[size_t(key)] + " AND ";
  sql += condition;
  SqlStatement* st = db_->statement(sql);
  if (!st) return failSqlite(db_->errorCode());
  StatementUse use(st);
  bind(st);
  int rc;
  while ((rc = st->step()) == kSqlRow) {
    readBatchRecord(st, record_);
    heldId_ = st->columnInt64(0);
    heldVersion_ = st->columnInt64(1);
    keepImage();
    found();
  }
  if (rc != kSqlDone) return failSqlite(rc);
  return Status::Ok;
}

void TableFile::setHeldFrom(SqlStatement* st) {
  readRecord(st, 2, record_, *sql_);
  heldId_ = st->columnInt64(0);
  heldVersion_ = st->columnInt64(1);
  keepImage();
}

Status TableFile::get(int key) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (key < 0 || size_t(key) >= desc_.keys.size()) return fail(Status::Failed);
  const KeyDesc& k = desc_.keys[key];
  for (int attempt = 0;; ++attempt) {
    if (!byKey_[key]) {
      std::string sql = "SELECT " + sql_->selectList + " FROM " + sql_->table + " WHERE ";
      if (!sql_->keyCondition[key].empty()) sql += sql_->keyCondition[key] + " AND ";
      for (size_t i = 0; i < k.parts.size(); ++i)
        sql += (i ? " AND " : "") + sql_->columnNames[k.parts[i].field] + "=?";
      if (k.kind == KeyKind::Duplicates) sql += " ORDER BY _id";
      sql += " LIMIT 1";
      byKey_[key] = db_->statement(sql);
      if (!byKey_[key]) return failSqlite(db_->errorCode());
    }
    SqlStatement* st = byKey_[key];
    StatementUse use(st);
    for (size_t i = 0; i < k.parts.size(); ++i)
      bindField(st, int(i) + 1, record_, sql_->columns[k.parts[i].field]);
    int rc = st->step();
    if (rc == kSqlRow) {
      setHeldFrom(st);
      return Status::Ok;
    }
    if (rc == kSqlDone) return fail(Status::NotFound);
    if (statusOfSqlite(rc) == Status::BadKey && attempt == 0 && rebuildKeys(true)) {
      byKey_[key] = nullptr;
      continue;
    }
    return failSqlite(rc);
  }
}

bool TableFile::fetchOrClear(int key) {
  if (get(key) == Status::Ok) return true;
  clearBuffer();
  heldId_ = heldVersion_ = 0;
  return false;
}

Status TableFile::getById(int64_t id) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (!byId_) {
    byId_ = db_->statement(sql_->selectById);
    if (!byId_) return failSqlite(db_->errorCode());
  }
  StatementUse use(byId_);
  byId_->bindInt64(1, id);
  int rc = byId_->step();
  if (rc == kSqlRow) {
    setHeldFrom(byId_);
    return Status::Ok;
  }
  if (rc == kSqlDone) return fail(Status::NotFound);
  return failSqlite(rc);
}

Status TableFile::reget() {
  if (heldId_ == 0) return fail(Status::NoRecord);
  return getById(heldId_);
}

void TableFile::clearBuffer() { clearFields(record_, desc_); }

int64_t TableFile::records() {
  if (ensureOpen() != Status::Ok) return 0;
  SqlStatement* st = db_->statement("SELECT count(*) FROM " + sql_->table);
  if (!st) return 0;
  StatementUse use(st);
  return st->step() == kSqlRow ? st->columnInt64(0) : 0;
}

int64_t TableFile::recordsInRange() {
  if (ensureOpen() != Status::Ok || readLinkedValues() != kSqlOk) return 0;
  std::vector<std::string> terms;
  std::vector<Param> params;
  rangeTerms(terms, params);
  if (!orderCondition().empty()) terms.insert(terms.begin(), orderCondition());
  SqlStatement* st = db_->statement("SELECT count(*) FROM " + sql_->table + whereClause(terms));
  if (!st) return 0;
  StatementUse use(st);
  for (size_t i = 0; i < params.size(); ++i) bindParam(st, int(i) + 1, params[i], 0);
  return st->step() == kSqlRow ? st->columnInt64(0) : 0;
}

bool TableFile::summable(int field) const {
  return field >= 0 && size_t(field) < desc_.fields.size() &&
         sql_->columns[field].type == FieldType::Decimal && !sql_->columns[field].wide;
}

Status TableFile::rangeSum(RangeSum& range) {
  if (int rc = readLinkedValues(); rc != kSqlOk) return failSqlite(rc);
  std::vector<std::string> terms;
  rangeTerms(terms, range.params);
  const bool ranged = !terms.empty();
  if (!orderCondition().empty()) terms.insert(terms.begin(), orderCondition());
  const std::string where = whereClause(terms);
  // Through the key, every record in range costs a look-up of its row in
  // file order, many times what reading the row in a pass over the table
  // costs: the key pays only for a range of a small part of the table. That
  // part is counted in the key (its entries alone, and only up to the
  // limit), and the table read whole when it is larger.
  bool throughKey = false;
  if (ranged) {
    int64_t rows = 0;
    if (SqlStatement* st = db_->statement("SELECT (SELECT max(_id) FROM " + sql_->table +
                                          ")-(SELECT min(_id) FROM " + sql_->table + ")+1")) {
      StatementUse use(st);
      if (st->step() == kSqlRow) rows = st->columnInt64(0);
    }
    const int64_t limit = rows / kKeySumShare;
    if (limit > 0) {
      SqlStatement* st = db_->statement("SELECT count(*) FROM (SELECT 1 FROM " + sql_->table + where +
                                        " LIMIT ?" + std::to_string(range.params.size() + 1) + ") AS part");
      if (!st) return failSqlite(db_->errorCode());
      StatementUse use(st);
      bindRangeSum(st, range);
      st->bindInt64(int(range.params.size()) + 1, limit);
      int rc = st->step();
      if (rc != kSqlRow) return failSqlite(rc);
      throughKey = st->columnInt64(0) < limit;
    }
  }
  range.from = " FROM " + sql_->table + (throughKey ? "" : db_->dialect().wholeTable()) + where;
  return Status::Ok;
}

void TableFile::bindRangeSum(SqlStatement* st, const RangeSum& range, int first) {
  for (size_t i = 0; i < range.params.size(); ++i) bindParam(st, first + int(i), range.params[i], 0);
}

Status TableFile::sumInRange(int field, Decimal& total) {
  total = Decimal();
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (!summable(field)) return fail(Status::Failed);
  ReadSnapshot snapshot(*db_);
  RangeSum range;
  if (Status s = rangeSum(range); s != Status::Ok) return s;
  SqlStatement* st = db_->statement("SELECT sum(" + sql_->columnNames[field] + ")" + range.from);
  if (!st) return failSqlite(db_->errorCode());
  StatementUse use(st);
  bindRangeSum(st, range);
  int rc = st->step();
  if (rc != kSqlRow) return failSqlite(rc);
  total = Decimal::fromUnits(st->columnInt64(0), desc_.fields[size_t(field)].places);
  return Status::Ok;
}

Status TableFile::sumsInRange(int field, const std::vector<int>& by, std::vector<FieldSums>& sums) {
  sums.clear();
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (!summable(field) || by.size() > kGroupSumsWidest) return fail(Status::Failed);
  std::string columns;
  for (int f : by) {
    if (f < 0 || size_t(f) >= desc_.fields.size() || sql_->columns[f].wide) return fail(Status::Failed);
    const FieldType type = sql_->columns[f].type;
    if (type != FieldType::Byte && type != FieldType::Short && type != FieldType::Long)
      return fail(Status::Failed);
    columns += sql_->columnNames[f] + ",";
  }
  ReadSnapshot snapshot(*db_);
  RangeSum range;
  if (Status s = rangeSum(range); s != Status::Ok) return s;
  const int places = desc_.fields[size_t(field)].places;
  if (db_->onServer()) {
    // A server groups by SQL, each group in the order of its first record,
    // as the file's aggregate keeps them.
    const std::string by = columns.substr(0, columns.size() - 1);
    SqlStatement* st =
        db_->statement("SELECT " + columns + "sum(" + sql_->columnNames[field] + "), count(*)" + range.from +
                       (by.empty() ? "" : " GROUP BY " + by + " ORDER BY min(_id)"));
    if (!st) return failSqlite(db_->errorCode());
    StatementUse use(st);
    bindRangeSum(st, range);
    int rc;
    while ((rc = st->step()) == kSqlRow) {
      FieldSums group;
      const int width = st->columns() - 2;
      for (int i = 0; i < width; ++i) group.values.push_back(st->columnInt64(i));
      group.count = st->columnInt64(width + 1);
      if (group.count == 0) continue;  // no record in the range: no group
      group.total = Decimal::fromUnits(st->columnInt64(width), places);
      sums.push_back(std::move(group));
    }
    if (rc != kSqlDone) return failSqlite(rc);
    return Status::Ok;
  }
  // The aggregate's pointer first: the range's unnumbered parameters that
  // follow take the numbers after it.
  SqlStatement* st = db_->statement(std::string("SELECT ") + kGroupSumsFunction + "(?1," + columns +
                                    sql_->columnNames[field] + ")" + range.from);
  if (!st) return failSqlite(db_->errorCode());
  StatementUse use(st);
  GroupSums groups;
  bindRangeSum(st, range, 2);
  const int rc = db_->stepGroupSums(st, 1, groups);
  if (rc != kSqlRow) return failSqlite(rc);
  for (GroupSums::Group& g : groups.groups)
    sums.push_back({std::move(g.values), Decimal::fromUnits(g.units, places), g.count});
  return Status::Ok;
}

// ---- writing ------------------------------------------------------------------------

// Counts a write of this table that took the connection's changes on from
// `before`: read-aheads of this table are read again, those of others kept.
void TableFile::counted(int64_t before) { db_->wrote(*writes_, db_->connection().totalChanges() - before); }

Status TableFile::add() {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (db_->readOnly()) return fail(Status::ReadOnly);
  db_->endSnapshot();
  duplicateKey_ = -1;
  for (int attempt = 0;; ++attempt) {
    if (!insert_ && !(insert_ = db_->statement(db_->dialect().skippingConflicts(sql_->insert), sql_->insertShape)))
      return failSqlite(db_->errorCode());
    StatementUse use(insert_);
    const int64_t before = db_->connection().totalChanges();
    int64_t version = newRowVersion();
    insert_->bindInt64(1, version);
    bindRecord(insert_, 2, record_, *sql_);
    int rc = insert_->step();
    if (rc == kSqlDone) {
      heldId_ = db_->connection().lastInsertId();
      heldVersion_ = version;
      keepImage();
      counted(before);
      return Status::Ok;
    }
    if (statusOfSqlite(rc) == Status::BadKey && attempt == 0 && rebuildKeys(true)) continue;
    return failSqlite(rc);
  }
}

// Records a statement of the queued adds takes: on the file its parameters
// within what SQLite compiles quickly, at most 32; a server takes thousands
// in one COPY.
int TableFile::manyRows() const {
  if (db_ && db_->onServer()) return 2048;
  return std::clamp(2000 / int(sql_->columns.size() + 1), 1, 32);
}

Status TableFile::queueAdd() {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (db_->readOnly()) return fail(Status::ReadOnly);
  const char* rec = static_cast<const char*>(record_);
  queued_.insert(queued_.end(), rec, rec + desc_.structSize);
  if (++queuedCount_ < manyRows()) return Status::Ok;
  return flushAdds();
}

void TableFile::dropAdds() {
  queued_.clear();
  queuedCount_ = 0;
}

Status TableFile::flushAdds() {
  if (queuedCount_ == 0) return Status::Ok;
  std::vector<char> records;
  records.swap(queued_);
  const int count = std::exchange(queuedCount_, 0);
  const Status s = addQueued(records.data(), count);
  records.clear();
  queued_.swap(records);  // its memory kept for the next records
  return s;
}

Status TableFile::beginLoad() {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (db_->readOnly()) return fail(Status::ReadOnly);
  if (db_->depth() == 0) return fail(Status::Failed);
  loadDropped_.clear();  // what an earlier load dropped its rollback brought back
  for (size_t k = 0; k < desc_.keys.size(); ++k) {
    if (desc_.keys[k].kind != KeyKind::Duplicates) continue;
    if (db_->exec("DROP INDEX " + quoted(sql_->indexNames[k]), {SqlVerb::Schema}) != kSqlOk) return failSqlite(db_->errorCode());
    loadDropped_.push_back(int(k));
  }
  dropBatch();
  return Status::Ok;
}

Status TableFile::endLoad() {
  for (const int k : std::exchange(loadDropped_, {}))
    if (db_->exec(sql_->createIndex[size_t(k)], {SqlVerb::Schema}) != kSqlOk) return failSqlite(db_->errorCode());
  return Status::Ok;
}

Status TableFile::addQueued(const char* records, int count) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  db_->endSnapshot();
  duplicateKey_ = -1;
  const size_t size = desc_.structSize;
  const int fields = int(sql_->columns.size()) + 1;
  int done = 0;
  if (db_->onServer()) {
    // All of them in one COPY, which adds none when one fails: a repeated
    // key is then found row by row below, the record that repeats it held
    // as it is told.
    const int64_t before = db_->connection().totalChanges();
    const int rc = db_->copyRecords(*sql_, records, size, count);
    counted(before);
    if (rc == kSqlDone) done = count;
    else if (statusOfSqlite(rc) != Status::DuplicateKey) {
      failedAdd_ = 0;
      std::memcpy(record_, records, size);
      return failSqlite(rc);
    }
  }
  // Whole statements of many rows; those left over one by one.
  while (!db_->onServer() && count - done >= manyRows() && manyRows() > 1) {
    if (!insertMany_) {
      // OR FAIL: a statement of many rows would otherwise keep a journal of
      // its own to undo them, costing more than it saves; a failure is the
      // caller's transaction's to undo.
      std::string sql =
          "INSERT OR FAIL" + sql_->insert.substr(6, sql_->insert.find(" VALUES") - 6) + " VALUES ";
      std::string row = "(?";
      for (int i = 1; i < fields; ++i) row += ",?";
      row += ")";
      for (int i = 0; i < manyRows(); ++i) sql += (i ? "," : "") + row;
      if (!(insertMany_ = db_->statement(sql, {SqlVerb::Insert, sql_->table})))
        return failSqlite(db_->errorCode());
    }
    StatementUse use(insertMany_);
    const int64_t before = db_->connection().totalChanges();
    for (int i = 0; i < manyRows(); ++i) {
      insertMany_->bindInt64(i * fields + 1, newRowVersion());
      bindRecord(insertMany_, i * fields + 2, records + size_t(done + i) * size, *sql_);
    }
    const int rc = insertMany_->step();
    counted(before);
    if (rc != kSqlDone) {
      // The rows before the one refused are written (a server's statement
      // writes none of its rows); a repeated key is then found row by row
      // below, the record that repeats it held as it is told.
      const int written = int(db_->connection().changes());
      if (statusOfSqlite(rc) == Status::DuplicateKey) {
        done += written;
        break;
      }
      failedAdd_ = done + written;
      std::memcpy(record_, records + size_t(failedAdd_) * size, size);
      return failSqlite(rc);
    }
    done += manyRows();
  }
  for (; done < count; ++done) {
    std::memcpy(record_, records + size_t(done) * size, size);
    if (Status s = add(); s != Status::Ok) {
      failedAdd_ = done;
      return s;
    }
  }
  heldId_ = heldVersion_ = 0;
  imageValid_ = false;
  return Status::Ok;
}

Status TableFile::put() {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (db_->readOnly()) return fail(Status::ReadOnly);
  db_->endSnapshot();
  if (heldId_ == 0) return fail(Status::NoRecord);
  duplicateKey_ = -1;
  for (int attempt = 0;; ++attempt) {
    std::string changed;
    SqlStatement* st = updateStatement(changed);
    if (!st) return failSqlite(db_->errorCode());
    StatementUse use(st);
    int n = 0;
    if (changed.empty()) {
      n = int(sql_->columns.size());
      bindRecord(st, 1, record_, *sql_);
    } else {
      for (size_t i = 0; i < changed.size(); ++i)
        if (changed[i] == '1') bindField(st, ++n, record_, sql_->columns[i]);
    }
    st->bindInt64(n + 1, heldId_);
    st->bindInt64(n + 2, heldVersion_);
    const int64_t before = db_->connection().totalChanges();
    int rc = st->step();
    if (rc == kSqlDone) {
      if (db_->connection().changes() != 1) return fail(Status::RecordChanged);
      ++heldVersion_;
      keepImage();
      counted(before);
      return Status::Ok;
    }
    if (statusOfSqlite(rc) == Status::BadKey && attempt == 0 && rebuildKeys(true)) continue;
    return failSqlite(rc);
  }
}

// The update of the fields that differ from the image, `changed` saying
// which; every field (and `changed` empty) when the image is not known.
// The version check stays as it is: only the written fields differ.
SqlStatement* TableFile::updateStatement(std::string& changed) {
  changed = changedFields();
  if (changed.empty()) {
    if (!update_) update_ = db_->statement(sql_->update, sql_->updateShape());
    return update_;
  }
  auto it = partialUpdates_.find(changed);
  if (it != partialUpdates_.end()) return it->second;
  std::string sql = "UPDATE " + sql_->table + " SET _v=_v+1";
  for (size_t i = 0; i < changed.size(); ++i)
    if (changed[i] == '1') sql += "," + sql_->columnNames[i] + "=?";
  sql += " WHERE _id=? AND _v=?";
  SqlStatement* st = db_->statement(sql, sql_->updateShape(changed));
  if (st) partialUpdates_.emplace(changed, st);
  return st;
}

// Which fields of the buffer differ from the image ('1'), or empty when
// every one does or the image is not known.
std::string TableFile::changedFields() const {
  std::string changed;
  if (imageValid_ && image_.size() == desc_.structSize && imageRollbacks_ == db_->rollbacks()) {
    const char* now = static_cast<const char*>(record_);
    changed.assign(sql_->columns.size(), '0');
    bool all = true;
    for (size_t i = 0; i < sql_->columns.size(); ++i) {
      const ColumnPlan& c = sql_->columns[i];
      if (std::memcmp(now + c.offset, image_.data() + c.offset, c.size) != 0) changed[i] = '1';
      else all = false;
    }
    if (all) changed.clear();
  }
  return changed;
}

Status TableFile::queuePut() {
  if (!open_) return ensureOpen();
  if (db_->readOnly()) return fail(Status::ReadOnly);
  if (db_->depth() == 0) return put();
  if (heldId_ == 0) return fail(Status::NoRecord);
  // A record queued again is written at its first version first: one
  // statement updates a row once.
  if (queuedIds_.count(heldId_))
    if (Status s = flushPuts(); s != Status::Ok) return s;
  std::string changed = changedFields();
  if (changed.empty()) changed.assign(sql_->columns.size(), '1');
  QueuedPuts& q = queuedPuts_[changed];
  const char* rec = static_cast<const char*>(record_);
  q.records.insert(q.records.end(), rec, rec + desc_.structSize);
  q.ids.push_back(heldId_);
  q.versions.push_back(heldVersion_);
  queuedIds_.insert(heldId_);
  db_->queued(this);
  ++heldVersion_;
  keepImage();
  return Status::Ok;
}

// ensureOpen() makes the connection's queued writes before any statement.
Status TableFile::flushPuts() { return ensureOpen(); }

void TableFile::dropQueued() {
  queuedPuts_.clear();
  queuedIds_.clear();
}

namespace {

// Parameters of one statement of queued updates, within what either engine
// takes, and its rows at most: a server's round trip then carries a few
// hundred rows, and a statement's text stays short to prepare.
constexpr int kQueuedParameters = 30000;
constexpr int kQueuedRows = 512;

// A row's parameter of a column's kind: the rows' values are typed by it
// alone.
SqlType rowColumn(const ColumnPlan& c) {
  switch (c.type) {
    case FieldType::Real: return SqlType::Real;
    case FieldType::Text: return SqlType::Text;
    case FieldType::Decimal: return c.wide ? SqlType::Blob : SqlType::Integer;
    default: return SqlType::Integer;
  }
}

}  // namespace

Status TableFile::writeQueued(int* code) {
  const std::map<std::string, QueuedPuts> puts = std::exchange(queuedPuts_, {});
  queuedIds_.clear();
  for (const auto& [changed, q] : puts) {
    const int per = 2 + int(std::count(changed.begin(), changed.end(), '1'));
    const int most = int(std::bit_floor(unsigned(std::clamp(kQueuedParameters / per, 1, kQueuedRows))));
    // Statements of a power of two rows, the last one's rest rows of no
    // record: a few prepared ones serve any count, one statement each.
    for (int done = 0, rows = int(q.ids.size()); done < rows;) {
      const int n = std::min(most, int(std::bit_ceil(unsigned(rows - done))));
      if (Status s = writeQueuedRows(changed, q, done, n); s != Status::Ok) {
        if (code) *code = errorCode_;
        return s;
      }
      done += n;
    }
  }
  return Status::Ok;
}

// One statement of `rows` rows for the records `first` … of `puts`, each
// updated only while at the version it was read at; rows past the last
// record name the id 0, which no record has.
Status TableFile::writeQueuedRows(const std::string& changed, const QueuedPuts& puts, int first, int rows) {
  SqlStatement*& st = queuedUpdates_[{changed, rows}];
  if (!st) {
    std::string sql = "UPDATE " + sql_->table + " SET _v=_v+1";
    SqlShape shape = sql_->updateShape(changed);
    shape.parameterRows = rows;
    shape.rowColumns = {SqlType::Integer, SqlType::Integer};
    for (size_t i = 0, column = 3; i < changed.size(); ++i) {
      if (changed[i] != '1') continue;
      sql += "," + sql_->columnNames[i] + "=v.column" + std::to_string(column++);
      shape.rowColumns.push_back(rowColumn(sql_->columns[i]));
    }
    sql += " FROM " + db_->dialect().parameterRows(shape.rowColumns, rows) + " AS v WHERE " + sql_->table +
           "._id=v.column1 AND " + sql_->table + "._v=v.column2";
    if (!(st = db_->statement(sql, shape))) return failSqlite(db_->errorCode());
  }
  StatementUse use(st);
  const int records = std::min(rows, int(puts.ids.size()) - first);
  int p = 0;
  for (int k = 0; k < rows; ++k) {
    const size_t r = size_t(first + (k < records ? k : 0));
    st->bindInt64(++p, k < records ? puts.ids[r] : 0);
    st->bindInt64(++p, puts.versions[r]);
    const char* rec = puts.records.data() + r * desc_.structSize;
    for (size_t i = 0; i < changed.size(); ++i)
      if (changed[i] == '1') bindField(st, ++p, rec, sql_->columns[i]);
  }
  const int64_t before = db_->connection().totalChanges();
  const int rc = st->step();
  if (rc != kSqlDone) return failSqlite(rc);
  counted(before);
  if (db_->connection().changes() != records) return fail(Status::RecordChanged);
  return Status::Ok;
}

Status TableFile::erase() {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (db_->readOnly()) return fail(Status::ReadOnly);
  db_->endSnapshot();
  if (heldId_ == 0) return fail(Status::NoRecord);
  for (int attempt = 0;; ++attempt) {
    if (!delete_ && !(delete_ = db_->statement("DELETE FROM " + sql_->table + " WHERE _id=?", {SqlVerb::Delete, sql_->table})))
      return failSqlite(db_->errorCode());
    StatementUse use(delete_);
    delete_->bindInt64(1, heldId_);
    const int64_t before = db_->connection().totalChanges();
    int rc = delete_->step();
    if (rc == kSqlDone) {
      if (db_->connection().changes() != 1) return fail(Status::NotFound);
      heldId_ = heldVersion_ = 0;
      counted(before);
      return Status::Ok;
    }
    if (statusOfSqlite(rc) == Status::BadKey && attempt == 0 && rebuildKeys(true)) continue;
    return failSqlite(rc);
  }
}

Status TableFile::empty() {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (db_->readOnly()) return fail(Status::ReadOnly);
  db_->endSnapshot();
  const int64_t before = db_->connection().totalChanges();
  int rc = db_->exec("DELETE FROM " + sql_->table, {SqlVerb::Delete, sql_->table});
  if (rc != kSqlOk) return failSqlite(db_->errorCode());
  int code = 0;
  if (Status s = db_->unmarkAllPrimed(sql_->label, &code); s != Status::Ok) {
    setError(code);
    return s;
  }
  heldId_ = heldVersion_ = 0;
  resetPosition();
  counted(before);
  return Status::Ok;
}

Status TableFile::eraseId(int64_t id) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (db_->readOnly()) return fail(Status::ReadOnly);
  db_->endSnapshot();
  if (!delete_ && !(delete_ = db_->statement("DELETE FROM " + sql_->table + " WHERE _id=?", {SqlVerb::Delete, sql_->table})))
    return failSqlite(db_->errorCode());
  StatementUse use(delete_);
  delete_->bindInt64(1, id);
  const int64_t before = db_->connection().totalChanges();
  int rc = delete_->step();
  if (rc != kSqlDone) return failSqlite(rc);
  if (db_->connection().changes() != 1) return fail(Status::NotFound);
  if (id == heldId_) heldId_ = heldVersion_ = 0;
  counted(before);
  return Status::Ok;
}

Status TableFile::eraseEach(const std::vector<int64_t>& ids) {
  // A statement's list: on the file a JSON text SQLite reads once.
  constexpr size_t kEachStatement = 8192;
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (db_->readOnly()) return fail(Status::ReadOnly);
  db_->endSnapshot();
  const SqlEngine engine = db_->connection().engine();
  SqlStatement* st =
      db_->statement("DELETE FROM " + sql_->table + " WHERE " + db_->dialect().amongValues("_id"),
                     {SqlVerb::Delete, sql_->table});
  if (!st) return failSqlite(db_->errorCode());
  const ColumnPlan idColumn{FieldType::Long, 0, sizeof(int64_t), 0, false};
  for (size_t done = 0; done < ids.size();) {
    const size_t n = std::min(kEachStatement, ids.size() - done);
    ValueList each(engine, idColumn);
    for (size_t i = done; i < done + n; ++i) each.add(ids[i]);
    const std::string list = each.finish();
    StatementUse use(st);
    ValueList::bind(engine, st, 1, list);
    const int64_t before = db_->connection().totalChanges();
    const int rc = st->step();
    if (rc != kSqlDone) return failSqlite(rc);
    counted(before);
    if (db_->connection().changes() != int64_t(n)) return fail(Status::NotFound);
    done += n;
  }
  if (std::find(ids.begin(), ids.end(), heldId_) != ids.end()) heldId_ = heldVersion_ = 0;
  return Status::Ok;
}

Status TableFile::highest(int key, int component, int64_t& value) {
  value = 0;
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (key < 0 || size_t(key) >= desc_.keys.size() || size_t(component) >= desc_.keys[key].parts.size())
    return fail(Status::Failed);
  const KeyDesc& k = desc_.keys[key];
  std::vector<std::string> terms;
  if (!sql_->keyCondition[key].empty()) terms.push_back(sql_->keyCondition[key]);
  for (int i = 0; i < component; ++i) terms.push_back(sql_->columnNames[k.parts[i].field] + "=?");
  SqlStatement* st = db_->statement("SELECT max(" + sql_->columnNames[k.parts[component].field] + ") FROM " +
                                    sql_->table + whereClause(terms));
  if (!st) return failSqlite(db_->errorCode());
  StatementUse use(st);
  for (int i = 0; i < component; ++i) bindField(st, i + 1, record_, sql_->columns[k.parts[i].field]);
  int rc = st->step();
  if (rc != kSqlRow) return failSqlite(rc);
  value = st->columnInt64(0);
  return Status::Ok;
}

Status TableFile::markPrimed(int64_t id) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  int code = 0;
  Status s = db_->markPrimed(sql_->label, id, &code);
  if (s != Status::Ok) setError(code);
  return s;
}

Status TableFile::unmarkPrimed(int64_t id) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  int code = 0;
  Status s = db_->unmarkPrimed(sql_->label, id, &code);
  if (s != Status::Ok) setError(code);
  return s;
}

Status TableFile::removeHalfMade(int64_t id) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (db_->readOnly()) return fail(Status::ReadOnly);
  int code = 0;
  Status s = db_->removeHalfMade(sql_->label, id, &code);
  if (s != Status::Ok) setError(code);
  if (s == Status::Ok && id == heldId_) heldId_ = heldVersion_ = 0;
  return s;
}

Status TableFile::numberHandedOut(int key, int64_t& high) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  int code = 0;
  Status s = db_->numberHandedOut(sql_->label, desc_.keys[size_t(key)].name, high, &code);
  if (s != Status::Ok) setError(code);
  return s;
}

Status TableFile::keepNumberHandedOut(int key, int64_t high) {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (db_->readOnly()) return fail(Status::ReadOnly);
  const KeyDesc& k = desc_.keys[size_t(key)];
  const FieldDesc& f = desc_.fields[size_t(k.parts[0].field)];
  int64_t step = 1;
  if (f.type == FieldType::Decimal)
    for (int i = 0; i < f.places; ++i) step *= 10;
  int code = 0;
  Status s = db_->keepNumberHandedOut(sql_->label, k.name, f.name, step, high, &code);
  if (s != Status::Ok) setError(code);
  return s;
}

Status TableFile::stream() {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (db_->readOnly()) return fail(Status::ReadOnly);
  int code = 0;
  Status s = db_->stream(&code);
  if (s != Status::Ok) {
    setError(code ? code : statusCode(s));
    return s;
  }
  ++streams_;
  return s;
}

Status TableFile::flush() {
  if (Status s = ensureOpen(); s != Status::Ok) return s;
  if (streams_ == 0) return Status::Ok;
  --streams_;
  int code = 0;
  Status s = db_->flush(&code);
  if (s != Status::Ok) setError(code ? code : statusCode(s));
  return s;
}
