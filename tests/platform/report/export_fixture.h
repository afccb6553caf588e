/*
 * Gives each test a directory of its own and pages with known contents to export into it. `table`
 * binds fields to the fixture's members, changes those members before each print and returns the
 * finished pages. `slurp` then returns a written file's bytes, and `run` returns what a command
 * prints.
 */
#pragma once
// Pages of a ruled price table, exported and read back from files in a
// folder of the test's own.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/report/engine.h"
#include "tests/platform/report/report_fixture.h"

namespace export_fixture {

using namespace report;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Reads until the command closes its output; a failed start gives an empty string, and the exit
// status is dropped.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) pclose(p);
  return out;
}

class Exports : public ReportTest {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes running side by side apart.
    dir = fs::temp_directory_path() / ("report-exports-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A ruled table of three rows on each of `pages` pages, with a filled box.
  PageList table(int pages, bool withImage = false) {
    layout = std::make_unique<ReportLayout>(PageSetup{.font = {.name = "Arial", .size = 10}});
    auto& head = layout->pageHeader(700);
    head.box({0, 0, 6000, 400}, {.fill = 0x000000});
    head.text("Прайс-лист <опт & розница>", {100, 450, 5000, 200});
    if (withImage) head.image(picture, {6200, 0, 500, 500});
    auto& row = layout->detail(250);
    row.line({0, 0, 6000, 0});
    row.line({0, 0, 0, 250});
    row.line({4000, 0, 0, 250});
    row.line({6000, 0, 0, 250});
    row.field(&name, "s40", {100, 30, 3800, 200});
    row.field(&price, "n12.2", {4000, 30, 1900, 200});
    row.check("в наличии", &inStock, {6100, 30, 1500, 200});
    engine = std::make_unique<ReportEngine>(*layout);
    // 10493 / 250 gives 41 rows a page, and the 243 left over is too little for another.
    const Mil perPage = 11193 - 700;
    for (int i = 0; i < pages * int(perPage / 250); ++i) {
      name = "Товар №" + std::to_string(i + 1);
      price = Decimal::fromUnits(100000 + i, 2);
      inStock = i % 2;
      engine->print(row);
    }
    engine->finish();
    return engine->pages();
  }

  fs::path dir;
  std::string picture;
  std::string name;
  Decimal price;
  Byte inStock = 0;
  std::unique_ptr<ReportLayout> layout;
  // Declared after the layout it is built on, so it is destroyed first.
  std::unique_ptr<ReportEngine> engine;
};

}  // namespace export_fixture

using export_fixture::Exports;
using export_fixture::run;
using export_fixture::slurp;
