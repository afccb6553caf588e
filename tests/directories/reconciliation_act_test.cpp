// The reconciliation act: what it counts and in which order, its balances
// and their side words, the kind filter, the placeholder of an empty act,
// its page, its run from the list with the progress window's parameters,
// and an act that cannot be written.

#include <cstdlib>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "directories/counterparty_filters.h"
#include "directories/counterparty_list.h"
#include "directories/reconciliation_act.h"
#include "tests/directories/directory_fixture.h"
#include "tests/directories/report_pages.h"
#include "tests/printing/preview/whole_preview.h"
#include "tests/support/file_size_limit.h"

namespace {

const Date kStart = Date::fromYmd(2007, 11, 1);
const Date kEnd = Date::fromYmd(2007, 11, 30);
const Date kBefore = Date::fromYmd(2007, 10, 15);
const Date kWithin = Date::fromYmd(2007, 11, 10);
const Date kAfter = Date::fromYmd(2007, 12, 5);

class ReconciliationActTest : public DirectoryTest {
 protected:
  const WholePreviews wholePreviews_;
  void SetUp() override {
    DirectoryTest::SetUp();
    setenv("XDG_CACHE_HOME", (folder() / "cache").c_str(), 1);
    ensureGuiApplication();
    client = addClient("ООО Ромашка", [](ClientsRecord& c) {
      c.INN = "7707083893";
      c.ADRESS = "Москва, ул. Ленина, 1";
    });
    own = addClient("ООО Свое", [](ClientsRecord& c) { c.HOME = 1; });
    addSetUp([&](SetUpRecord& s) { s.PAY = own; });
  }
  void TearDown() override {
    DirectoryTest::TearDown();
    unsetenv("XDG_CACHE_HOME");
  }

  // A document as stored, with the number given (no numbering).
  template <class R>
  void addDocument(Table<R>& (*table)(), const std::function<void(R&)>& fill) {
    onThread([&] {
      auto& t = table();
      ASSERT_EQ(t.open(), Status::Ok);
      t.clear();
      t.rec.NUMBER = ++documents;
      fill(t.rec);
      ASSERT_EQ(t.file().add(), Status::Ok);
    });
  }
  void stock(Date waybill, Byte direction, const char* sum, Long number, bool posted = true, Long vid = 0,
             Date date = {}) {
    addDocument<ShetRecord>(Shet, [&](ShetRecord& s) {
      s.POTREB = client;
      s.DATEX = date ? date : waybill;
      s.DATE_N = waybill;
      s.ACTIONX = direction;
      s.S1 = *Decimal::parse(sum);
      s.NOMER_N = number;
      s.SPISANO = posted;
      s.VID = vid;
      s.OSNOVA = "Накладная " + std::to_string(number);
    });
  }
  void cash(Date date, Byte direction, const char* sum, Long number, bool posted = true, Long vid = 0) {
    addDocument<KassRecord>(Kass, [&](KassRecord& k) {
      k.POTREB = client;
      k.DATEX = date;
      k.ACTIONX = direction;
      k.SUMMA = *Decimal::parse(sum);
      k.NOMER = number;
      k.SPISANO = posted;
      k.VID = vid;
      k.OSNOVA_1 = "Оплата";
    });
  }
  void statement(Date date, Byte direction, const char* sum, Long number, bool posted = true) {
    addDocument<BankRecord>(Bank, [&](BankRecord& b) {
      b.POTREB = client;
      b.DATEX = date;
      b.ACTIONX = direction;
      b.S1 = *Decimal::parse(sum);
      b.NOMER = number;
      b.PROVODKA = posted;
      b.REMARK = "Платежное поручение";
    });
  }
  void debt(Date date, Byte direction, const char* sum, Long number, bool posted = true) {
    addDocument<FallRecord>(Fall, [&](FallRecord& f) {
      f.POTREB = client;
      f.DATEX = date;
      f.ACTIONX = direction;
      f.S1 = *Decimal::parse(sum);
      f.NOMER = number;
      f.PROVODKA = posted;
      f.REMARK = "Долг";
    });
  }

  struct Computed {
    bool ok = false;
    ReconciliationBalances balances;
    // "type date number plus minus" of each row, in the act's order.
    std::vector<std::string> rows;
  };
  Computed compute(Date start, Date end, bool oneKind = false, Long kind = 0) {
    Computed out;
    onThread([&] {
      NewWorkFileName();
      out.ok = ComputeReconciliation(client, start, end, oneKind, kind, out.balances);
      auto& work = WorkFile();
      ViewReader v(work.file());
      v.orderBy({{WOR::DATE}, {WOR::TYPE}, {WOR::COUNT}});
      while (v.next())
        out.rows.push_back(std::to_string(work.rec.TYPE) + " " + std::to_string(work.rec.DATE) + " " +
                           std::to_string(work.rec.COUNT) + " " + Decimal(work.rec.PLUS).toString() + " " +
                           Decimal(work.rec.MINUS).toString());
    });
    return out;
  }
  static std::string row(int type, Date d, Long number, const char* plus, const char* minus) {
    return std::to_string(type) + " " + std::to_string(d.number()) + " " + std::to_string(number) + " " +
           plus + " " + minus;
  }

