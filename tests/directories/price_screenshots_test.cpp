// Pictures of the price kinds, a kind's card with its three tabs, the rate
// list and the rate download window as Qt draws them (offscreen), saved
// into the build folder under screenshots/ for review.
#include <QCoreApplication>

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>

#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "directories/price_kinds.h"
#include "directories/rate_download.h"
#include "directories/rate_list.h"
#include "platform/runtime/picture.h"
#include "platform/store/database.h"
#include "platform/ui/keys.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/framework_messages.h"
#include "tests/support/scratch_folder.h"

namespace {

class PriceScreenshots : public QtUi {
 protected:
  void SetUp() override {
    shots_ = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(shots_);
    folder_.emplace("price-shots", ScratchFolder::Enter);
    InstallThreadDictionary();
    messages_.emplace();
    SetWorkDate(Date::fromYmd(2007, 12, 10));
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    SetWorkDate(Date());
    messages_.reset();
    closeThreadDatabases();
    folder_.reset();
  }
  void run(std::function<void()> work) {
    int t = startThread([work] { work(); });
    ASSERT_TRUE(ended(t));
  }
  void shoot(int win, const std::string& name) {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::string path = (shots_ / (name + ".png")).string();
    EXPECT_TRUE(backend->screenshot(win, path)) << path;
  }

  std::optional<ScratchFolder> folder_;
  std::optional<MessagesAsBoxes> messages_;
  std::filesystem::path shots_;
};

TEST_F(PriceScreenshots, PriceKindsAndTheCard) {
  run([] {
    auto& vid = VidPrice();
    ASSERT_EQ(vid.open(), Status::Ok);
    for (auto [name, formula, closed] :
         {std::tuple{"Розничная", "P * 1.2", 0},
          std::tuple{"Оптовая", "Choose((K - R) < 100, P * 1.2 , P * 1.1)", 0},
          std::tuple{"По категориям", "P * (1 + Choose(Z,0.01,0.02,0.05,0.07,0.09,0.1,0.12,0.15,0.17,0.2))",
                     0},
          std::tuple{"Старая акция", "Round(P * 0.9, 1", 1}}) {
      vid.clear();
      vid.rec.NAME = name;
      vid.rec.FORMULA = formula;
      vid.rec.CLOSE = Byte(closed);
      ASSERT_EQ(vid.primeRecord(true), Status::Ok);
      ASSERT_EQ(vid.insert(), Status::Ok);
    }
  });
  int thread = startThread([] { Browse_VidPrice(); });
  int win = driver.waitWindow("Виды цен товары");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == 4; }));
  shoot(win, "browse_vidprice");
  driver.chooseRow(win, "?BROWSE:1", 3);
  driver.press(win, "?CHANGE");
  int card = driver.waitWindow("Изменить вид цены ?");
  driver.press(card, "?CALC");
  driver.waitText(card, "?LOC:SUMMA", "10.10 руб.");
  shoot(card, "form_vidprice_general");
  driver.chooseTab(card, "?SHEET", 2);
  shoot(card, "form_vidprice_functions");
  driver.chooseTab(card, "?SHEET", 3);
  shoot(card, "form_vidprice_examples");
  driver.key(card, key::Esc);
  driver.waitClosed(card);
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

TEST_F(PriceScreenshots, RatesAndTheirDownload) {
  run([] {
    auto& cuue = Cuue();
    ASSERT_EQ(cuue.open(), Status::Ok);
    int day = 0;
    for (const char* kurs : {"31.25", "31.40", "31.10", "30.95", "31.05", "31.20", "31.30"}) {
      cuue.clear();
      cuue.rec.DATEX = Date::fromYmd(2007, 12, 4 + day);
      cuue.rec.TIMEX = Time::fromHms(9, 30);
      cuue.rec.KURS_UE = *Decimal::parse(kurs);
      cuue.rec.PROC_UE = *Decimal::parse(day % 3 == 0 ? "2" : day % 3 == 1 ? "-1.5" : "0");
      cuue.rec.CURRENTX = Byte(day == 6);
      ASSERT_EQ(cuue.insert(), Status::Ok);
      ++day;
    }
    ASSERT_EQ(::SetUp().open(), Status::Ok);
    ::SetUp().clear();
    ::SetUp().rec.PERIOD = 93;  // from the start of the month
    ASSERT_EQ(::SetUp().primeRecord(true), Status::Ok);
    ASSERT_EQ(::SetUp().insert(), Status::Ok);
  });
  Byte refresh = 0;
  int thread = startThread([] { Browse_Curs(); });
  int win = driver.waitWindow("Курсы валюты расчетов");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == 7; }));
  shoot(win, "browse_curs");
  driver.press(win, "?INSERT");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.editor.row != 0; }));
  shoot(win, "browse_curs_editing");
  driver.editCell(win, "?BROWSE:1", "", key::Esc);
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));

  thread = startThread([&refresh] { Ask_Curs(refresh); });
  win = driver.waitWindow("Запросить курс валюты с сайта ЦБ РФ ?");
  shoot(win, "ask_curs");
  driver.press(win, "?LOC:FLOAD");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?LOC:PROC").disabled; }));
  shoot(win, "ask_curs_view_only");
  driver.key(win, key::Esc);
  ASSERT_TRUE(ended(thread));
}

}  // namespace
