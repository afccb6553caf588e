// A printed form's progress window stays hidden for the first moments of
// its run: a short run never shows it, a long one shows it once the time
// is up.
#include <atomic>
#include <memory>
#include <thread>

#include "tests/printing/preview/headless_report_fixture.h"
#include "printing/preview/report_run_window.h"

using namespace report;
using namespace std::chrono_literals;

namespace {

class HiddenProgress : public HeadlessReport {
 protected:
  // A report of `records` rows read `perRecord` apart, its progress window
  // hidden for `hidden`. Its first record waits for `go`, so that a short
  // run cannot end before the test has looked at its window.
  int start(int records, std::chrono::milliseconds perRecord, std::chrono::milliseconds hidden) {
    return startThread([=, go = go] {
      Long n = 0;
      // A page holds every row: the run stays in its progress window to
      // its end, where one that has a page after a moment of running
      // would show its preview with it.
      ReportLayout layout({.paper = {4000, 800 * records + 500}});
      auto& row = layout.detail(800);
      row.field(&n, "n_4", {0, 0, 1000, 200});
      FunctionSource source(
          [&] {
            if (n >= records) return false;
            while (!*go) std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(perRecord);
            ++n;
            return true;
          },
          records);
      ViewRecordProcessor walker(source);
      ReportPreview preview;
      preview.nameReport = "Скрыто";
      ReportRunWindow w(layout, walker, preview, {.procedure = "Report_Hidden", .hiddenFor = hidden});
      walker.onRecord([&] {
        w.engine()->print(row);
        return true;
      });
      w.run();
    });
  }
  // Let go when the test ends, too, so that a failed test's run can be
  // closed down.
  ~HiddenProgress() override { *go = true; }
  std::shared_ptr<std::atomic<bool>> go = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(HiddenProgress, AShortRunNeverShowsItsProgressWindow) {
  int thread = start(3, 0ms, 10s);
  int win = driver.waitWindow("Создание отчета ...");
  EXPECT_FALSE(driver.isShown(win));
  *go = true;
  int preview = driver.waitWindow("Предварительный просмотр -> (Скрыто)");
  EXPECT_FALSE(driver.isOpen(win));
  driver.press(preview, "?EXIT");
  EXPECT_TRUE(ended(thread));
}

TEST_F(HiddenProgress, ALongRunShowsItOnceTheTimeIsUp) {
  auto started = std::chrono::steady_clock::now();
  int thread = start(400, 5ms, 300ms);
  int win = driver.waitWindow("Создание отчета ...");
  EXPECT_FALSE(driver.isShown(win));
  *go = true;
  ASSERT_TRUE(driver.waitUntil([&] { return driver.isShown(win); }));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
  driver.press(win, "?PROGRESS:CANCEL");
  EXPECT_TRUE(ended(thread));
}

}  // namespace
