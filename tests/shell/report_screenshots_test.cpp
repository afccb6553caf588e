// Pictures of the report windows as Qt draws them (offscreen), saved into
// the build folder under screenshots/ for review: the parameter dialog, the
// banknote counter, the progress window waiting for its parameters and the
// preview of "Покупюрка".
#include <filesystem>
#include <functional>
#include <future>
#include <stdlib.h>

#include <QCoreApplication>

#include "core/dict/setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "printing/preview/report_run_window.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/database.h"
#include "platform/store/table_file.h"
#include "platform/ui/messages.h"
#include "shell/ask_report.h"
#include "shell/banknote_counter.h"
#include "tests/platform/report/report_fixture.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/thread_one.h"

namespace {

class ReportScreenshots : public QtUi {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(pictures);
    folder_.emplace("report-shots", ScratchFolder::Enter);
    setenv("XDG_CONFIG_HOME", (folder_->path() / "config").c_str(), 1);
    ensureGuiApplication();
    ui::setButtonTexts(
        {"&OK", "&Да", "&Нет", "Пре&рвать", "&Повторить", "&Игнорировать", "&Отменить", "&Справка"});
    InstallThreadDictionary();
    PassThreadOne();
    SetWorkDate(Date::fromYmd(2007, 11, 22));
    SetUpRecord rec;
    TableFile file(SetUpTable, &rec);
    ASSERT_EQ(file.open(), Status::Ok);
    rec.NUMBER = 1;
    rec.CURRENTX = 1;
    rec.PERIOD = 93;
    ASSERT_EQ(file.add(), Status::Ok);
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    closeThreadDatabases();
    SetWorkDate(Date());
    ui::setButtonTexts({"&OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "&Cancel", "&Help"});
    folder_.reset();
  }

  void shoot(int win, const std::string& file) {
    ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::string path = (pictures / (file + ".png")).string();
    EXPECT_TRUE(backend->screenshot(win, path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 500u);
  }

  std::filesystem::path pictures = std::filesystem::current_path() / "screenshots";
  std::optional<ScratchFolder> folder_;
};

TEST_F(ReportScreenshots, ReportWindows) {
  // The parameter dialog of a report with a period.
  int t = startThread([] { Ask_Report({.title = "Кассовая книга", .askPeriod = true}); });
  int ask = driver.waitWindow("Создать отчет ?");
  shoot(ask, "ask_report");
  driver.press(ask, "?CANCEL");
  ASSERT_TRUE(ended(t));

  // The banknote counter with a count, and its report's preview.
  int counter = startThread([] { Calc_Banknot(); });
  int w = driver.waitWindow("Счетчик банкнот");
  driver.set(w, "?LOC:B1000", "3");
  driver.set(w, "?LOC:B100", "12");
  driver.set(w, "?LOC:M_1", "7");
  driver.waitText(w, "?LOC:SUMMA", "4 200.07 руб.");
  shoot(w, "banknote_counter");
  driver.press(w, "?PRINT");
  ask = driver.waitWindow("Создать отчет ?");
  driver.press(ask, "?OK");
  int preview = driver.waitWindow("Предварительный просмотр -> (Покупюрка)");
  shoot(preview, "report_preview");
  driver.press(preview, "?EXIT");
  driver.press(w, "?CLOSE");
  ASSERT_TRUE(ended(counter));

  // A progress window waiting for its report's parameters.
  int run = startThread([] {
    Byte flag = 0;
    report::ReportLayout layout;
    report::FunctionSource none([] { return false; });
    report::ViewRecordProcessor walker(none);
    report::ReportPreview preview;
    report::ReportRunWindow r(layout, walker, preview,
                              {.procedure = "Report_Shot", .shortTitle = "Кассовая книга"});
    r.check("Предприятие", &flag, {.name = "?LOC:F1"});
    r.run();
  });
  int progress = driver.waitWindow("Создание отчета ...");
  shoot(progress, "report_progress");
  driver.press(progress, "?PROGRESS:CANCEL");
  ASSERT_TRUE(ended(run));
}

}  // namespace
