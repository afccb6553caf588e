#include "tests/platform/store/store_fixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/store/database.h"

extern char** environ;

void StoreTest::SetUp() {
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
  std::filesystem::current_path(folder_);
  AppErrorReporter().setShowHook([this](const ErrorReporter::Box& b) {
    std::lock_guard lock(mutex_);
    messages_.push_back(b.title);
    return (b.buttons & ErrorReporter::Yes) ? answer_ : b.defaultButton;
  });
}

void StoreTest::TearDown() {
  closeThreadDatabases();
  AppErrorReporter().setShowHook({});
  std::filesystem::current_path(previous_);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::vector<std::string> StoreTest::messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

Helper Helper::start(const std::string& mode, const std::filesystem::path& folder,
                     const std::string& argument) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=StoreHelper.DISABLED_Run";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back("WORK_STORE_HELPER=" + mode);
  env.push_back("WORK_STORE_HELPER_DIR=" + folder.string());
  env.push_back("WORK_STORE_HELPER_ARG=" + argument);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  Helper h;
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) == 0) h.pid = pid;
  return h;
}

bool Helper::waitFor(const std::filesystem::path& marker, std::chrono::milliseconds timeout) const {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (std::filesystem::exists(marker)) return true;
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return std::filesystem::exists(marker);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void Helper::kill() const {
  ::kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
}

int Helper::wait() const {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string helperMode() {
  const char* m = std::getenv("WORK_STORE_HELPER");
  return m ? m : "";
}

std::string helperArgument() {
  const char* m = std::getenv("WORK_STORE_HELPER_ARG");
  return m ? m : "";
}
