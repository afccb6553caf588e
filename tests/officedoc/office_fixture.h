#pragma once
// Tests against a real office: each starts a private office through INIT
// and its fixture ends that office by its process id at the end, whatever
// the test did. No office installed fails the test (scripts/install-deps
// installs one).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "officedoc/dispatcher.h"
#include "officedoc/office_process.h"
#include "officedoc/vantodoc.h"
#include "tests/support/scratch_folder.h"

// An instance whose inner operations a test may reach. Its page style is
// the one of its document's kind: "Standard" in Writer, "Default" in Calc.
class TestInstance : public VantoOOClassType {
 public:
  using VantoOOClassType::AddCell;
  using VantoOOClassType::AddPageNumberField;
  using VantoOOClassType::CallMethod;
  using VantoOOClassType::CallMethodObject;
  using VantoOOClassType::GetDatabaseContext;
  using VantoOOClassType::GetProperty;
  using VantoOOClassType::GetPropertyObject;
  using VantoOOClassType::HasDocument;
  using VantoOOClassType::IsLive;
  using VantoOOClassType::LoadComponent;
  using VantoOOClassType::NewBorderLine;
  using VantoOOClassType::NewLocale;
  using VantoOOClassType::NewPropertyValue;
  using VantoOOClassType::NewSize;
  using VantoOOClassType::NewTableBorder;
  using VantoOOClassType::PathToFileUrl;
  using VantoOOClassType::PutProperty;
  using VantoOOClassType::Release;
  using VantoOOClassType::SetFontNameProps;
  using VantoOOClassType::SetFontStyleProps;
  using VantoOOClassType::SplitToVector;
  using VantoOOClassType::StoreToFile;

  std::string pageStyle = "Standard";
  int32_t GETPAGESTYLE(const std::string& name = {}) override {
    return VantoOOClassType::GETPAGESTYLE(name.empty() ? pageStyle : name);
  }
  int16_t newWriter() {
    pageStyle = "Standard";
    return LoadComponent(2, 1, 1, "", "");
  }
  int16_t newCalc() {
    pageStyle = "Default";
    return LoadComponent(1, 1, 1, "", "");
  }
  vantodoc::Dispatcher* dispatcher() const { return CC ? CC->dispatcher.get() : nullptr; }
  int pid() const { return dispatcher() ? dispatcher()->officePid() : 0; }
  std::string folder() const { return dispatcher() ? dispatcher()->officeFolder() : ""; }
  std::string pipe() const { return dispatcher() ? dispatcher()->officePipe() : ""; }
};

// True while process `pid` runs with `mark` on its command line (a zombie
// has none), so a number another process took since counts as gone.
inline bool processRuns(int pid, const std::string& mark) {
  if (pid <= 0) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return !mark.empty() && line.find(mark) != std::string::npos;
}

// Sends `signal` to process `pid` while it is still the office with `mark`
// on its command line: an office handed over to its user is no child of
// ours, and once it has ended the machine gives its number to the next
// process. The process is held by a descriptor from the look to the
// signal, so its number cannot change hands between them. True when sent.
inline bool signalOffice(int pid, const std::string& mark, int signal = SIGKILL) {
  const int held = int(::syscall(SYS_pidfd_open, pid, 0));
  if (held < 0) return false;
  const bool sent = processRuns(pid, mark) && ::syscall(SYS_pidfd_send_signal, held, signal, nullptr, 0) == 0;
  ::close(held);
  return sent;
}

// Any OSL_PIPE_* file of the pipe left in the temporary folders.
inline bool pipeFileLeft(const std::string& pipe) {
  for (const char* folder : {"/tmp", "/var/tmp"}) {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(folder, ec)) {
      std::string n = e.path().filename().string();
      if (n.rfind("OSL_PIPE_", 0) == 0 && n.size() > pipe.size() &&
          n.compare(n.size() - pipe.size(), pipe.size(), pipe) == 0)
        return true;
    }
  }
  return false;
}

// Ends, by process id, every office the test registered that still runs.
class OfficeReaper {
 public:
  void watch(int pid, std::string pipe) { offices_.push_back({pid, std::move(pipe)}); }
  void watch(const TestInstance& i) { watch(i.pid(), i.pipe()); }
  ~OfficeReaper() {
    for (auto& [pid, pipe] : offices_) signalOffice(pid, pipe);
  }

 private:
  std::vector<std::pair<int, std::string>> offices_;
};

inline OfficeOptions testOfficeOptions() {
  OfficeOptions o;
  o.cacheFolder =
      std::filesystem::temp_directory_path().string() + "/vantodoc-test-cache-" + std::to_string(getuid());
  o.callDeadline = std::chrono::seconds(60);
  o.startDeadline = std::chrono::seconds(90);
  o.terminateGrace = std::chrono::seconds(10);
  return o;
}

class OfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VantoOOClassType::SetOptions(testOfficeOptions());
    ASSERT_EQ(office.INIT(0), 0) << "no office could be started";
    reaper.watch(office);
  }
  void TearDown() override { office.KILL(2); }

  OfficeReaper reaper;  // declared first: ends the offices last
  TestInstance office;
};

// Readable values in test failures.
inline void PrintTo(const ANY& a, std::ostream* os) { *os << '"' << a.toText() << '"'; }

// One office for a whole test suite (one process): its tests share it, each
// with a document of its own made by the test. The office is started again
// when a test left it dead. A test that must end its office starts its own.
template <class Instance>
class SharedOfficeSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    reaper_ = new OfficeReaper;
    office_ = new Instance;
  }
  static void TearDownTestSuite() {
    office_->KILL(2);
    delete office_;
    delete reaper_;  // last: ends whatever is left by its process id
    office_ = nullptr;
    reaper_ = nullptr;
  }
  void SetUp() override {
    VantoOOClassType::SetOptions(testOfficeOptions());
    if (!office_->CC || !office_->CC->dispatcher || !office_->CC->dispatcher->alive(office_->IDESKTOP)) {
      ASSERT_EQ(office_->INIT(0), 0) << "no office could be started";
      reaper_->watch(office_->CC->dispatcher->officePid(), office_->CC->dispatcher->officePipe());
    }
  }
  void TearDown() override {
    if (office_->IDOCUMENT) office_->CLOSEDOCUMENT();
    office_->RELEASEDOCUMENT();
  }

  static inline OfficeReaper* reaper_ = nullptr;
  static inline Instance* office_ = nullptr;
};

// Converts `file` with an office of its own (its own profile, no library)
// and gives the converted file's bytes: an independent reading of what the
// library's office stored. `format` goes to the shell as it stands.
inline std::string convertIndependently(const std::filesystem::path& file, const std::string& format,
                                        const std::string& extension) {
  namespace fs = std::filesystem;
  ScratchFolder work("vantodoc-convert");
  auto quote = [](const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string profile = vantodoc::OfficeProcess::fileUrl((work.path() / "profile").string());
  std::string command = OfficeOptions().programFolder + "/soffice -env:UserInstallation=" + quote(profile) +
                        " --headless --norestore --convert-to " + format + " --outdir " +
                        quote(work.path().string()) + " " + quote(file.string()) + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
  }  // the converted file tells
  std::ifstream in(work.path() / (file.stem().string() + "." + extension), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
