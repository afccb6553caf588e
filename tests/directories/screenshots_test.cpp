// Pictures of the directory lists as Qt draws them (offscreen), saved into
// the build folder under screenshots/ for review: each list with rows, and
// with its cell editor open.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <QCoreApplication>

#include "core/program_state.h"
#include "core/tables.h"
#include "directories/bank_codes.h"
#include "directories/bank_update.h"
#include "directories/budget_codes.h"
#include "directories/counterparty_kinds.h"
#include "directories/goods_directories.h"
#include "directories/payment_kinds.h"
#include "platform/store/database.h"
#include "platform/ui/keys.h"
#include "platform/ui/procedure.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/http_server.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/zip_maker.h"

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
    int t = startThread([work] { work(); });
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
    ASSERT_EQ(chem.open(), Status::Ok);
    for (const char* name : {"Почтой", "Телеграфом", "Электронно", "Срочно"}) {
      chem.clear();
      chem.rec.NAME = name;
      ASSERT_EQ(chem.primeRecord(true), Status::Ok);
      ASSERT_EQ(chem.insert(), Status::Ok);
    }
    auto& cvid = CVid();
    ASSERT_EQ(cvid.open(), Status::Ok);
    for (auto [name, remark] : {std::pair{"Покупатели", "оптовые и розничные"}, std::pair{"Поставщики", ""},
                                std::pair{"Банки", "расчетные счета"}}) {
      cvid.clear();
      cvid.rec.NAME = name;
      cvid.rec.REMARK = remark;
      ASSERT_EQ(cvid.primeRecord(true), Status::Ok);
      ASSERT_EQ(cvid.insert(), Status::Ok);
    }
  });

  int thread = startThread([] { Browse_Chem(); });
  int win = driver.waitWindow("Виды платежей");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == 4; }));
  shoot(win, "browse_chem");
  driver.press(win, "?CHANGE");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.editor.row != 0; }));
  shoot(win, "browse_chem_editing");
  driver.editCell(win, "?BROWSE:1", "Почтой", 0x01000000);  // Esc
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));

  thread = startThread([] { Browse_CVid(); });
  win = driver.waitWindow("Виды контрагентов");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == 3; }));
  shoot(win, "browse_cvid");
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

TEST_F(DirectoryScreenshots, GoodsDirectories) {
  run([] {
    auto add = [](TableObject& t, int nameField, std::vector<const char*> names) {
      ASSERT_EQ(t.open(), Status::Ok);
      for (const char* name : names) {
        t.clear();
        setFieldText(t.record(), t.desc().fields[size_t(nameField)], name);
        ASSERT_EQ(t.primeRecord(true), Status::Ok);
        ASSERT_EQ(t.insert(), Status::Ok);
      }
    };
    add(Country(), COU::NAME, {"Россия", "Беларусь", "Китай", "Германия"});
    add(TVid(), TVI::NAME, {"Продукты", "Хозтовары", "Услуги"});
    add(Sclad(), SCL::NAME, {"Весовой", "Штучный"});
    add(Made(), MAD::NAME, {"ОАО Красный Октябрь", "ЗАО Лимак"});
    auto& ed = Ediniza();
    ASSERT_EQ(ed.open(), Status::Ok);
    for (auto [full, brief] : {std::pair{"Штука", "шт"}, {"Килограмм", "кг"}, {"Упаковка", "уп"}}) {
      ed.clear();
      ed.rec.FULLNAME = full;
      ed.rec.NAME = brief;
      ASSERT_EQ(ed.primeRecord(true), Status::Ok);
      ASSERT_EQ(ed.insert(), Status::Ok);
    }
    auto& g = Garant();
    ASSERT_EQ(g.open(), Status::Ok);
    for (auto [name, days] : {std::pair{"Год", 365}, {"Полгода", 182}, {"Нет", 0}}) {
      g.clear();
      g.rec.NAME = name;
      g.rec.DAYS = days;
      g.rec.REMARK = days ? "со дня продажи" : "";
      ASSERT_EQ(g.primeRecord(true), Status::Ok);
      ASSERT_EQ(g.insert(), Status::Ok);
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
    int thread = startThread([p = x.procedure] { p(); });
    int win = driver.waitWindow(x.title);
    ASSERT_TRUE(
        driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == x.rows; }));
    shoot(win, x.shot);
    driver.closeBox(win);
    ASSERT_TRUE(ended(thread));
  }
}

