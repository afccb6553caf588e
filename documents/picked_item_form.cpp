/*
 * Runs a modal dialog on one goods item, with local copies of the quantity, price and remember
 * flag bound to its fields by address. An idle handler keeps the sum in step with them, and the
 * button handlers change the copies and the response before closing the window. When the window
 * has run, the copies go back into the caller's variables. The setup must be loaded first, because
 * it decides the decimal places of both numbers and whether the stock is checked.
 */
#include "documents/picked_item_form.h"

#include <string>

#include "core/load_setup.h"
#include "core/tables.h"
#include "directories/price_calc.h"
#include "documents/packaging_choice.h"
#include "documents/rules/quantity_text.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"
#include "platform/ui/window_controller.h"

namespace {

// One constant serves both to register the key and to recognise it in the alert handler, so the
// two cannot drift apart.
constexpr int kMultiply = key::Keypad | key::Asterisk;

// Settings 1, 2 and 3 show 0, 1 and 2 decimals, and any other value shows 3. The value itself is
// rescaled separately with QuantityPlaces.
std::string quantityPicture(Byte setKolvo) {
  switch (setKolvo) {
    case 1: return "n15b";
    case 2: return "n15.1b";
    case 3: return "n15.2b";
    default: return "n15.3b";
  }
}

// Setting 1 shows two decimals, 2 shows three, and any other value four.
std::string pricePicture(Byte setPrice) {
  switch (setPrice) {
    case 1: return "n-22.2b";
    case 2: return "n-22.3b";
    default: return "n-22.4b";
  }
}

}  // namespace

void Form_SpisokF(Decimal& quantity, Decimal& price, Byte& remember, Decimal& remembered) {
  const int request = ui::takeRequest();
  const bool viewing = request == ui::request::View;
  RelationsOpen ratesOpen(Cuue().relations()), packagingOpen(Packaging().relations());
  TableOpen documentsOpen(Shet()), goodsOpen(Tovar()), setupOpen(SetUp());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  const TovarRecord& t = Tovar().rec;
  const int qPlaces = QuantityPlaces(set.SETKOLVO);

  // The window edits these copies, so the caller's variables stay untouched until the end.
  Decimal skolvo = quantity, sprice = price, summa;
  Byte fk = remember;
  // With 5 remembered, a quantity of 0 starts as 5 while a quantity of 2 stays 2.
  if (fk && skolvo.isZero()) skolvo = remembered;
  // Rescaling comes after the substitution, since the remembered quantity is kept with three
  // decimals.
  skolvo = skolvo.withScale(qPlaces);
  sprice = sprice.withScale(PricePlaces(set.SETPRICE));
  // With 10 in stock and 3 reserved, 7 are free; reserves above the stock make this negative.
  const Decimal freeStock = Decimal(t.KOLVO) - Decimal(t.REZERV);
  std::string s1 = FormatKolvo(1, freeStock), s2 = FormatKolvo(1, t.REZERV);
  std::string name = t.NAME.str(), article = t.ARTICUL.str();
  // 1.25 at 3.33 is 4.1625, shown as 4.16.
  auto recount = [&] { summa = (skolvo * sprice).rounded(2); };
  recount();
  // Only the OK handler changes this, so closing in another way counts as cancelled.
  int response = ui::response::Cancelled;

  ui::WindowController w("Выписать товар (услугу) ?", {.procedure = "Form_SpisokF",
                                                       .icon = "list-add",
                                                       .help = "BrowseSclad.htm",
                                                       .dialog = true,
                                                       .focusHighlighter = true});
  auto& sheet = w.sheet({}, {.name = "?SHEET1"});
  auto& g = sheet.tab("&Укажите количество и цену", {.name = "?TAB1"}).grid();
  g.value("Товар:", &name, "s80", {.name = "?TOV:NAME", .width = 240});
  g.value("Артикул:", &article, "s20", {.name = "?TOV:ARTICUL"});
  g.value("Остаток:", &s1, "s30", {.name = "?LOC:S1"});
  g.value("Резерв:", &s2, "s30", {.name = "?LOC:S2"});
  auto& quantityLine = g.line("&Количество:");
  auto& quantityEntry = quantityLine.entry(
      &skolvo, quantityPicture(set.SETKOLVO),
      {.name = "?LOC:SKOLVO", .picker = viewing ? ui::Picker::None : ui::Picker::Auto, .width = 80});
  auto& pack = quantityLine.button(
      "на фасовку",
      {.name = "?PACK", .tip = "Умножить количество\nна фасовку товара (*)", .disabled = viewing});
  quantityLine.stretch();
  g.check("&Запомнить количество", &fk, {.name = "?LOC:FK"});
  g.field("&Цена:", &sprice, pricePicture(set.SETPRICE), {.name = "?LOC:SPRICE", .width = 80});
  g.value("Сумма:", &summa, "n-24.2~ руб.~b", {.name = "?LOC:SUMMA"});
  auto& buttons = w.row();
  buttons.stretch();
  auto& ok = buttons.button(
      "Да", {.name = "?OK", .tip = "Выполнить операцию", .disabled = viewing, .isDefault = true});
  auto& cancel = buttons.button("Нет", {.name = "?CANCEL", .tip = "Отменить операцию", .isCancel = true});
  w.helpButton(buttons, {.name = "?HELP"});

  // The sum follows whatever the last event changed.
  w.onIdle(recount);
  w.onOpen([&] { quantityEntry.focus(); });

  // The quantity times a packaging of the item: its only one, or the one
  // chosen from its packagings.
  w.onAccepted(pack, [&] {
    if (viewing) return;
    // An empty result leaves the quantity as it was.
    if (auto times = TimesPackaging(t.NUMBER, skolvo, sprice)) {
      skolvo = times->withScale(qPlaces);
      recount();
    }
    quantityEntry.focus();
  });
  w.alertKey(kMultiply);
  // The key posts the button's own event, so both ways run the same handler.
  w.onFieldEvent(quantityEntry, event::AlertKey, [&](const Event& e) {
    if (e.param == kMultiply && !viewing) w.post(event::Accepted, pack.id());
  });

  w.onAccepted(ok, [&] {
    // An issue of goods asks before taking more than is free in stock.
    if (Shet().rec.ACTIONX == 1 && skolvo > freeStock && set.REQOST != 0 && t.USLUGA == 0 &&
        ui::message(" Выписываемое количество товара | превышает текущий остаток на складе.|| "
                    "Уменьшить выписку до фактического остатка ?|",
                    "Внимание !!!", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                    ui::button::Yes) != ui::button::No)
      skolvo = freeStock;
    // Accepting the reduction can itself give a negative number: with 5 in stock and 7 reserved
    // the free stock is -2, which becomes 0 here.
    if (skolvo.sign() < 0) skolvo = Decimal::fromUnits(0, qPlaces);
    skolvo = skolvo.withScale(qPlaces);
    response = ui::response::Completed;
    w.close();
  });
  w.onAccepted(cancel, [&] { w.close(); });
  w.run();

  quantity = skolvo;
  price = sprice;
  remember = fk;
  // Kept with three decimals, the most the quantity field shows; with the flag off the earlier
  // remembered quantity stays.
  if (fk) remembered = skolvo.withScale(3);
  LastResponse = Byte(response);
}
