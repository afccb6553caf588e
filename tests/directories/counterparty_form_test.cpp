// The counterparty card through the driver: its titles, the buttons that
// fill fields from others with their questions and notices, the flags of
// an own enterprise in every mode, what "Да" adds to the record, and the
// responsible person picked from the list of persons.
#include <cmath>
#include <string>

#include "directories/counterparty_form.h"
#include "platform/ui/keys.h"
#include "tests/directories/directory_fixture.h"

namespace {

// Exercises the counterparty card from the outside: a test stores the records it needs, opens the
// card on them, works its controls through the driver and then checks the fields shown, the boxes
// raised or the record stored. The card runs beside the test, so what a press changes is waited
// for. Stored records and the card's response are read once finished() has seen the card's thread
// end. Where a button asks first, tests often answer "Нет" before "Да", to show that the question
// comes before the change.
constexpr const char* kNew = "Добавить нового контрагента ?  (New)";

class CounterpartyForm : public DirectoryTest {
 protected:
  // The card for `request`: a new primed record, or counterparty `number`.
  int openCard(int request, Long number, std::string_view title) {
    // The lambda captures by value because openCard returns while the card is still up; references
    // to its parameters would be left dangling.
    return open(
        [request, number] {
          auto& c = Clients();
          ASSERT_EQ(c.open(), Status::Ok);
          c.clear();
          if (request == ui::request::Insert) {
            ASSERT_EQ(c.primeRecord(), Status::Ok);
          } else {
            // A number matters only here: callers that insert pass 0, and the new record gets its
            // number from primeRecord.
            c.rec.NOMER = number;
            ASSERT_EQ(c.fetch(CLI::BY_NUMBER), Status::Ok);
          }
          // Form_Client() takes no arguments, so the record it works on has to be primed or
          // fetched in Clients() before this call.
          Form_Client();
        },
        request, title);
  }
  void finished() {
    // The card saves on its own thread. Reading client() or response() before this wait could see
    // the state from before the save.
    ASSERT_TRUE(driver.waitUntil([] { return liveThreadCount() == 0; }));
  }
  // Presses a fill button and answers its question.
  void fill(int card, const char* button, int answer) {
    driver.press(card, button);
    int box = driver.waitMessage("Вопрос");
    driver.answer(box, answer);
    // The question being gone does not mean the field is filled already, so after "Да" callers use
    // waitValue. Where a message follows the question, they answer that first.
    driver.waitClosed(box);
  }
  // Presses a fill button that ends in a notice; its text.
  std::string notice(int card, const char* button) {
    driver.press(card, button);
    // The text comes back exactly as shown, which is why the expected strings begin with a blank.
    return answerMessage("Сообщение", ui::button::Ok);
  }
};

TEST_F(CounterpartyForm, TitlesByRequest) {
  // The quotation marks within the name must reach the title of the change mode unaltered; the
  // view title carries no name at all.
  const Long n = addClient("ООО \"Ромашка\"");
  int card = openCard(ui::request::Change, n, "Изменить данные о контрагенте ?  (ООО \"Ромашка\")");
  close(card);
  card = openCard(ui::request::View, n, "Просмотр контрагента");
  close(card);
  card = openCard(ui::request::Insert, 0, kNew);
  close(card);
}

// Values another program left in fields the card does not show: giving it
// up unchanged, by "Нет" or by the close box, closes it without a question.
TEST_F(CounterpartyForm, ValuesNoDecimalHoldsLeaveTheCardClosingAsEver) {
  // One finite value far beyond the usual decimal fields and one negative infinity. Both equal
  // themselves, unlike a NaN, so a plain comparison can tell whether they changed.
  const Long n = addClient("ООО Ромашка", [](ClientsRecord& c) {
    c.ZR1 = 1e40;
    c.ZR2 = -HUGE_VAL;
  });
  const char* title = "Изменить данные о контрагенте ?  (ООО Ромашка)";
  // Both ways out are tried on the same stored record: first "Нет", then the close box.
  for (bool closeBox : {false, true}) {
    int card = openCard(ui::request::Change, n, title);
    if (closeBox) driver.closeBox(card);
    else driver.press(card, "?CANCEL");
    // An unexpected question would keep the card open, so this wait is what proves that none was
    // asked.
    driver.waitClosed(card);
    finished();
    EXPECT_EQ(response(), ui::response::Cancelled) << (closeBox ? "the close box" : "Нет");
  }
  EXPECT_EQ(client(n).ZR1, 1e40);
}

TEST_F(CounterpartyForm, RegistrationCodeFromTheTaxpayerNumber) {
  const Long n = addClient("ООО Ромашка");
  int card = openCard(ui::request::Change, n, "Изменить данные о контрагенте ?  (ООО Ромашка)");
  // With the number empty the button ends in a notice and never reaches its question, so notice()
  // is used here and fill() below.
  EXPECT_EQ(notice(card, "?BKPP"), " У контрагента не указан ИНН !");
  EXPECT_EQ(driver.value(card, "?CLI:KPP"), "");
  driver.set(card, "?CLI:INN", "7707083893");
  fill(card, "?BKPP", ui::button::No);
  EXPECT_EQ(driver.value(card, "?CLI:KPP"), "");
  fill(card, "?BKPP", ui::button::Yes);
  // The first four digits, 7707, followed by 01001 give the nine characters 770701001.
  driver.waitValue(card, "?CLI:KPP", "770701001");
  // Two characters: they, two blanks and "01001".
  driver.set(card, "?CLI:INN", "77");
  fill(card, "?BKPP", ui::button::Yes);
  driver.waitValue(card, "?CLI:KPP", "77  01001");
  driver.press(card, "?OK");
  finished();
  // The two blanks inside the code must survive saving; this value has nine characters as well.
  EXPECT_EQ(client(n).KPP.str(), "77  01001");
}

TEST_F(CounterpartyForm, TheQuestionOfTheRegistrationCodeWarnsToCheckIt) {
  // The taxpayer number is stored beforehand, so the button goes straight to its question and not
  // to the notice about a missing number.
  const Long n = addClient("ООО Ромашка", [](ClientsRecord& c) { c.INN = "7707083893"; });
  int card = openCard(ui::request::Change, n, "Изменить данные о контрагенте ?  (ООО Ромашка)");
  driver.press(card, "?BKPP");
  EXPECT_EQ(answerMessage("Вопрос", ui::button::No),
            " Выполнить расчет КПП на основании ИНН ? \n\n Внимание !\n Расчет КПП производится на основании "
            "данных о регистрации\n контрагента по умолчанию и его обязательно необходимо проверить !\n");
  close(card);
}

TEST_F(CounterpartyForm, AddressCopiesAndSwappedAccounts) {
  // The actual address starts empty and the two accounts differ, so each copy and the swap leave a
  // visible trace.
  const Long n = addClient("ООО Ромашка", [](ClientsRecord& c) {
    c.ADRESS = "Москва, ул. Ленина, 1";
    c.COUNT1 = "30101810400000000225";
    c.COUNT2 = "40702810200000000001";
  });
  int card = openCard(ui::request::Change, n, "Изменить данные о контрагенте ?  (ООО Ромашка)");
  // Unlike the registration code button, this one asks its question even when there is nothing to
  // copy.
  fill(card, "?BCA", ui::button::Yes);  // the empty actual address into the consignee's
  fill(card, "?BCA:2", ui::button::No);
  EXPECT_EQ(driver.value(card, "?CLI:FADRESS"), "");
  fill(card, "?BCA:2", ui::button::Yes);
  driver.waitValue(card, "?CLI:FADRESS", "Москва, ул. Ленина, 1");
  // The actual address now differs from the legal one, so the next copy shows which of them the
  // consignee's address is taken from.
  driver.set(card, "?CLI:FADRESS", "Москва, склад 3");
  fill(card, "?BCA", ui::button::Yes);
  driver.waitValue(card, "?CLI:GRUZ", "Москва, склад 3");
  fill(card, "?BUTTON11", ui::button::Yes);
  driver.waitValue(card, "?CLI:COUNT1", "40702810200000000001");
  // The old first account must turn up here; a one-way copy would leave the same number in both
  // fields.
  EXPECT_EQ(driver.value(card, "?CLI:COUNT2"), "30101810400000000225");
  driver.press(card, "?OK");
  finished();
  const ClientsRecord c = client(n);
  EXPECT_EQ(c.FADRESS.str(), "Москва, склад 3");
  EXPECT_EQ(c.GRUZ.str(), "Москва, склад 3");
  EXPECT_EQ(c.COUNT1.str(), "40702810200000000001");
}

TEST_F(CounterpartyForm, TheBankByItsBik) {
  const Long n = addClient("ООО Ромашка");
  int card = openCard(ui::request::Change, n, "Изменить данные о контрагенте ?  (ООО Ромашка)");
  // Notices come in order: first the empty BIK, then, once a BIK is typed, the bank directory that
  // has nothing loaded. Neither case gets as far as the question.
  EXPECT_EQ(notice(card, "?BUTTON10"), " У контрагента не указан БИК !");
  driver.set(card, "?CLI:BIK1", "044525225");
  EXPECT_EQ(
      notice(card, "?BUTTON10"),
      " Необходимо загрузить информацию об БИК\n (адрес сервера указан на заставке \"О Программе ...\")");
  driver.press(card, "?OK");
  finished();

  addTown(7, "Москва");
  // Town 7 exists and town 8 does not, which gives the cases with and without a town. Kind 100 is
  // what makes the card report a revoked licence.
  addBank("044525225", "ПАО СБЕРБАНК", "30101810400000000225", 7);
  addBank("044525999", "АО БАНК БЕЗ ГОРОДА", "30101810100000000999", 8);
  addBank("044525111", "АО ОТОЗВАННЫЙ", "30101810700000000111", 7, /*kind=*/100);
  card = openCard(ui::request::Change, n, "Изменить данные о контрагенте ?  (ООО Ромашка)");
  driver.set(card, "?CLI:BIK1", "044525225");
  fill(card, "?BUTTON10", ui::button::No);
  EXPECT_EQ(driver.value(card, "?CLI:BANK"), "");
  // Found: the name with its town, and the correspondent account; a BIK
  // followed by more characters is looked up by its first nine.
  driver.set(card, "?CLI:BIK1", "044525225 (осн.)");
  fill(card, "?BUTTON10", ui::button::Yes);
  // The name, then ", г. " and the town's name found by the bank's town number 7.
  driver.waitValue(card, "?CLI:BANK", "ПАО СБЕРБАНК, г. Москва");
  EXPECT_EQ(driver.value(card, "?CLI:COUNT2"), "30101810400000000225");
  // A town the directory lacks: the name alone.
  driver.set(card, "?CLI:BIK1", "044525999");
  fill(card, "?BUTTON10", ui::button::Yes);
  driver.waitValue(card, "?CLI:BANK", "АО БАНК БЕЗ ГОРОДА");
  // A revoked licence: warned once, and filled still.
  driver.set(card, "?CLI:BIK1", "044525111");
  fill(card, "?BUTTON10", ui::button::Yes);
  // This message follows the "Да" and has to be answered before the fields are waited for.
  EXPECT_EQ(answerMessage("Сообщение", ui::button::Ok), " Внимание ! \n\n У банка отозвана лицензия !");
  driver.waitValue(card, "?CLI:BANK", "АО ОТОЗВАННЫЙ, г. Москва");
  EXPECT_EQ(driver.value(card, "?CLI:COUNT2"), "30101810700000000111");
  // Not found: told, nothing changed.
  driver.set(card, "?CLI:BIK1", "044525000");
  fill(card, "?BUTTON10", ui::button::Yes);
  EXPECT_EQ(answerMessage("Сообщение", ui::button::Ok),
            " Нет информации по указаному в карточке БИК\n (Скорее всего БИК набран неверно !)");
  // The fields still hold the bank found before, although the BIK beside them is now another one.
  EXPECT_EQ(driver.value(card, "?CLI:BANK"), "АО ОТОЗВАННЫЙ, г. Москва");
  driver.press(card, "?OK");
  finished();
  // "Да" accepts the card with a BIK that was not found and stores the bank's name as it stands.
  EXPECT_EQ(client(n).BANK.str(), "АО ОТОЗВАННЫЙ, г. Москва");
}

TEST_F(CounterpartyForm, ANaturalPersonByATwelveDigitNumberOnInsertOnly) {
  // This number has twelve digits too, so only the request differs between the two halves of the
  // test: saving an existing record must leave FIZIK at 0.
  const Long old = addClient("Иванов Иван Иванович", [](ClientsRecord& c) { c.INN = "500601324765"; });
  int card = openCard(ui::request::Change, old, "Изменить данные о контрагенте ?  (Иванов Иван Иванович)");
  driver.press(card, "?OK");
  finished();
  EXPECT_EQ(client(old).FIZIK, 0);

  card = openCard(ui::request::Insert, 0, kNew);
  driver.set(card, "?CLI:PAY",
             "Петров Петр Петрович, индивидуальный предприниматель, ОГРНИП 304500602900012");
  driver.set(card, "?CLI:INN", "500601324765");
  driver.press(card, "?OK");
  finished();
  // The new record is looked up as old + 1, which relies on numbers being given out in sequence.
  // The name expected below is cut in the middle of a word: 37 characters up to the last blank,
  // then "пре".
  const ClientsRecord added = client(old + 1);
  EXPECT_EQ(added.FIZIK, 1);
  // The short name from the first 40 characters of the full one.
  EXPECT_EQ(added.NAME.str(), "Петров Петр Петрович, индивидуальный пре");
}

TEST_F(CounterpartyForm, OwnEnterpriseFlagsInEveryMode) {
  const Long own = addClient("ООО Свое", [](ClientsRecord& c) {
    c.HOME = 1;
    c.NOSTAMP = 1;
  });
  int card = openCard(ui::request::Insert, 0, kNew);
  // A new card starts with HOME off, and both dependent flags are disabled until it is ticked.
  EXPECT_TRUE(driver.control(card, "?CLI:NOSTAMP").disabled);
  EXPECT_TRUE(driver.control(card, "?CLI:NO2SEAL").disabled);
  driver.press(card, "?CLI:HOME");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(card, "?CLI:NOSTAMP").disabled; }));
  EXPECT_FALSE(driver.control(card, "?CLI:NO2SEAL").disabled);
  driver.press(card, "?CLI:NO2SEAL");
  driver.waitValue(card, "?CLI:NO2SEAL", "1");
  driver.press(card, "?CLI:HOME");
  // Clearing HOME must also reset the dependent flag, not merely disable it. A 1 left behind would
  // be saved with a counterparty that is no longer an own enterprise, and the card would differ
  // from how it opened.
  driver.waitValue(card, "?CLI:NO2SEAL", "0");
  EXPECT_TRUE(driver.control(card, "?CLI:NO2SEAL").disabled);
  // Back as it opened: given up without a question.
  driver.press(card, "?CANCEL");
  finished();

  card = openCard(ui::request::Change, own, "Изменить данные о контрагенте ?  (ООО Свое)");
  // The dependent flags are enabled from the stored HOME at opening, with no click on it.
  EXPECT_FALSE(driver.control(card, "?CLI:NOSTAMP").disabled);
  EXPECT_EQ(driver.value(card, "?CLI:NOSTAMP"), "1");
  close(card);

  card = openCard(ui::request::View, own, "Просмотр контрагента");
  // Viewing locks each sort of control in its own way: boxes and the kind list are disabled, fill
  // buttons are hidden and the text field is read-only.
  for (const char* box : {"?CLI:HOME", "?CLI:NOSTAMP", "?CLI:NO2SEAL", "?CLI:FIZIK", "?CLI:BLACKLIS"})
    EXPECT_TRUE(driver.control(card, box).disabled) << box;
  for (const char* button : {"?BKPP", "?BCA:2", "?BCA", "?BUTTON10", "?BUTTON11"})
    EXPECT_TRUE(driver.control(card, button).hidden) << button;
  EXPECT_TRUE(driver.control(card, "?CLI:PAY").readOnly);
  EXPECT_TRUE(driver.control(card, "?LOC:NCVID").disabled);
  close(card);
}

