#pragma once
// A value that a procedure thread writes (in a stand-in the test put in the
// program's place) while the test's body waits for it and reads it: each
// side takes it under one lock, so that neither sees the other's write half
// done.
//
//   SharedValue<std::string> received;
//   Later().Browse_PrintNabor = [&](Long, const std::string& marks, Byte&) { received = marks; };
//   ASSERT_TRUE(driver.waitUntil([&] { return !received.get().empty(); }));

#include <mutex>
#include <utility>

template <class T>
class SharedValue {
 public:
  SharedValue() = default;
  explicit SharedValue(T value) : value_(std::move(value)) {}
  SharedValue(const SharedValue&) = delete;
  SharedValue& operator=(const SharedValue&) = delete;

  SharedValue& operator=(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
    return *this;
  }
  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  // Changes or reads the value in place, under the lock.
  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};
