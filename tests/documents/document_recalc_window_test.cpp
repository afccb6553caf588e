// "Выполнить перерасчет документа ?" driven as a user drives it: the
// expected totals following what is typed, the tab remembered, the rates it
// starts with, and what it refuses.
#include <sqlite3.h>

#include <string>

#include "core/tables.h"
#include "core/work_date.h"
#include "documents/document_recalc_window.h"
#include "core/later_procedures.h"
#include "documents/stock_list.h"
#include "platform/store/read_fault.h"
#include "platform/ui/messages.h"
#include "tests/documents/windows_fixture.h"
#include "tests/support/framework_messages.h"

namespace {

constexpr const char* kTitle = "Выполнить перерасчет документа ?";

class RecalcWindow : public ExchangeWindows {
 protected:
  void SetUp() override {
    ExchangeWindows::SetUp();
    ::SetUp().clear();  // no settings stored: four price places
  }

  // A document of one line: 10 at 100.00 without VAT, total 1000.00.
  static Long document(std::function<void(ShetRecord&)> change = {}) {
    auto& shet = Shet();
    shet.clear();
    ShetRecord& d = shet.rec;
    d.ACTIONX = 1;
    d.DATEX = Date::fromYmd(2007, 11, 5);
    d.NOMER = 12;
    if (change) change(d);
    EXPECT_EQ(shet.addNumbered(), Status::Ok);
    auto& spisok = Spisok();
    spisok.clear();
    spisok.rec.NUMBER = d.NUMBER;
    spisok.rec.NAME = "Гвозди";
    spisok.rec.CALC = 2;
    spisok.rec.KOLVO = 10;
    spisok.rec.PRICE = 100;
    CalcSpisok(spisok.rec, SetUpRecord{}, 1, 1);
    EXPECT_EQ(spisok.addNumbered(), Status::Ok);
    SumNDS(d, {}, 1);
    SumNDS(d, spisok.rec, 2);
    EXPECT_EQ(shet.tryUpdate(), Status::Ok);
    return d.NUMBER;
  }

  static void currentRate(Decimal rate, Decimal percent) {
    auto& c = Cuue();
    c.clear();
    c.rec.KURS_UE = rate;
    c.rec.PROC_UE = percent;
    c.rec.CURRENTX = 1;
    ASSERT_EQ(c.tryInsert(), Status::Ok);
  }

  static ShetRecord stored(Long number) {
    auto& s = Shet();
    s.clear();
    s.rec.NUMBER = number;
    EXPECT_EQ(s.tryFetch(SHE::BY_NUMBER), Status::Ok);
    return s.rec;
  }
  static Decimal priceOf(Long number) {
    auto& spisok = Spisok();
    spisok.clear();
    spisok.rec.NUMBER = number;
    spisok.rec.NPP = 0;
    EXPECT_EQ(spisok.useFile(), Status::Ok);
    spisok.file().setOrder(SPI::BY_NUMBER);
    spisok.file().setRange(1);
    EXPECT_EQ(spisok.file().next(), Status::Ok);
    return spisok.rec.PRICE;
  }

  // The window on a thread of its own, as the list calls it.
  int open(Long number, Decimal percent, Byte option) {
    reload_ = 0;
    option_ = option;
    percent_ = percent;
    return run(number, [] { AskReCalcShet(reload_, percent_, option_); });
  }

