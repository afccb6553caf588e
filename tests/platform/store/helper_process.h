#pragma once
// Another process running a helper of the same test program: a disabled
// test that runs only when asked, in a folder given to it, doing what its
// mode says. Used where a test needs a second copy of the program (a writer
// holding a lock, a process killed mid-transaction).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sanitizer.h"

extern char** environ;

struct Helper {
  int pid = 0;

  // Runs `test` (e.g. "StoreHelper.DISABLED_Run") in a new process.
  static Helper start(const std::string& test, const std::string& mode, const std::filesystem::path& folder,
                      const std::string& argument = {}) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + test;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("WORK_TEST_HELPER=" + mode);
    env.push_back("WORK_TEST_HELPER_DIR=" + folder.string());
    env.push_back("WORK_TEST_HELPER_ARG=" + argument);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    Helper h;
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) == 0) h.pid = pid;
    return h;
  }

  // Waits until the helper has made `marker`.
  bool waitFor(const std::filesystem::path& marker, std::chrono::milliseconds timeout = kEventWait) const {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
      if (std::filesystem::exists(marker)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Kills the helper and waits until it has ended, its files and locks let
  // go: true once it is gone.
  bool kill() const {
    ::kill(pid, SIGKILL);
    int status = 0;
    pid_t ended;
    do ended = waitpid(pid, &status, 0);
    while (ended < 0 && errno == EINTR);
    return ended == pid;
  }

  // Kills the helper and waits until it has ended, but leaves it unreaped:
  // a dead process its parent has not waited for yet still stands in the
  // process table. True once it is so; wait() reaps it.
  bool killLeavingItUnreaped() const {
    ::kill(pid, SIGKILL);
    siginfo_t info{};
    int rc;
    do rc = waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
    while (rc < 0 && errno == EINTR);
    return rc == 0;
  }

  // The helper's exit status once it ends (-1 when it did not exit normally).
  int wait() const {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What the running helper was asked.
  static std::string mode() { return env("WORK_TEST_HELPER"); }
  static std::string folder() { return env("WORK_TEST_HELPER_DIR"); }
  static std::string argument() { return env("WORK_TEST_HELPER_ARG"); }

 private:
  static std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
  }
};
