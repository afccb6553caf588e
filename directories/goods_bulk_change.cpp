/*
 * Collects the wanted changes in a Change through the window's controls and writes nothing until
 * the yes button is accepted. That handler then opens a transaction, reads the current rate and
 * walks the goods by number, passing each item through FilterTovar and apply before updating it.
 * The walk uses the shared Tovar buffer, so the record found there is saved before it and put back
 * after it. A failed update or commit undoes the whole change, and the window closes either way.
 */
#include "directories/goods_bulk_change.h"

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "directories/bulk_run.h"
#include "directories/goods_filter.h"
#include "directories/price_calc.h"
#include "directories/rates.h"
#include "platform/store/transaction.h"
#include "platform/ui/procedure.h"
#include "platform/ui/table_items.h"

namespace {

constexpr int kPercentPlaces = 6;

// What the window asks, as the walk applies it.
struct Change {
  // The defaults stand for keep, so a choice the user leaves alone carries no new value into
  // apply.
  Byte valuta = 0;  // 0 keep, 1 conventional units, 2 roubles
  Byte setPrice = 0;
  Decimal price = {};
  Byte calc = 1;        // 1 keep
  Byte fn = 1, fs = 1;  // 1 keep, 2 set, 3 change by a percentage
  Decimal markup = {}, discount = {};
  Byte setWarranty = 0, setCategory = 0, setVat = 0, setDeclaration = 0;
  Long warranty = 0, category = 0;
  Decimal vat = {};
  std::string declaration = {};
};

// A markup or discount set, or changed by a percentage of itself; never
// below 0.
Decimal share(const Decimal& now, Byte how, const Decimal& value) {
  Decimal out = now;
  if (how == 2) out = value;
  // Changing 20 by 10 gives 20 + 20 * 10 / 100 = 22; changing it by -150 gives -10, which the last
  // line raises to 0. A share of 0 stays 0 whatever the percentage. The division carries 12 places
  // so that the rounding to 6 falls on the sum.
  if (how == 3) out = (now + Decimal::divide(now * value, 100, kPercentPlaces + 6)).rounded(kPercentPlaces);
  return out.sign() < 0 ? Decimal(0) : out;
}

// Conventional-unit prices to 0.0001 as the goods card holds them: to the
// price unit, an item moved to them kept 100.00 as 3.27, 100.06 in roubles.
void apply(TovarRecord& t, const Change& c, const Decimal& rate, int places) {
  if (c.valuta != 0) {
    if (c.setPrice) {
      t.VALUTA = c.valuta;
      // The typed price is in the chosen currency and is stored as typed; the other currency's
      // price is derived from it, so the two agree at this rate.
      if (c.valuta == 1) {
        t.PRICE_UE = c.price;
        t.PRICE = PriceInRoubles(t.PRICE_UE.value(), rate, places);
      } else {
        t.PRICE = c.price;
        // At a rate of 30.6, 100.00 roubles become 3.2680 units with four places kept, and 3.2680
        // * 30.6 returns to 100.00 at two places.
        t.PRICE_UE = PriceInUnits(t.PRICE, rate);
      }
    } else {
      // The item keeps its value and holds it in the new currency.
      if (t.VALUTA == 1) t.PRICE = PriceInRoubles(t.PRICE_UE.value(), rate, places);
      else if (t.VALUTA == 2) t.PRICE_UE = PriceInUnits(t.PRICE, rate);
      // Set last, because the two tests above need the old currency to tell which price is the
      // held one. Set earlier, an item moving from roubles to units would have its rouble price
      // overwritten from the unit price.
      t.VALUTA = c.valuta;
    }
  }
  if (c.calc > 1) t.CALC = c.calc;
  t.NAZENKA = share(t.NAZENKA, c.fn, c.markup);
  t.SCIDKA = share(t.SCIDKA, c.fs, c.discount);
  // The box decides, not the value: a ticked box writes even a zero or an empty text, which is how
  // a field is cleared for the whole selection.
  if (c.setVat) t.NDS = c.vat;
  if (c.setCategory) t.NGPRICE = c.category;
  if (c.setWarranty) t.GARANT = c.warranty;
  if (c.setDeclaration) t.TD = c.declaration;
}

}  // namespace

