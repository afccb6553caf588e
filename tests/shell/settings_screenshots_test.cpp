// Pictures of the settings windows as Qt draws them (offscreen): every tab
// of the settings form and the variants list, over a new database, saved
// into screenshots/ beside the test program for review; and the pages of the
// About window over the same database.
#include <filesystem>
#include <string>

#include <QCoreApplication>

#include "core/new_base.h"
#include "core/program_state.h"
#include "core/load_setup.h"
#include "core/work_date.h"
#include "shell/about.h"
#include "shell/setup_form.h"
#include "shell/setup_list.h"
#include "shell/report_font_setup.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/shell/settings_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

class SettingsScreenshots : public QtUi {
 protected:
  void SetUp() override {
    folder_.emplace("shots", ScratchFolder::Enter);
    SettingsTestSetUp::before(folder_->path());
    ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
    auto& setup = ::SetUp();
    setup.clear();
    setup.rec.NAME = "Магазин на Садовой";
    setup.rec.PAY = 1;
    setup.rec.VID = 2;
    ASSERT_EQ(setup.primeRecord(/*keepBuffer=*/true), Status::Ok);
    ASSERT_EQ(setup.insert(), Status::Ok);
    std::filesystem::create_directories(shots_);
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    SettingsTestSetUp::after();
    closeThreadDatabases();
    folder_.reset();
  }

  int drawn(int win) {
    EXPECT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    return win;
  }
  void shoot(int win, const std::string& file) {
    // Let the layouts settle before the picture is taken.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::string path = (shots_ / (file + ".png")).string();
    EXPECT_TRUE(backend->screenshot(win, path)) << path;
    EXPECT_GT(std::filesystem::file_size(path), 500u) << path;
  }

  std::filesystem::path shots_ =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "screenshots";

 private:
  std::optional<ScratchFolder> folder_;
};

TEST_F(SettingsScreenshots, FormTabsAndVariantsList) {
  int thread = startThread([] { Browse_Setup(); });
  int list = drawn(driver.waitWindow("Настройки программы"));
  driver.waitUntil([&] { return driver.control(list, "?BROWSE:1").page.rows.size() == 2; });
  shoot(list, "setup_list");

  driver.chooseRow(list, "?BROWSE:1", 1);
  driver.press(list, "Изменить");
  int form = drawn(driver.waitWindow("Изменить настройку ?  (Текущая настройка)"));
  for (int tab = 1; tab <= 4; ++tab) {
    driver.chooseTab(form, "?SHEET", tab);
    shoot(form, "setup_form_tab" + std::to_string(tab));
  }
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);

  driver.press(list, "Удалить");
  int box = drawn(driver.waitMessage("Сообщение"));
  shoot(box, "setup_current_not_deleted");
  driver.answer(box, ui::button::Cancel);
  form = drawn(driver.waitWindow("Просмотр настройки"));
  shoot(form, "setup_form_view");
  driver.press(form, "?OK");
  driver.waitClosed(form);

  driver.closeBox(list);
  driver.waitClosed(list);
  EXPECT_TRUE(ended(thread));
}

TEST_F(SettingsScreenshots, ReportFont) {
  int thread = startThread([] { SetupReportFont(); });
  int win = drawn(driver.waitWindow("Изменить шрифт по умолчанию для отчетов ?"));
  shoot(win, "setup_report_font");
  driver.press(win, "Нет");
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
}

TEST_F(SettingsScreenshots, AboutPages) {
  int thread = startThread([] { About({.build = Date::fromYmd(2007, 11, 22), .storageKind = 1}); });
  int win = drawn(driver.waitWindow("О программе ..."));
  for (int tab : {1, 3, 4, 5}) {  // the dealer's page stays hidden
    driver.chooseTab(win, "?SHEET", tab);
    if (tab == 4) driver.waitUntil([&] { return !driver.control(win, "?LIST").page.rows.empty(); });
    shoot(win, "about_tab" + std::to_string(tab));
  }
  driver.closeBox(win);
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
}

}  // namespace
