// "Оплата документа склада" as its user meets it: what is paid and what is
// not, a new payment asking for the rest, posting, detaching and the keys
// of an empty list.
#include "documents/document_payments.h"
#include "documents/cash_order_form.h"
#include "core/later_procedures.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/windows_fixture.h"
#include "tests/support/next_start.h"
#include "tests/support/raw_store.h"
#include "tests/support/shared_value.h"

namespace {

class PaymentsWindow : public ExchangeWindows {
 protected:
  void TearDown() override {
    Later() = {};
    ExchangeWindows::TearDown();
  }

  // An issue of 1000.00, waybill 12 of 05.11.2007, without payments.
  static Long issue(Decimal paid = 0) {
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = 1;
    shet.rec.DATEX = shet.rec.DATE_N = Date::fromYmd(2007, 11, 5);
    shet.rec.NOMER_N = 12;
    shet.rec.S1 = 1000;
    shet.rec.SOPLATA = paid;
    EXPECT_EQ(shet.addNumbered(), Status::Ok);
    return shet.rec.NUMBER;
  }
  // The issue paid 600.00 by a posted receipt order; an incoming statement
  // of 100.00 not posted yet, and an order without a date.
  Long paidInPart() {
    const Long doc = issue(600);
    order(doc, 2, 600, 1, Date::fromYmd(2007, 11, 6));
    order(doc, 2, 50, 0, Date());
    auto& bank = Bank();
    bank.clear();
    bank.rec.SHET = doc;
    bank.rec.ACTIONX = 2;
    bank.rec.S1 = 100;
    bank.rec.DATEX = Date::fromYmd(2007, 11, 10);  // a Saturday
    EXPECT_EQ(bank.addNumbered(), Status::Ok);
    return doc;
  }
  static Long order(Long doc, Byte action, Decimal amount, Byte posted, Date date) {
    auto& kass = Kass();
    kass.clear();
    kass.rec.SHET = doc;
    kass.rec.ACTIONX = action;
    kass.rec.SUMMA = amount;
    kass.rec.SPISANO = posted;
    kass.rec.DATEX = date;
    kass.rec.YEAR = 2007;
    EXPECT_EQ(kass.addNumbered(), Status::Ok);
    return kass.rec.NUMBER;
  }
  static Long statement(Long doc, Byte action, Decimal amount, Date date) {
    auto& bank = Bank();
    bank.clear();
    bank.rec.SHET = doc;
    bank.rec.ACTIONX = action;
    bank.rec.S1 = amount;
    bank.rec.DATEX = date;
    EXPECT_EQ(bank.addNumbered(), Status::Ok);
    return bank.rec.NUMBER;
  }
  // The posting flag of a cash order or a bank statement as stored.
  static Byte posted(bool cash, Long number) {
    if (cash) {
      auto& kass = Kass();
      kass.clear();
      kass.rec.NUMBER = number;
      EXPECT_EQ(kass.tryFetch(KAS::BY_NUMBER), Status::Ok);
      return kass.rec.SPISANO;
    }
    auto& bank = Bank();
    bank.clear();
    bank.rec.NUMBER = number;
    EXPECT_EQ(bank.tryFetch(BAN::BY_NUMBER), Status::Ok);
    return bank.rec.PROVODKA;
  }
  static ShetRecord stored(Long number) {
    auto& s = Shet();
    s.clear();
    s.rec.NUMBER = number;
    EXPECT_EQ(s.tryFetch(SHE::BY_NUMBER), Status::Ok);
    return s.rec;
  }
  int open(Long doc) {
    reload_ = 0;
    thread_ = run(doc, [] { Browse_Oplata(Shet().rec.NUMBER, reload_); });
    return driver.waitWindow("Оплата расходного документа № 12 от 5.11.2007 г. на сумму 1000.00 руб.");
  }
  void close(int w) {
    driver.closeBox(w);
    ASSERT_TRUE(ended(thread_));
    EXPECT_EQ(reload_, 1);
  }
  std::vector<std::vector<std::string>> rows(int w, std::string_view list) {
    std::vector<std::vector<std::string>> out;
    for (const ui::Row& r : driver.control(w, list).page.rows) {
      out.emplace_back();
      for (const ui::Cell& c : r.cells) out.back().push_back(c.text);
    }
    return out;
  }
  static inline Byte reload_ = 0;
  int thread_ = 0;
};

TEST_F(PaymentsWindow, TotalsAndTheNewPaymentAskForWhatIsLeft) {
  const Long doc = paidInPart();
  // The document's lines hold 166.67 of VAT; the order for the 300.00 left
  // holds the VAT of that part only.
  auto& spisok = Spisok();
  spisok.clear();
  spisok.rec.NUMBER = doc;
  spisok.rec.SUMMA = 1000;
  spisok.rec.SUM_NDS = *Decimal::parse("166.67");
  ASSERT_EQ(spisok.addNumbered(), Status::Ok);
  SharedValue<Decimal> primed(Decimal(-1)), primedVat(Decimal(-1));
  Later().Form_Kass = [&] {
    ui::takeRequest();
    primedVat = Kass().rec.SUMMANDS;
    primed = Kass().rec.SUMMA;
    LastResponse = ui::response::Cancelled;
  };
  int w = open(doc);
  driver.waitText(w, "?LOC:ITOG3", "Оплачено: 600.00 руб.");
  EXPECT_EQ(driver.text(w, "?LOC:ITOG4"), "Не оплачено: 400.00 руб.");
  EXPECT_EQ(driver.text(w, "?LOC:ITOG1"),
            "Итого КО: 1 на сумму 600.00 руб.");  // the undated order is not listed
  EXPECT_EQ(driver.text(w, "?LOC:ITOG2"), "Итого выписок: 1 на сумму 100.00 руб.");
  ASSERT_EQ(rows(w, "?BROWSE:1").size(), 1u);
  EXPECT_EQ(rows(w, "?LIST")[0][2], "Сб");
  EXPECT_EQ(driver.control(w, "?LIST").page.rows[0].cells[2].color, 0x0000ffu);
  // The statement not posted yet already counts for a new payment.
  driver.press(w, "?INSERT");
  ASSERT_TRUE(driver.waitUntil([&] { return primed.get() != Decimal(-1); }));
  EXPECT_EQ(primed.get(), Decimal(300));
  EXPECT_EQ(primedVat.get(), Decimal(50));
  // The cancelled one is gone again.
  EXPECT_TRUE(driver.waitUntil([] { return Kass().file().records() == 2; }));
  close(w);
  // Everything the path added is still there when the program starts again.
  EXPECT_EQ(LostAtNextStart(folder), "");
}

TEST_F(PaymentsWindow, PostingDetachingAndTheEmptyList) {
  const Long doc = paidInPart();
  int w = open(doc);
  driver.waitText(w, "?LOC:ITOG4", "Не оплачено: 400.00 руб.");
  // Posting the statement: paid exactly.
  driver.chooseTab(w, "?CURRENTTAB", 2);
  driver.press(w, "?MARK2");
  driver.waitText(w, "?LOC:ITOG3", "Оплачено: 700.00 руб.");
  EXPECT_EQ(stored(doc).SOPLATA.value(), Decimal(700));
  // Detaching the posted order takes it off the paid sum and the list.
  driver.chooseTab(w, "?CURRENTTAB", 1);
  driver.press(w, "?CLEAR1");
  int q = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.messageText(q), " Снять с оплаты документ №: 1 от 06.11.2007 г. ?");
  driver.answer(q, ui::button::Yes);
  driver.waitText(w, "?LOC:ITOG1", "");
  EXPECT_EQ(stored(doc).SOPLATA.value(), Decimal(100));
  EXPECT_EQ(driver.text(w, "?LOC:ITOG4"), "Не оплачено: 900.00 руб.");
  EXPECT_TRUE(driver.control(w, "?MARK").disabled);
  // F12 with nothing in the list.
  driver.key(w, key::F12);
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " В текущем списке нет документов !");
  driver.answer(m, ui::button::Ok);
  EXPECT_EQ(stored(doc).SOPLATA.value(), Decimal(100));
  close(w);
}

