// The counterparty list: its search over every text of a counterparty, the
// selection of each tab, the marks of wrong requisites, its use from the
// menu, as a picker and for viewing, and the forms it calls.
#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "directories/counterparty_filters.h"
#include "directories/counterparty_list.h"
#include "platform/ui/keys.h"
#include "tests/directories/directory_fixture.h"

namespace {

// ---- the search ----------------------------------------------------------------

struct SearchedField {
  const char* name;
  std::function<void(ClientsRecord&, const char*)> put;
};
std::ostream& operator<<(std::ostream& os, const SearchedField& f) { return os << f.name; }

class CounterpartySearchField : public testing::TestWithParam<SearchedField> {};

// Each field alone holds the text; the search finds it in capitals and small
// letters of either alphabet, and nothing else.
TEST_P(CounterpartySearchField, FindsItsTextInEitherCase) {
  ClientsRecord c;
  GetParam().put(c, "ООО Ёлка-Romashka");
  for (const char* text : {"ёлка", "ЁЛКА", "Ёлка-r", "romashka", "ROMASH", "оОо ёЛ", "mash  ", ""})
    EXPECT_TRUE(CounterpartySearch(text).matches(c)) << text;
  for (const char* text : {"Лютик", "елка", "romashkaa", " ООО"})
    EXPECT_FALSE(CounterpartySearch(text).matches(c)) << text;
}

#define FIELD(f)                                          \
  SearchedField {                                         \
#f, [](ClientsRecord & c, const char* t) { c.f = t; } \
  }
INSTANTIATE_TEST_SUITE_P(EveryText, CounterpartySearchField,
                         testing::Values(FIELD(INN), FIELD(KPP), FIELD(PAY), FIELD(NAME), FIELD(BANK),
                                         FIELD(COUNT1), FIELD(COUNT2), FIELD(BIK1), FIELD(BIK2),
                                         FIELD(ADRESS), FIELD(FADRESS), FIELD(GRUZ), FIELD(MESSAGEX),
                                         FIELD(PHONE_1), FIELD(PHONE_2), FIELD(OKONH), FIELD(OKPO),
                                         FIELD(EMAIL_1), FIELD(REMARK)),
                         [](const auto& info) { return std::string(info.param.name); });
#undef FIELD

TEST(CounterpartySearchText, NotInTheResponsiblePersonNorInNumbers) {
  ClientsRecord c;
  c.L2 = "Иванов";
  c.ZS4 = "Иванов";
  EXPECT_FALSE(CounterpartySearch("иванов").matches(c));
}

// ---- the list ----------------------------------------------------------------------

class CounterpartyList : public DirectoryTest {
 protected:
  int openList(int request = 0, int mode = 0, std::string text = {}) {
    return open([mode, text] { Browse_Client({.mode = mode, .text = text}); }, request, "Контрагенты");
  }
  std::vector<std::string> names(int win) {
    std::vector<std::string> out;
    for (auto& r : rows(win)) out.push_back(r[0]);
    return out;
  }
  bool namesAre(int win, std::vector<std::string> expected) {
    return driver.waitUntil([&] { return names(win) == expected; });
  }
  std::string selectedName(int win) {
    auto page = driver.control(win, "?BROWSE:1").page;
    return page.selected > 0 ? page.rows[size_t(page.selected - 1)].cells[0].text : "";
  }
  std::vector<std::string> storedNames() {
    return stored<ClientsRecord>(Clients, CLI::BY_NUMBER, [](const ClientsRecord& c) {
      return std::to_string(c.NOMER) + " " + c.PAY.str();
    });
  }
  // Five counterparties, one of each kind the tabs tell apart.
  void addFive() {
    const Long buyers = addKind("Покупатели");
    addClient("Альфа", [](ClientsRecord& c) { c.NAME = "Я-Альфа"; });
    addClient("Бета", [&](ClientsRecord& c) {
      c.NAME = "Б";
      c.CVID = buyers;
    });
    addClient("Гамма свое", [](ClientsRecord& c) {
      c.NAME = "Г";
      c.HOME = 1;
    });
    addClient("Дельта", [](ClientsRecord& c) {
      c.NAME = "Д";
      c.BLACKLIS = 1;
      c.PHONE_1 = "+7 495 123-45-67";
    });
    addClient("Эпсилон", [](ClientsRecord& c) { c.NAME = "А-Эпсилон"; });
  }
};

TEST_F(CounterpartyList, EveryTabHoldsItsSelectionAndTheSearchFiltersEachOfThem) {
  addFive();
  int win = openList();
  ASSERT_TRUE(namesAre(win, {"Альфа", "Бета", "Гамма свое", "Дельта", "Эпсилон"}));
  EXPECT_TRUE(driver.control(win, "?LOC:NCVID").hidden);
  driver.chooseTab(win, "?CURRENTTAB", 2);  // by the short name
  EXPECT_TRUE(namesAre(win, {"Эпсилон", "Бета", "Гамма свое", "Дельта", "Альфа"}));
  // By group: none chosen yet lists those without a group; then the group's.
  driver.chooseTab(win, "?CURRENTTAB", 3);
  EXPECT_TRUE(namesAre(win, {"Альфа", "Гамма свое", "Дельта", "Эпсилон"}));
  EXPECT_FALSE(driver.control(win, "?LOC:NCVID").hidden);
  driver.chooseItem(win, "?LOC:NCVID", 1);
  EXPECT_TRUE(namesAre(win, {"Бета"}));
  driver.chooseTab(win, "?CURRENTTAB", 4);
  EXPECT_TRUE(namesAre(win, {"Гамма свое"}));
  EXPECT_TRUE(driver.control(win, "?LOC:NCVID").hidden);
  driver.chooseTab(win, "?CURRENTTAB", 5);
  EXPECT_TRUE(namesAre(win, {"Альфа", "Бета", "Гамма свое", "Эпсилон"}));
  driver.chooseTab(win, "?CURRENTTAB", 6);
  EXPECT_TRUE(namesAre(win, {"Дельта"}));
  // The search on every tab: "Ь" of "Дельта", a telephone's digits.
  driver.set(win, "?LOC:FILT", "ЕЛЬ");
  EXPECT_TRUE(namesAre(win, {"Дельта"}));
  driver.chooseTab(win, "?CURRENTTAB", 1);
  EXPECT_TRUE(namesAre(win, {"Дельта"}));
  driver.set(win, "?LOC:FILT", "123-45");
  EXPECT_TRUE(namesAre(win, {"Дельта"}));
  // Names and short names alike.
  driver.set(win, "?LOC:FILT", "МА");
  EXPECT_TRUE(namesAre(win, {"Гамма свое"}));
  driver.set(win, "?LOC:FILT", "я-а");  // the short name "Я-Альфа"
  EXPECT_TRUE(namesAre(win, {"Альфа"}));
  driver.chooseTab(win, "?CURRENTTAB", 6);
  EXPECT_TRUE(namesAre(win, {}));
  driver.set(win, "?LOC:FILT", "");
  EXPECT_TRUE(namesAre(win, {"Дельта"}));
  close(win);
}

TEST_F(CounterpartyList, ModeOneOpensAmongTheOwnEnterprisesAtTheNamedOne) {
  for (const char* name : {"Предприятие 1", "Предприятие 2", "Предприятие 3", "Предприятие 4"})
    addClient(name, [](ClientsRecord& c) { c.HOME = 1; });
  addClient("Чужое");
  int win = openList(0, 1, "Предприятие 3");
  ASSERT_TRUE(namesAre(win, {"Предприятие 1", "Предприятие 2", "Предприятие 3", "Предприятие 4"}));
  EXPECT_EQ(driver.control(win, "?CURRENTTAB").value, "4");
  ASSERT_TRUE(driver.waitUntil([&] { return selectedName(win) == "Предприятие 3"; }));
  close(win);
  // Any other mode opens on the first tab.
  win = openList(0, 2, "Предприятие 3");
  ASSERT_TRUE(namesAre(win, {"Предприятие 1", "Предприятие 2", "Предприятие 3", "Предприятие 4", "Чужое"}));
  EXPECT_EQ(selectedName(win), "Предприятие 1");
  close(win);
}

TEST_F(CounterpartyList, APickerLeavesTheChosenCounterpartyAndShowsItsMessage) {
  addClient("Альфа");
  addClient("Бета", [](ClientsRecord& c) { c.MESSAGEX = "Работать только по предоплате"; });
  std::atomic<int> response = 0;
  std::string chosen;
  int t = startThread([&] {
    response = ui::callProcedure([] { Browse_Client({.mode = 2}); }, ui::request::Select);
    chosen = Clients().rec.PAY.str();
  });
  int win = driver.waitWindow("Контрагенты");
  ASSERT_TRUE(namesAre(win, {"Альфа", "Бета"}));
  EXPECT_FALSE(driver.control(win, "?SELECT").hidden);
  driver.chooseRow(win, "?BROWSE:1", 2);
  driver.press(win, "?SELECT");
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.window(box).messageIcon, "information");
  EXPECT_EQ(driver.messageText(box), " Работать только по предоплате");
  driver.answer(box, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(response, ui::response::Completed);
  EXPECT_EQ(chosen, "Бета");
}

TEST_F(CounterpartyList, ViewingOffersNoSelectionNorUpdatesButTheCard) {
  addClient("Альфа");
  int win = openList(ui::request::View);
  for (const char* b : {"?SELECT", "?INSERT", "?CHANGE", "?DELETE", "?COPY"})
    EXPECT_TRUE(driver.control(win, b).hidden) << b;
  ASSERT_TRUE(namesAre(win, {"Альфа"}));
  driver.press(win, "?VIEW");
  int card = driver.waitWindow("Просмотр контрагента");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  close(win);
  win = openList();
  EXPECT_TRUE(driver.control(win, "?SELECT").hidden) << "from the menu";
  close(win);
}

TEST_F(CounterpartyList, TheButtonsWaitForRows) {
  const char* waiting[] = {"?PRINT", "?PRINTALL", "?COPY", "?VIEW", "?PRINTTEST", "?AKTSV2"};
  int win = openList();
  for (const char* b : waiting)
    EXPECT_TRUE(driver.waitUntil([&] { return driver.control(win, b).disabled; })) << b;
  driver.press(win, "?INSERT");
  int card = driver.waitWindow("Добавить нового контрагента ?  (New)");
  driver.set(card, "?CLI:PAY", "Альфа");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(namesAre(win, {"Альфа"}));
  for (const char* b : waiting) EXPECT_FALSE(driver.control(win, b).disabled) << b;
  close(win);
}

TEST_F(CounterpartyList, InsertCopyChangeAndDeleteThroughTheCard) {
  addClient("Альфа", [](ClientsRecord& c) {
    c.INN = "7707083893";
    c.BANK = "ПАО СБЕРБАНК";
  });
  int win = openList();
  ASSERT_TRUE(namesAre(win, {"Альфа"}));
  driver.press(win, "?COPY");
  int card = driver.waitWindow("Добавить нового контрагента ?  (New)");
  EXPECT_EQ(driver.value(card, "?CLI:BANK"), "ПАО СБЕРБАНК");
  driver.set(card, "?CLI:PAY", "Бета");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(namesAre(win, {"Альфа", "Бета"}));
  EXPECT_EQ(selectedName(win), "Бета");

  driver.activateRow(win, "?BROWSE:1", 1);
  card = driver.waitWindow("Изменить данные о контрагенте ?  (Альфа)");
  driver.set(card, "?CLI:PAY", "Альфа-2");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(namesAre(win, {"Альфа-2", "Бета"}));

  // Given up, an insert and a copy leave nothing behind.
  driver.press(win, "?INSERT");
  card = driver.waitWindow("Добавить нового контрагента ?  (New)");
  driver.set(card, "?CLI:PAY", "Гамма");
  driver.press(card, "?CANCEL");
  answerMessage("Изменения будут потеряны!", ui::button::Yes);
  driver.waitClosed(card);
  driver.press(win, "?COPY");
  card = driver.waitWindow("Добавить нового контрагента ?  (New)");
  driver.key(card, key::Esc);
  driver.waitClosed(card);

  driver.chooseRow(win, "?BROWSE:1", 2);
  driver.press(win, "?DELETE");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  ASSERT_TRUE(namesAre(win, {"Альфа-2"}));
  close(win);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"1 Альфа-2"});
  EXPECT_EQ(client(1).INN.str(), "7707083893");
}

