// The price kinds and the card of a kind, through the driver: trying a
// formula on the card's values, a broken formula closing its kind, a copy.
#include "directories/price_kinds.h"

#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/store/view_reader.h"
#include "platform/ui/keys.h"
#include "tests/support/procedure_fixture.h"

namespace {

constexpr const char* kList = "Виды цен товары";

class PriceKinds : public ProcedureTest {
 protected:
  int openList(int request = 0) {
    thread = startThread([request] {
      PendingRequest = Byte(request);
      Browse_VidPrice();
    });
    return driver.waitWindow(kList);
  }
  void closeList(int win) {
    driver.closeBox(win);
    ASSERT_TRUE(ended(thread));
  }
  void add(const char* name, const char* formula, bool closed = false) {
    onThread([=] {
      auto& vid = VidPrice();
      ASSERT_EQ(vid.open(), Status::Ok);
      vid.clear();
      vid.rec.NAME = name;
      vid.rec.FORMULA = formula;
      vid.rec.CLOSE = closed ? 1 : 0;
      ASSERT_EQ(vid.primeRecord(true), Status::Ok);
      ASSERT_EQ(vid.insert(), Status::Ok);
    });
  }
  // "priority name|formula|closed", by priority.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    onThread([&] {
      auto& vid = VidPrice();
      ASSERT_EQ(vid.open(), Status::Ok);
      ViewReader v(vid.file());
      v.order(VPR::BY_PRIORITET);
      while (v.next())
        out.push_back(std::to_string(vid.rec.PRIORITET) + " " + vid.rec.NAME.str() + "|" +
                      vid.rec.FORMULA.str() + "|" + std::to_string(vid.rec.CLOSE));
    });
    return out;
  }
  size_t shownRows(int win) { return driver.control(win, "?BROWSE:1").page.rows.size(); }
  // Presses "Расчет" and waits for the result it shows.
  void calculate(int card, const char* shown) {
    driver.press(card, "?CALC");
    driver.waitText(card, "?LOC:SUMMA", shown);
  }
  // Presses "Расчет" and answers the message it shows: its caption and text.
  std::string calculationFails(int card) {
    driver.press(card, "?CALC");
    int box = driver.waitMessage();
    std::string said = driver.window(box).title + "|" + driver.messageText(box);
    driver.dismiss(box);
    return said;
  }
  int thread = 0;
};

TEST_F(PriceKinds, TheCardTriesTheFormulaAsTyped) {
  add("Розница", "P * 1.2");
  int win = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return shownRows(win) == 1; }));
  driver.press(win, "?CHANGE");
  int card = driver.waitWindow("Изменить вид цены ?");
  EXPECT_EQ(driver.value(card, "?LOC:CR"), "7");
  // The card's own values: P 10, N 5, S 2, K 100, R 15, A 20, U 0, Z 1.
  calculate(card, "12.00 руб.");
  driver.set(card, "?VPR:FORMULA", "Choose(U = 1 , 0 , Round( P + N , 0.01))");
  driver.waitValue(card, "?LOC:CR", "40");
  calculate(card, "15.00 руб.");
  driver.press(card, "?LOC:U");
  calculate(card, "0.00 руб.");
  // The seventh sample: a category outside 1 … 10 takes the highest markup.
  driver.set(card, "?VPR:FORMULA", "P * (1 + Choose(Z,0.01,0.02,0.05,0.07,0.09,0.1,0.12,0.15,0.17,0.2))");
  driver.set(card, "?LOC:ZK", "0");
  calculate(card, "12.00 руб.");
  driver.set(card, "?LOC:ZK", "3");
  driver.set(card, "?LOC:PRICE1", "20");
  calculate(card, "21.00 руб.");
  // A failing test says why and changes nothing.
  driver.set(card, "?VPR:FORMULA", "P / (U - U)");
  EXPECT_EQ(calculationFails(card), "Ошибка расчета !| Деление на ноль !");
  driver.set(card, "?VPR:FORMULA", "P * (1.2");
  EXPECT_EQ(calculationFails(card), "Ошибка расчета !| Не хватает закрывающей скобки !");
  EXPECT_EQ(driver.text(card, "?LOC:SUMMA"), "21.00 руб.");
  // Nothing was saved by trying; Esc on the changed card asks first.
  driver.key(card, key::Esc);
  int ask = driver.waitMessage();
  driver.answer(ask, ui::button::Yes);
  driver.waitClosed(card);
  closeList(win);
  EXPECT_EQ(stored(), std::vector<std::string>{"1 Розница|P * 1.2|0"});
}

