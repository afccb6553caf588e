#include "platform/runtime/dev_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/runtime/thread.h"

Q_LOGGING_CATEGORY(logRuntime, "work.runtime")
Q_LOGGING_CATEGORY(logStore, "work.store")
Q_LOGGING_CATEGORY(logMail, "work.mail")
Q_LOGGING_CATEGORY(logReport, "work.report")
Q_LOGGING_CATEGORY(logProgram, "work.program")

namespace fs = std::filesystem;

namespace {

struct LogFile {
  std::mutex mutex;
  int fd = -1;
  fs::path path;
  uint64_t bound = 0;
};

// Never destroyed: threads still running at exit may log.
LogFile& logFile() {
  static LogFile* file = new LogFile;
  return *file;
}

int openAppending(const fs::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

bool sameFile(int fd, const fs::path& path) {
  struct stat open {
  }, named{};
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_ino == named.st_ino &&
         open.st_dev == named.st_dev;
}

void writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk loses the line, never the program
    data += n;
    size -= size_t(n);
  }
}

// Under the file's lock, which every copy of the program writing the same
// file takes: a copy that finds the name holding a newer file than the one
// it has open (another copy began it) writes to the newer one.
void append(LogFile& f, const std::string& line) {
  for (int tries = 0; tries < 3; ++tries) {
    if (::flock(f.fd, LOCK_EX) != 0) break;
    if (sameFile(f.fd, f.path)) break;
    ::flock(f.fd, LOCK_UN);
    int fd = openAppending(f.path);
    if (fd < 0) return;
    ::close(f.fd);
    f.fd = fd;
  }
  struct stat st {};
  if (::fstat(f.fd, &st) == 0 && st.st_size > 0 && uint64_t(st.st_size) + line.size() > f.bound) {
    fs::path older = f.path;
    older += ".1";
    int fd = ::rename(f.path.c_str(), older.c_str()) == 0 ? openAppending(f.path) : -1;
    if (fd >= 0) {
      ::flock(fd, LOCK_EX);
      ::close(f.fd);  // lets go of the older file's lock too
      f.fd = fd;
    }
  }
  writeAll(f.fd, line.data(), line.size());
  ::flock(f.fd, LOCK_UN);
}

const char* levelOf(QtMsgType type) {
  switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
  }
  return "";
}

void writeMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const char* category = context.category ? context.category : "default";
  const bool ours = std::strncmp(category, "work.", 5) == 0;
  const QByteArray text = message.toUtf8();
  // The program's lines name what they are about themselves; Qt's keep the
  // form Qt gives them.
  QByteArray shown = ours ? text : qFormatLogMessage(type, context, message).toUtf8();
  shown += '\n';
  std::fwrite(shown.constData(), 1, size_t(shown.size()), stderr);

  LogFile& f = logFile();
  std::lock_guard lock(f.mutex);
  if (f.fd < 0) return;
  char when[32] = "";
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  size_t n = std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  std::snprintf(when + n, sizeof when - n, ".%03ld", now.tv_nsec / 1000000);
  std::string line = std::string(when) + " [" + std::to_string(::getpid()) + " thread " +
                     std::to_string(currentThread()) + "] " + category + " " + levelOf(type) + ": " +
                     text.toStdString() + "\n";
  append(f, line);
}

// Before main: what is logged before the program opens its file, and in
// tests, which open none, reaches stderr in the program's own form.
const bool kInstalled = (qInstallMessageHandler(writeMessage), true);

}  // namespace

bool openDevLog(const fs::path& folder, uint64_t bound) {
  (void)kInstalled;
  closeDevLog();
  std::error_code ec;
  fs::create_directories(folder, ec);
  int fd = openAppending(folder / "work.log");
  if (fd < 0) return false;
  LogFile& f = logFile();
  std::lock_guard lock(f.mutex);
  f.fd = fd;
  f.path = folder / "work.log";
  f.bound = bound;
  return true;
}

void closeDevLog() {
  LogFile& f = logFile();
  std::lock_guard lock(f.mutex);
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
}

fs::path devLogFolder() {
  return fs::path(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString()) /
         "Tallix" / "Work";
}