  Long client = 0, own = 0;
  Long documents = 0;
};

TEST_F(ReconciliationActTest, AReceiptBeforeThePeriodIsTheEnterprisesDebtAndAnIssueWithinSquaresIt) {
  stock(kBefore, 2, "1500.00", 10);
  stock(kWithin, 1, "1500.00", 11);
  Computed c = compute(kStart, kEnd);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.balances.opening, Decimal::fromUnits(150000, 2));
  EXPECT_EQ(c.balances.closing, Decimal(0));
  EXPECT_EQ(c.rows, std::vector<std::string>{row(1, kWithin, 11, "0.00", "1500.00")});
}

TEST_F(ReconciliationActTest, OnlyPostedDocumentsAndStockByItsWaybillDate) {
  stock(kWithin, 2, "100.00", 1, /*posted=*/false);
  cash(kWithin, 2, "200.00", 2, /*posted=*/false);
  statement(kWithin, 2, "300.00", 3, /*posted=*/false);
  debt(kWithin, 2, "400.00", 4, /*posted=*/false);
  stock(kBefore, 2, "10.00", 5, /*posted=*/false);
  // Dated within, delivered after: not the period's; dated before,
  // delivered within: the period's.
  stock(kAfter, 2, "20.00", 6, true, 0, /*date=*/kWithin);
  stock(kWithin, 2, "30.00", 7, true, 0, /*date=*/kBefore);
  Computed c = compute(kStart, kEnd);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.balances.opening, Decimal(0));
  EXPECT_EQ(c.balances.closing, Decimal::fromUnits(3000, 2));
  EXPECT_EQ(c.rows, std::vector<std::string>{row(1, kWithin, 7, "30.00", "0.00")});
}

TEST_F(ReconciliationActTest, RowsOfOneDateGoStockCashBankDebtsThenByNumber) {
  debt(kWithin, 1, "4.00", 1);
  statement(kWithin, 2, "3.00", 9);
  statement(kWithin, 1, "3.50", 2);
  cash(kWithin, 2, "2.00", 5);
  stock(kWithin, 1, "1.00", 8);
  cash(kStart, 1, "7.00", 3);
  Computed c = compute(kStart, kEnd);
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.rows, (std::vector<std::string>{
                        row(2, kStart, 3, "0.00", "7.00"), row(1, kWithin, 8, "0.00", "1.00"),
                        row(2, kWithin, 5, "2.00", "0.00"), row(3, kWithin, 2, "0.00", "3.50"),
                        row(3, kWithin, 9, "3.00", "0.00"), row(4, kWithin, 1, "0.00", "4.00")}));
  // 2 + 3 − 7 − 1 − 3.50 − 4: the counterparty owes.
  EXPECT_EQ(c.balances.closing, Decimal::fromUnits(-1050, 2));
}

TEST_F(ReconciliationActTest, TheKindFilterAndAPeriodBeforeEveryDocument) {
  cash(kWithin, 2, "100.00", 1, true, /*vid=*/2);
  cash(kWithin, 2, "50.00", 2, true, /*vid=*/0);
  EXPECT_EQ(compute(kStart, kEnd, true, 2).rows,
            std::vector<std::string>{row(2, kWithin, 1, "100.00", "0.00")});
  // One kind asked for and none chosen: the documents without a kind.
  EXPECT_EQ(compute(kStart, kEnd, true, 0).rows,
            std::vector<std::string>{row(2, kWithin, 2, "50.00", "0.00")});
  EXPECT_EQ(compute(kStart, kEnd).rows.size(), 2u);
  // Nothing up to the period's end: the placeholder row alone, all square.
  Computed c = compute(Date::fromYmd(2007, 9, 1), Date::fromYmd(2007, 9, 30));
  EXPECT_EQ(c.rows, std::vector<std::string>{row(5, Date::fromYmd(2007, 9, 30), 0, "0.00", "0.00")});
  EXPECT_EQ(c.balances.opening, Decimal(0));
  EXPECT_EQ(c.balances.closing, Decimal(0));
}

TEST_F(ReconciliationActTest, ThePageTellsTheBalancesWithTheirSidesAndTotalsTheRows) {
  stock(kBefore, 2, "1000.00", 10);
  cash(kWithin, 1, "250.00", 3);
  statement(kEnd, 1, "1000.00", 4);
  std::vector<std::string> lines;
  onThread([&] {
    NewWorkFileName();
    LoadSetUp();
    ReconciliationAct act(client, kStart, kEnd, Date::fromYmd(2007, 11, 22));
    ASSERT_TRUE(act.prepare());
    lines = textLines(layOut(act));
  });
  for (const char* text : {"Акт сверки расчетов за период c 01.11.2007 г. по 30.11.2007 г.",
                           "Предприятие:",
                           "ООО Свое",
                           "Контрагент:",
                           "ИНН 7707083893 ООО Ромашка",
                           "Москва, ул. Ленина, 1",
                           "22.11.2007",
                           "Входящий долг предприятия на 01.11.2007 г.:",
                           "1 000.00 руб.",
                           "Исходящий долг контрагента на 30.11.2007 г.:",
                           "250.00 руб.",
                           "Касса",
                           "Банк",
                           "10.11.2007",
                           "Оплата",
                           "Платежное поручение",
                           "Всего",
                           "1 250.00",
                           "Главный бухгалтер",
                           "От контрагента"})
    EXPECT_TRUE(holds(lines, text)) << text;
  // The totals are the rows': nothing came in, 250 and 1 000 went out.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "1 250.00"), 1);
  EXPECT_FALSE(holds(lines, "Накладная")) << "the receipt lies before the period";
}

