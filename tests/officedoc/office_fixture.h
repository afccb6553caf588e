#pragma once
// Tests against a real office: each starts a private office through INIT
// and its fixture ends that office by its process id at the end, whatever
// the test did. No office installed fails the test (scripts/install-deps
// installs one).

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "officedoc/dispatcher.h"
#include "officedoc/vantodoc.h"

// An instance whose inner operations a test may reach. Its page style is
// the one of its document's kind: "Standard" in Writer, "Default" in Calc.
class TestInstance : public VantoOOClassType {
 public:
  using VantoOOClassType::CallMethod;
  using VantoOOClassType::CallMethodObject;
  using VantoOOClassType::GetProperty;
  using VantoOOClassType::GetPropertyObject;
  using VantoOOClassType::HasDocument;
  using VantoOOClassType::IsLive;
  using VantoOOClassType::LoadComponent;
  using VantoOOClassType::PutProperty;
  using VantoOOClassType::Release;
  using VantoOOClassType::StoreToFile;
  using VantoOOClassType::SplitToVector;
  using VantoOOClassType::AddCell;
  using VantoOOClassType::NewSize;
  using VantoOOClassType::NewLocale;
  using VantoOOClassType::NewBorderLine;
  using VantoOOClassType::NewTableBorder;
  using VantoOOClassType::NewPropertyValue;
  using VantoOOClassType::PathToFileUrl;
  using VantoOOClassType::SetFontStyleProps;
  using VantoOOClassType::SetFontNameProps;
  using VantoOOClassType::GetDatabaseContext;
  using VantoOOClassType::AddPageNumberField;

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
    for (auto& [pid, pipe] : offices_)
      if (processRuns(pid, pipe)) ::kill(pid, SIGKILL);
  }

 private:
  std::vector<std::pair<int, std::string>> offices_;
};

inline OfficeOptions testOfficeOptions() {
  OfficeOptions o;
  o.cacheFolder = std::filesystem::temp_directory_path().string() + "/vantodoc-test-cache-" +
                  std::to_string(getuid());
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
