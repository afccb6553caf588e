// "Расчеты с контрагентами" as a user works it: the parties of one
// calculation under the tabs, the party kind, the search text and the
// counterparty kind, the party's card, the register and the reconciliation
// act started from a row.
#include "reports/settlements.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/tables.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "platform/runtime/codepage.h"
#include "reports/money_window.h"
#include "tests/reports/money_fixture.h"

namespace {

const Date kOct20 = Date::fromYmd(2007, 10, 20), kNov12 = Date::fromYmd(2007, 11, 12),
           kNov28 = Date::fromYmd(2007, 11, 28);

class Settlements : public MoneyTest {
 protected:
  void SetUp() override {
    MoneyTest::SetUp();
    SetWorkDate(Date::fromYmd(2007, 11, 30));
    trade = addActivity("Торговля");
    buyers = addKind("Покупатели");
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.PERIOD = 93;
      s.VID = trade;
    });
    // ООО Ромашка: turnover in the period, owes nothing at its end.
    // ЗАО Лютик (a buyer): its documents all before the period.
    // ИП Василёк: turnover, and a debt at the end.
    lutik = addClient("ЗАО Лютик", [&](ClientsRecord& c) { c.CVID = buyers; });
    vasilek = addClient("ИП Василёк", [&](ClientsRecord& c) { c.CVID = buyers; });
    addDocs({{'S', kOct20, 2, "100.00"},
             {'K', kNov12, 1, "100.00", true, trade},
             {'B', kOct20, 2, "250.50", true, 0, -1, lutik},
             {'S', kNov12, 1, "999.99", true, 0, -1, vasilek},
             {'K', kNov28, 2, "500.00", true, trade, -1, vasilek}});
  }
  void TearDown() override {
    SetWorkDate(Date{});
    MoneyTest::TearDown();
  }
  int openList() {
    listThread_ = startThread([] { Browse_Svod(); });
    return driver.waitWindow("Расчеты с контрагентами");
  }
  void closeList(int w) {
    driver.closeBox(w);
    driver.waitClosed(w);
    EXPECT_TRUE(ended(listThread_));
  }
  void calculate(int w) {
    driver.press(w, "?CALC");
    EXPECT_TRUE(driver.waitUntil([&] {
      return driver.window(w).title == "Расчеты с контрагентами за период с 1.11.2007 г. по 30.11.2007 г.";
    })) << driver.window(w).title;
  }
  std::vector<std::string> names(int w) {
    std::vector<std::string> out;
    for (const auto& r : rows(w)) out.push_back(r[0]);
    return out;
  }
  bool waitNames(int w, const std::vector<std::string>& expected) {
    const bool ok = driver.waitUntil([&] { return names(w) == expected; });
    EXPECT_TRUE(ok) << ::testing::PrintToString(names(w));
    return ok;
  }

  Long trade = 0, buyers = 0, lutik = 0, vasilek = 0;
  int listThread_ = 0;
};

TEST_F(Settlements, OneCalculationShowsEitherPartyKindUnderFourTabs) {
  int w = openList();
  EXPECT_TRUE(rows(w).empty());
  for (const char* b : {"?VIEW", "?PRINT1", "?AKTSV2"}) EXPECT_TRUE(driver.control(w, b).disabled) << b;
  calculate(w);
  ASSERT_TRUE(waitNames(w, {"ЗАО Лютик", "ИП Василёк", "ООО Ромашка"}));
  for (const char* b : {"?VIEW", "?PRINT1", "?AKTSV2"}) EXPECT_FALSE(driver.control(w, b).disabled) << b;
  EXPECT_EQ(rows(w)[1],
            (std::vector<std::string>{"ИП Василёк", "", "", "500.00", "", "", "", "", "999.99", "", "-499.99",
                                      "12.11.2007", "12.11.2007", "28.11.2007", " "}));
  EXPECT_EQ(rows(w)[0], (std::vector<std::string>{"ЗАО Лютик", "250.50", "", "", "", "", "", "", "", "",
                                                  "250.50", "20.10.2007", "", "", " "}));
  EXPECT_EQ(rows(w)[2][1], "100.00");
  EXPECT_EQ(rows(w)[2][10], "");

  const std::vector<std::vector<std::string>> tabs = {{"ЗАО Лютик", "ИП Василёк", "ООО Ромашка"},
                                                      {"ИП Василёк", "ООО Ромашка"},
                                                      {"ЗАО Лютик"},
                                                      {"ЗАО Лютик", "ИП Василёк"}};
  for (int tab = 1; tab <= 4; ++tab) {
    SCOPED_TRACE(tab);
    driver.chooseTab(w, "?CURRENTTAB", tab);
    waitNames(w, tabs[size_t(tab - 1)]);
  }
  // The own enterprise's side of the same documents, without a new run.
  driver.chooseTab(w, "?CURRENTTAB", 1);
  driver.press(w, "?LOC:S:RADIO1");
  ASSERT_TRUE(waitNames(w, {"ООО Свое"}));
  EXPECT_EQ(rows(w)[0][1], "350.50");
  EXPECT_EQ(rows(w)[0][10], "-249.49");
  closeList(w);
}