// A bank directory as the update leaves it, in several towns, one bank
// without a licence, and budget codes with marks and remarks.
void FillBankDirectory() {
  auto& town = BIKTown();
  ASSERT_EQ(town.open(), Status::Ok);
  const char* towns[] = {"Москва", "Санкт-Петербург", "Новосибирск", "Барнаул", "Тверь"};
  for (int i = 0; i < 5; ++i) {
    town.clear();
    town.rec.NUMBER = i + 1;
    town.rec.NAME = towns[i];
    ASSERT_EQ(town.insert(), Status::Ok);
  }
  auto& bik = BIKCode();
  ASSERT_EQ(bik.open(), Status::Ok);
  const std::tuple<const char*, const char*, const char*, int, int> banks[] = {
      {"044525225", "30101810400000000225", "ПАО СБЕРБАНК", 1, 0},
      {"044525593", "30101810200000000593", "АО \"АЛЬФА-БАНК\"", 1, 0},
      {"044525187", "30101810700000000187", "БАНК ВТБ (ПАО)", 1, 0},
      {"044525974", "30101810145250000974", "АО \"ТИНЬКОФФ БАНК\"", 1, 0},
      {"044583001", "30101810000000000001", "КБ \"ИНТЕРКРЕДИТ\" (ООО)", 1, 100},
      {"044030653", "30101810500000000653", "СЕВЕРО-ЗАПАДНЫЙ БАНК ПАО СБЕРБАНК", 2, 0},
      {"044030786", "30101810600000000786", "ФИЛИАЛ \"САНКТ-ПЕТЕРБУРГСКИЙ\" АО \"АЛЬФА-БАНК\"", 2, 0},
      {"045004641", "30101810500000000641", "СИБИРСКИЙ БАНК ПАО СБЕРБАНК", 3, 0},
      {"045004816", "30101810850040000816", "ФИЛИАЛ \"НОВОСИБИРСКИЙ\" АО \"АЛЬФА-БАНК\"", 3, 0},
      {"040173604", "30101810200000000604", "АЛТАЙСКОЕ ОТДЕЛЕНИЕ N 8644 ПАО СБЕРБАНК", 4, 0},
      {"042809679", "30101810700000000679", "ТВЕРСКОЕ ОТДЕЛЕНИЕ N 8607 ПАО СБЕРБАНК", 5, 0},
      {"042809797", "30101810800000000797", "КБ \"ТВЕРЬУНИВЕРСАЛБАНК\" (ООО)", 5, 100},
  };
  for (auto [num, ks, name, t, kind] : banks) {
    bik.clear();
    bik.rec.NEWNUM = num;
    bik.rec.KSNP = ks;
    bik.rec.NAMEP = name;
    bik.rec.TOWN = t;
    bik.rec.NTOWN = towns[t - 1];
    bik.rec.PZN = Byte(kind);
    bik.rec.ZL1 = Date::fromYmd(2024, 3, 15).number();
    ASSERT_EQ(bik.insert(), Status::Ok);
  }
  auto& kbk = CodKBK();
  ASSERT_EQ(kbk.open(), Status::Ok);
  const std::tuple<const char*, const char*, const char*, int> codes[] = {
      {"18210102010011000110", "НДФЛ с доходов, источником которых является налоговый агент", "каждый месяц",
       1},
      {"18210301000011000110", "НДС на товары (работы, услуги), реализуемые на территории РФ",
       "ежеквартально", 1},
      {"18210501011011000110",
       "Налог, взимаемый с налогоплательщиков, выбравших объектом налогообложения доходы", "", 0},
      {"18210503010011000110", "Единый сельскохозяйственный налог", "", 0},
      {"18210601020041000110", "Налог на имущество физических лиц (городские округа)", "", 0},
      {"18210606032041000110", "Земельный налог с организаций (городские округа)", "платим в Тверь", 0},
      {"18210803010011050110", "Госпошлина по делам, рассматриваемым в судах общей юрисдикции", "", 0},
      {"39210202010061000160", "Страховые взносы на обязательное пенсионное страхование", "до 2017 года", 1},
  };
  for (auto [number, name, remark, mark] : codes) {
    kbk.clear();
    kbk.rec.NUMBER = number;
    kbk.rec.NAME = name;
    kbk.rec.REMARK = remark;
    kbk.rec.MARK = Byte(mark);
    ASSERT_EQ(kbk.insert(), Status::Ok);
  }
}

