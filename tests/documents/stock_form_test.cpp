// The stock document form as the document list uses it: a new document's
// defaults, a copy's header, posted documents only shown, the paid sum on a
// change of direction, the proposed numbers, the parties and their pickers,
// and what a cancel leaves in the tables.
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/stock_form_fixture.h"

namespace {

using ui::button::No;
using ui::button::Yes;

TEST_F(StockForm, AFreshDocumentStartsFromTheSettings) {
  onThread([] {
    auto& v = Vid();
    v.clear();
    v.rec.NAME = "Торговля";
    v.rec.DATE_S = Date::fromYmd(2023, 1, 9);
    ASSERT_EQ(v.primeRecord(/*keepBuffer=*/true), Status::Ok);
    ASSERT_EQ(v.tryInsert(), Status::Ok);
  });
  int w = openForm(0, ui::request::Insert, "Добавить приходный документ  (New)");
  const std::vector<ui::Item> kinds = driver.control(w, "?LOC:PNAME").items;
  ASSERT_EQ(kinds.size(), 1u);
  EXPECT_EQ(kinds[0].text + " " + kinds[0].text2, "Торговля 9.01.2023") << "the day it opened, as a date";
  const Long number = insertedNumber;
  EXPECT_EQ(driver.value(w, "?SHE:PAY"), std::to_string(ours));
  EXPECT_EQ(driver.value(w, "?SHE:POTREB"), std::to_string(ours));
  EXPECT_EQ(driver.text(w, "?CLI:PAY"), "ООО Ромашка");
  EXPECT_EQ(driver.value(w, "?LOC:L0"), std::to_string(head));
  EXPECT_EQ(driver.value(w, "?LOC:L3"), std::to_string(storekeeper));
  EXPECT_EQ(driver.value(w, "?SHE:DOPOLN"), "Без НДС");
  EXPECT_EQ(driver.value(w, "?SHE:CASSATION"), "1");
  EXPECT_EQ(driver.text(w, "?LOC:IKURS"), "30.60 руб.");
  EXPECT_EQ(driver.control(w, "?SHE:F_SALE").text, "Входит в книгу покупок");
  const std::string nomer = driver.value(w, "?SHE:NOMER");
  EXPECT_EQ(driver.value(w, "?SHE:NOMER_N"), nomer);
  EXPECT_EQ(driver.value(w, "?SHE:NOMER_F"), nomer);
  const std::string today = std::to_string(GetWorkDate().number());
  for (const char* date : {"?SHE:DATEX", "?SHE:DATE_N", "?SHE:DATE_F"})
    EXPECT_EQ(driver.value(w, date), today) << date;
  driver.press(w, "?OK");
  finish(w);
  EXPECT_EQ(response(), ui::response::Completed);
  const ShetRecord r = stored(number);
  EXPECT_EQ(r.YEAR, GetWorkDate().year());
  EXPECT_EQ(Decimal(r.KURS_UE), 30);
  EXPECT_EQ(Decimal(r.PROC_UE), 2);
  EXPECT_EQ(r.POTREB, ours);
}

TEST_F(StockForm, ACopyKeepsItsSourcesHeaderAndGetsNewDates) {
  int w = openForm(0, ui::request::Insert, "Добавить приходный документ  (New)", /*copy=*/true,
                   [&](ShetRecord& d) {
                     d.PAY = second;
                     d.POTREB = partner;
                     d.NOMER_N = 0;  // a source without a waybill number stays without
                     d.NOMER_F = 41;
                     d.OSNOVA = "Договор № 5";
                     d.DATEX = d.DATE_N = Date::fromYmd(2001, 1, 1);
                     d.SOPLATA = 100;
                     d.YEAR = 2;  // a marker of the old list: never stored
                   });
  const Long number = insertedNumber;
  EXPECT_EQ(driver.text(w, "?CLI:PAY"), "ЗАО Лютик");
  EXPECT_EQ(driver.text(w, "?CL2:PAY"), "ООО Василек");
  EXPECT_EQ(driver.value(w, "?SHE:NOMER_N"), "0");
  EXPECT_EQ(driver.value(w, "?SHE:NOMER_F"), "41");
  driver.press(w, "?OK");
  driver.waitClosed(w);
  const ShetRecord r = stored(number);
  EXPECT_EQ(r.POTREB, partner);
  EXPECT_EQ(r.OSNOVA.str(), "Договор № 5");
  EXPECT_EQ(r.DATEX, GetWorkDate());
  EXPECT_EQ(r.DATE_N, GetWorkDate());
  EXPECT_EQ(r.YEAR, GetWorkDate().year());
  EXPECT_TRUE(Decimal(r.SOPLATA).isZero());
}

TEST_F(StockForm, APostedDocumentIsOnlyShown) {
  struct Case {
    int request;
    const char* notice;
  } cases[] = {{ui::request::Change, " Нельзя изменять документ с проводкой по складу !"},
               {ui::request::Delete, " Нельзя удалять документ с проводкой по складу !"}};
  Long number = 0;
  onThread([&] {
    number = addDocument(1, {{"Гвозди", "2", "10", "20"}}, [](ShetRecord& d) { d.SPISANO = 1; });
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    int t = startThread([&, c] {
      Shet().clear();
      Shet().rec.NUMBER = number;
      ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
      PendingRequest = Byte(c.request);
      Form_Sclad(priceKind);
    });
    int m = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(m), c.notice);
    driver.answer(m, ui::button::Ok);
    int w = driver.waitWindow("Просмотр расходного документа");
    driver.waitValue(w, "?SHEET1", "3");
    EXPECT_TRUE(driver.control(w, "?SHE:REMARK").readOnly);
    // What would change the document stays in its place, greyed; what
    // adds lines is gone; only "Просмотр" acts on the lines.
    for (const char* greyed : {"?BCALEND1", "?LOC:PNAME",  "?SHE:CASSATION", "?CALCNNAKL",    "?CALCNDOV",
                               "?CALCNSF",  "?CALLLOOKUP", "?SHE:L2S",       "?CALLLOOKUP:2", "?LOC:L0",
                               "?LOC:L1",   "?LOC:L3",     "?BUTTON5",       "?SORT0",        "?INSERT",
                               "?CHANGE",   "?DELETE",     "?SORT1",         "?SORT2",        "?SORT3",
                               "?UP",       "?DOWN",       "?DELTOVAR"}) {
      EXPECT_TRUE(driver.control(w, greyed).disabled) << greyed;
      EXPECT_FALSE(driver.control(w, greyed).hidden) << greyed;
    }
    for (const char* gone : {"?OUT", "?COPY", "?VIEWTOVAR", "?DELALL"})
      EXPECT_TRUE(driver.control(w, gone).hidden) << gone;
    EXPECT_FALSE(driver.control(w, "?VIEW").disabled);
    EXPECT_ANY_THROW(driver.drop(w, "?SHE:DATE_N", "MinusDate"));
    driver.press(w, "?OK");
    driver.waitClosed(w);
    ASSERT_TRUE(ended(t));
    EXPECT_TRUE(exists(number));
  }
}

TEST_F(StockForm, ASwitchedDirectionNegatesThePaidSumOnce) {
  for (int switches : {1, 2}) {
    SCOPED_TRACE(switches);
    Long number = 0;
    onThread([&] { number = addDocument(1, {}, [](ShetRecord& d) { d.SOPLATA = 250; }); });
    int w = openForm(number, ui::request::Change, changeTitle(number, "расходный"));
    for (int i = 0; i < switches; ++i) driver.chooseItem(w, "?SHE:ACTIONX", i % 2 == 0 ? 2 : 1);
    driver.press(w, "?OK");
    driver.waitClosed(w);
    EXPECT_EQ(Decimal(stored(number).SOPLATA), switches == 1 ? -250 : 250);
  }
}

// The document date's calendar button dragged onto one of the four other
// dates gives it the document's date; the payment date of the VAT invoice
// takes no such drop, and nothing takes a drag of another kind.
TEST_F(StockForm, TheDocumentDateDraggedOntoAnotherDateSetsIt) {
  Long number = 0;
  onThread([&] {
    number = addDocument(1, {}, [](ShetRecord& d) { d.DATE_N = d.DATE_F = Date::fromYmd(2007, 1, 9); });
  });
  int w = openForm(number, ui::request::Change, changeTitle(number, "расходный"));
  EXPECT_EQ(driver.control(w, "?BCALEND1").dragId, "MinusDate");
  for (const char* date : {"?SHE:DATE_N", "?SHE:DOV_D", "?SHE:DATE_F", "?SHE:DOC_D"}) {
    driver.drop(w, date, "MinusDate");
    driver.waitText(w, date, "5.03.2007");
  }
  EXPECT_ANY_THROW(driver.drop(w, "?SHE:SFOPLATA", "MinusDate"));
  EXPECT_ANY_THROW(driver.drop(w, "?SHE:DATE_N", "Other"));
  driver.press(w, "?OK");
  finish(w);
  const ShetRecord r = stored(number);
  for (Date d : {r.DATE_N, r.DOV_D, r.DATE_F, r.DOC_D}) EXPECT_EQ(d, Date::fromYmd(2007, 3, 5));
  EXPECT_TRUE(r.SFOPLATA.isNull());
}

TEST_F(StockForm, NextNumbersCountPostedDocumentsOfTheYearAndDirection) {
  Long number = 0;
  onThread([&] {
    auto doc = [](Byte direction, Long year, Byte posted, Byte journal, Long n) {
      addDocument(direction, {}, [=](ShetRecord& d) {
        d.YEAR = year;
        d.SPISANO = posted;
        d.F_SF = journal;
        d.NOMER_N = d.NOMER_F = d.DOV_N = n;
      });
    };
    doc(1, 2007, 1, 0, 7);   // posted, outside the journal
    doc(1, 2007, 1, 1, 4);   // posted, in the journal
    doc(1, 2007, 0, 1, 50);  // not posted: never counts
    doc(2, 2007, 1, 1, 60);  // the other direction
    doc(1, 2006, 1, 1, 70);  // the year before
    number = addDocument(1, {}, [](ShetRecord& d) {
      d.DATE_N = d.DATE_F = Date::fromYmd(2007, 3, 5);
      d.DOV_D = Date::fromYmd(2006, 12, 30);  // the document's year counts
    });
  });
  struct Case {
    const char *button, *field, *question, *expected;
  } cases[] = {{"?CALCNNAKL", "?SHE:NOMER_N", "Установить порядковый номер накладной ?", "8"},
               {"?CALCNSF", "?SHE:NOMER_F", "Установить порядковый номер счета-фактуры ?", "5"},
               {"?CALCNDOV", "?SHE:DOV_N", "Установить порядковый номер доверенности ?", "8"}};
  int w = openForm(number, ui::request::Change, changeTitle(number, "расходный"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    driver.press(w, c.button);
    int m = driver.waitMessage("Вопрос");
    EXPECT_EQ(driver.messageText(m), c.question);
    driver.answer(m, No);
    driver.press(w, c.button);
    answer("Вопрос", Yes);
    driver.waitValue(w, c.field, c.expected);
  }
  driver.press(w, "?CANCEL");
  answer("", Yes);
  driver.waitClosed(w);
}

TEST_F(StockForm, NoPostedDocumentProposesOne) {
  Long number = 0;
  onThread([&] { number = addDocument(2, {}); });
  int w = openForm(number, ui::request::Change, changeTitle(number, "приходный"));
  driver.press(w, "?CALCNNAKL");
  answer("Вопрос", Yes);
  driver.waitValue(w, "?SHE:NOMER_N", "1");
  driver.press(w, "?OK");
  driver.waitClosed(w);
  EXPECT_EQ(stored(number).NOMER_N, 1);
}

TEST_F(StockForm, ABlacklistedCounterpartyNeverStays) {
  Long number = 0;
  onThread([&] { number = addDocument(1, {}, [&](ShetRecord& d) { d.POTREB = partner; }); });
  int w = openForm(number, ui::request::Change, changeTitle(number, "расходный"));
  driver.chooseTab(w, "?SHEET1", 2);
  // Typed.
  driver.set(w, "?SHE:POTREB", std::to_string(blacklisted));
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " Операции по контрагенту запрещены - он в черном списке !");
  driver.answer(m, ui::button::Ok);
  driver.waitValue(w, "?SHE:POTREB", "0");
  // Chosen in the list.
  driver.press(w, "?CALLLOOKUP");
  int list = driver.waitWindow("Контрагенты");
  driver.typeInto(list, "?BROWSE:1", "ИП");
  driver.press(list, "Выбрать");
  answer("Сообщение", ui::button::Ok);
  driver.waitValue(w, "?SHE:POTREB", "0");
  EXPECT_EQ(driver.text(w, "?CLI:PAY"), "");
  driver.press(w, "?OK");
  driver.waitClosed(w);
  EXPECT_EQ(stored(number).POTREB, 0);
}

// Enter in a typed counterparty number takes it and presses "Да" at once;
// the number's message comes first, and the press, made before the user saw
// it, saves nothing once Enter has answered it: the form stays open.
TEST_F(StockForm, TheEnterThatTookACounterpartyDoesNotSaveUnderItsMessage) {
  Long number = 0;
  onThread([&] { number = addDocument(1, {}, [&](ShetRecord& d) { d.POTREB = partner; }); });
  int w = openForm(number, ui::request::Change, changeTitle(number, "расходный"));
  driver.chooseTab(w, "?SHEET1", 2);
  driver.typeWithoutLeaving(w, "?SHE:POTREB", std::to_string(blacklisted));
  driver.key(w, key::Enter);
  driver.key(driver.waitMessage("Сообщение"), key::Enter);
  driver.waitValue(w, "?SHE:POTREB", "0");
  // Sent after the press: it finds the form open only if the press did nothing.
  driver.press(w, "?CANCEL");
  answer("", Yes);
  driver.waitClosed(w);
  EXPECT_EQ(stored(number).POTREB, partner) << "the form was saved under the message";
}

TEST_F(StockForm, ACancelledPickerChangesNothing) {
  Long number = 0;
  onThread([&] {
    number = addDocument(1, {}, [&](ShetRecord& d) {
      d.POTREB = partner;
      d.PAY = second;
      d.L0 = storekeeper;
    });
  });
  int w = openForm(number, ui::request::Change, changeTitle(number, "расходный"));
  driver.chooseTab(w, "?SHEET1", 2);
  for (const char* picker : {"?CALLLOOKUP", "?CALLLOOKUP:2"}) {
    driver.press(w, picker);
    int list = driver.waitWindow("Контрагенты");
    driver.closeBox(list);
    driver.waitClosed(list);
  }
  EXPECT_EQ(driver.value(w, "?SHE:L2S"), "");
  EXPECT_EQ(driver.value(w, "?SHE:POTREB"), std::to_string(partner));
  EXPECT_EQ(driver.value(w, "?SHE:PAY"), std::to_string(second));
  EXPECT_EQ(driver.value(w, "?LOC:L0"), std::to_string(storekeeper));
  EXPECT_EQ(driver.text(w, "?CLI:PAY"), "ЗАО Лютик");
  // A choice fills the responsible person and the enterprise's persons.
  driver.press(w, "?CALLLOOKUP:2");
  int list = driver.waitWindow("Контрагенты");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(list).size() == 2; }));
  driver.chooseRow(list, "?BROWSE:1", 2);
  driver.press(list, "Выбрать");
  driver.waitClosed(list);
  driver.waitValue(w, "?SHE:PAY", std::to_string(ours));
  EXPECT_EQ(driver.value(w, "?LOC:L0"), "7");
  driver.press(w, "?CANCEL");
  answer("", Yes);
  driver.waitClosed(w);
}

}  // namespace