// A part payment of an issue at two rates, typed as its user does: the new
// order asks for the whole with all the VAT, and a smaller amount takes the
// document's VAT in the same share, to the kopeck, however often it changes.
TEST_F(PaymentsWindow, APartPaymentTakesItsShareOfTheVat) {
  auto& set = ::SetUp();
  set.clear();
  set.rec.CURRENTX = 1;
  set.rec.NDS = 22;
  ASSERT_EQ(set.addNumbered(), Status::Ok);
  auto& shet = Shet();
  shet.clear();
  shet.rec.ACTIONX = 1;
  shet.rec.DATEX = shet.rec.DATE_N = Date::fromYmd(2007, 11, 5);
  shet.rec.NOMER_N = 12;
  shet.rec.S1 = *Decimal::parse("20186.25");
  ASSERT_EQ(shet.addNumbered(), Status::Ok);
  const Long doc = shet.rec.NUMBER;
  for (auto [rate, sum, vat] :
       {std::tuple{20, "10148.70", "1691.45"}, std::tuple{22, "10037.55", "1810.05"}}) {
    auto& spisok = Spisok();
    spisok.clear();
    spisok.rec.NUMBER = doc;
    spisok.rec.NDS = rate;
    spisok.rec.VSEGONDS = *Decimal::parse(sum);
    spisok.rec.SUM_NDS = *Decimal::parse(vat);
    ASSERT_EQ(spisok.addNumbered(), Status::Ok);
  }
  Later().Form_Kass = Form_Kass;
  reload_ = 0;
  thread_ = run(doc, [] { Browse_Oplata(Shet().rec.NUMBER, reload_); });
  int w = driver.waitWindow("Оплата расходного документа № 12 от 5.11.2007 г. на сумму 20186.25 руб.");
  driver.press(w, "?INSERT");
  int f = driver.waitWindow("Добавить кассовый ордер ?  (New)");
  driver.waitText(f, "?KAS:SUMMANDS", "3 501.50 руб.");
  EXPECT_TRUE(driver.control(f, "?KAS:SUMMANDS").disabled);
  for (auto [amount, vat] : {std::pair{"10000", "1 734.60 руб."}, std::pair{"0.01", ""},
                             std::pair{"30000", "3 501.50 руб."}, std::pair{"10000.00", "1 734.60 руб."}}) {
    SCOPED_TRACE(amount);
    driver.type(f, "?KAS:SUMMA", amount);
    driver.waitText(f, "?KAS:SUMMANDS", vat);
  }
  driver.press(f, "?OK");
  driver.waitClosed(f);
  driver.waitText(w, "?LOC:ITOG1", "Итого КО: 1 на сумму 10 000.00 руб.");
  auto& kass = Kass();
  kass.clear();
  kass.rec.NUMBER = 1;
  ASSERT_EQ(kass.tryFetch(KAS::BY_NUMBER), Status::Ok);
  EXPECT_EQ(kass.rec.SHET, doc);
  EXPECT_EQ(kass.rec.SUMMA.value(), Decimal(10000));
  EXPECT_EQ(kass.rec.SUMMANDS.value(), *Decimal::parse("1734.60"));
  close(w);
}

