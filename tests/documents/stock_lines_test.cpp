// The lines tab of the stock document form: the commands on the lines,
// the recount of the totals after each, and what a cancelled form leaves.
#include "documents/line_form.h"
#include "documents/stock_lines.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/stock_form_fixture.h"

namespace {

using ui::button::No;
using ui::button::Ok;
using ui::button::Yes;

class StockLines : public StockForm {
 protected:
  // Three lines: 36.00 at 20 %, 55.00 at 10 %, 10.00 at 0 %.
  Long threeLines(std::vector<Long> npp = {1, 2, 3}) {
    Long number = 0;
    onThread([&] {
      number = addDocument(1, {{"Гвозди", "3", "10", "20", 7, npp[0]},
                               {"Болты", "1", "50", "10", 8, npp[1]},
                               {"Шайбы", "2", "5", "0", 0, npp[2]}});
    });
    return number;
  }
  int openLines(Long number) {
    int w = openForm(number, ui::request::Change, changeTitle(number, "расходный"));
    driver.chooseTab(w, "?SHEET1", 3);
    return w;
  }
};

TEST_F(StockLines, EachCommandRewritesTheLinesAndTheTotalsFollow) {
  struct Case {
    const char* name;
    const char* button;
    bool asks;
    std::vector<Long> npp;
    std::vector<std::string> after;
    const char* total;
  } cases[] = {
      {"ByName", "?SORT1", false, {1, 2, 3}, {"1 Болты", "2 Гвозди", "3 Шайбы"}, "101.00 руб."},
      {"ByQuantity", "?SORT2", false, {1, 2, 3}, {"1 Болты", "2 Шайбы", "3 Гвозди"}, "101.00 руб."},
      {"BySum", "?SORT3", false, {1, 2, 3}, {"1 Шайбы", "2 Гвозди", "3 Болты"}, "101.00 руб."},
      {"GapsAndRepeatsClosed", "?SORT0", false, {4, 9, 4}, {"1 Гвозди", "2 Шайбы", "3 Болты"}, "101.00 руб."},
      {"DeleteAll", "?DELALL", true, {1, 2, 3}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Long number = threeLines(c.npp);
    int w = openLines(number);
    driver.waitText(w, "?SHE:S1", "101.00 руб.");
    driver.waitText(w, "?LOC:K", "6.000");
    driver.press(w, c.button);
    if (c.asks) answer("Вопрос", Yes);
    driver.waitUntil([&] { return numbered(number) == c.after; });
    EXPECT_EQ(numbered(number), c.after);
    driver.waitText(w, "?SHE:S1", c.total);
    driver.press(w, "?OK");
    finish(w);
    EXPECT_EQ(stored(number).CALCREC, Long(c.after.size()));
  }
}

// A laptop's minus ("-" on a US or Russian layout, shifted on others)
// gives "Удалить все [-]" on the lines as the keypad's minus does, and the
// question is asked all the same: "Нет" keeps every line.
TEST_F(StockLines, TheMainKeyboardsMinusDeletesAllAfterTheQuestion) {
  for (int minus : {key::Minus, key::Shift | key::Minus}) {
    SCOPED_TRACE(minus);
    const Long number = threeLines();
    int w = openLines(number);
    ASSERT_TRUE(driver.waitUntil([&] { return rows(w, "?LIST").size() == 3; }));
    for (int button : {No, Yes}) {
      driver.key(w, minus, "?LIST");
      int q = driver.waitMessage("Вопрос");
      EXPECT_EQ(driver.messageText(q), " Удалить все позиции из содержания документа ?");
      driver.answer(q, button);
      driver.waitClosed(q);
      if (button == No) {
        EXPECT_EQ(numbered(number).size(), 3u);
      }
    }
    driver.waitText(w, "?SHE:S1", "");
    EXPECT_TRUE(numbered(number).empty());
    driver.press(w, "?OK");
    finish(w);
  }
}

// A header click sorts the document's own lines, never another's.
TEST_F(StockLines, AHeaderSortKeepsToTheDocument) {
  threeLines();
  const Long number = threeLines();
  int w = openLines(number);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(w, "?LIST").size() == 3; }));
  driver.clickHeader(w, "?LIST", 6);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?LIST").page.sortColumn == 6; }));
  const auto shown = rows(w, "?LIST");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0][1], "Шайбы");
  EXPECT_EQ(shown[2][1], "Болты");
  driver.waitText(w, "?SHE:S1", "101.00 руб.");
  driver.press(w, "?OK");
  finish(w);
}

TEST_F(StockLines, UnbindingLeavesEveryLineFreeText) {
  const Long number = threeLines();
  int w = openLines(number);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(w, "?LIST").size() == 3; }));
  EXPECT_EQ(rows(w, "?LIST")[0][1], "Гвозди");
  EXPECT_NE(driver.control(w, "?LIST").page.rows[0].cells[1].color, 0x0000ffu) << "not red: bound";
  EXPECT_EQ(driver.control(w, "?LIST").page.rows[2].cells[1].color, 0x0000ffu) << "red: free text";
  driver.press(w, "?DELTOVAR");
  answer("Вопрос", Yes);
  driver.waitUntil([&] { return driver.control(w, "?LIST").page.rows[0].cells[1].color == 0x0000ffu; });
  for (const SpisokRecord& l : linesOf(number)) EXPECT_EQ(l.TOVAR, 0);
  driver.press(w, "?CANCEL");
  finish(w);
}

