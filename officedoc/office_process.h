#pragma once
// A private office: soffice.bin with a profile and a pipe of its own, in a
// process group of its own, so that ending it never touches an office the
// user (or another instance) runs.
//
// The profile is copied from a template made once per user in the cache
// folder: a first start on a fresh profile ends with exit code 81 (the
// office restarts itself to finish its set-up), which a copy of a finished
// profile never does, and a copy is far quicker than a first start.
//
// The child is never reaped before it is ended, so its process id (and its
// process group's) cannot be reused by another process while we may still
// signal it.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "officedoc/vantodoc.h"

namespace vantodoc {

class OfficeProcess {
 public:
  OfficeProcess() = default;
  ~OfficeProcess() { end(); }
  OfficeProcess(const OfficeProcess&) = delete;
  OfficeProcess& operator=(const OfficeProcess&) = delete;

  // Copies the template profile into a folder of the instance's own and
  // starts the office on a new pipe; false when it could not be started
  // (nothing is left behind then).
  bool start(const OfficeOptions& options, bool rebuildTemplate);

  pid_t pid() const { return pid_; }
  const std::string& pipe() const { return pipe_; }
  const std::string& folder() const { return folder_; }
  bool headless() const { return headless_; }

  // True while the office has not exited (it stays unreaped).
  bool running() const;
  // The exit code once it exited (-1 while it runs or after a signal).
  int exitCode() const;
  // Waits until it exits or `timeout` passes; true when it exited.
  bool waitExit(std::chrono::milliseconds timeout) const;
  // SIGKILL to its process group; safe from any thread while it is unreaped.
  void kill() const;
  // Kills (if still running), reaps, and removes its profile folder and its
  // pipe's leftover file. Idempotent.
  void end();
  // Leaves the office running for its user; a watcher reaps it and removes
  // its folder and pipe file once it exits.
  void handOver();

  // The folder of the template profile, and its lock and mark of completion.
  static std::string cacheFolder(const OfficeOptions& options);
  // Makes the template unless a complete one is there (or `rebuild`); under
  // a lock, so two instances starting at once make it once.
  static bool ensureTemplate(const OfficeOptions& options, bool rebuild);
  // The leftover socket files of an office's pipe in the temporary folders.
  static void removePipeFiles(const std::string& pipe);
  // The name of the office's single-instance pipe for a profile URL.
  static std::string instancePipe(const std::string& profileUrl);
  // A file URL of an absolute path, its bytes percent-encoded where needed.
  static std::string fileUrl(const std::string& path);

 private:
  pid_t pid_ = -1;
  bool reaped_ = true;
  bool headless_ = true;
  std::string pipe_;
  std::string folder_;  // the instance's own folder; the profile inside it
  std::string profileUrl_;
};

}  // namespace vantodoc
