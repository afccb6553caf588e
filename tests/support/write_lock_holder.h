#pragma once
// Another writer holding the data file's write lock, as another window or
// copy of the program in the middle of its transaction: taken on a runtime
// thread of its own over `table`, held until release().
//
//   WriteLockHolder other(Tovar);
//   ASSERT_TRUE(other.holds(driver));
//   … the window under test refuses to begin …
//   ASSERT_TRUE(other.release(driver));

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/runtime/thread.h"
#include "platform/store/transaction.h"
#include "platform/ui/driver.h"

class WriteLockHolder {
 public:
  template <class R>
  explicit WriteLockHolder(Table<R>& (*table)()) {
    thread_ = startThread([this, table] {
      auto& t = table();
      ASSERT_EQ(t.open(), Status::Ok);
      Transaction tx({&t.file()}, std::chrono::seconds(1));
      holding_ = tx.started();
      while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
  }
  // A test that failed early still lets it go before the thread's end.
  ~WriteLockHolder() {
    release_ = true;
    for (int i = 0; i < 3000 && threadAlive(thread_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  WriteLockHolder(const WriteLockHolder&) = delete;
  WriteLockHolder& operator=(const WriteLockHolder&) = delete;

  // True once the lock is held.
  bool holds(ui::Driver& driver) {
    return driver.waitUntil([&] { return holding_.load(); });
  }
  // Lets the lock go; true once its thread has ended.
  bool release(ui::Driver& driver) {
    release_ = true;
    return driver.waitUntil([&] { return !threadAlive(thread_); });
  }

 private:
  std::atomic<bool> holding_{false}, release_{false};
  int thread_ = 0;
};
