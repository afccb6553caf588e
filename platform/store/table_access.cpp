#include "platform/store/table_access.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/store/transaction.h"

namespace {

// The largest value a numbered field can hold, in its stored units.
int64_t largest(const FieldDesc& f) {
  switch (f.type) {
    case FieldType::Byte: return std::numeric_limits<Byte>::max();
    case FieldType::Short: return std::numeric_limits<Short>::max();
    case FieldType::Decimal: {
      int64_t v = 1;
      for (int i = 0; i < f.digits && i < 18; ++i) v *= 10;
      return v - 1;
    }
    case FieldType::Real: return int64_t(1) << 53;
    default: return std::numeric_limits<Long>::max();
  }
}

// One more than `high` in the field's stored units.
int64_t oneMore(const FieldDesc& f, int64_t high) {
  int64_t step = 1;
  if (f.type == FieldType::Decimal)
    for (int i = 0; i < f.places; ++i) step *= 10;
  return high + step;
}

}  // namespace

TableAccessBase::TableAccessBase(const TableDesc& desc, void* record)
    : desc_(desc), record_(record), file_(desc, record) {
  if (desc.file.empty()) file_.setNameHook([this] { return fileName(); });
}

TableAccessBase::~TableAccessBase() = default;

TableFile& TableAccessBase::file() {
  // A file that does not open has told the user (TableFile::open), and
  // whatever the caller then does with it fails with NotOpen.
  (void)useFile();
  return file_;
}

void TableAccessBase::bindFileName(std::string* variable) { fileName_ = variable; }

void TableAccessBase::setFileName(std::string name) {
  (fileName_ ? *fileName_ : ownFileName_) = std::move(name);
}

std::string TableAccessBase::fileName() const { return fileName_ ? *fileName_ : ownFileName_; }

void TableAccessBase::ensureSetUp() {
  if (setUp_) return;
  setUp_ = true;
  setUp();
}

Status TableAccessBase::open() {
  Status s = useFile();
  if (s == Status::Ok) ++opens_;
  return s;
}

void TableAccessBase::close() {
  if (opens_ > 0 && --opens_ == 0) file_.close();
}

Status TableAccessBase::useFile() {
  ensureSetUp();
  return file_.isOpen() ? Status::Ok : file_.open();
}

void TableAccessBase::kill() {
  file_.close();
  opens_ = 0;
  primedId_ = primedVersion_ = 0;
}

std::string TableAccessBase::describe(Status s) const {
  std::string text = file_.errorText().empty() ? statusText(s) : file_.errorText();
  if (s == Status::DuplicateKey) {
    int k = file_.duplicateKey();
    text = statusText(s);
    if (k >= 0) text += ": " + std::string(desc_.keys[k].description);
  }
  return text;
}

Status TableAccessBase::report(Status s, FrameworkMessage failure) {
  switch (s) {
    case Status::Ok:
    case Status::NotFound:
    case Status::EndOfFile:
    case Status::NotOpen:  // told by the open
      break;
    case Status::DuplicateKey: {
      int k = file_.duplicateKey();
      storeMessage(FrameworkMessage::DuplicateKey, file_, describe(s),
                   k >= 0 ? desc_.keys[k].description : std::string_view());
      break;
    }
    case Status::RecordChanged: storeMessage(FrameworkMessage::RecordChanged, file_, describe(s)); break;
    default: storeMessage(failure, file_, describe(s)); break;
  }
  return s;
}

Status TableAccessBase::tryFetch(int key) {
  if (Status s = useFile(); s != Status::Ok) return s;
  return file_.get(key);
}

Status TableAccessBase::fetch(int key) {
  if (Status s = useFile(); s != Status::Ok) return s;
  return report(file_.get(key), FrameworkMessage::ReadFailed);
}

Status TableAccessBase::tryInsert() {
  if (Status s = useFile(); s != Status::Ok) return s;
  if (primedId_ == 0) return file_.add();
  // The primed record is already in the file: the edited buffer goes over it.
  file_.hold(primedId_, primedVersion_);
  return savePrimed();
}

