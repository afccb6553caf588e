// Pictures of the counterparty directories as Qt draws them (offscreen),
// saved into the build folder under screenshots/ for review: the list with
// marked rows, the card being added and viewed, the tree opened, persons,
// activity kinds, the act's progress window and a page of each report.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <QCoreApplication>

#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "directories/activity_kinds.h"
#include "directories/counterparty_filters.h"
#include "directories/counterparty_list.h"
#include "directories/counterparty_reports.h"
#include "directories/counterparty_tree.h"
#include "directories/persons.h"
#include "directories/reconciliation_act.h"
#include "platform/report/font.h"
#include "platform/store/database.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

class CounterpartyScreenshots : public QtUi {
 protected:
  void SetUp() override {
    shots_ = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(shots_);
    folder_.emplace("counterparty-shots", ScratchFolder::Enter);
    setenv("XDG_CACHE_HOME", (folder_->path() / "cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_->path() / "config").c_str(), 1);
    report::installFontAliases();
    InstallThreadDictionary();
    SetWorkDate(Date::fromYmd(2007, 11, 22));
    run(fill);
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    closeThreadDatabases();
    SetWorkDate(Date());
    folder_.reset();
  }
  void run(std::function<void()> work) {
    int t = startThread([work] { work(); });
    ASSERT_TRUE(ended(t));
  }
  void shoot(int win, const std::string& name) {
    ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
    std::string path = (shots_ / (name + ".png")).string();
    EXPECT_TRUE(backend->screenshot(win, path)) << path;
  }
  int start(std::function<void()> procedure, const char* title) {
    startThread([procedure] { procedure(); });
    return driver.waitWindow(title);
  }
  // A report from its parameters to its preview, pictured.
  void preview(std::function<void()> report, const char* name, const std::string& title) {
    int t = startThread([report] { report(); });
    int ask = driver.waitWindow("Создать отчет ?");
    driver.press(ask, "?OK");
    int shown = driver.waitWindow("Предварительный просмотр -> (" + title + ")");
    shoot(shown, name);
    driver.press(shown, "?EXIT");
    ASSERT_TRUE(ended(t));
  }

  static void fill() {
    auto add = [](auto& table, auto set) {
      ASSERT_EQ(table.open(), Status::Ok);
      table.clear();
      set(table.rec);
      ASSERT_EQ(table.primeRecord(true), Status::Ok);
      ASSERT_EQ(table.insert(), Status::Ok);
    };
    auto& liza = Liza();
    for (auto [name, position, kind] : {std::tuple{"Не печатать", "", 0},
                                        {"Иванов Иван Иванович", "Директор", 0},
                                        {"Петрова Анна Сергеевна", "Главный бухгалтер", 0},
                                        {"Сидоров Петр", "Экспедитор", 1}})
      add(liza, [&](LizaRecord& l) {
        l.NAME = name;
        l.DOLG = position;
        l.VID = Byte(kind);
      });
    auto& vid = Vid();
    add(vid, [](VidRecord& v) {
      v.NAME = "Оптовая торговля";
      v.DATE_S = Date::fromYmd(2007, 1, 1);
      v.REMARK = "основной";
    });
    add(vid, [](VidRecord& v) {
      v.NAME = "Розница";
      v.DATE_S = Date::fromYmd(2006, 1, 1);
      v.DATE_E = Date::fromYmd(2007, 6, 30);
    });
    auto& kinds = CVid();
    for (const char* name : {"Покупатели", "Поставщики", "Банки"})
      add(kinds, [&](CVidRecord& k) { k.NAME = name; });
    auto& clients = Clients();
    add(clients, [](ClientsRecord& c) {
      c.PAY = "ООО \"Торговый дом Свой\"";
      c.NAME = "ТД Свой";
      c.HOME = 1;
      c.INN = "7707083893";
      c.KPP = "770701001";
      c.BANK = "ПАО СБЕРБАНК, г. Москва";
      c.BIK1 = "044525225";
      c.COUNT1 = "40702810200000000001";
      c.COUNT2 = "30101810400000000225";
      c.ADRESS = "117997, г. Москва, ул. Вавилова, д. 19";
      c.L0 = 2;
      c.L1 = 3;
      c.CVID = 1;
    });
    add(clients, [](ClientsRecord& c) {
      c.PAY = "ЗАО \"Ромашка\"";
      c.NAME = "Ромашка";
      c.INN = "7707083894";
      c.KPP = "77070100";
      c.BIK1 = "044525225";
      c.COUNT1 = "40702810200000000002";
      c.COUNT2 = "30101810400000000225";
      c.BANK = "ПАО СБЕРБАНК";
      c.L2 = "Сидоров Петр";
      c.PROCENT = Decimal::fromUnits(500, 2);
      c.CVID = 1;
    });
    add(clients, [](ClientsRecord& c) {
      c.PAY = "Иванов Сергей Петрович";
      c.NAME = "Иванов С.П.";
      c.INN = "500601324765";
      c.FIZIK = 1;
      c.CVID = 2;
    });
    add(clients, [](ClientsRecord& c) {
      c.PAY = "ООО \"Неплательщик\"";
      c.NAME = "Неплательщик";
      c.BLACKLIS = 1;
      c.CVID = 2;
    });
    auto& setup = ::SetUp();
    add(setup, [](SetUpRecord& s) {
      s.NAME = "Основная";
      s.CURRENTX = 1;
      s.PAY = 1;
      s.LNOPRINT = 1;
    });
    auto& kass = Kass();
    add(kass, [](KassRecord& k) {
      k.POTREB = 2;
      k.DATEX = Date::fromYmd(2007, 11, 12);
      k.ACTIONX = 2;
      k.SUMMA = Decimal::fromUnits(1250000, 2);
      k.SPISANO = 1;
      k.OSNOVA_1 = "Оплата по счету 15";
    });
  }

  std::optional<ScratchFolder> folder_;
  std::filesystem::path shots_;
};

TEST_F(CounterpartyScreenshots, EveryWindow) {
  int list = start([] { Browse_Client({}); }, "Контрагенты");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(list, "?BROWSE:1").page.rows.size() == 4; }));
  driver.chooseRow(list, "?BROWSE:1", 2);
  shoot(list, "client_list");
  driver.press(list, "?INSERT");
  int card = driver.waitWindow("Добавить нового контрагента ?  (New)");
  shoot(card, "client_form_insert");
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  driver.chooseRow(list, "?BROWSE:1", 4);
  driver.press(list, "?VIEW");
  card = driver.waitWindow("Просмотр контрагента");
  shoot(card, "client_form_view");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  driver.closeBox(list);
  driver.waitClosed(list);

  int tree = start(Tree_Client, "Контрагенты по видам");
  driver.press(tree, "?EXPAND");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(tree, "?RELTREE").page.rows.size() == 8; }));
  shoot(tree, "client_tree");
  driver.closeBox(tree);
  driver.waitClosed(tree);

  int persons = start(Browse_Liza, "Ответственные лица");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(persons, "?BROWSE:1").page.rows.size() == 4; }));
  shoot(persons, "persons");
  driver.press(persons, "?CHANGE");
  int person = driver.waitWindow("Изменить лицо ?  (Иванов Иван Иванович)");
  shoot(person, "person_form");
  driver.press(person, "?CANCEL");
  driver.waitClosed(person);
  driver.closeBox(persons);
  driver.waitClosed(persons);

  int kinds = start(Browse_Project, "Виды деятельности");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(kinds, "?BROWSE:1").page.rows.size() == 2; }));
  shoot(kinds, "activity_kinds");
  driver.press(kinds, "?CHANGE");
  int kind = driver.waitWindow("Изменить вид деятельности ?");
  shoot(kind, "activity_kind_form");
  driver.press(kind, "?CANCEL");
  driver.waitClosed(kind);
  driver.closeBox(kinds);
  driver.waitClosed(kinds);

  preview([] { Report_Client(1); }, "report_card", "Карточка контрагента");
  preview([] { Report_AllClient({.Par1 = 1, .Par2 = 0}); }, "report_register", "Реестр контрагентов");
  preview([] { Report_ClientTest({.Par1 = 1, .Par2 = 0}); }, "report_errors",
          "Реестр контрагентов с ошибками в реквизитах");

  int t = startThread([] {
    ReportAktClient2(
        {.counterparty = 2, .start = Date::fromYmd(2007, 11, 1), .end = Date::fromYmd(2007, 11, 30)});
  });
  int ask = driver.waitWindow("Создать отчет ?");
  driver.press(ask, "?OK");
  int progress = driver.waitWindow("Создание отчета ...");
  shoot(progress, "act_progress");
  driver.press(progress, "?PAUSE");
  int act = driver.waitWindow("Предварительный просмотр -> (Акт сверки по операциям за период)");
  shoot(act, "report_act");
  driver.press(act, "?EXIT");
  ASSERT_TRUE(ended(t));
}

}  // namespace
