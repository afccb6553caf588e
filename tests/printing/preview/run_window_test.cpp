// The report run window and the preview, driven as a user drives them: the
// start, pause, resume and cancel of the walk, the close-down, and the pages
// that the print list, odd and even, the current page and copies send to
// the printer.
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "tests/printing/preview/headless_report_fixture.h"
#include "platform/report/pdf_export.h"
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
  // From record `holdFrom` on (0: none) a read waits until `go`.
  int holdFrom = 0;
  std::shared_ptr<std::atomic<bool>> go = std::make_shared<std::atomic<bool>>(true);
  // The read after this many records fails (0: none does).
  int failAfter = 0;
  bool saving = false;  // the preview saves as PDF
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
    // A source whose read can fail.
    struct Records : FunctionSource {
      using FunctionSource::FunctionSource;
      bool failed() const override { return broke; }
      bool broke = false;
    };
    Records source(
        [&] {
          if (n >= records) return false;
          if (failAfter > 0 && n >= failAfter) {
            source.broke = true;
            return false;
          }
          while (holdFrom > 0 && n + 1 >= holdFrom && !*go) std::this_thread::sleep_for(1ms);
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
    PdfReportExporter pdfFile;
    if (saving) w.addExporter(pdfFile);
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
  int thread = startThread([&] { r(); });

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
  driver.waitText(preview, "?STATUS2", "Лист 1 из 20");  // the last pages may come behind the preview
  EXPECT_EQ(r.read, 60);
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
  int thread = startThread([&] { r(); });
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
  driver.waitText(preview, "?STATUS2", "Лист 1 из 20");
  driver.press(preview, "?EXIT");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(r.flags, std::vector<Byte>(60, 0));
}

TEST_F(RunWindow, CancelAndPauseActAtOnceWhileTheReportComputes) {
  TestReport r;
  r.parameters = true;
  r.computeSteps = 20000;  // some twenty seconds
  r.pdf = (dir / "out.pdf").string();
  int thread = startThread([&] { r(); });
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
  int thread = startThread([&] { r(); });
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
  int thread = startThread([&] { r(); });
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
  int thread = startThread([&] { r(); });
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
  int thread = startThread([&] { r(); });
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
  int thread = startThread([&] { r(); });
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
  int thread = startThread([&] { r(); });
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
  int thread = startThread([&] { r(); });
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
  int thread = startThread([&] { r(); });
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
  thread = startThread([&] { direct(); });
  int box = driver.waitMessage("Печать");
  EXPECT_EQ(driver.messageText(box), question);
  driver.answer(box, ui::button::Yes);
  const std::string second = (dir / "проба.pdf").string();
  driver.answerFile(driver.waitFileDialog(), second);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(printedPages(second), (std::vector<int>{1, 2}));
}

// ---- a long report laid out behind its preview ---------------------------------

// The preview shows as soon as the first page is laid out (the run's time
// before it is none here); the report's records from the fifth on wait
// until the test lets them go, so that the preview opens on page 1 of its
// three rows alone, and come 10 ms apart then.
class Behind : public HeadlessReport {
 protected:
  Behind() { SetPreviewAfter(0ms); }
  ~Behind() override {
    *go = true;  // a failed test's run may end
    SetPreviewAfter();
  }
  // Starts `r` of `records` rows held after its first page; its preview,
  // checked to open there.
  int open(TestReport& r, int records, int& thread) {
    r.records = records;
    r.holdFrom = 5;
    r.go = go;
    r.perRecord = 10ms;
    r.pdf = (dir / "out.pdf").string();
    *go = false;
    thread = startThread([&] { r(); });
    const int preview = driver.waitWindow("Предварительный просмотр -> (Проба)");
    EXPECT_EQ(driver.text(preview, "?STATUS2"), "Лист 1 из 1");
    EXPECT_EQ(r.read, 4);
    return preview;
  }
  // The report's page files in the temporary folder.
  static int pageFiles() {
    const std::string mine = "tallix-report-" + std::to_string(getpid()) + "-";
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
      if (f.path().filename().string().rfind(mine, 0) == 0) ++n;
    return n;
  }
  std::shared_ptr<std::atomic<bool>> go = std::make_shared<std::atomic<bool>>(true);
};

TEST_F(Behind, TheFirstPageShowsAtOnceAndThePagesThatComeAreCounted) {
  TestReport r;
  int thread = 0;
  const int preview = open(r, 30, thread);
  for (const char* name : {"?NEXT", "?JUMP", "?CURRENTPAGE"})
    EXPECT_FALSE(driver.control(preview, name).disabled) << name << ": more pages come";
  EXPECT_TRUE(driver.control(preview, "?PREVIOUS").disabled);
  *go = true;
  driver.waitText(preview, "?STATUS2", "Лист 1 из 10");
  EXPECT_EQ(r.read, 30);
  EXPECT_FALSE(driver.control(preview, "?NEXT").disabled);
  driver.set(preview, "?CURRENTPAGE", "10");
  driver.waitText(preview, "?STATUS2", "Лист 10 из 10");
  EXPECT_TRUE(driver.control(preview, "?NEXT").disabled) << "the last page";
  driver.press(preview, "?EXIT");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(r.response, ReportRunWindow::kCompleted);
  EXPECT_FALSE(std::filesystem::exists(r.pdf));
}

// Paging to a page not laid out yet shows it once it is; past the end of
// the report, its last page.
TEST_F(Behind, PagingToAPageNotLaidOutYetWaitsForIt) {
  struct Case {
    const char* name;
    std::function<void(ui::Driver&, int preview)> page;
    const char* shown;
  };
  const Case cases[] = {
      {"next twice",
       [](ui::Driver& d, int p) {
         d.press(p, "?NEXT");
         d.press(p, "?NEXT");
       },
       "Лист 3 из "},
      {"page down", [](ui::Driver& d, int p) { d.key(p, key::PgDn); }, "Лист 2 из "},
      {"page field", [](ui::Driver& d, int p) { d.set(p, "?CURRENTPAGE", "8"); }, "Лист 8 из "},
      {"past the end", [](ui::Driver& d, int p) { d.set(p, "?CURRENTPAGE", "40"); }, "Лист 10 из 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestReport r;
    int thread = 0;
    const int preview = open(r, 30, thread);
    c.page(driver, preview);
    *go = true;
    ASSERT_TRUE(driver.waitUntil([&] { return driver.text(preview, "?STATUS2").rfind(c.shown, 0) == 0; }))
        << driver.text(preview, "?STATUS2");
    driver.press(preview, "?EXIT");
    ASSERT_TRUE(ended(thread));
  }
}

TEST_F(Behind, TheJumpDialogGoesToAPageNotLaidOutYet) {
  TestReport r;
  int thread = 0;
  const int preview = open(r, 30, thread);
  driver.press(preview, "?JUMP");
  *go = true;
  const int jump = driver.waitWindow("Переход на страницу отчёта");
  driver.set(jump, "?JUMPPAGE", "9");
  driver.press(jump, "?OKBUTTON");
  driver.waitText(preview, "?STATUS2", "Лист 9 из 10");
  driver.press(preview, "?EXIT");
  ASSERT_TRUE(ended(thread));
}

// Printing, the pages to print and the exports given while pages still
// come see every page of every copy; the current page prints at once.
TEST_F(Behind, PrintingWaitsForTheLastPage) {
  struct Case {
    const char* name;
    int copies;
    std::function<void(ui::Driver&, int preview)> act;
    std::vector<int> printed;
    bool wholeRead;                              // every record read
    std::function<void(ui::Driver&)> then = {};  // once the pages are let go
  };
  const Case cases[] = {
      {"print", 1, [](ui::Driver& d, int p) { d.key(p, key::F2); }, {1, 2, 3, 4, 5, 6}, true},
      {"print copies",
       2,
       [](ui::Driver& d, int p) { d.key(p, key::F2); },
       {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6},
       true},
      {"pages to print",
       2,
       [](ui::Driver& d, int p) { d.press(p, "?PAGESTOPRINT"); },
       {5, 6, 1, 2},
       true,
       [](ui::Driver& d) {
         const int dialog = d.waitWindow("Страницы для печати");
         EXPECT_EQ(d.value(dialog, "?PAGESTOPRINT"), "1-12");
         d.set(dialog, "?PAGESTOPRINT", "5-8");
         d.press(dialog, "?OK");
       }},
      {"current page", 1, [](ui::Driver& d, int p) { d.key(p, key::F3); }, {1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestReport r;
    r.copies = c.copies;
    int thread = 0;
    const int preview = open(r, 18, thread);
    std::filesystem::remove(r.pdf);
    c.act(driver, preview);
    *go = true;
    if (c.then) c.then(driver);
    ASSERT_TRUE(ended(thread));
    EXPECT_EQ(r.response, ReportRunWindow::kCompleted);
    EXPECT_EQ(printedPages(r.pdf), c.printed);
    EXPECT_EQ(r.read == 18, c.wholeRead) << r.read;
  }
}

TEST_F(Behind, SavingWaitsForTheLastPage) {
  TestReport r;
  r.saving = true;
  int thread = 0;
  const int preview = open(r, 18, thread);
  driver.press(preview, "?SAVEAS");
  *go = true;
  const std::string saved = (dir / "saved.pdf").string();
  driver.answerFile(driver.waitFileDialog(), saved);
  ASSERT_TRUE(driver.waitUntil([&] { return printedPages(saved) == std::vector<int>{1, 2, 3, 4, 5, 6}; }))
      << printedPages(saved).size();
  driver.press(preview, "?EXIT");
  ASSERT_TRUE(ended(thread));
}

// However the preview is closed while pages come, the layout ends with it:
// no record is read after, the thread ends, the page file goes.
TEST_F(Behind, ClosingThePreviewEndsTheLayout) {
  struct Case {
    const char* name;
    std::function<void(ui::Driver&, int preview)> close;
  };
  const Case cases[] = {
      {"exit", [](ui::Driver& d, int p) { d.press(p, "?EXIT"); }},
      {"close box", [](ui::Driver& d, int p) { d.closeBox(p); }},
      {"close-down",
       [](ui::Driver&, int) {
         ui::setClosingFlagQuery([] { return true; });
         ui::closeDownAllWindows();
       }},
  };
  const int filesBefore = pageFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestReport r;
    int thread = 0;
    const int preview = open(r, 3000, thread);
    EXPECT_EQ(pageFiles(), filesBefore + 1);
    c.close(driver, preview);
    *go = true;
    ASSERT_TRUE(ended(thread));
    ui::setClosingFlagQuery(nullptr);
    EXPECT_LT(r.read, 3000);
    const long read = r.read;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(r.read, read) << "nothing read after the close";
    EXPECT_FALSE(std::filesystem::exists(r.pdf));
    EXPECT_EQ(pageFiles(), filesBefore) << "the page file goes with the run";
  }
}

TEST_F(Behind, AReadThatFailsBehindThePreviewPrintsNothing) {
  TestReport r;
  r.failAfter = 12;
  int thread = 0;
  const int preview = open(r, 30, thread);
  driver.key(preview, key::F2);  // waits for pages that never come
  *go = true;
  const int box = driver.waitMessage("Ошибка");
  EXPECT_EQ(driver.messageText(box), " Не удалось прочитать все данные для отчета !");
  driver.answer(box, ui::button::Ok);
  ASSERT_TRUE(ended(thread));
  EXPECT_FALSE(driver.isOpen(preview));
  EXPECT_EQ(r.response, ReportRunWindow::kCancelled);
  EXPECT_FALSE(std::filesystem::exists(r.pdf));
}

}  // namespace