// Insert on a tab's empty list adds a payment there, as its "Добавить"
// does, though choosing the tab left the focus where the list is not.
TEST_F(PaymentsWindow, InsertOnAnEmptyTabAddsItsPayment) {
  SharedValue<std::string> added;
  Later().Form_Kass = [&] { added = "кассовый ордер"; };
  Later().Form_Bank = [&] { added = "выписка"; };
  const Long doc = issue();
  for (auto [tab, form] : {std::pair{2, "выписка"}, std::pair{1, "кассовый ордер"}}) {
    SCOPED_TRACE(form);
    added = std::string();
    int w = open(doc);
    driver.chooseTab(w, "?CURRENTTAB", tab);
    driver.key(w, key::Insert);
    EXPECT_TRUE(driver.waitUntil([&] { return added.get() == form; })) << "added: " << added.get();
    close(w);
  }
}

// A document deleted by another copy before its payments open is told; no
// window offers payments for a blank document, and the list reloads.
TEST_F(PaymentsWindow, ADocumentGoneMeanwhileIsToldAndNothingOpens) {
  const Long gone = paidInPart() + 1;
  reload_ = 0;
  thread_ = startThread([gone] { Browse_Oplata(gone, reload_); });
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " Нет доступа к документу склада !");
  driver.answer(m, ui::button::Ok);
  ASSERT_TRUE(ended(thread_));
  EXPECT_EQ(reload_, 1);
}

TEST_F(PaymentsWindow, OverpaidAndMissingFormsAreShown) {
  const Long doc = paidInPart();
  order(doc, 2, 500, 1, Date::fromYmd(2007, 11, 7));
  int w = open(doc);
  driver.waitText(w, "?LOC:ITOG4", "Переплата: 100.00 руб.");
  // No cash order form in this program yet: its commands are greyed.
  EXPECT_TRUE(driver.control(w, "?INSERT").disabled);
  EXPECT_TRUE(driver.control(w, "?VIEW").disabled);
  EXPECT_TRUE(driver.control(w, "?DPRINT").disabled);
  EXPECT_FALSE(driver.control(w, "?MARK").disabled);
  close(w);
}

