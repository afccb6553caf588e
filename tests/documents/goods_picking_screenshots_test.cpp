// Pictures of the goods picking list with picks in its title and of the
// picked item form with its stock question, as Qt draws them (offscreen),
// saved into the build folder under screenshots/ for review. The test
// checks that each window opens, draws and closes on Qt; beside it, where
// the keyboard goes once the stock question is answered.
#include <QApplication>

#include "core/tables.h"
#include "documents/goods_picking.h"
#include "platform/ui/procedure.h"
#include "platform/ui/qt/list.h"
#include "tests/documents/document_screenshots.h"

namespace {

constexpr const char* kTitle = "Выписка товаров по текущему виду цены";

class GoodsPickingScreenshots : public DocumentScreenshots {
 protected:
  GoodsPickingScreenshots() : DocumentScreenshots("goods-picking-screenshots") {}

  // Goods of a small shop, a retail price kind, the settings demanding
  // stock, and an issue with one line.
  Long addWorld() {
    auto& set = ::SetUp();
    set.clear();
    set.rec.CURRENTX = 1;
    set.rec.SETPRICE = 1;
    set.rec.SETKOLVO = 0;
    set.rec.REQOST = 1;
    EXPECT_EQ(set.tryInsert(), Status::Ok);
    auto& kind = VidPrice();
    kind.clear();
    kind.rec.NAME = "Розничная цена";
    kind.rec.FORMULA = "Round( P * 1.25 , 0.1)";
    EXPECT_EQ(kind.addNumbered(), Status::Ok);
    kind.clear();
    kind.rec.NAME = "Оптовая цена";
    kind.rec.FORMULA = "P * 1.1";
    EXPECT_EQ(kind.addNumbered(), Status::Ok);
    auto& unit = Ediniza();
    unit.clear();
    unit.rec.NAME = "шт";
    unit.rec.FULLNAME = "Штука";
    EXPECT_EQ(unit.addNumbered(), Status::Ok);
    struct G {
      const char *name, *article, *stock, *reserve, *price;
      Byte service, mark;
    } goods[] = {{"Болт М6х20 оцинкованный", "Б-0620", "1250", "100", "1.85", 0, 1},
                 {"Гайка М6 оцинкованная", "Г-06", "0", "0", "0.95", 0, 0},
                 {"Доставка по городу", "", "0", "0", "500", 1, 0},
                 {"Дюбель 6х40 нейлон", "Д-0640", "-15", "0", "0.70", 0, 0},
                 {"Саморез по дереву 4,2х51", "С-4251", "3400", "0", "0.42", 0, 0},
                 {"Шайба 6 плоская", "Ш-06", "780", "30", "0.25", 0, 0}};
    for (const G& g : goods) {
      auto& t = Tovar();
      t.clear();
      t.rec.NAME = g.name;
      t.rec.ARTICUL = g.article;
      t.rec.ED = unit.rec.NUMBER;
      t.rec.KOLVO = *Decimal::parse(g.stock);
      t.rec.REZERV = *Decimal::parse(g.reserve);
      t.rec.PRICE = *Decimal::parse(g.price);
      t.rec.VALUTA = 2;
      t.rec.CALC = 3;
      t.rec.NDS = 20;
      t.rec.USLUGA = g.service;
      t.rec.MARK = g.mark;
      EXPECT_EQ(t.addNumbered(), Status::Ok);
    }
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = 1;
    shet.rec.YEAR = 2007;
    shet.rec.DATEX = Date::fromYmd(2007, 11, 5);
    EXPECT_EQ(shet.addNumbered(), Status::Ok);
    return shet.rec.NUMBER;
  }
};

TEST_F(GoodsPickingScreenshots, ThePickingListWithPicksAndTheStockQuestion) {
  const Long number = addWorld();
  int t = startThread([number] {
    Shet().clear();
    Shet().rec.NUMBER = number;
    ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
    Byte reload = 0, remember = 0;
    Long kind = 1;
    Decimal remembered;
    Browse_TLoad(reload, kind, remember, remembered);
  });
  int w = driver.waitWindow(kTitle);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.rows.size() == 6; }));
  shoot("browse_tload_empty", w);

  auto pick = [&](int row, const char* quantity, const char* title) {
    driver.chooseRow(w, "?BROWSE:1", row);
    driver.press(w, "?CHANGE");
    int f = driver.waitWindow("Выписать товар (услугу) ?");
    driver.set(f, "?LOC:SKOLVO", quantity);
    driver.press(f, "?OK");
    driver.waitClosed(f);
    ASSERT_TRUE(driver.waitUntil([&] { return driver.window(w).title.find(title) != std::string::npos; }));
  };
  pick(1, "200", "Позиций: 1");
  pick(5, "500", "Позиций: 2");
  driver.chooseRow(w, "?BROWSE:1", 6);
  driver.press(w, "?CHANGE");
  int f = driver.waitWindow("Выписать товар (услугу) ?");
  driver.set(f, "?LOC:SKOLVO", "800");
  driver.press(f, "?LOC:FK");
  shoot("form_spisokf", f);
  driver.press(f, "?OK");
  int q = driver.waitMessage("Внимание !!!");
  shoot("form_spisokf_question", q);
  driver.answer(q, ui::button::Yes);
  driver.waitClosed(f);
  ASSERT_TRUE(
      driver.waitUntil([&] { return driver.window(w).title.find("Позиций: 3") != std::string::npos; }));
  shoot("browse_tload_picked", w);
  driver.closeBox(w);
  driver.waitClosed(w);
  ASSERT_TRUE(ended(t));
}

// The stock question answered with a click, either way, hands the keyboard
// back to the picking list the item was picked from (Enter there), where
// the user goes on to the next item, and not to a field of the window.
TEST_F(GoodsPickingScreenshots, AStockQuestionAnsweredLeavesTheKeyboardInTheList) {
  const Long number = addWorld();
  for (int answer : {ui::button::Yes, ui::button::No}) {
    SCOPED_TRACE(answer == ui::button::Yes ? "Да" : "Нет");
    int t = startThread([number] {
      Shet().clear();
      Shet().rec.NUMBER = number;
      ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
      Byte reload = 0, remember = 0;
      Long kind = 1;
      Decimal remembered;
      Browse_TLoad(reload, kind, remember, remembered);
    });
    int w = driver.waitWindow(kTitle);
    ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.rows.size() == 6; }));
    driver.focus(w, "?BROWSE:1");
    driver.activateRow(w, "?BROWSE:1", 6);
    int f = driver.waitWindow("Выписать товар (услугу) ?");
    driver.set(f, "?LOC:SKOLVO", "800");
    driver.press(f, "?OK");
    driver.answer(driver.waitMessage("Внимание !!!"), answer);
    driver.waitClosed(f);
    ASSERT_TRUE(
        driver.waitUntil([&] { return driver.window(w).title.find("Позиций: 1") != std::string::npos; }));
    auto* list = backend->widget(w) ? backend->widget(w)->findChild<ui::ListWidget*>() : nullptr;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(driver.waitUntil([&] {
      QWidget* focus = QApplication::focusWidget();
      return focus && (focus == list || list->isAncestorOf(focus));
    })) << "the keyboard is in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(driver.focused(w), driver.control(w, "?BROWSE:1").id);
    driver.closeBox(w);
    driver.waitClosed(w);
    ASSERT_TRUE(ended(t));
  }
}

}  // namespace
