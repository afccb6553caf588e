// The picked item form: the stock question of an issue, a negative free
// stock, the packagings, and the remembered quantity from pick to pick.
#include "documents/packaging_choice.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/goods_picking_fixture.h"

namespace {

using ui::button::No;
using ui::button::Yes;

class PickedItemForm : public GoodsPicking {
 protected:
  // Form_SpisokF on goods item `goods` for a document of `direction`, as
  // the picking list calls it; its answers land in the statics.
  int openItem(Long goods, Byte direction, const char* quantity = "0", const char* price = "10") {
    quantityOut = *Decimal::parse(quantity);
    priceOut = *Decimal::parse(price);
    return open(
        [goods, direction] {
          Shet().clear();
          Shet().rec.ACTIONX = direction;
          Tovar().clear();
          Tovar().rec.NUMBER = goods;
          ASSERT_EQ(Tovar().tryFetch(TOV::BY_NUMBER), Status::Ok);
          Form_SpisokF(quantityOut, priceOut, remember, remembered);
        },
        ui::request::Change, kItemTitle);
  }
  void settings(Byte reqost, Byte setKolvo = 0) {
    onThread([&] {
      auto& set = ::SetUp();
      set.clear();
      set.rec.CURRENTX = 1;
      ASSERT_EQ(set.tryFetch(SET::BY_CURRENT), Status::Ok);
      set.rec.REQOST = reqost;
      set.rec.SETKOLVO = setKolvo;
      ASSERT_EQ(set.tryUpdate(), Status::Ok);
    });
  }

