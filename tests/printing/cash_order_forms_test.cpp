// The cash orders' unified forms: what each form says of the parties, the
// persons and the VAT, and which orders a run prints.
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "printing/cash_order_forms.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

class CashOrderForms : public PrintedFormTest {
 protected:
  void SetUp() override {
    PrintedFormTest::SetUp();
    own = addClient("ООО Своя фирма", [](ClientsRecord& c) { c.INN = "7701000001"; });
    buyer = addClient("ЗАО Лютик");
    plain = addPerson("Петров П.П.");
    hidden = addPerson("Без имени");
    special = add<LizaRecord>(Liza, [](LizaRecord& l) {
                l.NAME = "Иванова И.И.";
                l.INX = "Ивановой Ирины Ивановны";
                l.OUT = "Ивановой И.И.";
                l.PASPORT = "паспорт 45 01 123456";
              }).NUMBER;
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.NDS = Decimal(18);
      s.LNOPRINT = hidden;
    });
  }
  Long addOrder(Byte action, const char* amount, const std::function<void(KassRecord&)>& more = {}) {
    return add<KassRecord>(Kass,
                           [&](KassRecord& k) {
                             k.ACTIONX = action;
                             k.DATEX = Date::fromYmd(2024, 3, 15);
                             k.PAY = own;
                             k.POTREB = buyer;
                             k.SUMMA = *Decimal::parse(amount);
                             if (more) more(k);
                           })
        .NUMBER;
  }
  // The form's texts for order `number`, as a run works them out.
  CashOrderTexts texts(Long number, bool receipt) {
    CashOrderTexts out;
    onThread([&] {
      RelationsOpen kass(Kass().relations());
      TableOpen clients(Clients()), own(Clients2()), persons(Liza()), settings(::SetUp());
      LoadSetUp();
      Kass().clear();
      Kass().rec.NUMBER = number;
      ASSERT_EQ(Kass().tryFetch(KAS::BY_NUMBER), Status::Ok);
      out = CashOrderFormTexts(receipt);
    });
    return out;
  }

  Long own = 0, buyer = 0, plain = 0, hidden = 0, special = 0;
};

TEST_F(CashOrderForms, TheReceiptNamesThePartiesThePayerAndTheVat) {
  struct Case {
    const char* what;
    Long person;
    const char* vat;
    std::string shownPerson, shownVat;
  };
  const Case cases[] = {
      {"the payer's form of name, no VAT", special, "0", "Ивановой Ирины Ивановны", "НДС не облагается"},
      {"a plain name, VAT in the amount", plain, "15.254", "Петров П.П.", "НДС  18 % : 15.25 руб."},
      {"the person never printed", hidden, "0", "", "НДС не облагается"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Long order = addOrder(2, "100.00", [&](KassRecord& k) {
      k.LIZ = c.person;
      k.SUMMANDS = *Decimal::parse(c.vat);
    });
    const CashOrderTexts t = texts(order, true);
    EXPECT_EQ(t.person, c.shownPerson);
    EXPECT_EQ(t.vat, c.shownVat);
    EXPECT_EQ(t.enterprise, "ИНН 7701000001 ООО Своя фирма");
    EXPECT_EQ(t.counterparty, "ЗАО Лютик");
    EXPECT_EQ(t.counterpartyInn, "");  // the buyer has none
    EXPECT_EQ(t.amountInWords.rfind("Сто рублей 00 копеек", 0), 0u) << t.amountInWords;
  }
}

// An order paying a stock document is at that document's rate whatever the
// settings say, and names none when the document's VAT is at two.
TEST_F(CashOrderForms, AnOrderPayingADocumentNamesItsRateOnlyWhenItHasOne) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> lines;  // rate, VAT
    std::string shownVat;
  };
  const Case cases[] = {
      {"at 20 % and 22 %", {{20, "1691.45"}, {22, "1810.05"}}, "НДС : 1734.60 руб."},
      {"at 20 % and without VAT", {{20, "1691.45"}, {0, "0"}}, "НДС  20 % : 1734.60 руб."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Long document = add<ShetRecord>(Shet, [](ShetRecord& d) {
                            d.ACTIONX = 1;
                            d.S1 = *Decimal::parse("20186.25");
                          }).NUMBER;
    for (const auto& [rate, vat] : c.lines)
      add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
        l.NUMBER = document;
        l.NDS = rate;
        l.SUM_NDS = *Decimal::parse(vat);
      });
    const Long order = addOrder(2, "10000.00", [&](KassRecord& k) {
      k.SHET = document;
      k.SUMMANDS = *Decimal::parse("1734.60");
    });
    EXPECT_EQ(texts(order, true).vat, c.shownVat);
  }
}

