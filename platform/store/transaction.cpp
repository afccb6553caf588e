#include "platform/store/transaction.h"

#include "platform/store/table_file.h"

Transaction::Transaction(std::initializer_list<TableFile*> tables, std::chrono::milliseconds wait)
    : Transaction(std::vector<TableFile*>(tables), wait) {}

Transaction::Transaction(const std::vector<TableFile*>& tables, std::chrono::milliseconds wait) {
  for (TableFile* t : tables) {
    if (!t) continue;
    if (Status s = t->open(); s != Status::Ok) {
      status_ = s;
      errorText_ = t->errorText();
      return;
    }
    if (!db_) {
      OpenOutcome outcome;
      std::string why;
      db_ = Database::forThread(t->database()->path(), t->database()->kind(), outcome, why);
    }
  }
  begin(wait);
}

Transaction::Transaction(std::chrono::milliseconds wait) { begin(wait); }

void Transaction::begin(std::chrono::milliseconds wait) {
  if (!db_) {
    OpenOutcome outcome;
    db_ = Database::forThread(mainDatabasePath(), DatabaseKind::Main, outcome, errorText_);
    if (!db_) {
      status_ = Status::NotOpen;
      return;
    }
  }
  status_ = db_->begin(wait, &errorText_);
  if (status_ != Status::Ok && errorText_.empty()) errorText_ = std::string(statusText(status_));
  started_ = status_ == Status::Ok;
}

Transaction::~Transaction() {
  if (started_) rollback();
}

Status Transaction::commit() {
  if (!started_) return status_ == Status::Ok ? Status::Failed : status_;
  started_ = false;
  Status s = db_->commit(&errorText_);
  if (s != Status::Ok) status_ = s;
  return s;
}

void Transaction::rollback() {
  if (!started_) return;
  started_ = false;
  db_->rollback();
}
