#pragma once
// The goods picking list and its picked item form on the headless back end,
// as the lines tab of the stock document form calls them: goods with stock,
// reserve, prices and packagings, price kinds, and a document with lines.

#include <string>
#include <vector>

#include "documents/goods_picking.h"
#include "documents/picked_item_form.h"
#include "tests/documents/stock_form_fixture.h"

class GoodsPicking : public StockForm {
 protected:
  static constexpr const char* kTitle = "Выписка товаров по текущему виду цены";
  static constexpr const char* kItemTitle = "Выписать товар (услугу) ?";

  void SetUp() override {
    StockForm::SetUp();
    reload = remember = 0;
    remembered = Decimal(0);
    kind = 0;
    onThread([this] { unit = addUnit("шт", "Штука"); });
  }

  struct Goods {
    std::string name;
    const char *stock = "10", *reserve = "0", *price = "10";
    Byte calc = 3;
    const char* rate = "18";
    Byte service = 0;
    std::vector<const char*> packagings = {};
    std::string article = {};
  };
  Long addGoods(const Goods& g) {
    Long number = 0;
    onThread([&] {
      auto& t = Tovar();
      t.clear();
      t.rec.NAME = g.name;
      t.rec.ARTICUL = g.article;
      t.rec.ED = unit;
      t.rec.KOLVO = *Decimal::parse(g.stock);
      t.rec.REZERV = *Decimal::parse(g.reserve);
      t.rec.PRICE = *Decimal::parse(g.price);
      t.rec.VALUTA = 2;
      t.rec.CALC = g.calc;
      t.rec.NDS = *Decimal::parse(g.rate);
      t.rec.USLUGA = g.service;
      t.rec.COUNTRY = "Россия";
      ASSERT_EQ(t.addNumbered(), Status::Ok);
      number = t.rec.NUMBER;
      for (const char* coeff : g.packagings) {
        auto& p = Packaging();
        p.clear();
        p.rec.TOVAR = number;
        p.rec.EDINIZA = unit;
        p.rec.COEFF = *Decimal::parse(coeff);
        ASSERT_EQ(p.tryInsert(), Status::Ok);
      }
    });
    return number;
  }
  static Long addUnit(const char* name, const char* full) {
    auto& e = Ediniza();
    e.clear();
    e.rec.NAME = name;
    e.rec.FULLNAME = full;
    EXPECT_EQ(e.addNumbered(), Status::Ok);
    return e.rec.NUMBER;
  }
  Long addKind(const char* name, const char* formula) {
    Long number = 0;
    onThread([&] {
      auto& v = VidPrice();
      v.clear();
      v.rec.NAME = name;
      v.rec.FORMULA = formula;
      ASSERT_EQ(v.addNumbered(), Status::Ok);
      number = v.rec.PRIORITET;
    });
    return number;
  }
  Long issueWith(const std::vector<Line>& lines, Byte direction = 1) {
    Long number = 0;
    onThread([&] { number = addDocument(direction, lines); });
    return number;
  }

  // Browse_TLoad as the lines tab calls it, on the stored document, once
  // its first page shows `shown` rows.
  int openPicking(Long number, size_t shown, int request = 0) {
    const int w = open(
        [number, request] {
          Shet().clear();
          Shet().rec.NUMBER = number;
          ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
          PendingRequest = Byte(request);
          Browse_TLoad(reload, kind, remember, remembered);
        },
        request, kTitle);
    EXPECT_TRUE(driver.waitUntil([&] { return rows(w).size() == shown; })) << rows(w).size() << " rows";
    return w;
  }

  // Picks row `row` with a quantity (and a price, when given) through the
  // picked item form.
  void pick(int w, int row, const char* quantity, const char* price = nullptr) {
    driver.activateRow(w, "?BROWSE:1", row);
    int f = driver.waitWindow(kItemTitle);
    driver.set(f, "?LOC:SKOLVO", quantity);
    if (price) driver.set(f, "?LOC:SPRICE", price);
    driver.press(f, "?OK");
    driver.waitClosed(f);
  }
  std::string titleWith(const char* positions, const char* total) {
    return std::string(kTitle) + " -> (Позиций: " + positions + " на сумму " + total + " руб.)";
  }
  void waitTitle(int w, const std::string& title) {
    EXPECT_TRUE(driver.waitUntil([&] { return driver.window(w).title == title; }))
        << driver.window(w).title << " instead of " << title;
  }
  // The rows' cells of one column (0-based).
  std::vector<std::string> column(int w, int c) {
    std::vector<std::string> out;
    for (const auto& r : rows(w)) out.push_back(r[size_t(c)]);
    return out;
  }

  Long unit = 0;
  inline static Byte reload = 0, remember = 0;
  inline static Decimal remembered;
  inline static Long kind = 0;
};