// A line at a rate no column of the books takes is told when the document
// is saved: "No" keeps the form and nothing is stored, "Yes" saves it; the
// rates the books take, 22 % among them, save without a word.
TEST_F(StockForm, ARateNoColumnOfTheBooksTakesIsToldWhenTheDocumentIsSaved) {
  Long taken = 0, untaken = 0;
  onThread([&] {
    taken =
        addDocument(1, {{"Болт", "1", "10", "22"}, {"Гайка", "1", "10", "10"}, {"Шуруп", "1", "10", "0"}});
    untaken = addDocument(1, {{"Болт", "1", "10", "20"},
                              {"Гайка", "2", "10", "5"},
                              {"Шуруп", "1", "10", "10.5"},
                              {"Дюбель", "1", "10", "5"}});
  });
  int w = openForm(taken, ui::request::Change, changeTitle(taken, "расходный"));
  driver.set(w, "?SHE:REMARK", "проверено");
  driver.press(w, "?OK");
  finish(w);
  EXPECT_EQ(stored(taken).REMARK.str(), "проверено");

  w = openForm(untaken, ui::request::Change, changeTitle(untaken, "расходный"));
  driver.set(w, "?SHE:REMARK", "проверено");
  for (int button : {No, Yes}) {
    driver.press(w, "?OK");
    const int question = driver.waitMessage("Вопрос");
    EXPECT_EQ(
        driver.messageText(question),
        " НДС по ставкам 5 %, 10.50 % (строки № 2, 3, 4) не войдет ни в одну графу книги продаж и книги "
        "покупок, только в итог документа.\nСохранить документ ?");
    driver.answer(question, button);
    driver.waitClosed(question);
    if (button == No) {
      EXPECT_EQ(stored(untaken).REMARK.str(), "") << "the form stays, nothing stored";
    }
  }
  finish(w);
  EXPECT_EQ(stored(untaken).REMARK.str(), "проверено");
}