TEST_F(CounterpartyList, ACounterpartyNamedByADocumentIsNotDeleted) {
  const Long alpha = addClient("Альфа");
  const Long beta = addClient("Бета");
  add<ShetRecord>(Shet, [&](ShetRecord& s) {
    s.POTREB = alpha;
    s.ACTIONX = 1;
    s.DATEX = Date::fromYmd(2007, 11, 1);
  });
  add<PlatRecord>(Plat, [&](PlatRecord& p) {
    p.POTREB = beta;
    p.DATEX = Date::fromYmd(2007, 11, 2);
  });
  int win = openList();
  ASSERT_TRUE(namesAre(win, {"Альфа", "Бета"}));
  for (int row : {1, 2}) {
    driver.chooseRow(win, "?BROWSE:1", row);
    driver.press(win, "?DELETE");
    driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
    answerRefusal();
  }
  close(win);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"1 Альфа", "2 Бета"}));
}

TEST_F(CounterpartyList, WrongRequisitesAreMarkedInRedAndTheBlackListCarriesItsIcon) {
  addClient("Верный", [](ClientsRecord& c) {
    c.INN = "7707083893";
    c.KPP = "770701001";
    c.BIK1 = "044525225";
    c.COUNT1 = "40702810200000000001";
    c.COUNT2 = "30101810400000000225";
  });
  addClient("Ошибочный", [](ClientsRecord& c) {
    c.INN = "7707083894";
    c.KPP = "77070100";
    c.BIK1 = "044525225";
    c.COUNT1 = "40702810200000000002";
    c.COUNT2 = "3010181040000000022";
    c.FIZIK = 1;
    c.BLACKLIS = 1;
  });
  int win = openList();
  ASSERT_TRUE(namesAre(win, {"Верный", "Ошибочный"}));
  auto page = driver.control(win, "?BROWSE:1").page;
  EXPECT_EQ(rows(win)[0][3], "Ю");
  EXPECT_EQ(rows(win)[1][3], "Ф");
  for (int column : {2, 4, 5, 6}) {
    const ui::Cell& sound = page.rows[0].cells[size_t(column)];
    const ui::Cell& wrong = page.rows[1].cells[size_t(column)];
    EXPECT_EQ(sound.color, ui::kNoColor) << column;
    EXPECT_EQ(wrong.color, 0x0000ffu) << column;
    EXPECT_EQ(wrong.selectedColor, 0x00ffffu) << column;
    EXPECT_EQ(wrong.background, ui::kNoColor) << column;
  }
  EXPECT_EQ(page.rows[0].cells[2].icon, "");
  EXPECT_EQ(page.rows[1].cells[2].icon, "emblem-unreadable");
  close(win);
}

}  // namespace