TEST_F(StockLines, MovingSwapsNeighboursAndRefusesGapsAndRepeats) {
  const Long number = threeLines();
  int w = openLines(number);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(w, "?LIST").size() == 3; }));
  driver.chooseRow(w, "?LIST", 1);
  driver.press(w, "?UP");  // the first line stays first
  driver.chooseRow(w, "?LIST", 2);
  driver.press(w, "?UP");
  driver.waitUntil([&] { return numbered(number)[0] == "1 Болты"; });
  EXPECT_EQ(numbered(number), (std::vector<std::string>{"1 Болты", "2 Гвозди", "3 Шайбы"}));
  driver.chooseRow(w, "?LIST", 3);
  driver.key(w, key::Shift | key::Up, "?LIST");
  driver.waitUntil([&] { return numbered(number)[1] == "2 Шайбы"; });
  EXPECT_EQ(numbered(number), (std::vector<std::string>{"1 Болты", "2 Шайбы", "3 Гвозди"}));
  driver.press(w, "?OK");
  finish(w);

  struct Refusal {
    std::vector<Long> npp;
    const char* notice;
  } refusals[] = {
      {{1, 0, 3},
       " Операция перемещения строк выполняется\n только в полностью пронумерованном содержании !"},
      {{1, 2, 2},
       " Операция перемещения строк выполняется\n только если все строки содержания имеют\n уникальные "
       "номера !"}};
  for (const Refusal& r : refusals) {
    const Long other = threeLines(r.npp);
    int v = openLines(other);
    driver.press(v, "?DOWN");
    int m = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(m), r.notice);
    driver.answer(m, Ok);
    EXPECT_EQ(linesOf(other)[2].NPP, r.npp[2]);
    driver.press(v, "?OK");
    finish(v);
  }
}

TEST_F(StockLines, TheRecountBucketsEveryRateAndSkipsNegativeQuantities) {
  Long number = 0;
  onThread([&] {
    number = addDocument(1, {{"А", "1", "100", "20"},
                             {"Б", "1", "100", "18"},
                             {"В", "1", "100", "10"},
                             {"Г", "-1", "100", "0"},
                             {"Д", "1", "100", "5"}});
    // The stored totals are stale: the form counts them again.
    Shet().rec.S1 = 1;
    Shet().rec.CALCREC = 1;
    ASSERT_EQ(Shet().tryUpdate(), Status::Ok);
  });
  int w = openLines(number);
  driver.waitText(w, "?LOC:K", "4.000");
  driver.press(w, "?OK");
  answer("Вопрос", Yes);  // the 5 % line in no column of the books: saved all the same
  finish(w);
  const ShetRecord r = stored(number);
  EXPECT_EQ(Decimal(r.S1), 353);  // 120 + 118 + 110 - 100 + 105
  EXPECT_EQ(Decimal(r.S2), 200);
  EXPECT_EQ(Decimal(r.S3), 38);
  EXPECT_EQ(Decimal(r.S4), 100);
  EXPECT_EQ(Decimal(r.S5), 10);
  EXPECT_EQ(Decimal(r.S6), -100);
  EXPECT_EQ(r.CALCREC, 5);
}

TEST_F(StockLines, ACancelledChangeLeavesTheStoredTotalsTrue) {
  const Long number = threeLines();
  int w = openLines(number);
  driver.press(w, "?DELALL");
  answer("Вопрос", Yes);
  driver.waitText(w, "?SHE:S1", "");
  driver.press(w, "?CANCEL");
  answer("", Yes);
  finish(w);
  const ShetRecord r = stored(number);
  EXPECT_TRUE(Decimal(r.S1).isZero());
  EXPECT_EQ(r.CALCREC, 0);
}

TEST_F(StockLines, ACancelledNewDocumentLeavesNoLineBehind) {
  int w = openForm(0, ui::request::Insert, "Добавить приходный документ  (New)");
  const Long number = insertedNumber;
  driver.chooseTab(w, "?SHEET1", 3);
  driver.press(w, "?INSERT");
  int line = driver.waitWindow("Добавить позицию ?  (New)");
  driver.set(line, "?SPI:NAME", "Доска");
  driver.set(line, "?SPI:KOLVO", "2");
  driver.set(line, "?SPI:PRICE", "118");
  driver.press(line, "?OK");
  driver.waitClosed(line);
  driver.waitText(w, "?SHE:S1", "236.00 руб.");
  EXPECT_EQ(linesOf(number).size(), 1u);
  driver.press(w, "?CANCEL");
  answer("", Yes);
  finish(w);
  EXPECT_FALSE(exists(number));
  EXPECT_TRUE(linesOf(number).empty());
}

TEST_F(StockLines, AValueOutgrowingItsFieldIsRefusedAndNothingIsStored) {
  const Long number = threeLines();
  int w = openLines(number);
  driver.press(w, "?CHANGE");
  int line = driver.waitWindow("Изменить позицию ?  (№ " + std::to_string(stored(number).NOMER) +
                               " от 5.03.2007 г.)");
  driver.set(line, "?SPI:KOLVO", "99999999");
  driver.set(line, "?SPI:PRICE", "99999999999");
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " Значение 9999999899900000001.00 не помещается в поле \"Сумма\" !");
  driver.answer(m, Ok);
  driver.waitValue(line, "?SPI:PRICE", "10.0000");
  EXPECT_EQ(driver.value(line, "?SPI:KOLVO"), "99999999.000");
  driver.set(line, "?SPI:KOLVO", "4");
  driver.press(line, "?OK");
  driver.waitClosed(line);
  driver.waitText(w, "?SHE:S1", "113.00 руб.");
  driver.press(w, "?OK");
  finish(w);
  EXPECT_EQ(Decimal(linesOf(number)[0].VSEGONDS), 48);
  EXPECT_EQ(Decimal(stored(number).S1), 113);
}

}  // namespace
