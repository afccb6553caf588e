// Pictures of the debt list, its form and its totals notice as Qt draws
// them (offscreen), saved into the build folder under screenshots/ for
// review. The test checks that each opens, draws and closes on Qt.
#include <QCoreApplication>

#include <filesystem>
#include <optional>

#include "core/program_state.h"
#include "core/tables.h"
#include "documents/debt_list.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/database.h"
#include "platform/ui/messages.h"
#include "tests/documents/debts_fixture.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/thread_one.h"

namespace fs = std::filesystem;

namespace {

class DebtScreenshots : public QtUi {
 protected:
  void SetUp() override {
    pictures = fs::current_path() / "screenshots";
    fs::create_directories(pictures);
    scratch_.emplace("debt-screenshots", ScratchFolder::Enter);
    setenv("XDG_CONFIG_HOME", (scratch_->path() / "config").c_str(), 1);
    AppSettingsStore().deleteKey("");
    ui::setButtonTexts({"&OK", "&Да", "&Нет", "Пре&рвать", "&Повторить", "&Игнорировать",
                        "&Отменить", "&Справка"});
    InstallThreadDictionary();
    PassThreadOne();
    InitDictionary();
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    ui::setButtonTexts({"&OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "&Cancel", "&Help"});
    KillDictionary();
    closeThreadDatabases();
    AppSettingsStore().deleteKey("");
    scratch_.reset();
  }

  int shoot(const std::string& file, int win) {
    EXPECT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    const std::string path = (pictures / (file + ".png")).string();
    EXPECT_TRUE(backend->screenshot(win, path)) << path;
    EXPECT_GT(fs::file_size(path), 500u);
    return win;
  }

  fs::path pictures;
  std::optional<ScratchFolder> scratch_;
};

TEST_F(DebtScreenshots, ListFormAndTotals) {
  SetWorkDate(Date::fromYmd(2024, 3, 16));
  const Long own = debts::addClient("ООО «Своя фирма»", [](ClientsRecord& c) {
    c.HOME = 1;
    c.INN = "7701234567";
    c.BANK = "ПАО Сбербанк, г. Москва";
    c.ADRESS = "г. Москва, ул. Лесная, д. 5";
  });
  const Long buyer = debts::addClient("Закрытое акционерное общество «Лютик и партнеры»", [](ClientsRecord& c) {
    c.INN = "7702123456";
    c.BANK = "АО Альфа-Банк, г. Москва";
    c.ADRESS = "г. Москва, Тверская ул., д. 1";
    c.REMARK = "Оплата по договору";
  });
  const Long goods = debts::addKind("Торговля");
  const Long services = debts::addKind("Услуги", Date::fromYmd(2024, 1, 1));
  debts::addSetUp(own, goods, 93);
  const debts::Debt all[] = {
      {Date::fromYmd(2024, 3, 1), 2, 1, "125000.00", goods, buyer, 0, 0, own},
      {Date::fromYmd(2024, 3, 2), 1, 1, "40350.75", goods, buyer, 0, 0, own},
      {Date::fromYmd(2024, 3, 4), 2, 0, "7.50", goods, own, 0, 0, own},
      {Date::fromYmd(2024, 3, 6), 2, 1, "10000.00", services, buyer, 1, 0, own},
  };
  for (const debts::Debt& d : all) debts::addDebt(d);

  const int t = startThread([](const ThreadParams&) { Browse_Fall(); });
  const int w = driver.waitWindow("Долги");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.rows.size() == 4; }));
  driver.press(w, "?LOC:CALCB");
  driver.press(driver.waitMenu(), "Все");
  driver.waitText(w, "?LOC:ISUMMA", "94 649.25 руб.");
  shoot("debt_list", w);

  driver.chooseTab(w, "?CURRENTTAB", 5);
  driver.press(w, "?LOC:CALCB5");
  driver.press(driver.waitMenu(), "Все");
  const int notice = driver.waitMessage("Итого");
  shoot("debt_totals_notice", notice);
  driver.answer(notice, ui::button::Ok);
  driver.waitClosed(notice);

  driver.chooseTab(w, "?CURRENTTAB", 1);
  driver.chooseRow(w, "?BROWSE:1", 3);
  driver.press(w, "?CHANGE");
  const int form = driver.waitWindow("Изменить долг ?  (№ 3 от 4.03.2024 г.)");
  shoot("debt_form", form);
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);

  driver.chooseRow(w, "?BROWSE:1", 1);
  driver.press(w, "?VIEW");
  const int view = driver.waitWindow("Просмотр долга");
  shoot("debt_form_posted", view);
  driver.press(view, "?CANCEL");
  driver.waitClosed(view);

  driver.closeBox(w);
  driver.waitClosed(w);
  ASSERT_TRUE(ended(t));
}

}  // namespace
