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
#include "directories/goods_directories.h"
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

TEST_F(DirectoryScreenshots, GoodsDirectories) {
  run([] {
    auto add = [](TableObject& t, int nameField, std::vector<const char*> names) {
      t.open();
      for (const char* name : names) {
        t.clear();
        setFieldText(t.record(), t.desc().fields[size_t(nameField)], name);
        t.primeRecord(true);
        t.insert();
      }
    };
    add(Country(), COU::NAME, {"Россия", "Беларусь", "Китай", "Германия"});
    add(TVid(), TVI::NAME, {"Продукты", "Хозтовары", "Услуги"});
    add(Sclad(), SCL::NAME, {"Весовой", "Штучный"});
    add(Made(), MAD::NAME, {"ОАО Красный Октябрь", "ЗАО Лимак"});
    auto& ed = Ediniza();
    ed.open();
    for (auto [full, brief] : {std::pair{"Штука", "шт"}, {"Килограмм", "кг"}, {"Упаковка", "уп"}}) {
      ed.clear();
      ed.rec.FULLNAME = full;
      ed.rec.NAME = brief;
      ed.primeRecord(true);
      ed.insert();
    }
    auto& g = Garant();
    g.open();
    for (auto [name, days] : {std::pair{"Год", 365}, {"Полгода", 182}, {"Нет", 0}}) {
      g.clear();
      g.rec.NAME = name;
      g.rec.DAYS = days;
      g.rec.REMARK = days ? "со дня продажи" : "";
      g.primeRecord(true);
      g.insert();
    }
  });
  struct Window {
    void (*procedure)();
    const char* title;
    const char* shot;
    size_t rows;
  };
  for (const Window& x : {Window{Browse_Country, "Страны происхождения", "browse_country", 4},
                          Window{Browse_Ed, "Единицы измерения", "browse_ed", 3},
                          Window{Browse_Garant, "Гарантийные сроки", "browse_garant", 3},
                          Window{Browse_TClass, "Классификация товаров и услуг", "browse_tclass", 3}}) {
    int thread = startThread([p = x.procedure](const ThreadParams&) { p(); });
    int win = driver.waitWindow(x.title);
    ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == x.rows; }));
    shoot(win, x.shot);
    driver.closeBox(win);
    ASSERT_TRUE(ended(thread));
  }
}

}  // namespace