TEST_F(PriceKinds, ABrokenFormulaClosesTheKindOnSaving) {
  add("Опт", "P * 1.1");
  int win = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return shownRows(win) == 1; }));
  driver.press(win, "?INSERT");
  int card = driver.waitWindow("Добавить вид цены ?");
  EXPECT_EQ(driver.value(card, "?VPR:PRIORITET"), "2");
  driver.set(card, "?VPR:NAME", "Розница");
  driver.set(card, "?VPR:FORMULA", "Round(P * 1.2, 1");
  driver.press(card, "?OK");
  int warning = driver.waitMessage("Предупреждение !");
  EXPECT_EQ(driver.messageText(warning), "Ошибка в формуле расчета - вид цены закрыт !");
  driver.dismiss(warning);
  driver.waitClosed(card);
  ASSERT_TRUE(driver.waitUntil([&] { return shownRows(win) == 2; }));
  EXPECT_EQ(stored(), (std::vector<std::string>{"1 Опт|P * 1.1|0", "2 Розница|Round(P * 1.2, 1|1"}));
  // Closed: the working kinds' tab leaves it out, the first tab marks it.
  EXPECT_EQ(driver.control(win, "?BROWSE:1").page.rows[1].cells[0].icon, "emblem-unreadable");
  EXPECT_EQ(driver.control(win, "?BROWSE:1").page.rows[0].cells[0].icon, "");
  driver.chooseTab(win, "?CURRENTTAB", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return shownRows(win) == 1; }));
  EXPECT_EQ(rows(win)[0][1], "Опт");
  closeList(win);
}

TEST_F(PriceKinds, AWorkingFormulaKeepsTheMarkTheUserSet) {
  int win = openList();
  driver.press(win, "?INSERT");
  int card = driver.waitWindow("Добавить вид цены ?");
  driver.set(card, "?VPR:NAME", "Сезонная");
  driver.set(card, "?VPR:FORMULA", "P * 1.3");
  driver.press(card, "?VPR:CLOSE");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  closeList(win);
  EXPECT_EQ(stored(), std::vector<std::string>{"1 Сезонная|P * 1.3|1"});
}

TEST_F(PriceKinds, ACopyKeepsFormulaAndMarkButNotThePriority) {
  add("Опт", "P * 1.1", /*closed=*/true);
  add("Розница", "P * 1.2");
  int win = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return shownRows(win) == 2; }));
  driver.chooseRow(win, "?BROWSE:1", 1);
  driver.press(win, "?COPY");
  int card = driver.waitWindow("Добавить вид цены ?");
  EXPECT_EQ(driver.value(card, "?VPR:NAME"), "Опт");
  EXPECT_EQ(driver.value(card, "?VPR:FORMULA"), "P * 1.1");
  EXPECT_EQ(driver.value(card, "?VPR:CLOSE"), "1");
  EXPECT_EQ(driver.value(card, "?VPR:PRIORITET"), "3");
  driver.set(card, "?VPR:NAME", "Опт 2");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(driver.waitUntil([&] { return shownRows(win) == 3; }));
  closeList(win);
  EXPECT_EQ(stored(),
            (std::vector<std::string>{"1 Опт|P * 1.1|1", "2 Розница|P * 1.2|0", "3 Опт 2|P * 1.1|1"}));
}

TEST_F(PriceKinds, AnEmptyListOffersNoCopy) {
  int win = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?COPY").disabled; }));
  EXPECT_TRUE(driver.control(win, "?CHANGE").disabled);
  closeList(win);
}

TEST_F(PriceKinds, ViewingWritesNothingButStillWarns) {
  add("Розница", "P * (1.2");
  thread = startThread([] {
    auto& vid = VidPrice();
    TableOpen open(vid);
    vid.clear();
    vid.rec.PRIORITET = 1;
    ASSERT_EQ(vid.fetch(VPR::BY_PRIORITET), Status::Ok);
    ui::callProcedure(Form_VidPrice, ui::request::View);
  });
  int card = driver.waitWindow("Просмотр вида цены");
  EXPECT_TRUE(driver.control(card, "?VPR:FORMULA").readOnly);
  // The sample values may still be changed to try the formula.
  EXPECT_TRUE(driver.waitUntil([&] { return !driver.control(card, "?LOC:PRICE1").readOnly; }));
  driver.press(card, "?OK");
  int warning = driver.waitMessage("Предупреждение !");
  driver.dismiss(warning);
  driver.waitClosed(card);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(stored(), std::vector<std::string>{"1 Розница|P * (1.2|0"});
}

}  // namespace