TEST_F(CashOrderForms, TheExpenseOrderNamesTheReceiverAndTheIdentityDocument) {
  const Long head = addPerson("Директоров Д.Д.");
  const Long order = addOrder(1, "2500.50", [&](KassRecord& k) {
    k.LIZ = special;
    k.CHIF = head;
    k.L_KA = hidden;
  });
  const CashOrderTexts t = texts(order, false);
  EXPECT_EQ(t.person, "Ивановой И.И.");
  EXPECT_EQ(t.personName, "Иванова И.И.");
  EXPECT_EQ(t.passport, "паспорт 45 01 123456");
  EXPECT_EQ(t.head, "Директоров Д.Д.");
  EXPECT_EQ(t.cashier, "");  // the person never printed
}

// Started for a stock document, a form prints every order of its own
// direction that pays it, a page each; started for one order, that one.
TEST_F(CashOrderForms, ARunPrintsTheOrdersOfItsDirection) {
  const Long document = 7;
  const Long first = addOrder(2, "10.00", [&](KassRecord& k) { k.SHET = document; });
  addOrder(2, "20.00", [&](KassRecord& k) { k.SHET = document; });
  const Long expense = addOrder(1, "5.00", [&](KassRecord& k) { k.SHET = document; });
  addOrder(2, "30.00");  // another document's
  struct Case {
    PrintedFormProcedure form;
    Long order, document;
    const char* title;
    const char* pages;
  };
  const Case cases[] = {
      {Report_KIn, first, document, "Приходный кассовый ордер", "Лист 1 из 2"},
      {Report_KOut, expense, document, "Расходный кассовый ордер", "Лист 1 из 1"},
      {Report_KIn, first, 0, "Приходный кассовый ордер", "Лист 1 из 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.document));
    int shown = preview(c.form, {.number = c.order, .document = c.document}, c.title);
    EXPECT_EQ(pages(shown), c.pages);
    close(shown);
  }
}

// The captions and the signatures of each form as the unified forms write
// them; KO-2's cashier signs under "Выдал кассир", its receiver's date line
// is of this century.
TEST_F(CashOrderForms, EachFormPrintsItsCaptionsAndSignatures) {
  const Long cashier = addPerson("Кассирова К.К.");
  const Long receipt = addOrder(2, "100.00", [&](KassRecord& k) {
    k.L_KA = cashier;
    k.OSNOVA_1 = "Оплата";
  });
  const Long expense = addOrder(1, "100.00", [&](KassRecord& k) {
    k.L_KA = cashier;
    k.OSNOVA_1 = "Оплата";
  });
  struct Case {
    PrintedFormProcedure form;
    Long order;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {Report_KIn,
       receipt,
       {"ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР №", "Организация:", "Основание", "к приходному КО №", "Сумма прописью",
        "Получил кассир", "Кассирова К.К."}},
      {Report_KOut,
       expense,
       {"РАСХОДНЫЙ КАССОВЫЙ ОРДЕР №", "Основание", "Выдал кассир", "Кассирова К.К.", "20"}},
  };
  for (const Case& c : cases) {
    const std::vector<report::Page> pages = laidOut(c.form, {.number = c.order});
    ASSERT_EQ(pages.size(), 1u);
    for (const std::string& text : c.texts) EXPECT_NE(findText(pages[0], text), nullptr) << text;
    EXPECT_EQ(findText(pages[0], "200"), nullptr) << "a date line of the last century";
  }
}

using CashOrderPages = PrintedFormTest;

// Orders of the stress parties, with the longest basis and attachment,
// pass the page check.
TEST_F(CashOrderPages, PagesPassThePageCheck) {
  const StressDocuments docs = addStressDocuments();
  EXPECT_TRUE(PassPageCheck(laidOut(Report_KIn, {.number = docs.cashIn})));
  EXPECT_TRUE(PassPageCheck(laidOut(Report_KOut, {.number = docs.cashOut})));
}

}  // namespace
