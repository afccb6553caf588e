#include "platform/store/transaction.h"

#include "platform/store/table_file.h"

Transaction::Transaction(std::initializer_list<TableFile*> tables, std::chrono::milliseconds wait,
                         std::string_view activity)
    : Transaction(std::vector<TableFile*>(tables), wait, activity) {}

Transaction::Transaction(const std::vector<TableFile*>& tables, std::chrono::milliseconds wait,
                         std::string_view activity) {
  for (TableFile* t : tables) {
    if (!t) continue;
    if (Status s = t->open(); s != Status::Ok) {
      status_ = s;
      errorCode_ = t->errorCode();
      return;
    }
    if (!db_) {
      OpenResult result;
      db_ = Database::forThread(t->database()->path(), t->database()->kind(), result);
    }
  }
  begin(wait, activity);
}

UnsyncedCommits::UnsyncedCommits() {
  OpenResult result;
  db_ = Database::forThread(mainDatabasePath(), DatabaseKind::Main, result);
  if (db_ && !db_->setSynced(false)) db_.reset();
}

UnsyncedCommits::~UnsyncedCommits() {
  if (db_) db_->setSynced(true);
}

Transaction::Transaction(std::chrono::milliseconds wait) { begin(wait); }

void Transaction::begin(std::chrono::milliseconds wait, std::string_view activity) {
  if (!db_) {
    OpenResult result;
    db_ = Database::forThread(mainDatabasePath(), DatabaseKind::Main, result);
    if (!db_) {
      status_ = Status::NotOpen;
      errorCode_ = result.code;
      return;
    }
  }
  status_ = db_->begin(wait, &errorCode_, activity);
  if (status_ != Status::Ok && errorCode_ == 0) errorCode_ = statusCode(status_);
  started_ = status_ == Status::Ok;
}

Transaction::~Transaction() {
  if (started_) rollback();
}

Status Transaction::commit() {
  if (!started_) return status_ == Status::Ok ? Status::Failed : status_;
  started_ = false;
  Status s = db_->commit(&errorCode_);
  if (s != Status::Ok) status_ = s;
  return s;
}

void Transaction::rollback() {
  if (!started_) return;
  started_ = false;
  db_->rollback();
}
