// "Обороты по дням" as a user works it: the empty list before the first
// calculation, the days with their columns, tabs and weekend colours, the
// filters of the calculation, and the register printed from the list.
#include "reports/turnover_by_day.h"

#include <gtest/gtest.h>

#include "core/work_date.h"
#include "platform/ui/messages.h"
#include "tests/reports/directory_pick.h"
#include "tests/reports/money_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fill_table.h"

namespace {

const Date kFri = Date::fromYmd(2007, 11, 2), kSat = Date::fromYmd(2007, 11, 3),
           kMon = Date::fromYmd(2007, 11, 5);

class TurnoverByDay : public MoneyTest {
 protected:
  void SetUp() override {
    MoneyTest::SetUp();
    SetWorkDate(Date::fromYmd(2007, 11, 30));
    trade = addActivity("Торговля");
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.PERIOD = 93;  // from the first of the month
      s.VID = trade;
    });
  }
  void TearDown() override {
    SetWorkDate(Date{});
    MoneyTest::TearDown();
  }
  int openList() {
    listThread_ = startThread([] { Browse_ODay(); });
    return driver.waitWindow("Обороты по дням");
  }
  void closeList(int w) {
    driver.closeBox(w);
    driver.waitClosed(w);
    EXPECT_TRUE(ended(listThread_));
  }
  std::vector<std::vector<std::string>> shown(int w) { return rows(w); }
  // Calculates and waits for the caption that says it is done.
  void calculate(int w) {
    driver.press(w, "?CALC");
    EXPECT_TRUE(driver.waitUntil([&] {
      return driver.window(w).title == "Обороты по дням за период с 1.11.2007 г. по 30.11.2007 г.";
    })) << driver.window(w).title;
  }
  bool shows(int w, const char* control, bool shown) {
    return driver.waitUntil([&] { return driver.control(w, control).hidden != shown; });
  }
  bool waitRows(int w, size_t n) {
    return driver.waitUntil([&] { return rows(w).size() == n; });
  }

  Long trade = 0;
  int listThread_ = 0;
};

TEST_F(TurnoverByDay, DaysWithTheirSumsUnderTheirTabsAndWeekendsInRed) {
  addDocs({{'B', kFri, 2, "1000.50"},
           {'K', kFri, 1, "200.25"},
           {'S', kSat, 1, "300.00"},
           {'F', kMon, 2, "0.01"},
           {'K', Date::fromYmd(2007, 10, 31), 2, "5.00"}});
  int w = openList();
  EXPECT_TRUE(rows(w).empty());
  EXPECT_TRUE(driver.control(w, "?PRINT1").disabled);
  EXPECT_EQ(driver.text(w, "?LOC:DATE_1"), "1.11.2007");
  calculate(w);
  ASSERT_TRUE(waitRows(w, 3));
  EXPECT_EQ(rows(w), (std::vector<std::vector<std::string>>{
                         {"2.11.2007", "Пт", "1 000.50", "", "", "", "", "200.25", "", ""},
                         {"3.11.2007", "Сб", "", "", "", "", "", "", "300.00", ""},
                         {"5.11.2007", "Пн", "", "", "", "0.01", "", "", "", ""}}));
  EXPECT_FALSE(driver.control(w, "?PRINT1").disabled);
  const auto& page = driver.control(w, "?BROWSE:1").page;
  EXPECT_EQ(page.rows[1].cells[1].color, 0x0000ffu);
  EXPECT_EQ(page.rows[0].cells[1].color, ui::kNoColor);

  const std::vector<std::vector<std::string>> tabs = {
      {"2.11.2007", "3.11.2007", "5.11.2007"}, {"2.11.2007", "5.11.2007"}, {"2.11.2007", "3.11.2007"}};
  for (int tab = 1; tab <= 3; ++tab) {
    SCOPED_TRACE(tab);
    driver.chooseTab(w, "?CURRENTTAB", tab);
    EXPECT_TRUE(driver.waitUntil([&] {
      std::vector<std::string> dates;
      for (const auto& r : rows(w)) dates.push_back(r[0]);
      return dates == tabs[size_t(tab - 1)];
    }));
  }
  closeList(w);
}