TEST_F(DirectoryScreenshots, BankAndBudgetCodeLists) {
  run(FillBankDirectory);

  int thread = startThread([] { Browse_BIK(); });
  int win = driver.waitWindow("Банковские идентификационные коды");
  ASSERT_TRUE(driver.waitUntil([&] {
    auto rows = driver.control(win, "?BROWSE:1").page.rows;
    return !rows.empty() && rows[0].cells[0].text == "040173604";
  }));
  shoot(win, "browse_bik");
  driver.chooseTab(win, "?CURRENTTAB", 4);
  driver.chooseItem(win, "?LOC:NTOWN", 2);  // Москва
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == 5; }));
  shoot(win, "browse_bik_town");
  driver.press(win, "?CHANGE");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.editor.row != 0; }));
  shoot(win, "browse_bik_editing");
  driver.editCell(win, "?BROWSE:1", "", key::Esc);
  driver.chooseTab(win, "?CURRENTTAB", 1);
  driver.resize(win, 420, 260);  // made small by the user
  shoot(win, "browse_bik_small");
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));

  thread = startThread([] { Browse_KBK(); });
  win = driver.waitWindow("Коды бюджетной классификации (КБК)");
  ASSERT_TRUE(driver.waitUntil([&] {
    auto rows = driver.control(win, "?BROWSE:1").page.rows;
    return !rows.empty() && rows[0].cells[0].text == "18210102010011000110";
  }));
  shoot(win, "browse_kbk");
  driver.set(win, "?LOC:FILT", "налог");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == 5; }));
  shoot(win, "browse_kbk_search");
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
  driver.waitClosed(win);  // the picker below has the same title

  // As the picker of a payment order.
  thread = startThread([] {
    CodKBK().clear();
    CodKBK().rec.NUMBER = "18210501011011000110";
    ui::callProcedure([] { Browse_KBK(); }, ui::request::Select);
  });
  win = driver.waitWindow("Коды бюджетной классификации (КБК)");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.selected == 3; }));
  shoot(win, "browse_kbk_picker");
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

TEST_F(DirectoryScreenshots, BankUpdateWindows) {
  ScratchFolder cache("bank-shots-cache");
  setenv("XDG_CACHE_HOME", cache.path().c_str(), 1);
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  run(FillBankDirectory);
  ScratchFolder files("bank-shots-files");
  MakeZip(files.path() / "bankkvx.zip", {{.name = "bankkvx.xml", .data = "<x/>"}});
  HttpTestServer site;
  // Half of the archive, then silence: the download bar stands half way.
  site.stall("/DownLoad/bankkvx.zip", std::string(1843 * 1024, 'z'), 920 * 1024);
  site.file("/DownLoad/bank.ini",
            "[XML]\r\nXMLLink1=" + site.url("/DownLoad/bankkvx.zip") +
                "\r\nXMLSize=1843\r\n[Info]\r\nDate=" + std::to_string(Date::fromYmd(2024, 3, 15).number()) +
                "\r\nRecords=38211\r\nGUID=6F9619FF-8B86-D011-B42D-00C04FC964FF\r\n");
  BankUpdateServers servers;
  servers.descriptorUrl[0] = servers.descriptorUrl[1] = site.url("/DownLoad/bank.ini");
  servers.pickFirst = [] { return 1; };
  SetBankUpdateServers(servers);

  int thread = startThread([] { Browse_BIK(); });
  int win = driver.waitWindow("Банковские идентификационные коды");
  driver.press(win, "?READ");
  driver.answerFile(driver.waitFileDialog(), (files.path() / "bankkvx.zip").string());
  int confirm = driver.waitWindow("Загрузить справочник БИК и КБК из файла ?");
  shoot(confirm, "import_bik_file");
  driver.press(confirm, "?CANCELBUTTON");
  driver.waitClosed(confirm);

  driver.press(win, "?READ2");
  confirm = driver.waitWindow("Загрузить справочники из INTERNET ?");
  shoot(confirm, "import_bik_internet");
  driver.press(confirm, "?OKBUTTON");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.value(confirm, "?LOC:I1") == "49"; }));
  shoot(confirm, "import_bik_internet_loading");
  driver.press(confirm, "?CANCELBUTTON");
  driver.waitClosed(confirm);
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
  SetBankUpdateServers({});
  unsetenv("XDG_CACHE_HOME");
}

}  // namespace
