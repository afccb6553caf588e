// Pictures of the directory lists as Qt draws them (offscreen), saved into
// the build folder under screenshots/ for review: each list with rows, and
// with its cell editor open.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <QCoreApplication>

#include "core/program_state.h"
#include "core/tables.h"
#include "directories/counterparty_kinds.h"
#include "directories/payment_kinds.h"
#include "platform/store/database.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

class DirectoryScreenshots : public QtUi {
 protected:
  void SetUp() override {
    shots_ = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(shots_);
    folder_.emplace("directory-shots", ScratchFolder::Enter);
    InstallThreadDictionary();
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    closeThreadDatabases();
    folder_.reset();
  }
  void run(std::function<void()> work) {
    int t = startThread([work](const ThreadParams&) { work(); });
    ASSERT_TRUE(ended(t));
  }
  void shoot(int win, const std::string& name) {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::string path = (shots_ / (name + ".png")).string();
    EXPECT_TRUE(backend->screenshot(win, path)) << path;
  }

  std::optional<ScratchFolder> folder_;
  std::filesystem::path shots_;
};

TEST_F(DirectoryScreenshots, PaymentAndCounterpartyKinds) {
  run([] {
    auto& chem = Chem();
    chem.open();
    for (const char* name : {"Почтой", "Телеграфом", "Электронно", "Срочно"}) {
      chem.clear();
      chem.rec.NAME = name;
      chem.primeRecord(true);
      chem.insert();
    }
    auto& cvid = CVid();
    cvid.open();
    for (auto [name, remark] : {std::pair{"Покупатели", "оптовые и розничные"},
                                std::pair{"Поставщики", ""}, std::pair{"Банки", "расчетные счета"}}) {
      cvid.clear();
      cvid.rec.NAME = name;
      cvid.rec.REMARK = remark;
      cvid.primeRecord(true);
      cvid.insert();
    }
  });

  int thread = startThread([](const ThreadParams&) { Browse_Chem(); });
  int win = driver.waitWindow("Виды платежей");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == 4; }));
  shoot(win, "browse_chem");
  driver.press(win, "?CHANGE");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.editor.row != 0; }));
  shoot(win, "browse_chem_editing");
  driver.editCell(win, "?BROWSE:1", "Почтой", 0x01000000);  // Esc
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));

  thread = startThread([](const ThreadParams&) { Browse_CVid(); });
  win = driver.waitWindow("Виды контрагентов");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == 3; }));
  shoot(win, "browse_cvid");
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

}  // namespace
