// What the counterparty list prints: the selection of each tab, the card
// and the two registers on their display lists, and the runs started from
// the list with the register of errors' closing notices.
#include <algorithm>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "directories/counterparty_filters.h"
#include "directories/counterparty_list.h"
#include "directories/counterparty_reports.h"
#include "tests/directories/directory_fixture.h"
#include "tests/directories/report_pages.h"
#include "tests/printing/preview/whole_preview.h"

namespace {

TEST(CounterpartySelection, EachTabOfTheList) {
  ClientsRecord plain, grouped, own, black, nameless;
  plain.PAY = "Альфа";
  grouped.PAY = "Бета";
  grouped.CVID = 7;
  own.PAY = "Свое";
  own.HOME = 1;
  black.PAY = "Черный";
  black.BLACKLIS = 1;
  nameless.NAME = "Без имени";
  struct Case {
    int tab;
    Long group;
    std::vector<bool> in;  // plain, grouped, own, black, nameless
  } cases[] = {
      {1, 0, {true, true, true, true, false}},     {2, 0, {true, true, true, true, false}},
      {3, 0, {true, false, true, true, true}},     {3, 7, {false, true, false, false, false}},
      {4, 0, {false, false, true, false, false}},  {5, 0, {true, true, true, false, true}},
      {6, 0, {false, false, false, true, false}},  {7, 0, {false, false, false, false, false}},
      {0, 0, {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    std::vector<bool> in;
    for (const ClientsRecord* r : {&plain, &grouped, &own, &black, &nameless})
      in.push_back(FilterClient(*r, c.tab, c.group));
    EXPECT_EQ(in, c.in) << "tab " << c.tab << " group " << c.group;
  }
}

class CounterpartyReports : public DirectoryTest {
 protected:
  const WholePreviews wholePreviews_;
  void SetUp() override {
    DirectoryTest::SetUp();
    ensureGuiApplication();
  }
  // Counterparties of every kind the tabs tell apart.
  void addSome() {
    group = addKind("Покупатели");
    addClient("Бета", [&](ClientsRecord& c) {
      c.CVID = group;
      c.INN = "7707083893";
      c.BANK = "ПАО СБЕРБАНК";
      c.BIK1 = "044525225";
      c.COUNT1 = "40702810200000000001";
      c.COUNT2 = "30101810400000000225";
      c.ADRESS = "Москва";
    });
    addClient("Альфа");
    addClient("Черный", [](ClientsRecord& c) { c.BLACKLIS = 1; });
    addClient("", [](ClientsRecord& c) { c.NAME = "Безымянный"; });
  }
  // The names a register printed, in order.
  template <class Report>
  std::vector<std::string> registerNames(int tab, Long group) {
    std::vector<std::string> out;
    onThread([&] {
      TableOpen clientsOpen(Clients());
      LoadSetUp();
      Report r(tab, group);
      for (const std::string& line : textLines(layOut(r)))
        for (const char* name : {"Альфа", "Бета", "Черный", "Безымянный"})
          if (line == name) out.push_back(line);
    });
    return out;
  }
  Long group = 0;
};

TEST_F(CounterpartyReports, TheRegisterListsTheTabsSelectionInNameOrder) {
  addSome();
  EXPECT_EQ(registerNames<ClientRegister>(1, 0), (std::vector<std::string>{"Альфа", "Бета", "Черный"}));
  EXPECT_EQ(registerNames<ClientRegister>(2, 0), registerNames<ClientRegister>(1, 0));
  EXPECT_EQ(registerNames<ClientRegister>(3, group), std::vector<std::string>{"Бета"});
  EXPECT_EQ(registerNames<ClientRegister>(3, 0), (std::vector<std::string>{"Альфа", "Черный"}));
  EXPECT_EQ(registerNames<ClientRegister>(6, 0), std::vector<std::string>{"Черный"});
}

TEST_F(CounterpartyReports, TheRegisterBlockHoldsCodesBankAccountsAndAddress) {
  addSome();
  std::vector<std::string> lines;
  onThread([&] {
    TableOpen clientsOpen(Clients());
    ClientRegister r(3, group);
    lines = textLines(layOut(r));
  });
  for (const char* text : {"Реестр контрагентов",
                           "Наименование",
                           "Коды учета",
                           "Банковские реквизиты",
                           "Наименование банка",
                           "Счета",
                           "БИК",
                           "Адрес",
                           "ИНН:",
                           "7707083893",
                           "ОКВЭД:",
                           "ОКПО:",
                           "КПП:",
                           "ПАО СБЕРБАНК",
                           "р/с:",
                           "40702810200000000001",
                           "к/c:",
                           "30101810400000000225",
                           "044525225",
                           "Москва"})
    EXPECT_TRUE(holds(lines, text)) << text;
}

TEST_F(CounterpartyReports, TheErrorRegisterListsOnlyTheWrongWithTheirFault) {
  addSome();
  addClient("Гамма", [](ClientsRecord& c) {
    c.INN = "7707083894";
    c.KPP = "770701001";
  });
  std::vector<std::string> lines;
  long printed = 0;
  onThread([&] {
    TableOpen clientsOpen(Clients());
    ClientErrorRegister r(1, 0);
    lines = textLines(layOut(r));
    printed = r.printed();
  });
  EXPECT_EQ(printed, 1);
  EXPECT_TRUE(holds(lines, "Реестр контрагентов с ошибками в реквизитах"));
  EXPECT_TRUE(holds(lines, "ИНН 7707083894 КПП 770701001")) << "the requisites line, then the name";
  EXPECT_TRUE(holds(lines, "Гамма"));
  EXPECT_TRUE(holds(lines, "Ошибка в 10-ом разряде ИНН организации"));
  EXPECT_FALSE(holds(lines, "Бета"));
}

TEST_F(CounterpartyReports, TheCardOfAnEnterpriseWithABlankDirector) {
  const Long noPrint = addPerson("Не печатать");
  const Long accountant = addPerson("Бухгалтерова А.А.");
  addSetUp([&](SetUpRecord& s) { s.LNOPRINT = noPrint; });
  const Long own = addClient("ООО Свое", [&](ClientsRecord& c) {
    c.HOME = 1;
    c.L0 = noPrint;
    c.L1 = accountant;
    c.BIK2 = "второй";
    c.EMAIL_1 = "info@svoe.ru";
  });
  const Long other = addClient("ООО Чужое");
  auto card = [&](Long number) {
    std::vector<std::string> lines;
    onThread([&] {
      TableOpen clientsOpen(Clients());
      LoadSetUp();
      ClientCard c(number);
      lines = textLines(layOut(c));
    });
    return lines;
  };
  std::vector<std::string> lines = card(own);
  EXPECT_TRUE(holds(lines, "Карточка предприятия"));
  EXPECT_TRUE(holds(lines, "Бухгалтерова А.А."));
  EXPECT_FALSE(holds(lines, "Не печатать"));
  for (const char* text : {"ООО Свое", "Директор:", "Гл. бухгалтер:", "второй", "info@svoe.ru",
                           "Корреспондентский счет", "Юрид/адрес:", "Г/получатель:"})
    EXPECT_TRUE(holds(lines, text)) << text;
  EXPECT_TRUE(holds(card(other), "Карточка контрагента"));
  lines = card(99);
  EXPECT_FALSE(holds(lines, "Карточка контрагента")) << "no such counterparty: an empty card";
}

TEST_F(CounterpartyReports, TheCardFromTheListRunsOnItsOwnThreadToThePreview) {
  addClient("ООО Ромашка");
  int list = open([] { Browse_Client({}); }, 0, "Контрагенты");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(list).size() == 1; }));
  driver.press(list, "?PRINT");
  int ask = driver.waitWindow("Создать отчет ?");
  EXPECT_EQ(driver.text(ask, "?TITLE"), "Карточка контрагента");
  driver.press(ask, "?OK");
  int preview = driver.waitWindow("Предварительный просмотр -> (Карточка контрагента)");
  EXPECT_EQ(driver.text(preview, "?STATUS2"), "Лист 1 из 1");
  driver.press(preview, "?EXIT");
  driver.waitClosed(preview);
  close(list);
}

TEST_F(CounterpartyReports, TheErrorRegisterTellsWhenNothingIsWrong) {
  addClient("Альфа", [](ClientsRecord& c) { c.INN = "7707083893"; });
  auto run = [&] {
    int t = startThread([] { Report_ClientTest({.Par1 = 1, .Par2 = 0}); });
    int ask = driver.waitWindow("Создать отчет ?");
    EXPECT_EQ(driver.text(ask, "?TITLE"), "Реестр контрагентов с ошибками в реквизитах");
    driver.press(ask, "?OK");
    // Nothing printed: no preview, the notice alone.
    std::string text = answerMessage("Сообщение", ui::button::Ok);
    EXPECT_TRUE(ended(t));
    return text;
  };
  EXPECT_EQ(run(),
            " Ошибки в реквизитах контрагентов не найдены -\n рекомендуем загрузить справочник БИК и "
            "повторить проверку !");
  addTown(7, "Москва");
  addBank("044525225", "ПАО СБЕРБАНК", "30101810400000000225", 7);
  EXPECT_EQ(run(), " Ошибки в реквизитах контрагентов отсутствуют !");
}

}  // namespace
