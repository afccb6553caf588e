// The report run window and the preview, driven as a user drives them: the
// start, pause, resume and cancel of the walk, the close-down, and the pages
// that the print list, odd and even, the current page and copies send to
// the printer.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "tests/printing/preview/headless_report_fixture.h"
#include "platform/report/printing.h"
#include "printing/preview/report_run_window.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

using namespace report;
using namespace std::chrono_literals;

namespace {

// A report of `records` rows, three rows to a page, each page footed with
// its number; it prints into `pdf`.
struct TestReport {
  int records = 12;
  int copies = 1;
  std::string name = "Проба";
  bool parameters = false;
  bool skipPreview = false;
  std::chrono::milliseconds perRecord{0};
  std::string pdf;

  // A computation before the records of this many steps of 1 ms each.
  int computeSteps = 0;
  // The parameter check box's value as each record found it.
  std::vector<Byte> flags;

  std::atomic<long> read{0}, computed{0};
  std::atomic<int> response{0};
  std::atomic<bool> previewReturned{false};

  void operator()() {
    Long n = 0;
    Byte flag = 0;
    ReportLayout layout(
        {.paper = {4000, 3000}, .landscape = true, .left = 100, .top = 100, .right = 100, .bottom = 100});
    auto& footer = layout.pageFooter(300);
    footer.total(pageNumber(), "n~стр. ~_3", {0, 50, 1500, 200});
    auto& row = layout.detail(800);
    row.field(&n, "n_4", {0, 0, 1000, 200});
    FunctionSource source(
        [&] {
          if (n >= records) return false;
          if (perRecord.count()) std::this_thread::sleep_for(perRecord);
          ++n;
          ++read;
          return true;
        },
        records);
    ViewRecordProcessor walker(source);
    ReportPreview preview;
    preview.nameReport = name;
    preview.countCopy = copies;
    threadPrinterSettings().outputFile = pdf;
    ReportRunWindow w(layout, walker, preview, {.procedure = "Report_Test", .shortTitle = "Проба"});
    if (parameters) w.check("Фильтр", &flag, {.name = "?FLAG"});
    w.skipPreview = skipPreview;
    if (computeSteps > 0)
      w.onCompute({.step =
                       [&] {
                         std::this_thread::sleep_for(1ms);
                         return ++computed < computeSteps ? Computed::More : Computed::Done;
                       },
                   .percent = [&] { return int(computed * 100 / computeSteps); }});
    walker.onRecord([&] {
      flags.push_back(flag);
      w.engine()->print(row);
      return true;
    });
    response = w.run();
  }
};

using RunWindow = HeadlessReport;

TEST_F(RunWindow, WaitsForCreateThenPausesResumesAndPreviews) {
  TestReport r;
  r.parameters = true;
  r.records = 60;
  r.perRecord = 5ms;
  r.pdf = (dir / "out.pdf").string();
  int thread = startThread([&](const ThreadParams&) { r(); });

  int win = driver.waitWindow("Создание отчета ...");
  EXPECT_EQ(driver.text(win, "?PAUSE"), "Создать");
  EXPECT_EQ(driver.text(win, "?PROGRESS:USERSTRING"), "Проба");
  EXPECT_EQ(driver.text(win, "?PROGRESS:PCTTEXT"), "Укажите параметры отчета ...");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(r.read, 0) << "nothing is read while the report waits for its parameters";

  driver.press(win, "?PAUSE");
  driver.waitText(win, "?PAUSE", "Пауза");
  ASSERT_TRUE(driver.waitUntil([&] { return r.read > 0; }));
  driver.press(win, "?PAUSE");
  driver.waitText(win, "?PAUSE", "Продолжить");
  long atPause = r.read;
  std::string shown = driver.text(win, "?PROGRESS:PCTTEXT");
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(r.read, atPause) << "a paused report reads nothing";
  EXPECT_EQ(driver.text(win, "?PROGRESS:PCTTEXT"), shown);
  EXPECT_LT(atPause, 60);

  driver.press(win, "?PAUSE");
  driver.waitText(win, "?PAUSE", "Пауза");
  int preview = driver.waitWindow("Предварительный просмотр -> (Проба)");
  EXPECT_FALSE(driver.isOpen(win));
  EXPECT_EQ(r.read, 60);
  EXPECT_EQ(driver.text(preview, "?STATUS2"), "Лист 1 из 20");
  EXPECT_EQ(driver.text(preview, "?STATUS3"), "Масштаб: 100%");
  driver.press(preview, "?EXIT");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(r.response, ReportRunWindow::kCompleted);
  EXPECT_FALSE(std::filesystem::exists(r.pdf)) << "closing the preview prints nothing";
}

TEST_F(RunWindow, TheParametersStandStillFromCreateOn) {
  // A choice changed while the run is paused would print some records by
  // one choice and the rest by the other.
  TestReport r;
  r.parameters = true;
  r.records = 60;
  r.perRecord = 5ms;
  r.pdf = (dir / "out.pdf").string();
  int thread = startThread([&](const ThreadParams&) { r(); });
  int win = driver.waitWindow("Создание отчета ...");
  EXPECT_FALSE(driver.control(win, "?FLAG").disabled) << "chosen before the run";
  driver.press(win, "?PAUSE");
  ASSERT_TRUE(driver.waitUntil([&] { return r.read > 0; }));
  driver.press(win, "?PAUSE");
  driver.waitText(win, "?PAUSE", "Продолжить");
  EXPECT_TRUE(driver.control(win, "?FLAG").disabled);
  if (!driver.control(win, "?FLAG").disabled) driver.press(win, "?FLAG");
  driver.press(win, "?PAUSE");
  int preview = driver.waitWindow("Предварительный просмотр -> (Проба)");
  driver.press(preview, "?EXIT");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(r.flags, std::vector<Byte>(60, 0));
}

TEST_F(RunWindow, CancelAndPauseActAtOnceWhileTheReportComputes) {
  TestReport r;
  r.parameters = true;
  r.computeSteps = 20000;  // some twenty seconds
  r.pdf = (dir / "out.pdf").string();
  int thread = startThread([&](const ThreadParams&) { r(); });
  int win = driver.waitWindow("Создание отчета ...");
  driver.press(win, "?PAUSE");
  driver.waitText(win, "?PROGRESS:PCTTEXT", "Расчет по документам ...");
  ASSERT_TRUE(driver.waitUntil([&] {
    const std::string percent = driver.control(win, "?PROGRESS:THERMOMETER").value;
    return !percent.empty() && percent != "0";
  })) << "the thermometer moves while the report computes";

  auto timed = [&](const std::function<void()>& act, const std::function<bool()>& done) {
    const auto start = std::chrono::steady_clock::now();
    act();
    while (!done() && std::chrono::steady_clock::now() - start < 5s) std::this_thread::sleep_for(1ms);
    return std::chrono::steady_clock::now() - start;
  };
  long atPause = 0;
  EXPECT_LT(timed([&] { driver.press(win, "?PAUSE"); },
                  [&] {
                    // Paused once two looks 50 ms apart find the same step.
                    const long before = r.computed;
                    std::this_thread::sleep_for(50ms);
                    atPause = r.computed;
                    return atPause == before;
                  }),
            250ms);
  EXPECT_EQ(driver.text(win, "?PAUSE"), "Продолжить");
  driver.press(win, "?PAUSE");
  ASSERT_TRUE(driver.waitUntil([&] { return r.computed > atPause; }));
  EXPECT_LT(timed([&] { driver.press(win, "?PROGRESS:CANCEL"); }, [&] { return !driver.isOpen(win); }),
            200ms);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(r.response, ReportRunWindow::kCancelled);
  EXPECT_EQ(r.read, 0);
  EXPECT_LT(r.computed, r.computeSteps);
}

TEST_F(RunWindow, CancelWhileWaitingEndsWithoutReadingOrPrinting) {
  TestReport r;
  r.parameters = true;
  r.pdf = (dir / "out.pdf").string();
  int thread = startThread([&](const ThreadParams&) { r(); });
  int win = driver.waitWindow("Создание отчета ...");
  driver.press(win, "?PROGRESS:CANCEL");
  driver.waitClosed(win);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(r.response, ReportRunWindow::kCancelled);
  EXPECT_EQ(r.read, 0);
  EXPECT_FALSE(std::filesystem::exists(r.pdf));
}

TEST_F(RunWindow, TheCloseDownClosesARunningReportWithoutAQuestion) {
  TestReport r;
  r.records = 100000;
  r.perRecord = 1ms;
  r.pdf = (dir / "out.pdf").string();
  ui::setClosingFlagQuery([] { return true; });
  int thread = startThread([&](const ThreadParams&) { r(); });
  int win = driver.waitWindow("Создание отчета ...");
  ASSERT_TRUE(driver.waitUntil([&] { return r.read > 0; })) << "running without parameters";
  EXPECT_EQ(driver.text(win, "?PAUSE"), "Пауза");
  ui::closeDownAllWindows();
  driver.waitClosed(win);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(r.response, ReportRunWindow::kCancelled);
  EXPECT_LT(r.read, 100000);
  EXPECT_FALSE(std::filesystem::exists(r.pdf));
  for (auto& w : backend.screen().windows()) EXPECT_NE(w.title.rfind("Предварительный", 0), 0u);
}

TEST_F(RunWindow, SkippingThePreviewPrintsEveryPageOfEveryCopy) {
  TestReport r;
  r.records = 6;
  r.copies = 2;
  r.skipPreview = true;
  r.pdf = (dir / "out.pdf").string();
  int thread = startThread([&](const ThreadParams&) { r(); });
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(r.response, ReportRunWindow::kCompleted);
  EXPECT_EQ(printedPages(r.pdf), (std::vector<int>{1, 2, 1, 2}));
}

// ---- what the preview sends to the printer ------------------------------------

struct PrintCase {
  const char* name;
  int copies;
  const char* list;  // typed into the pages dialog; nullptr: print at once
  bool odd, even;
  std::vector<int> printed;
  friend std::ostream& operator<<(std::ostream& os, const PrintCase& c) { return os << c.name; }
};

class PreviewPrint : public HeadlessReport, public ::testing::WithParamInterface<PrintCase> {};

// A report of four pages: with copies the page list runs on across the
// copies (position 5 of three copies is the first page of the second).
TEST_P(PreviewPrint, ThePrintListSelectsPagesByTheirPositions) {
  const PrintCase& c = GetParam();
  TestReport r;
  r.records = 12;
  r.copies = c.copies;
  r.pdf = (dir / "out.pdf").string();
  int thread = startThread([&](const ThreadParams&) { r(); });
  int preview = driver.waitWindow("Предварительный просмотр -> (Проба)");
  EXPECT_EQ(driver.text(preview, "?STATUS2"), "Лист 1 из " + std::to_string(4 * c.copies));
  if (!c.list) {
    driver.key(preview, key::F2);
  } else {
    driver.press(preview, "?PAGESTOPRINT");
    int dialog = driver.waitWindow("Страницы для печати");
    EXPECT_EQ(driver.value(dialog, "?PAGESTOPRINT"), "1-" + std::to_string(4 * c.copies));
    driver.set(dialog, "?PAGESTOPRINT", c.list);
    if (!c.odd) driver.press(dialog, "?PAGESTOVID1");
    if (!c.even) driver.press(dialog, "?PAGESTOVID2");
    driver.press(dialog, "?OK");
    driver.waitClosed(dialog);
  }
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(printedPages(r.pdf), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PreviewPrint,
    ::testing::Values(PrintCase{"EverythingOnce", 1, nullptr, true, true, {1, 2, 3, 4}},
                      PrintCase{"CopiesCollated", 2, nullptr, true, true, {1, 2, 3, 4, 1, 2, 3, 4}},
                      PrintCase{"RangeAndPageAcrossCopies", 3, "2-5,9", true, true, {2, 3, 4, 1, 1}},
                      PrintCase{"ReversedRangeNothing", 1, "4-2", true, true, {}},
                      PrintCase{"EmptyListNothing", 1, "", true, true, {}},
                      PrintCase{"OddOnly", 2, "1-8", true, false, {1, 3, 1, 3}},
                      PrintCase{"EvenOnly", 1, "1-4", false, true, {2, 4}},
                      PrintCase{"NeitherOddNorEven", 1, "1-4", false, false, {}},
                      PrintCase{"GarbageIgnored", 1, "x,3,,7-y,2", true, true, {2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadlessReport, PrintingTheCurrentPagePrintsItOnceWhateverTheCopies) {
  TestReport r;
  r.records = 6;
  r.copies = 3;
  r.pdf = (dir / "out.pdf").string();
  int thread = startThread([&](const ThreadParams&) { r(); });
  int preview = driver.waitWindow("Предварительный просмотр -> (Проба)");
  driver.press(preview, "?NEXT");
  driver.press(preview, "?NEXT");
  driver.press(preview, "?NEXT");
  driver.waitText(preview, "?STATUS2", "Лист 4 из 6");
  driver.key(preview, key::F3);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(printedPages(r.pdf), (std::vector<int>{2}));
}

TEST_F(HeadlessReport, PagingThroughThePreviewEnablesWhatApplies) {
  TestReport r;
  r.records = 9;
  r.pdf = (dir / "out.pdf").string();
  int thread = startThread([&](const ThreadParams&) { r(); });
  int preview = driver.waitWindow("Предварительный просмотр -> (Проба)");
  auto enabled = [&](const char* name) { return !driver.control(preview, name).disabled; };
  EXPECT_FALSE(enabled("?PREVIOUS"));
  EXPECT_TRUE(enabled("?NEXT"));
  EXPECT_FALSE(enabled("?CHANGEDISPLAY")) << "only in the whole-page view";
  EXPECT_TRUE(enabled("?WORD"));
  EXPECT_TRUE(enabled("?WRITER"));
  driver.set(preview, "?CURRENTPAGE", "3");
  driver.waitText(preview, "?STATUS2", "Лист 3 из 3");
  EXPECT_TRUE(enabled("?PREVIOUS"));
  EXPECT_FALSE(enabled("?NEXT"));
  driver.key(preview, key::PgUp);
  driver.waitText(preview, "?STATUS2", "Лист 2 из 3");
  // The whole-page view: two pages across.
  driver.chooseItem(preview, "?ZOOMMENU", 1);
  driver.waitText(preview, "?STATUS3", "Масштаб: Весь лист");
  EXPECT_TRUE(enabled("?CHANGEDISPLAY"));
  driver.set(preview, "?PAGESACROSS", "2");
  driver.waitText(preview, "?STATUS2", "Лист 1-2 из 3");
  driver.press(preview, "?EXIT");
  ASSERT_TRUE(ended(thread));
  EXPECT_TRUE(printedPages(r.pdf).empty());
}

TEST_F(HeadlessReport, AOnePageReportDisablesPagingAndLayout) {
  TestReport r;
  r.records = 2;
  r.pdf = (dir / "out.pdf").string();
  int thread = startThread([&](const ThreadParams&) { r(); });
  int preview = driver.waitWindow("Предварительный просмотр -> (Проба)");
  for (const char* name :
       {"?PREVIOUS", "?NEXT", "?JUMP", "?CHANGEDISPLAY", "?CURRENTPAGE", "?PAGESACROSS", "?PAGESDOWN"})
    EXPECT_TRUE(driver.control(preview, name).disabled) << name;
  driver.press(preview, "?PRINT");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(printedPages(r.pdf), (std::vector<int>{1}));
}

// Without a printer, printing says so and offers a PDF file named as the
// report; the preview stays for another try, and a report printed without
// its preview gets the same offer.
TEST_F(RunWindow, WithoutAPrinterThePagesMayGoToAPdfFile) {
  if (!currentPrinterName().empty()) GTEST_SKIP() << "a printer is installed here";
  const std::string question =
      " Принтер не установлен: вывести отчет на печать нельзя.\n\n Сохранить отчет в файл PDF ?";
  TestReport r;
  r.records = 6;
  r.name = "Товарная накладная  № 1 от 14.12.2026 г.";
  int thread = startThread([&](const ThreadParams&) { r(); });
  int preview = driver.waitWindow("Предварительный просмотр -> (" + r.name + ")");
  for (int k : {key::F2, key::F3}) {
    driver.key(preview, k);
    int box = driver.waitMessage("Печать");
    EXPECT_EQ(driver.messageText(box), question);
    driver.answer(box, ui::button::No);
    driver.waitClosed(box);
    EXPECT_TRUE(driver.isOpen(preview));
    EXPECT_EQ(driver.text(preview, "?STATUS2"), "Лист 1 из 2");
  }
  driver.key(preview, key::F2);
  driver.answer(driver.waitMessage("Печать"), ui::button::Yes);
  int dialog = driver.waitFileDialog();
  EXPECT_EQ(driver.window(dialog).path, "Товарная накладная № 1 от 14.12.2026 г.pdf");
  const std::string saved = (dir / "накладная.pdf").string();
  driver.answerFile(dialog, saved);
  ASSERT_TRUE(driver.waitUntil([&] { return printedPages(saved) == std::vector<int>{1, 2}; }));
  EXPECT_TRUE(driver.isOpen(preview));
  driver.press(preview, "?EXIT");
  ASSERT_TRUE(ended(thread));

  TestReport direct;
  direct.records = 6;
  direct.skipPreview = true;
  thread = startThread([&](const ThreadParams&) { direct(); });
  int box = driver.waitMessage("Печать");
  EXPECT_EQ(driver.messageText(box), question);
  driver.answer(box, ui::button::Yes);
  const std::string second = (dir / "проба.pdf").string();
  driver.answerFile(driver.waitFileDialog(), second);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(printedPages(second), (std::vector<int>{1, 2}));
}

}  // namespace
