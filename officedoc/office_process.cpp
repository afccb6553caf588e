#include "officedoc/office_process.h"

#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "officedoc/call_path.h"
#include "officedoc/md5.h"

extern char** environ;

namespace fs = std::filesystem;

namespace vantodoc {

namespace {

std::string tempFolder() {
  const char* t = std::getenv("TMPDIR");
  return t && *t ? t : "/tmp";
}

bool hasDisplay() {
  const char* d = std::getenv("DISPLAY");
  return d && *d;
}

// Starts soffice.bin in a process group of its own, its output to /dev/null.
// Given a temporary folder, the office keeps its temporary files there
// instead of the user's: an office that is killed cannot remove them.
pid_t spawnOffice(const OfficeOptions& o, const std::vector<std::string>& args,
                  const std::string& tempFolder = {}) {
  std::string program = o.programFolder + "/soffice.bin";
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string tmpdir = "TMPDIR=" + tempFolder;
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (tempFolder.empty() || std::strncmp(*e, "TMPDIR=", 7) != 0) envp.push_back(*e);
  if (!tempFolder.empty()) envp.push_back(tmpdir.data());
  envp.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// True when the process's first thread has ended. A killed office's other
// threads may take a while to exit after it, and until the last has, waitid
// reports the office as running: a call that failed meanwhile would be taken
// for the office's answer rather than for its death.
bool leaderEnded(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return true;
  const size_t paren = line.rfind(')');
  const char state = paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : 'X';
  return state == 'Z' || state == 'X' || state == 'x';
}

// Waits for a child of ours to exit, bounded; its exit code, or -1 when it
// did not end in time (then it is killed) or died of a signal.
int runToEnd(pid_t pid, std::chrono::milliseconds bound) {
  auto until = std::chrono::steady_clock::now() + bound;
  int status = 0;
  while (true) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() >= until) {
      ::kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string randomTag() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d_%u_%08x", int(getpid()), counter++, unsigned(rd()));
  return buf;
}

class FileLock {
 public:
  explicit FileLock(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing lets the lock go
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

std::string OfficeProcess::fileUrl(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += char(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

std::string OfficeProcess::cacheFolder(const OfficeOptions& o) {
  if (!o.cacheFolder.empty()) return o.cacheFolder;
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  std::string base =
      xdg && *xdg ? xdg : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.cache";
  return base + "/Tallix/Work";
}

namespace {

// The office's version as its registry gives it ("7.4").
std::string officeVersion(const OfficeOptions& o) {
  std::ifstream in(o.programFolder + "/../share/registry/main.xcd");
  std::string xcd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = xcd.find("name=\"ooSetupVersion\">");
  if (at != std::string::npos) {
    size_t b = xcd.find("<value>", at), e = xcd.find("</value>", at);
    if (b != std::string::npos && e != std::string::npos && b < e) return xcd.substr(b + 7, e - b - 7);
  }
  return "99.0";  // later than any: the checks for an upgraded office stay quiet
}

// What the template notes in its registry, once:
// - the office's version: an office that has never noted it runs its
//   graphics render tests at every start (ten seconds and more);
// - Russian for its menus and dialogs and for the language of new
//   documents (their spelling and hyphenation), as the program's users
//   work in Russian whatever the machine's own language; number and date
//   formats stay the system's.
void prepareRegistry(const OfficeOptions& o, const std::string& folder) {
  std::string path = folder + "/user/registrymodifications.xcu";
  std::ifstream in(path);
  std::string xcu((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  size_t end = xcu.rfind("</oor:items>");
  if (end == std::string::npos) return;
  auto item = [](const char* node, const char* prop, const std::string& value) {
    return std::string("<item oor:path=\"") + node + "\"><prop oor:name=\"" + prop +
           "\" oor:op=\"fuse\"><value>" + value + "</value></prop></item>\n";
  };
  xcu.insert(end, item("/org.openoffice.Setup/Product", "ooSetupLastVersion", officeVersion(o)) +
                      item("/org.openoffice.Setup/L10N", "ooLocale", "ru") +
                      item("/org.openoffice.Office.Linguistic/General", "UILocale", "ru-RU") +
                      item("/org.openoffice.Office.Linguistic/General", "DefaultLocale", "ru-RU"));
  std::ofstream(path, std::ios::trunc) << xcu;
}

// The mark of a finished template carries the way it was made: a template
// made an older way is made anew.
constexpr const char* kTemplateMark = "2\n";

}  // namespace

bool OfficeProcess::ensureTemplate(const OfficeOptions& o, bool rebuild) {
  std::error_code ec;
  std::string cache = cacheFolder(o);
  fs::create_directories(cache, ec);
  FileLock lock(cache + "/office-profile.lock");
  if (!lock.held()) return false;
  std::string folder = cache + "/office-profile";
  std::string ready = cache + "/office-profile.ready";
  std::ifstream mark(ready);
  std::string marked((std::istreambuf_iterator<char>(mark)), std::istreambuf_iterator<char>());
  if (!rebuild && marked == kTemplateMark && fs::exists(folder + "/user", ec)) return true;

  // A template without its mark was left half-made: it is made anew.
  fs::remove(ready, ec);
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  std::vector<std::string> args = {"-env:UserInstallation=" + fileUrl(folder),
                                   "--headless",
                                   "--invisible",
                                   "--norestore",
                                   "--nologo",
                                   "--nodefault",
                                   "--nolockcheck",
                                   "--terminate_after_init"};
  // The office's temporary files, removed whatever the outcome.
  std::string temp = cache + "/office-profile.tmp";
  fs::create_directories(temp, ec);
  struct RemoveAll {
    const std::string& path;
    ~RemoveAll() {
      std::error_code e;
      fs::remove_all(path, e);
    }
  } removeTemp{temp};
  auto until = std::chrono::steady_clock::now() + o.startDeadline;
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pid_t pid = spawnOffice(o, args, temp);
    if (pid < 0) break;
    int code = runToEnd(pid, left);
    if (code == 0 && fs::exists(folder + "/user", ec)) {
      prepareRegistry(o, folder);
      std::ofstream(ready) << kTemplateMark;
      return true;
    }
    if (code != 81) break;  // 81: the office restarts itself to finish its set-up
  }
  fs::remove_all(folder, ec);
  return false;
}

// The office's single-instance pipe: "SingleOfficeIPC_" and the MD5 of its
// profile's URL in UTF-16, each byte in hexadecimal without leading zeros.
std::string OfficeProcess::instancePipe(const std::string& profileUrl) {
  std::string utf16;
  for (unsigned char c : profileUrl) {  // the URL is ASCII: fileUrl escapes the rest
    utf16 += char(c);
    utf16 += '\0';
  }
  std::string name = "SingleOfficeIPC_";
  char buf[4];
  for (uint8_t b : md5(utf16)) {
    std::snprintf(buf, sizeof buf, "%x", b);
    name += buf;
  }
  return name;
}

void OfficeProcess::removePipeFiles(const std::string& pipe) {
  if (pipe.empty()) return;
  for (std::string folder : {tempFolder(), std::string("/tmp"), std::string("/var/tmp")}) {
    std::string pattern = folder + "/OSL_PIPE_*_" + pipe;
    glob_t g{};
    if (glob(pattern.c_str(), 0, nullptr, &g) == 0)
      for (size_t i = 0; i < g.gl_pathc; ++i) unlink(g.gl_pathv[i]);
    globfree(&g);
  }
}

bool OfficeProcess::start(const OfficeOptions& o, bool rebuildTemplate) {
  end();
  if (!ensureTemplate(o, rebuildTemplate)) return false;
  std::error_code ec;
  std::string pattern = tempFolder() + "/vantodoc-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  folder_ = pattern;
  {
    // Under the template's lock: another instance may be making it anew.
    FileLock lock(cacheFolder(o) + "/office-profile.lock");
    fs::copy(cacheFolder(o) + "/office-profile", folder_ + "/profile",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  }
  if (ec) {
    fs::remove_all(folder_, ec);
    folder_.clear();
    return false;
  }
  pipe_ = "vantodoc_" + randomTag();
  headless_ = !hasDisplay();
  profileUrl_ = fileUrl(folder_ + "/profile");
  std::vector<std::string> args = {"-env:UserInstallation=" + profileUrl_,
                                   "--accept=pipe,name=" + pipe_ + ";urp;StarOffice.ComponentContext",
                                   "--invisible",
                                   "--norestore",
                                   "--nologo",
                                   "--nodefault",
                                   "--nolockcheck"};
  if (headless_) args.push_back("--headless");
  fs::create_directory(folder_ + "/tmp", ec);
  pid_ = spawnOffice(o, args, folder_ + "/tmp");
  if (pid_ < 0) {
    fs::remove_all(folder_, ec);
    folder_.clear();
    pipe_.clear();
    return false;
  }
  reaped_ = false;
  return true;
}

bool OfficeProcess::running() const {
  if (reaped_ || pid_ < 0) return false;
  siginfo_t info{};
  if (waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0 && !leaderEnded(pid_);
}

int OfficeProcess::exitCode() const {
  if (reaped_ || pid_ < 0) return -1;
  siginfo_t info{};
  if (waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0) return -1;
  return info.si_code == CLD_EXITED ? info.si_status : -1;
}

bool OfficeProcess::waitExit(std::chrono::milliseconds timeout) const {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void OfficeProcess::kill() const {
  if (reaped_ || pid_ <= 0) return;
  // The group is ours: its leader, our unreaped child, holds its number.
  if (::killpg(pid_, SIGKILL) != 0 && errno != ESRCH) showMessage("TerminateProcess", std::to_string(errno));
}

void OfficeProcess::end() {
  if (!reaped_ && pid_ > 0) {
    // The whole group, helpers the office started included, while its
    // leader is still unreaped and so holds the group's number.
    kill();
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }
  removePipeFiles(pipe_);
  if (!profileUrl_.empty()) removePipeFiles(instancePipe(profileUrl_));
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  pid_ = -1;
  pipe_.clear();
  folder_.clear();
  profileUrl_.clear();
}

void OfficeProcess::handOver() {
  if (reaped_ || pid_ <= 0) {
    end();
    return;
  }
  pid_t pid = pid_;
  std::string pipe = pipe_, folder = folder_, instance = instancePipe(profileUrl_);
  std::thread([pid, pipe, folder, instance] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    removePipeFiles(pipe);
    removePipeFiles(instance);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }).detach();
  reaped_ = true;
  pid_ = -1;
  pipe_.clear();
  folder_.clear();
  profileUrl_.clear();
}

}  // namespace vantodoc
