#pragma once
// What a window procedure heard, as short lines a test compares
// ("click 3 4 L", "lost ?DATE"); written on the procedure's thread, read on
// the test's.

#include <mutex>
#include <string>
#include <vector>

class Heard {
 public:
  void add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  bool has(const std::string& line) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
      if (l == line) return true;
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};
