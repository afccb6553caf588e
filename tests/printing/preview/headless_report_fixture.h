#pragma once
// Report windows on the headless window system: a back end and a driver of
// their own, and Qt's fonts for the engine.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/thread.h"
#include "platform/ui/backend.h"
#include "platform/ui/driver.h"
#include "platform/ui/hooks.h"
#include "tests/platform/report/report_fixture.h"
#include "tests/printing/preview/whole_preview.h"

class HeadlessReport : public ReportTest {
 protected:
  const WholePreviews wholePreviews_;
  HeadlessReport() : driver(backend) { ui::setBackend(&backend); }
  ~HeadlessReport() override {
    // A test that failed half-way leaves its report running: it is closed
    // down and waited for before the back end it draws on goes.
    if (liveThreadCount() > 0) {
      ui::setClosingFlagQuery([] { return true; });
      ui::closeDownAllWindows();
      driver.waitUntil([] { return liveThreadCount() == 0; });
    }
    ui::setClosingFlagQuery(nullptr);
    ui::setBackend(nullptr);
    std::filesystem::remove_all(dir);
  }
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests
    dir = std::filesystem::temp_directory_path() / ("report-ui-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::create_directories(dir);
    // Window positions go to a store of this test's own, not the one the
    // other test programs share.
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }

  bool ended(int thread) {
    return driver.waitUntil([&] { return !threadAlive(thread); });
  }

  // The page numbers printed into a PDF, in order, read from "стр. N".
  static std::vector<int> printedPages(const std::string& pdf) {
    std::vector<int> pages;
    if (!std::filesystem::exists(pdf)) return pages;
    for (int p = 1;; ++p) {
      std::string cmd =
          "pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + pdf + "' - 2>/dev/null";
      std::string out;
      FILE* f = popen(cmd.c_str(), "r");
      char buf[4096];
      size_t n;
      while (f && (n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
      if (f) pclose(f);
      if (out.empty()) break;
      size_t at = out.find("стр. ");
      pages.push_back(at == std::string::npos ? 0 : std::atoi(out.c_str() + at + std::strlen("стр. ")));
    }
    return pages;
  }

  ui::HeadlessBackend backend;
  ui::Driver driver;
  std::filesystem::path dir;
};
