#pragma once
// A disk that fills up, for a test: while this lives, or until lift(), no
// file of the process may grow past `bytes`. A write past the limit fails
// (EFBIG) instead of ending the test program with SIGXFSZ; the limit and the
// signal's handler are put back even when an assertion leaves the test early.
//
//   FileSizeLimit limit(64 * 1024);
//   driver.press(w, "?SEARCH");
//   const std::string text = answerMessage("Ошибка", ui::button::Ok);
//   limit.lift();

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() { lift(); }

  void lift() {
    if (lifted_) return;
    lifted_ = true;
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = SIG_DFL;
  bool lifted_ = false;
};