  static inline Byte reload_ = 0, option_ = 1;
  static inline Decimal percent_ = 0;
};

TEST_F(RecalcWindow, PercentAndSumFollowEachOther) {
  const Long doc = document();
  int t = open(doc, 10, 2);
  int w = driver.waitWindow(kTitle);
  EXPECT_EQ(driver.control(w, "?SHEET").value, "2");
  driver.waitValue(w, "?SUMMA_", "100.00");
  EXPECT_EQ(driver.value(w, "?LOC:SO"), "1100.00");
  EXPECT_TRUE(driver.control(w, "?SUMMA_").disabled);
  // Below -100 the run changes nothing, and the expected total says so.
  driver.set(w, "?PROCENT_", "-150");
  driver.waitValue(w, "?SUMMA_", "-1500.00");
  EXPECT_EQ(driver.value(w, "?LOC:SO"), "1000.00");
  driver.chooseItem(w, "?TYPECALC", 2);
  driver.waitUntil([&] { return !driver.control(w, "?SUMMA_").disabled; });
  EXPECT_TRUE(driver.control(w, "?PROCENT_").disabled);
  driver.set(w, "?SUMMA_", "50");
  driver.waitValue(w, "?PROCENT_", "5.000000");
  EXPECT_EQ(driver.value(w, "?LOC:SO"), "1050.00");
  driver.press(w, "?OKBUTTON");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(priceOf(doc), Decimal(105));
  EXPECT_EQ(Decimal(stored(doc).S1), Decimal(1050));
  EXPECT_EQ(reload_, 1);
  EXPECT_EQ(option_, 2);
}

TEST_F(RecalcWindow, RatesStartFromTheDocumentAndTheCurrentRate) {
  currentRate(32, 2);
  struct Case {
    const char* name;
    Decimal rate, percent;  // the document's
    const char *oldWithPercent, *expected;
  };
  const Case cases[] = {
      {"written at 30.00 + 2 %", 30, 2, "30.60", "1066.67"},
      {"no rate of its own", 0, 0, "32.64", "1000.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Long doc = document([&](ShetRecord& d) {
      d.KURS_UE = c.rate;
      d.PROC_UE = c.percent;
    });
    int t = open(doc, 0, 3);
    int w = driver.waitWindow(kTitle);
    driver.waitValue(w, "?I1", c.oldWithPercent);
    EXPECT_EQ(driver.value(w, "?I2"), "32.64");
    EXPECT_EQ(driver.value(w, "?LOC:K2"), "32.00");
    EXPECT_EQ(driver.value(w, "?SO"), c.expected);
    driver.press(w, "?OKBUTTON");
    ASSERT_TRUE(ended(t));
    const ShetRecord d = stored(doc);
    EXPECT_EQ(d.S1.value().toString(), c.expected);
    EXPECT_EQ(Decimal(d.KURS_UE), Decimal(32));
    EXPECT_EQ(option_, 3);
  }
}

TEST_F(RecalcWindow, AnOldRateOfZeroIsRefusedUntilTyped) {
  const Long doc = document();  // no rate of its own, none current
  int t = open(doc, 0, 3);
  int w = driver.waitWindow(kTitle);
  driver.set(w, "?LOC:K2", "33");
  driver.waitValue(w, "?I2", "33.00");
  EXPECT_EQ(driver.value(w, "?SO"), "0.00");
  driver.press(w, "?OKBUTTON");
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " Старый курс УЕ должен быть больше нуля !");
  driver.answer(m, ui::button::Ok);
  EXPECT_TRUE(driver.isOpen(w));
  EXPECT_EQ(priceOf(doc), Decimal(100));
  driver.set(w, "?LOC:K1", "30");
  driver.waitValue(w, "?SO", "1100.00");
  driver.press(w, "?OKBUTTON");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(priceOf(doc), Decimal(110));
  EXPECT_EQ(reload_, 1);
}

