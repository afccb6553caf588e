#pragma once
// A write transaction over tables of the main file: the runtime's logout.
//
//   Transaction tx({&shet, &spisok, &tovar}, std::chrono::seconds(1));
//   if (!tx.started()) { … " Нет доступа к данным …" … }
//   … writes …
//   if (tx.commit() != Status::Ok) { … }
//
// Beginning takes the write lock of the file at once (BEGIN IMMEDIATE),
// waiting up to the time-out for another thread or copy of the program that
// holds it; failing to begin is told apart from a rollback. Until commit()
// succeeds the destructor rolls back, so an early return or an exception
// leaves every table as it was. A transaction begun while another is open on
// the thread is a savepoint inside it: its rollback undoes only its own
// writes, and only the outer commit makes anything lasting.

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/database.h"
#include "platform/store/store_status.h"

class TableFile;

// Whether this thread holds the main data's write lock: a transaction of its
// own (or a stream of writes) is open on it. Every other writer (another
// window, another copy, on a server every other workstation) waits for it
// meanwhile, at most kWriteWait.
bool holdsWriteLock();

// While it lives, this thread's commits on the main file are not synced to
// the disk: only for writes that can always be made again (a new database's
// defaults). See Database::setSynced; made before the transactions it covers.
class UnsyncedCommits {
 public:
  UnsyncedCommits();
  ~UnsyncedCommits();
  UnsyncedCommits(const UnsyncedCommits&) = delete;
  UnsyncedCommits& operator=(const UnsyncedCommits&) = delete;

 private:
  std::shared_ptr<Database> db_;
};

class Transaction {
 public:
  // Opens the tables named (so that they exist before the lock is taken),
  // then begins. `activity` names, in the user's words, what a long
  // transaction is for ("пересчет остатков"): another copy of the program
  // that finds the data taken meanwhile is told it (Database::begin).
  Transaction(std::initializer_list<TableFile*> tables, std::chrono::milliseconds wait,
              std::string_view activity = {});
  Transaction(const std::vector<TableFile*>& tables, std::chrono::milliseconds wait,
              std::string_view activity = {});
  // Over this thread's main file.
  explicit Transaction(std::chrono::milliseconds wait);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool started() const { return started_; }
  // Why it did not begin (Busy: another writer held the file all along) or
  // did not commit, with the runtime's error code and its text.
  Status status() const { return status_; }
  int errorCode() const { return errorCode_; }
  std::string errorText() const { return errorCode_ ? errorCodeText(errorCode_) : std::string(); }

  Status commit();
  void rollback();

 private:
  void begin(std::chrono::milliseconds wait, std::string_view activity = {});

  std::shared_ptr<Database> db_;
  bool started_ = false;
  Status status_ = Status::Ok;
  int errorCode_ = 0;
};