TEST_F(Settlements, TheSearchTextAndTheKindNarrowTheList) {
  int w = openList();
  EXPECT_TRUE(driver.control(w, "?N_CVID").disabled);
  EXPECT_TRUE(driver.control(w, "?LOC:NPROJECT").hidden);
  calculate(w);
  ASSERT_TRUE(waitNames(w, {"ЗАО Лютик", "ИП Василёк", "ООО Ромашка"}));
  driver.set(w, "?LOC:F", "ВАСИЛЁК");
  waitNames(w, {"ИП Василёк"});
  driver.set(w, "?LOC:F", "ром");
  waitNames(w, {"ООО Ромашка"});
  driver.set(w, "?LOC:F", "");
  waitNames(w, {"ЗАО Лютик", "ИП Василёк", "ООО Ромашка"});
  driver.press(w, "?LOC:V");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?N_CVID").disabled; }));
  driver.chooseItem(w, "?N_CVID", 1);
  waitNames(w, {"ЗАО Лютик", "ИП Василёк"});
  driver.chooseTab(w, "?CURRENTTAB", 2);
  waitNames(w, {"ИП Василёк"});

  // The activity kind counts in the next calculation.
  driver.press(w, "?LOC:V");
  driver.press(w, "?LOC:FPROJECT");
  EXPECT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?LOC:NPROJECT").hidden; }));
  driver.press(w, "?CALC");
  waitNames(w, {"ИП Василёк", "ООО Ромашка"});
  closeList(w);
}

TEST_F(Settlements, TheCardOfTheCurrentParty) {
  int w = openList();
  calculate(w);
  ASSERT_TRUE(waitNames(w, {"ЗАО Лютик", "ИП Василёк", "ООО Ромашка"}));
  driver.chooseRow(w, "?BROWSE:1", 2);
  driver.press(w, "?VIEW");
  int card = driver.waitWindow("Просмотр контрагента");
  EXPECT_EQ(driver.value(card, "?CLI:PAY"), "ИП Василёк");
  driver.closeBox(card);
  driver.waitClosed(card);
  closeList(w);
}