TEST_F(RecalcWindow, PriceKindTabAndDirectionSwitch) {
  auto& kind = VidPrice();
  kind.clear();
  kind.rec.PRIORITET = 3;
  kind.rec.NAME = "Розница";
  kind.rec.FORMULA = "118";
  ASSERT_EQ(kind.tryInsert(), Status::Ok);
  auto& t = Tovar();
  t.clear();
  t.rec.NAME = "Гвозди";
  t.rec.CALC = 3;
  ASSERT_EQ(t.addNumbered(), Status::Ok);
  const Long doc = document([](ShetRecord& d) {
    d.ACTIONX = 2;
    d.SOPLATA = 300;
  });
  Spisok().rec.TOVAR = t.rec.NUMBER;
  ASSERT_EQ(Spisok().tryUpdate(), Status::Ok);

  int thread = open(doc, 0, 1);
  int w = driver.waitWindow(kTitle);
  EXPECT_EQ(driver.control(w, "?LOC:ZNAK").text, "Переоформить документ как расходный ?");
  // Nothing chosen: every price would drop to 0.
  driver.press(w, "?OKBUTTON");
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " Не выбран вид цены !");
  driver.answer(m, ui::button::Ok);
  driver.chooseItem(w, "?LOC:VPNAME", 1);
  // A kind that cannot be read is told as such, then prices nothing.
  const MessagesAsBoxes boxes;
  failLookupForTests(&VidPriceTable, 0, SQLITE_IOERR);
  driver.press(w, "?OKBUTTON");
  m = driver.waitMessage("Ошибка чтения записи");
  EXPECT_NE(driver.messageText(m).find(VidPriceTable.title), std::string::npos) << driver.messageText(m);
  driver.dismiss(m);
  failLookupForTests(nullptr, 0, 0);
  m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " Не выбран вид цены !");
  driver.answer(m, ui::button::Ok);
  EXPECT_EQ(priceOf(doc), Decimal(100));
  driver.press(w, "?LOC:ZNAK");
  driver.press(w, "?OKBUTTON");
  ASSERT_TRUE(ended(thread));
  const ShetRecord d = stored(doc);
  EXPECT_EQ(priceOf(doc), Decimal(118));
  EXPECT_EQ(d.ACTIONX, 1);
  EXPECT_EQ(Decimal(d.SOPLATA), Decimal(-300));
  EXPECT_EQ(option_, 1);
}

TEST_F(RecalcWindow, PostedOrCancelledChangesNothing) {
  const Long posted = document([](ShetRecord& d) { d.SPISANO = 1; });
  int t = open(posted, 10, 2);
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " Перед изменением документа необходимо отменить проводку по складу !");
  driver.answer(m, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(priceOf(posted), Decimal(100));
  EXPECT_EQ(reload_, 0);

  const Long doc = document();
  t = open(doc, 10, 2);
  driver.press(driver.waitWindow(kTitle), "?CANCELBUTTON");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(priceOf(doc), Decimal(100));
  EXPECT_EQ(reload_, 0);
  EXPECT_EQ(option_, 2);
}

// The list's "Перерасчет и знак": the counterparty's percent to start
// with, the list re-read, and the next recalculation on the tab used last.
TEST_F(RecalcWindow, TheStockListStartsItWithTheCounterpartysPercent) {
  Later().AskReCalcShet = AskReCalcShet;
  SetWorkDate(Date::fromYmd(2007, 12, 23));
  auto& set = ::SetUp();
  set.clear();
  set.rec.CURRENTX = 1;
  set.rec.PERIOD = 91;  // from the start of the year
  ASSERT_EQ(set.addNumbered(), Status::Ok);
  auto& c = Clients();
  c.clear();
  c.rec.PAY = "ЗАО Лютик";
  c.rec.PROCENT = 10;
  ASSERT_EQ(c.addNumbered(), Status::Ok);
  const Long doc = document([&](ShetRecord& d) {
    d.POTREB = c.rec.NOMER;
    d.YEAR = 2007;
  });
  int list = 0;
  const int thread = startThread([] { Browse_Sclad(1); });
  list = driver.waitWindow("Расход склада");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(list, "?BROWSE:1").page.rows.size() == 1; }));
  driver.waitUntil([&] { return !driver.control(list, "?CALCPROC").disabled; });
  driver.press(list, "?CALCPROC");
  int w = driver.waitWindow(kTitle);
  EXPECT_EQ(driver.value(w, "?PROCENT_"), "10.000000");
  EXPECT_EQ(driver.text(w, "?LOC:NCLIENT"), "ЗАО Лютик");
  driver.chooseTab(w, "?SHEET", 2);
  driver.waitValue(w, "?LOC:SO", "1100.00");
  driver.press(w, "?OKBUTTON");
  driver.waitClosed(w);
  EXPECT_EQ(Decimal(stored(doc).S1), Decimal(1100));
  driver.press(list, "?CALCPROC");
  w = driver.waitWindow(kTitle);
  EXPECT_EQ(driver.control(w, "?SHEET").value, "2");
  driver.press(w, "?CANCELBUTTON");
  driver.waitClosed(w);
  driver.closeBox(list);
  driver.waitClosed(list);
  ASSERT_TRUE(ended(thread));
  Later() = {};
}

}  // namespace