TEST_F(TurnoverByDay, TheFiltersNarrowTheNextCalculationOnly) {
  const Long other = addClient("ООО Другой");
  addDocs({{'K', kFri, 2, "1.00", true, trade},
           {'K', kFri, 2, "2.00"},
           {'K', kMon, 2, "4.00", true, 0, -1, other}});
  int w = openList();
  for (const char* list : {"?LOC:NPROJECT", "?LOC:NPAY", "?LOC:NPOTREB"})
    EXPECT_TRUE(driver.control(w, list).hidden) << list;
  calculate(w);
  ASSERT_TRUE(waitRows(w, 2));
  EXPECT_EQ(rows(w)[0][3], "3.00");

  // The counterparty: only ООО Ромашка's documents.
  driver.press(w, "?LOC:FPOTREB");
  ASSERT_TRUE(shows(w, "?LOC:NPOTREB", true));
  PickFromList(driver, w, "?CALLLOOKUP:LOC:NPOTREB", "Контрагенты", "ООО Ромашка");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(w, "?LOC:NPOTREB") == "ООО Ромашка"; }));
  driver.press(w, "?CALC");
  ASSERT_TRUE(waitRows(w, 1));
  EXPECT_EQ(rows(w)[0][0], "2.11.2007");
  EXPECT_EQ(rows(w)[0][3], "3.00");

  // And the activity kind: the one document of the kind.
  driver.press(w, "?LOC:FPROJECT");
  EXPECT_TRUE(shows(w, "?LOC:NPROJECT", true));
  driver.press(w, "?CALC");
  EXPECT_TRUE(driver.waitUntil([&] { return rows(w).size() == 1 && rows(w)[0][3] == "1.00"; }));
  // Switched off again, the list is hidden and every document counts.
  driver.press(w, "?LOC:FPROJECT");
  driver.press(w, "?LOC:FPOTREB");
  EXPECT_TRUE(shows(w, "?LOC:NPROJECT", false));
  driver.press(w, "?CALC");
  ASSERT_TRUE(waitRows(w, 2));
  closeList(w);
}