  inline static Decimal quantityOut, priceOut;
};

TEST_F(PickedItemForm, AnIssueOverTheFreeStockOfGoodsAsksWhenTheSettingsDemand) {
  struct Case {
    const char* name;
    Byte direction, reqost, service;
    const char *stock, *reserve, *quantity;
    int answer;  // 0: no question wanted
    const char* result;
  } cases[] = {
      {"YesTakesTheFreeStock", 1, 1, 0, "7", "2", "8", Yes, "5.000"},
      {"NoKeepsTheQuantity", 1, 1, 0, "7", "2", "8", No, "8.000"},
      {"WithinTheFreeStock", 1, 1, 0, "7", "2", "5", 0, "5.000"},
      {"Receipt", 2, 1, 0, "7", "2", "8", 0, "8.000"},
      {"Service", 1, 1, 1, "0", "0", "8", 0, "8.000"},
      {"NotDemanded", 1, 0, 0, "7", "2", "8", 0, "8.000"},
      {"NegativeFreeStockBecomesNothing", 1, 1, 0, "3", "5", "8", Yes, "0.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings(c.reqost);
    const Long goods =
        addGoods({.name = c.name, .stock = c.stock, .reserve = c.reserve, .service = c.service});
    int f = openItem(goods, c.direction);
    driver.set(f, "?LOC:SKOLVO", c.quantity);
    driver.waitText(f, "?LOC:SUMMA", std::string(c.quantity) + "0.00 руб.");
    driver.press(f, "?OK");
    if (c.answer) {
      int q = driver.waitMessage("Внимание !!!");
      EXPECT_EQ(driver.messageText(q),
                " Выписываемое количество товара \n превышает текущий остаток на складе.\n\n"
                " Уменьшить выписку до фактического остатка ?\n");
      EXPECT_EQ(driver.window(q).messageIcon, "question");
      driver.answer(q, c.answer);
    }
    driver.waitClosed(f);
    ASSERT_TRUE(driver.waitUntil([] { return liveThreadCount() == 0; }));
    EXPECT_EQ(response(), ui::response::Completed);
    EXPECT_EQ(quantityOut.toString(), c.result);
  }
}

TEST_F(PickedItemForm, TheFormShowsTheItemAndItsFreeStockAndReserve) {
  const Long goods = addGoods({.name = "Болты М6", .stock = "7", .reserve = "2", .article = "Б-6"});
  int f = openItem(goods, 1, "0", "12.5");
  EXPECT_EQ(driver.text(f, "?TOV:NAME"), "Болты М6");
  EXPECT_EQ(driver.text(f, "?TOV:ARTICUL"), "Б-6");
  EXPECT_EQ(driver.text(f, "?LOC:S1"), "5.000");
  EXPECT_EQ(driver.text(f, "?LOC:S2"), "2.000");
  EXPECT_EQ(driver.value(f, "?LOC:SPRICE"), "12.50");
  driver.set(f, "?LOC:SKOLVO", "3");
  driver.waitText(f, "?LOC:SUMMA", "37.50 руб.");
  close(f);
  EXPECT_EQ(response(), ui::response::Cancelled);
}

TEST_F(PickedItemForm, APackagingMultipliesTheQuantity) {
  struct Case {
    const char* name;
    std::vector<const char*> packagings;
    Byte setKolvo;
    const char* quantity;
    int choose;  // the row chosen in the packaging list; 0 cancels it, -1 no list
    const char* result;
  } cases[] = {
      {"OneOfNothing", {"12"}, 0, "0", -1, "12.000"},
      {"OneTimesTwo", {"12"}, 0, "2", -1, "24.000"},
      {"OneToTheStep", {"0.4"}, 1, "3", -1, "1"},
      {"SeveralChosen", {"6", "24"}, 0, "2", 2, "48.000"},
      {"SeveralCancelled", {"6", "24"}, 0, "2", 0, "2.000"},
      {"NoneCancelled", {}, 0, "2", 0, "2.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings(0, c.setKolvo);
    const Long goods = addGoods({.name = c.name, .packagings = c.packagings});
    int f = openItem(goods, 2, c.quantity, "15.5");
    if (c.setKolvo == 1) driver.waitValue(f, "?LOC:SKOLVO", c.quantity);
    driver.press(f, "?PACK");
    if (c.choose >= 0) {
      int list = driver.waitWindow("Укажите фасовку");
      driver.waitUntil([&] { return rows(list).size() == c.packagings.size(); });
      const auto shown = rows(list);
      ASSERT_EQ(shown.size(), c.packagings.size());
      if (c.packagings.size() == 2) {
        EXPECT_EQ(shown[0][2], "93.00");
        EXPECT_EQ(shown[1][2], "372.00");
      }
      if (c.choose) {
        driver.chooseRow(list, "?BROWSE:1", c.choose);
        driver.press(list, "?SELECT");
      } else {
        driver.closeBox(list);
      }
      driver.waitClosed(list);
    }
    driver.waitValue(f, "?LOC:SKOLVO", c.result);
    close(f);
  }
}

TEST_F(PickedItemForm, TheKeypadsMultiplyKeyTakesThePackaging) {
  const Long goods = addGoods({.name = "Болты", .packagings = {"10"}});
  int f = openItem(goods, 2);
  driver.set(f, "?LOC:SKOLVO", "3");
  driver.key(f, key::Keypad | key::Asterisk, "?LOC:SKOLVO");
  driver.waitValue(f, "?LOC:SKOLVO", "30.000");
  close(f);
}

// The remembered quantity lives in the document form and passes through
// the picking list to each pick.
TEST_F(PickedItemForm, TheRememberedQuantityStartsEachNewPick) {
  addGoods({.name = "Анкеры"});
  addGoods({.name = "Болты"});
  addGoods({.name = "Винты"});
  const Long number = issueWith({}, 2);
  int w = openPicking(number, 3);
  auto openRow = [&](int row) {
    driver.activateRow(w, "?BROWSE:1", row);
    return driver.waitWindow(kItemTitle);
  };
  // Ticked and cancelled: the quantity is remembered all the same.
  int f = openRow(1);
  EXPECT_EQ(driver.value(f, "?LOC:SKOLVO"), "0.000");
  driver.press(f, "?LOC:FK");
  driver.set(f, "?LOC:SKOLVO", "4");
  driver.press(f, "?CANCEL");
  driver.waitClosed(f);
  f = openRow(2);
  EXPECT_EQ(driver.value(f, "?LOC:SKOLVO"), "4.000");
  EXPECT_EQ(driver.value(f, "?LOC:FK"), "1");
  driver.set(f, "?LOC:SKOLVO", "7");
  driver.press(f, "?OK");
  driver.waitClosed(f);
  f = openRow(3);
  EXPECT_EQ(driver.value(f, "?LOC:SKOLVO"), "7.000");
  driver.set(f, "?LOC:SKOLVO", "9");
  driver.press(f, "?OK");
  driver.waitClosed(f);
  // A picked item keeps its own quantity.
  f = openRow(2);
  EXPECT_EQ(driver.value(f, "?LOC:SKOLVO"), "7.000");
  driver.press(f, "?CANCEL");
  driver.waitClosed(f);
  // Unticked: the next new pick starts from nothing.
  f = openRow(1);
  EXPECT_EQ(driver.value(f, "?LOC:SKOLVO"), "7.000");
  driver.press(f, "?LOC:FK");
  driver.press(f, "?CANCEL");
  driver.waitClosed(f);
  f = openRow(1);
  EXPECT_EQ(driver.value(f, "?LOC:SKOLVO"), "0.000");
  driver.press(f, "?CANCEL");
  driver.waitClosed(f);
  close(w);
  EXPECT_EQ(remember, 0);
  EXPECT_EQ(remembered, 7);
}

}  // namespace