// Writes the buffer over the primed record and takes its mark away, both or
// neither.
Status TableAccessBase::savePrimed() {
  Transaction tx({&file_}, numberingWait);
  if (!tx.started()) {
    file_.setError(tx.errorCode());
    return tx.status();
  }
  int64_t id = file_.heldId();
  Status s = file_.put();
  if (s == Status::Ok) s = file_.unmarkPrimed(id);
  if (s == Status::Ok && (s = tx.commit()) != Status::Ok) file_.setError(tx.errorCode());
  if (s != Status::Ok) {
    // The record keeps the version it had in the file.
    file_.hold(primedId_, primedVersion_);
    return s;
  }
  primedId_ = primedVersion_ = 0;
  return s;
}

Status TableAccessBase::insert() {
  bool wasPrimed = primedId_ != 0;
  Status s = tryInsert();
  return report(s, wasPrimed ? FrameworkMessage::PutFailed : FrameworkMessage::AddFailed);
}

Status TableAccessBase::tryUpdate() {
  if (Status s = useFile(); s != Status::Ok) return s;
  if (primedId_ != 0 && file_.heldId() == primedId_) return savePrimed();
  return file_.put();
}

Status TableAccessBase::update() { return report(tryUpdate(), FrameworkMessage::PutFailed); }

Status TableAccessBase::queueUpdate() {
  if (Status s = useFile(); s != Status::Ok) return s;
  if (primedId_ != 0 && file_.heldId() == primedId_) return update();
  return report(file_.queuePut(), FrameworkMessage::PutFailed);
}

Status TableAccessBase::writeQueued() {
  if (Status s = useFile(); s != Status::Ok) return s;
  return report(file_.flushPuts(), FrameworkMessage::PutFailed);
}

Status TableAccessBase::deleteRecord() {
  if (Status s = useFile(); s != Status::Ok) return s;
  for (;;) {
    Status s = file_.erase();
    if (s == Status::Ok || s == Status::NoRecord) return s;
    // Inside the caller's transaction, as a failed numbering (number()).
    if (holdsWriteLock()) {
      storeMessage(FrameworkMessage::AbortTransaction, file_, describe(s));
      return s;
    }
    if (!storeMessage(FrameworkMessage::DeleteFailed, file_, describe(s))) return s;
  }
}

bool TableAccessBase::hasAutoInc() const {
  for (const KeyDesc& k : desc_.keys)
    if (k.autoNumber > 0) return true;
  return false;
}

Status TableAccessBase::numberAndAdd(std::string& why, bool primed) {
  // Inside a transaction the numbers are safe already, and one add is
  // atomic by itself: a savepoint would only journal every page it touches.
  std::optional<Transaction> tx;
  if (!file_.database() || file_.database()->depth() == 0) {
    tx.emplace(std::initializer_list<TableFile*>{&file_}, numberingWait);
    if (!tx->started()) {
      why = tx->errorText();
      return tx->status();
    }
  }
  for (size_t k = 0; k < desc_.keys.size(); ++k) {
    const KeyDesc& key = desc_.keys[k];
    if (key.autoNumber <= 0 || size_t(key.autoNumber) > key.parts.size()) continue;
    int component = key.autoNumber - 1;
    const FieldDesc& f = desc_.fields[key.parts[component].field];
    int64_t high = 0, handedOut = 0;
    Status s = file_.highest(int(k), component, high);
    // A record's own number (numbered on the key's first component) is not
    // handed out again once its record is gone (Database::numberHandedOut);
    // a number within a group (a document's line, its number within its
    // year) is the group's highest plus one, as the user counts them.
    if (s == Status::Ok && component == 0) s = file_.numberHandedOut(int(k), handedOut);
    if (s != Status::Ok) {
      why = file_.errorText();
      return s;
    }
    int64_t next = oneMore(f, std::max(high, handedOut));
    if (next > largest(f)) {
      why = statusText(Status::OutOfRange) + ": " + std::string(key.description);
      return Status::OutOfRange;
    }
    if (component == 0) {
      if (Status s = file_.keepNumberHandedOut(int(k), next); s != Status::Ok) {
        why = file_.errorText();
        return s;
      }
    }
    if (f.type == FieldType::Decimal) setFieldDecimal(record_, f, Decimal::fromUnits(next, f.places));
    else setFieldDecimal(record_, f, Decimal(static_cast<long long>(next)));
  }
  if (Status s = file_.add(); s != Status::Ok) {
    why = describe(s);
    return s;
  }
  int64_t id = file_.heldId(), version = file_.heldVersion();
  if (primed) {
    if (Status s = file_.markPrimed(id); s != Status::Ok) {
      why = describe(s);
      return s;
    }
  }
  if (tx) {
    if (Status s = tx->commit(); s != Status::Ok) {
      why = tx->errorText();
      return s;
    }
  }
  if (primed) {
    primedId_ = id;
    primedVersion_ = version;
  }
  return Status::Ok;
}

