#pragma once
// A benchmark's run in a process of its own, its figures (a plain struct)
// sent back through a pipe: its memory and caches are its own, and what it
// leaves running ends with it.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

// The figures `work` returned in a child process, or nothing with why the
// child failed in `failure`.
template <class T>
std::optional<T> runInChild(const std::function<T()>& work, std::string& failure) {
  int pipes[2];
  if (pipe(pipes) != 0) std::abort();
  std::fflush(nullptr);  // nothing buffered is written twice
  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    close(pipes[0]);
    const T f = work();
    if (write(pipes[1], &f, sizeof f) != ssize_t(sizeof f)) std::_Exit(3);
    std::fflush(nullptr);
    std::_Exit(0);  // runtime threads' connections are not torn down at exit
  }
  close(pipes[1]);
  T f;
  const ssize_t n = read(pipes[0], &f, sizeof f);
  close(pipes[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (n == ssize_t(sizeof f) && WIFEXITED(status) && WEXITSTATUS(status) == 0) return f;
  failure = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                : "exit " + std::to_string(WEXITSTATUS(status));
  return std::nullopt;
}
