// Pictures of the three exchange dialogs as Qt draws them (offscreen),
// saved into the build folder under screenshots/ for review.
#include <QCoreApplication>

#include <filesystem>
#include <optional>
#include <string>

#include "core/tables.h"
#include "platform/store/database.h"
#include "platform/ui/procedure.h"
#include "service/directory_exchange_dialog.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

class ExchangeScreenshots : public QtUi {
 protected:
  void SetUp() override {
    shots_ = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(shots_);
    folder_.emplace("exchange-shots", ScratchFolder::Enter);
    InstallThreadDictionary();
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    closeThreadDatabases();
    folder_.reset();
  }

  std::optional<ScratchFolder> folder_;
  std::filesystem::path shots_;
};

TEST_F(ExchangeScreenshots, Dialogs) {
  struct Case {
    void (*procedure)();
    const char* title;
    const char* shot;
  } cases[] = {
      {Ask_DBF, "Выгрузка / загрузка справочников", "ask_dbf"},
      {Ask_ODS, "Выгрузка / загрузка справочников (формат ODS)", "ask_ods"},
      {Ask_XLS, "Выгрузка / загрузка справочников (формат XLS)", "ask_xls"},
  };
  for (const Case& c : cases) {
    int t = startThread([p = c.procedure] { p(); });
    int w = driver.waitWindow(c.title);
    driver.press(w, "?LOC:VID:RADIO2");
    driver.press(w, "?LOC:OPER:RADIO3");
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const std::string path = (shots_ / (std::string(c.shot) + ".png")).string();
    EXPECT_TRUE(backend->screenshot(w, path)) << path;
    driver.press(w, "?CANCELBUTTON");
    driver.waitClosed(w);
    EXPECT_TRUE(ended(t));
  }
}

}  // namespace