Status TableAccessBase::number(bool primed) {
  for (;;) {
    std::string why;
    Status s = Status::Failed;
    for (int attempt = 0; attempt < 3; ++attempt) {
      s = numberAndAdd(why, primed);
      if (s == Status::Ok) return s;
      // Trying again cannot help these, nor a failure inside the caller's
      // transaction: its write lock was held all along (on a server the
      // failed statement has ended it), and a question would keep every
      // other writer waiting. The failure is told once it is over.
      if (s == Status::OutOfRange || s == Status::ReadOnly || s == Status::NotOpen ||
          s == Status::DuplicateKey || holdsWriteLock()) {
        storeMessage(FrameworkMessage::AddFailed, file_, why);
        return s;
      }
    }
    if (!storeMessage(FrameworkMessage::RetryAutoIncrement, file_, why)) return s;
  }
}

Status TableAccessBase::primeRecord(bool keepBuffer) {
  if (Status s = useFile(); s != Status::Ok) return s;
  if (!keepBuffer) clear();
  primedId_ = primedVersion_ = 0;
  if (!hasAutoInc()) return Status::Ok;
  return number(/*primed=*/true);
}

Status TableAccessBase::queueNumbered() {
  if (Status s = useFile(); s != Status::Ok) return s;
  if (!file_.database() || file_.database()->depth() == 0) return Status::Failed;
  primedId_ = primedVersion_ = 0;
  // Numbers counted in a transaction since rolled back are asked again.
  if (queuedRollbacks_ != file_.database()->rollbacks()) queuedNumbers_.clear();
  queuedRollbacks_ = file_.database()->rollbacks();
  queuedNumbers_.resize(desc_.keys.size());
  for (size_t k = 0; k < desc_.keys.size(); ++k) {
    const KeyDesc& key = desc_.keys[k];
    if (key.autoNumber <= 0 || size_t(key.autoNumber) > key.parts.size()) continue;
    if (key.autoNumber != 1) return Status::Failed;
    const FieldDesc& f = desc_.fields[key.parts[0].field];
    int64_t& last = queuedNumbers_[k];
    if (last == 0) {
      int64_t high = 0, handedOut = 0;
      if (Status s = file_.highest(int(k), 0, high); s != Status::Ok) return s;
      if (Status s = file_.numberHandedOut(int(k), handedOut); s != Status::Ok) return s;
      last = std::max(high, handedOut);
    }
    const int64_t next = oneMore(f, last);
    if (next > largest(f)) return Status::OutOfRange;
    last = next;
    if (f.type == FieldType::Decimal) setFieldDecimal(record_, f, Decimal::fromUnits(next, f.places));
    else setFieldDecimal(record_, f, Decimal(static_cast<long long>(next)));
  }
  return file_.queueAdd();
}

Status TableAccessBase::flushNumbered() {
  Status s = file_.flushAdds();
  for (size_t k = 0; k < queuedNumbers_.size() && s == Status::Ok; ++k)
    if (queuedNumbers_[k] != 0) s = file_.keepNumberHandedOut(int(k), queuedNumbers_[k]);
  queuedNumbers_.clear();
  return s;
}

Status TableAccessBase::addNumbered() {
  if (Status s = useFile(); s != Status::Ok) return s;
  primedId_ = primedVersion_ = 0;
  if (!hasAutoInc()) return report(file_.add(), FrameworkMessage::AddFailed);
  return number(/*primed=*/false);
}

Status TableAccessBase::cancelAutoInc() {
  if (primedId_ == 0) return Status::Ok;
  // The record, what was written for it and its mark go together; should
  // that fail, the mark stays and they go at the next start after this
  // program has ended. The record stays the primed one meanwhile, so that a
  // save of it after all (the user editing the row it left) takes the mark
  // away rather than leaving the saved record for the next start to remove.
  Transaction tx({&file_}, numberingWait);
  if (!tx.started()) {
    file_.setError(tx.errorCode());
    return tx.status();
  }
  Status s = file_.removeHalfMade(primedId_);
  if (s == Status::Ok && (s = tx.commit()) != Status::Ok) file_.setError(tx.errorCode());
  if (s == Status::Ok) primedId_ = primedVersion_ = 0;
  return s;
}