TEST_F(CounterpartyForm, ANewCounterpartyStartsWithTheDoNotPrintPersonsAndNoDiscount) {
  const Long noPrint = addPerson("Не печатать");
  addPerson("Директоров Д.Д.");
  // The settings must be stored before the card opens, since they name the person whom a new
  // counterparty starts with.
  addSetUp([&](SetUpRecord& s) { s.LNOPRINT = noPrint; });
  int card = openCard(ui::request::Insert, 0, kNew);
  // The list's value is the person's number as text, not the name shown to the user.
  EXPECT_EQ(driver.value(card, "?LOC:L0_NAME"), std::to_string(noPrint));
  EXPECT_EQ(driver.value(card, "?LOC:L1_NAME"), std::to_string(noPrint));
  EXPECT_EQ(driver.control(card, "?LOC:L0_NAME").items.size(), 2u);
  // The defaults are where the card starts: given up without a question.
  driver.press(card, "?CANCEL");
  finished();
  EXPECT_EQ(response(), ui::response::Cancelled);
}

TEST_F(CounterpartyForm, TheResponsiblePersonFromTheListOfPersons) {
  addPerson("Антонов А.А.");
  addPerson("Борисов Б.Б.");
  // L2 keeps the person's name as text, so the lookup has to find its row by name.
  const Long n = addClient("ООО Ромашка", [](ClientsRecord& c) { c.L2 = "Борисов Б.Б."; });
  int card = openCard(ui::request::Change, n, "Изменить данные о контрагенте ?  (ООО Ромашка)");
  driver.key(card, key::KeypadPlus, "?CLI:L2");
  int persons = driver.waitWindow("Ответственные лица");
  // The list must open on the person already in the field: "Борисов Б.Б." is the second of two
  // rows. Waiting for that also makes sure the page is loaded before another row is chosen.
  ASSERT_TRUE(driver.waitUntil([&] {
    auto page = driver.control(persons, "?BROWSE:1").page;
    return page.rows.size() == 2 && page.selected == 2;
  }));
  driver.chooseRow(persons, "?BROWSE:1", 1);
  driver.press(persons, "?SELECT");
  driver.waitClosed(persons);
  driver.waitValue(card, "?CLI:L2", "Антонов А.А.");
  driver.press(card, "?OK");
  finished();
  EXPECT_EQ(client(n).L2.str(), "Антонов А.А.");
  EXPECT_EQ(response(), ui::response::Completed) << "the lookup's answer is not the card's";
}

}  // namespace