TEST_F(ReconciliationActTest, WithAnOwnEnterpriseTheCaptionSaysSo) {
  std::vector<std::string> lines;
  onThread([&] {
    NewWorkFileName();
    LoadSetUp();
    ReconciliationAct act(own, kStart, kEnd, kEnd);
    ASSERT_TRUE(act.prepare());
    lines = textLines(layOut(act));
  });
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Предприятие:"), 2);
  EXPECT_FALSE(holds(lines, "Контрагент:"));
  EXPECT_TRUE(holds(lines, "Входящий долг на 01.11.2007 г.:"));
  EXPECT_TRUE(holds(lines, "30.11.2007")) << "the placeholder row";
}

TEST_F(ReconciliationActTest, FromTheListWithTheProgressWindowsKindChoice) {
  const Long trade = addActivity("Торговля");
  addActivity("Архив", Date::fromYmd(2007, 1, 1), Date::fromYmd(2007, 6, 30));
  cash(kWithin, 2, "100.00", 1, true, trade);
  int list = open([] { Browse_Client({}); }, 0, "Контрагенты");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(list).size() == 2; }));
  driver.chooseRow(list, "?BROWSE:1", 1);
  driver.press(list, "?AKTSV2");
  int ask = driver.waitWindow("Создать отчет ?");
  EXPECT_EQ(driver.text(ask, "?TITLE"), "Акт сверки по операциям за период");
  EXPECT_FALSE(driver.control(ask, "?PERIOD").hidden);
  driver.set(ask, "?START", "01.11.2007");
  driver.set(ask, "?END", "30.11.2007");
  driver.press(ask, "?OK");
  int run = driver.waitWindow("Создание отчета ...");
  EXPECT_EQ(driver.text(run, "?PAUSE"), "Создать");
  EXPECT_EQ(driver.text(run, "?PROGRESS:USERSTRING"), "Акт сверки по операциям");
  EXPECT_EQ(driver.text(run, "?PROGRESS:PCTTEXT"), "Укажите параметры отчета ...");
  EXPECT_TRUE(driver.control(run, "?LOC:NVD").disabled);
  auto kinds = driver.control(run, "?LOC:NVD").items;
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[1].icon, "emblem-unreadable") << "a closed kind is marked";
  driver.press(run, "?LOC:FVD");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(run, "?LOC:NVD").disabled; }));
  driver.chooseItem(run, "?LOC:NVD", 1);
  driver.press(run, "?PAUSE");
  int preview = driver.waitWindow("Предварительный просмотр -> (Акт сверки по операциям за период)");
  EXPECT_EQ(driver.text(preview, "?STATUS2"), "Лист 1 из 1");
  driver.press(preview, "?EXIT");
  driver.waitClosed(preview);
  close(list);
}

// A disk that fills up while the act is written: told, and no act at all.
TEST_F(ReconciliationActTest, AnActThatCannotBeWrittenIsNotPrinted) {
  onThread([&] {
    auto& kass = Kass();
    ASSERT_EQ(kass.open(), Status::Ok);
    ASSERT_EQ(fillTable(kass.file(), 3000,
                        [&](int i) {
                          kass.rec.NUMBER = 100 + i;
                          kass.rec.NOMER = i + 1;
                          kass.rec.POTREB = client;
                          kass.rec.DATEX = kWithin;
                          kass.rec.ACTIONX = 2;
                          kass.rec.SUMMA = Decimal(1);
                          kass.rec.SPISANO = 1;
                          kass.rec.OSNOVA_1 = "Оплата наличными по счету";
                        }),
              Status::Ok);
  });
  int t = startThread(
      [client = client] { ReportAktClient2({.counterparty = client, .start = kStart, .end = kEnd}); });
  int ask = driver.waitWindow("Создать отчет ?");
  driver.press(ask, "?OK");
  int run = driver.waitWindow("Создание отчета ...");
  // Files may grow no further than 64 KB from now on.
  FileSizeLimit limit(64 * 1024);
  driver.press(run, "?PAUSE");
  std::string text = answerMessage("Ошибка", ui::button::Ok);
  limit.lift();
  EXPECT_EQ(text, " Не удалось выполнить операцию !");
  ASSERT_TRUE(ended(t));
  for (const ui::WindowSpec& w : backend.screen().windows())
    EXPECT_EQ(w.title.find("Предварительный просмотр"), std::string::npos);
}

}  // namespace