TEST_F(TurnoverByDay, AnEmptyPeriodWithAnOpeningBalanceShowsItsTwoEnds) {
  addDocs({{'B', Date::fromYmd(2007, 10, 1), 2, "10.00"}});
  int w = openList();
  calculate(w);
  ASSERT_TRUE(waitRows(w, 2));
  EXPECT_EQ(rows(w)[0], (std::vector<std::string>{"1.11.2007", "Чт", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(rows(w)[1][0], "30.11.2007");
  for (int tab : {2, 3}) {
    driver.chooseTab(w, "?CURRENTTAB", tab);
    EXPECT_TRUE(waitRows(w, 0));
  }
  closeList(w);
}

TEST_F(TurnoverByDay, TheRegisterPrintsTheTabOfTheListUnderTheFiltersOfItsCalculation) {
  addDocs({{'B', kFri, 2, "1000.50"},
           {'K', kFri, 1, "200.25"},
           {'S', kSat, 1, "300.00"},
           {'F', kMon, 2, "0.01"},
           {'K', kMon, 2, "1234567.89"}});
  int w = openList();
  calculate(w);
  ASSERT_TRUE(waitRows(w, 3));
  driver.chooseTab(w, "?CURRENTTAB", 2);
  ASSERT_TRUE(waitRows(w, 2));
  // Chosen after the calculation: neither applied nor named.
  driver.press(w, "?LOC:FPAY");
  driver.press(w, "?PRINT1");
  int ask = driver.waitWindow("Создать отчет ?");
  driver.press(ask, "?OK");
  const std::string text = savedText(driver.waitWindow("Предварительный просмотр -> (Обороты по дням)"));
  EXPECT_NE(text.find("Обороты по дням за период с 01.11.2007 г. по 30.11.2007 г."), std::string::npos)
      << text;
  EXPECT_NE(lineWith(text, "Вид деятельности:").find("Все"), std::string::npos);
  EXPECT_NE(lineWith(text, "Предприятие:").find("Все"), std::string::npos);
  EXPECT_NE(lineWith(text, "Контрагент:").find("Все"), std::string::npos);
  // The receipts' days with their expense columns too; Saturday is not one.
  EXPECT_NE(lineWith(text, "02.11.2007").find("1 000.50"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "02.11.2007").find("200.25"), std::string::npos);
  EXPECT_EQ(lineWith(text, "03.11.2007"), "");
  EXPECT_NE(lineWith(text, "05.11.2007").find("1 234 567.89"), std::string::npos) << text;
  const std::string total = lineWith(text, "ВСЕГО");
  for (const char* s : {"1 000.50", "1 234 567.89", "0.01", "200.25"})
    EXPECT_NE(total.find(s), std::string::npos) << s << " in " << total;
  EXPECT_EQ(total.find("300.00"), std::string::npos) << total;
  closeList(w);
}

// The window calculates October while the November register waits for its
// "Создать": the register prints November as it was handed over.
TEST_F(TurnoverByDay, TheRegisterPrintsTheListAsItWasHandedOver) {
  addDocs({{'K', kFri, 2, "200.25"}, {'K', Date::fromYmd(2007, 10, 10), 2, "777.00"}});
  int w = openList();
  calculate(w);
  ASSERT_TRUE(waitRows(w, 1));
  driver.press(w, "?PRINT1");
  int ask = driver.waitWindow("Создать отчет ?");
  driver.set(w, "?LOC:DATE_1", "01.10.2007");
  driver.set(w, "?LOC:DATE_2", "31.10.2007");
  driver.press(w, "?CALC");
  ASSERT_TRUE(driver.waitUntil([&] {
    return driver.window(w).title == "Обороты по дням за период с 1.10.2007 г. по 31.10.2007 г.";
  })) << driver.window(w).title;
  ASSERT_TRUE(driver.waitUntil([&] { return !rows(w).empty() && rows(w)[0][0] == "10.10.2007"; }));
  driver.press(ask, "?OK");
  const std::string text = savedText(driver.waitWindow("Предварительный просмотр -> (Обороты по дням)"));
  EXPECT_NE(text.find("Обороты по дням за период с 01.11.2007 г. по 30.11.2007 г."), std::string::npos)
      << text;
  EXPECT_NE(lineWith(text, "02.11.2007").find("200.25"), std::string::npos) << text;
  EXPECT_EQ(text.find("777.00"), std::string::npos) << text;
  closeList(w);
}

// A day whose bank receipts are too wide for the list's field: told, and
// left out, rather than a row of "#" in the list and the register.
TEST_F(TurnoverByDay, ADaySumTooWideForItsFieldIsToldAndLeftOut) {
  addDocs({{'B', kFri, 2, "600000000000.00"}, {'B', kFri, 2, "400000000000.00"}, {'K', kMon, 2, "1.00"}});
  int w = openList();
  driver.press(w, "?CALC");
  EXPECT_EQ(answerMessage("Внимание", ui::button::Ok),
            " Дни с суммой, не умещающейся в поле списка, в список не включены -> 1 !");
  ASSERT_TRUE(waitRows(w, 1));
  EXPECT_EQ(rows(w)[0][0], "5.11.2007");
  closeList(w);
}

// A disk that fills up while the days are written: told, and the list
// shows no day rather than some of them.
TEST_F(TurnoverByDay, ACalculationThatCannotBeWrittenIsToldAndListsNothing) {
  addDocs({{'K', kFri, 2, "1.00"}});
  onThread([&] {
    auto& kass = Kass();
    ASSERT_EQ(kass.open(), Status::Ok);
    ASSERT_EQ(fillTable(kass.file(), 3000,
                        [&](int i) {
                          kass.rec.NUMBER = 100 + i;
                          kass.rec.NOMER = i + 1;
                          kass.rec.PAY = own;
                          kass.rec.POTREB = counterparty;
                          kass.rec.DATEX = Date::fromYmd(1995, 1, 1) + i;
                          kass.rec.ACTIONX = 2;
                          kass.rec.SUMMA = Decimal(1);
                          kass.rec.SPISANO = 1;
                        }),
              Status::Ok);
  });
  int w = openList();
  calculate(w);
  ASSERT_TRUE(waitRows(w, 1));
  driver.set(w, "?LOC:DATE_1", "01.01.1995");
  // Files may grow no further than 64 KB from now on: 3000 days do not fit.
  FileSizeLimit limit(64 * 1024);
  driver.press(w, "?CALC");
  const std::string text = answerMessage("Ошибка", ui::button::Ok);
  limit.lift();
  EXPECT_EQ(text, " Не удалось записать результаты расчета !");
  EXPECT_TRUE(waitRows(w, 0));
  EXPECT_TRUE(driver.control(w, "?PRINT1").disabled);
  closeList(w);
}

}  // namespace