void Ask_Tovar(Byte& refresh, const std::string& par1, const std::string& par2) {
  ui::takeRequest();
  auto& tovar = Tovar();
  RelationsOpen rateOpen(Cuue().relations()), warrantyOpen(Garant().relations());
  TableOpen tovarOpen(tovar), setUpOpen(SetUp());
  LoadSetUp();
  const SetUpRecord& s = SetUp().rec;
  const int places = PricePlaces(s.SETPRICE);
  // The picture shows two decimals for SETPRICE 1, three for 2 and four for any other value.
  const char* pricePicture = s.SETPRICE == 1 ? "n-18.2" : s.SETPRICE == 2 ? "n-18.3" : "n-18.4";

  Change c;
  // The rate from the settings is just the entry's starting value; it reaches the goods when its
  // box is ticked.
  c.vat = s.NDS;
  Text<30> declaration;

  ui::WindowController w("Изменить параметры всех видимых в списке товаров ?", {.procedure = "Ask_Tovar",
                                                                                .icon = "package-x-generic",
                                                                                .help = "Browse_Tovar.htm",
                                                                                .dialog = true,
                                                                                .resizable = false});
  auto& top = w.row();
  auto& left = top.column();
  auto& currency = left.options(" Валюта и цена ", &c.valuta, {.name = "?LOC:VALUTA"});
  currency.radio("Не изменять", "0", {.name = "?LOC:VALUTA:RADIO1"});
  currency.radio("УЕ", "1", {.name = "?LOC:VALUTA:RADIO2"});
  currency.radio("Рубли", "2", {.name = "?LOC:VALUTA:RADIO3"});
  auto& priceLine = left.row();
  auto& setPrice = priceLine.check("Цена", &c.setPrice, {.name = "?LOC:FP"});
  auto& price = priceLine.entry(&c.price, pricePicture, {.name = "?LOC:PP", .width = 70});
  auto& calc = top.options(" Вид расчета НДС ", &c.calc, {.name = "?LOC:CALC"});
  calc.radio("Не изменять", "1", {.name = "?LOC:CALC:RADIO1"});
  calc.radio("Сверху от цены", "2", {.name = "?LOC:CALC:RADIO2"});
  calc.radio("В т.ч. в цене", "3", {.name = "?LOC:CALC:RADIO3"});
  calc.radio("В т.ч. в сумме", "4", {.name = "?LOC:CALC:RADIO4"});

  auto& shares = w.row();
  auto& markupColumn = shares.column();
  auto& markup = markupColumn.options(" &Наценка ", &c.fn, {.name = "?LOC:FN"});
  markup.radio("Не изменять", "1", {.name = "?LOC:FN:RADIO1"});
  markup.radio("Установить", "2", {.name = "?LOC:FN:RADIO2"});
  markup.radio("Изменить на", "3", {.name = "?LOC:FN:RADIO3"});
  markupColumn.entry(&c.markup, "n-_17.6~ %~b", {.name = "?LOC:P1", .width = 70});
  auto& discountColumn = shares.column();
  auto& discount = discountColumn.options(" &Скидка ", &c.fs, {.name = "?LOC:FS"});
  discount.radio("Не изменять", "1", {.name = "?LOC:FS:RADIO1"});
  discount.radio("Установить", "2", {.name = "?LOC:FS:RADIO2"});
  discount.radio("Изменить на", "3", {.name = "?LOC:FS:RADIO3"});
  discountColumn.entry(&c.discount, "n-_17.6~ %~b", {.name = "?LOC:P2", .width = 70});

  auto& more = w.grid();
  auto& warrantyLine = more.line("");
  auto& setWarranty = warrantyLine.check("Гарантия", &c.setWarranty, {.name = "?LOC:FG"});
  auto& warranty = warrantyLine.dropList(
      &c.warranty,
      ui::tableItems(Garant(),
                     {.key = GAR::BY_NAME, .text = GAR::NAME, .value = GAR::NUMBER, .text2 = GAR::DAYS}),
      {.name = "?LOC:NG", .width = 120});
  auto& categoryLine = more.line("");
  auto& setCategory = categoryLine.check("Ценовая категория", &c.setCategory, {.name = "?LOC:FZK"});
  auto& category = categoryLine.entry(&c.category, "n_10b", {.name = "?LOC:NZK", .width = 50});
  auto& vatLine = more.line("");
  auto& setVat = vatLine.check("Ставка НДС", &c.setVat, {.name = "?LOC:FNDS"});
  auto& vat = vatLine.entry(&c.vat, "n_5~ %~", {.name = "?LOC:PNDS", .width = 50});
  auto& declarationLine = more.line("");
  auto& setDeclaration = declarationLine.check("№ ГТД", &c.setDeclaration, {.name = "?LOC:FT"});
  auto& declarationEntry = declarationLine.entry(&declaration, "s30", {.name = "?LOC:NT", .width = 120});
  BulkRun run(w);

  // The price needs both a currency and its own box. Going back to keeping the currency disables
  // both controls but leaves setPrice as it was, which does no harm because apply looks at the
  // price only under a chosen currency.
  auto enablePrice = [&] {
    setPrice.enable(c.valuta != 0);
    price.enable(c.valuta != 0 && c.setPrice != 0);
  };
  struct Pair {
    ui::Control& box;
    ui::Control& field;
    // A reference to the flag inside c, so the handlers read its present value and not the one at
    // opening.
    const Byte& on;
  };
  const Pair pairs[] = {{setWarranty, warranty, c.setWarranty},
                        {setCategory, category, c.setCategory},
                        {setVat, vat, c.setVat},
                        {setDeclaration, declarationEntry, c.setDeclaration}};
  enablePrice();
  for (const Pair& p : pairs) {
    p.field.enable(p.on != 0);
    // The handler refers to an element of pairs, so the array has to live until the window's run
    // returns; as a local of this function it does.
    w.onAccepted(p.box, [&p, &w] {
      p.field.enable(p.on != 0);
      w.display();
    });
  }
  w.onAccepted(currency, enablePrice);
  w.onNewSelection(currency, enablePrice);
  w.onAccepted(setPrice, enablePrice);

  w.onAccepted(run.yes(), [&] {
    c.declaration = declaration.str();
    // The total is the whole table because the walk steps once for each record, before the filter
    // is asked.
    run.start(tovar.file().records());
    // Called on the spot, so that its early returns leave just the writing: the refresh flag is
    // flipped and the window closed after a failure too.
    [&] {
      Transaction tx({&tovar.file()}, kBulkWait);
      if (!tx.started()) return Tell(NoAccessText());
      // The rate as it stands now: prices converted at one that could not
      // be read would all come out 0.
      if (const Status read = LoadCursUE(); read != Status::Ok && read != Status::NotFound) {
        tx.rollback();
        return Tell(kFailed);
      }
      const Decimal rate = CorrectedRate(Cuue().rec);
      const TovarRecord kept = tovar.rec;
      tovar.clear();
      const bool failed = !WalkForUpdate(tovar, TOV::BY_NUMBER, [&] {
        run.step();
        // Returning true passes over an item outside the selection and lets the walk go on.
        if (!FilterTovar(par1, par2)) return true;
        apply(tovar.rec, c, rate, places);
        return tovar.tryUpdate() == Status::Ok;
      });
      // Put back before the outcome is tested, so the caller finds its record in the buffer after
      // a failure as well.
      tovar.rec = kept;
      // After a failed walk the commit is not tried, and the rollback takes back the items already
      // updated.
      if (failed || tx.commit() != Status::Ok) {
        tx.rollback();
        Tell(kFailed);
      }
    }();
    ToggleFlag(refresh);
    w.close();
  });
  w.run();
}