TEST_F(Settlements, TheRegisterHoldsTheWholeTabWhateverTheSearchText) {
  int w = openList();
  calculate(w);
  ASSERT_TRUE(waitNames(w, {"ЗАО Лютик", "ИП Василёк", "ООО Ромашка"}));
  driver.chooseTab(w, "?CURRENTTAB", 4);
  driver.press(w, "?LOC:V");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?N_CVID").disabled; }));
  driver.chooseItem(w, "?N_CVID", 1);
  driver.set(w, "?LOC:F", "Лютик");
  waitNames(w, {"ЗАО Лютик"});
  driver.press(w, "?PRINT1");
  int ask = driver.waitWindow("Создать отчет ?");
  driver.press(ask, "?OK");
  const std::string text =
      savedText(driver.waitWindow("Предварительный просмотр -> (Расчеты с контрагентами)"));
  EXPECT_NE(text.find("Расчеты с контрагентами за период с 01.11.2007 г. по 30.11.2007 г."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Контрагенты"), std::string::npos);
  EXPECT_NE(lineWith(text, "Только долги").find("(Вид: Покупатели)"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "ЗАО Лютик").find("250.50"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "ИП Василёк").find("-499.99"), std::string::npos) << text;
  EXPECT_EQ(lineWith(text, "ООО Ромашка"), "");
  const std::string total = lineWith(text, "ВСЕГО");
  for (const char* s : {"250.50", "500.00", "999.99", "-249.49"})
    EXPECT_NE(total.find(s), std::string::npos) << s << " in " << total;
  closeList(w);
}

// A counterparty's full name fills its field: the list shows it and the
// register prints it whole, on as many lines as it takes.
TEST_F(Settlements, ANameThatFillsItsFieldIsShownAndPrintedWhole) {
  const std::string name =
      "Общество с ограниченной ответственностью «Научно-производственное объединение "
      "«Уралтрансмашстройкомплект» "
      "и Северо-Уральский филиал по производству и поставкам запасных частей к горнодобывающему "
      "оборудованию» "
      "(обособленное структурное подразделение).";
  ASSERT_EQ(utf8Length(name), 250u);
  const Long whole = addClient(name.c_str());
  addDocs({{'K', kNov12, 2, "75.25", true, trade, -1, whole}});
  int w = openList();
  calculate(w);
  ASSERT_TRUE(driver.waitUntil([&] { return names(w).size() == 4; }));
  const std::vector<std::string> shown = names(w);
  EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << ::testing::PrintToString(shown);
  driver.press(w, "?PRINT1");
  int ask = driver.waitWindow("Создать отчет ?");
  driver.press(ask, "?OK");
  const int preview = driver.waitWindow("Предварительный просмотр -> (Расчеты с контрагентами)");
  ASSERT_TRUE(driver.waitUntil([&] { return !runs().empty(); }));
  // The page's texts without blanks: the name's lines read on as one.
  auto blankless = [](const std::string& text) {
    std::string out;
    for (char c : text)
      if (c != ' ') out += c;
    return out;
  };
  std::string printed;
  for (const report::Page& p : lastPages())
    for (const report::Item* t : textsOf(p)) printed += blankless(t->text);
  EXPECT_NE(printed.find(blankless(name)), std::string::npos) << printed;
  EXPECT_TRUE(PassPageCheck(lastPages()));
  driver.closeBox(preview);
  closeList(w);
}

TEST_F(Settlements, TheActTakesThePeriodAndTheKindOfTheLastCalculation) {
  int w = openList();
  driver.press(w, "?LOC:FPROJECT");
  calculate(w);
  ASSERT_TRUE(waitNames(w, {"ИП Василёк", "ООО Ромашка"}));
  // Switched off after the calculation: the act still filters.
  driver.press(w, "?LOC:FPROJECT");
  driver.chooseRow(w, "?BROWSE:1", 1);
  driver.press(w, "?AKTSV2");
  int ask = driver.waitWindow("Создать отчет ?");
  EXPECT_EQ(driver.text(ask, "?START"), "1.11.2007");
  EXPECT_EQ(driver.text(ask, "?END"), "30.11.2007");
  driver.press(ask, "?OK");
  int run = driver.waitWindow("Создание отчета ...");
  EXPECT_EQ(driver.value(run, "?LOC:FVD"), "1");
  EXPECT_EQ(driver.value(run, "?LOC:NVD"), std::to_string(trade));
  driver.press(run, "?PAUSE");
  const std::string text =
      savedText(driver.waitWindow("Предварительный просмотр -> (Акт сверки по операциям за период)"));
  EXPECT_NE(text.find("ИП Василёк"), std::string::npos) << text;
  EXPECT_NE(text.find("500.00"), std::string::npos) << text;
  EXPECT_EQ(text.find("999.99"), std::string::npos) << "the stock document is of no kind";
  closeList(w);
}

// The register titles the chosen kind by the whole name the window hands
// it, however long.
TEST_F(Settlements, TheRegisterNamesAKindLongerThanFortyCharactersWhole) {
  const std::string kindName = "Покупатели оптовые по договорам поставки с отсрочкой платежа";
  ASSERT_GT(utf8Length(kindName), 40u);
  const SettlementsRegisterChoice choice{
      .tab = 1, .cvid = buyers, .parties = 2, .kindName = kindName, .byCvid = true};
  onThread([&] {
    NewWorkFileName();
    auto& work = WorkFile();
    TableOpen open(work);
    work.clear();
    work.rec.NAME = "ЗАО Лютик";
    work.rec.TYPE = 2;
    work.rec.COUNT = buyers;
    ASSERT_EQ(work.file().add(), Status::Ok);
    StartListReport(
        [choice](const ListSnapshot& l) {
          Report_Svod({l, choice});
        },
        {Date::fromYmd(2007, 11, 1), Date::fromYmd(2007, 11, 30)});
  });
  const int ask = driver.waitWindow("Создать отчет ?");
  driver.press(ask, "?OK");
  const std::string text =
      savedText(driver.waitWindow("Предварительный просмотр -> (Расчеты с контрагентами)"));
  EXPECT_NE(lineWith(text, "(Вид: ").find("(Вид: " + kindName + ")"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "ЗАО Лютик"), "") << text;
}

}  // namespace