// A right click offers to show only what the row names: an order without a
// counterparty greys "Контрагент", one without a person "Лицо", and the
// buttons follow the row too.
TEST_F(PaymentsWindow, RightClickGreysWhatTheRowDoesNotName) {
  const Long doc = paidInPart();  // its orders and statement name nobody
  auto& kass = Kass();
  order(doc, 2, 10, 0, Date::fromYmd(2007, 11, 8));
  kass.rec.POTREB = 5;
  ASSERT_EQ(kass.update(), Status::Ok);
  order(doc, 2, 20, 0, Date::fromYmd(2007, 11, 9));
  kass.rec.LIZ = 3;
  ASSERT_EQ(kass.update(), Status::Ok);
  struct Case {
    int tab;
    const char* list;
    int row;
    bool client, person;  // enabled
  };
  const Case cases[] = {{1, "?BROWSE:1", 1, false, false},
                        {1, "?BROWSE:1", 2, true, false},
                        {1, "?BROWSE:1", 3, false, true},
                        {2, "?LIST", 1, false, false}};
  int w = open(doc);
  driver.waitText(w, "?LOC:ITOG1", "Итого КО: 3 на сумму 630.00 руб.");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " row " + std::to_string(c.row));
    driver.chooseTab(w, "?CURRENTTAB", c.tab);
    driver.chooseRow(w, c.list, c.row);
    driver.key(w, key::MouseRight, c.list);
    const int menu = driver.waitMenu();
    EXPECT_EQ(driver.control(menu, "Контрагент").disabled, !c.client);
    EXPECT_EQ(driver.control(w, c.tab == 1 ? "?VIEWCLIENT" : "?VIEWCLIENT2").disabled, !c.client);
    if (c.tab == 1) {
      EXPECT_EQ(driver.control(menu, "Лицо").disabled, !c.person);
      EXPECT_EQ(driver.control(w, "?VIEWLIZO").disabled, !c.person);
    }
    driver.key(menu, key::Esc);
    driver.waitClosed(menu);
  }
  close(w);
}

// A posting that would carry the paid sum beyond its field is told, on
// either tab, with the data free for another copy of the program while the
// user reads it, and nothing is written; one that fills the field exactly
// is posted.
TEST_F(PaymentsWindow, APaidSumBeyondItsFieldIsToldAndNothingIsWritten) {
  const Decimal nearlyFull = *Decimal::parse("99999999950.00"), full = *Decimal::parse("99999999999.99");
  for (bool cash : {true, false}) {
    SCOPED_TRACE(cash ? "cash orders" : "bank statements");
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = 1;
    shet.rec.DATEX = shet.rec.DATE_N = Date::fromYmd(2007, 11, 5);
    shet.rec.NOMER_N = 12;
    shet.rec.S1 = 1000;
    shet.rec.SOPLATA = nearlyFull;
    ASSERT_EQ(shet.addNumbered(), Status::Ok);
    const Long doc = shet.rec.NUMBER;
    // Money in for the issue: the first a kopeck too much, the second just
    // enough.
    Long payments[2];
    const char* amounts[] = {"50.01", "49.99"};
    for (int i = 0; i < 2; ++i) {
      const Decimal amount = *Decimal::parse(amounts[i]);
      const Date date = Date::fromYmd(2007, 11, 6 + i);
      payments[i] = cash ? order(doc, 2, amount, 0, date) : statement(doc, 2, amount, date);
    }
    int w = open(doc);
    const char* list = cash ? "?BROWSE:1" : "?LIST";
    const char* mark = cash ? "?MARK" : "?MARK2";
    if (!cash) driver.chooseTab(w, "?CURRENTTAB", 2);
    ASSERT_TRUE(driver.waitUntil([&] { return rows(w, list).size() == 2; }));
    driver.chooseRow(w, list, 1);
    driver.press(w, mark);
    int m = driver.waitMessage("Сообщение");
    EXPECT_EQ(
        driver.messageText(m),
        " Оплаченная сумма документа № 12 от 5.11.2007 г.\n не может превышать 99 999 999 999.99 руб. !");
    RawStore other(kDatabaseFileName);
    EXPECT_TRUE(other.holdWriteLock());
    other.release();
    driver.answer(m, ui::button::Ok);
    EXPECT_EQ(posted(cash, payments[0]), 0);
    EXPECT_EQ(stored(doc).SOPLATA.value(), nearlyFull);
    driver.chooseRow(w, list, 2);
    driver.press(w, mark);
    EXPECT_TRUE(driver.waitUntil([&] { return stored(doc).SOPLATA.value() == full; }));
    EXPECT_EQ(posted(cash, payments[1]), 1);
    close(w);
  }
}

}  // namespace
