#include "documents/line_form.h"

#include <stdexcept>
#include <string>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "directories/goods_directories.h"
#include "directories/price_calc.h"
#include "directories/rates.h"
#include "documents/goods_choice.h"
#include "documents/packaging_choice.h"
#include "documents/rules/line_arithmetic.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture_text.h"
#include "platform/ui/colours.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/record_form.h"

namespace {

constexpr uint32_t kLightGrey = 0xc0c0c0;
constexpr uint32_t kWhite = 0xffffff;
constexpr int kMultiply = key::Keypad | key::Asterisk;

GoodsChoice& goodsChoice() {
  static GoodsChoice choice = Browse_TSelect;
  return choice;
}

int quantityPlaces(Byte setKolvo) {
  switch (setKolvo) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    default: return 3;
  }
}

}  // namespace

void SetGoodsChoice(GoodsChoice choice) {
  goodsChoice() = choice ? std::move(choice) : GoodsChoice(Browse_TSelect);
}
const GoodsChoice& GoodsChoiceProcedure() { return goodsChoice(); }

void Form_Spisok(Long& priceKind) {
  auto& spisok = Spisok();
  SpisokRecord& l = spisok.rec;
  ShetRecord& d = Shet().rec;
  ui::RecordForm form(spisok, &spisok.relations(),
                      {.procedure = "Form_Spisok",
                       .icon = "x-office-document",
                       .help = "BrowseSclad.htm",
                       .dialog = true,
                       .focusHighlighter = true});
  if (!form.inserting() && (!l.D_MOVE.isNull() || d.SPISANO != 0)) form.setRequest(ui::request::View);
  RelationsOpen countriesOpen(Country().relations());
  RelationsOpen ratesOpen(Cuue().relations());
  RelationsOpen packagingOpen(Packaging().relations());
  RelationsOpen kindsOpen(VidPrice().relations());
  // Held for the form, so that the lists it calls never close the line's file.
  TableOpen lineOpen(spisok), goodsOpen(Tovar()), setupOpen(SetUp()), documentsOpen(Shet());
  if (form.deleting()) {
    form.run();
    return;
  }
  LoadSetUp();
  GetCursUE();
  const SetUpRecord& set = SetUp().rec;
  const bool viewing = form.viewing();
  if (viewing) {
    // The line's own document, whoever called.
    Shet().clear();
    d.NUMBER = l.NUMBER;
    Shet().file().fetchOrClear(SHE::BY_NUMBER);
  }
  auto& goods = Tovar();
  auto& units = Ediniza();
  auto& warranty = Garant();
  if (form.inserting() && l.CALC == 0) {
    l.CALC = set.CALC;
    l.NUMBER = d.NUMBER;
    l.NAME = "";
    l.NDS = Decimal(set.NDS);
    l.COUNTRY = "Россия";
    l.EDINIZA = "шт.";
    goods.rec.LABEL = "";
    warranty.rec.NAME = "";
  }
  const int qPlaces = quantityPlaces(set.SETKOLVO);
  const int pPlaces = set.SETPRICE == 1 ? 2 : set.SETPRICE == 2 ? 3 : 4;
  l.KOLVO = Decimal(l.KOLVO).rounded(qPlaces);
  form.setTitles({.insert = "Добавить позицию ?  (New)",
                  .change = "Изменить позицию ?  (№ " + pictured("N_5b", Decimal(d.NOMER)) + " от " +
                            pictured("D6.b", d.DATEX) + " г.)",
                  .view = "Просмотр позиции"});

  // The goods item of the line with its unit, kind and warranty.
  auto fetchGoods = [&] {
    goods.clear();
    goods.rec.NUMBER = l.TOVAR;
    goods.file().fetchOrClear(TOV::BY_NUMBER);
    units.clear();
    units.rec.NUMBER = goods.rec.ED;
    units.file().fetchOrClear(EDI::BY_NUMBER);
    TVid().clear();
    TVid().rec.NUMBER = goods.rec.TVID;
    TVid().file().fetchOrClear(TVI::BY_NUMBER);
    warranty.clear();
    warranty.rec.NUMBER = goods.rec.GARANT;
    warranty.file().fetchOrClear(GAR::BY_NUMBER);
  };
  if (l.TOVAR != 0) fetchGoods();

  const std::string pricePicture = "n-24." + std::to_string(pPlaces) + "~ руб.~b";
  const std::string quantityPicture = qPlaces == 0 ? "n15b" : "n15." + std::to_string(qPlaces) + "b";
  auto& sheet = form.sheet({}, {.name = "?SHEET1"});
  auto& tab = sheet.tab(d.ACTIONX == 1 ? "Расход" : "Приход", {.name = "?TAB1"});
  auto& nameLine = tab.row();
  auto& name = nameLine.entry(&l.NAME, "s120", {.name = "?SPI:NAME"});
  auto& pick = nameLine.button("", {.name = "?CALLLOOKUP",
                                    .tip = "Вызов списка товаров.\n(УМНОЖИТЬ - на цифровой клавиатуре)",
                                    .icon = "package-x-generic"});
  auto& freeText = nameLine.button(
      "", {.name = "?CLEAR", .tip = "Ввод произвольной строки содержания", .icon = "edit-clear"});

  auto& cost = tab.group(" Стоимость ").grid();
  auto& quantityLine = cost.line("&Количество");
  auto& quantity = quantityLine.entry(&l.KOLVO, quantityPicture, {.name = "?SPI:KOLVO", .width = 80});
  auto& pack =
      quantityLine.button("&*", {.name = "?PACK", .tip = "Умножить количество\nна фасовку товара (*)"});
  quantityLine.stretch();
  cost.field("&Цена", &l.PRICE, pricePicture, {.name = "?SPI:PRICE"});
  std::vector<ui::Control*> derived = {
      &cost.field("Цена &без НДС", &l.PR_WO, pricePicture, {.name = "?SPI:PR_WO"}),
      &cost.field("&Сумма", &l.SUMMA, "n-22.2~ руб.~b", {.name = "?SPI:SUMMA"}),
      &cost.field("Сумма бе&з НДС", &l.SUMMA_WO, "n-22.2~ руб.~b", {.name = "?SPI:SUMMA_WO"})};
  cost.field("С&тавка НДС", &l.NDS, "n_7.2~ %~b", {.name = "?SPI:NDS"});
  derived.push_back(&cost.field("С&умма НДС", &l.SUM_NDS, "n-22.2~ руб.~b", {.name = "?SPI:SUM_NDS"}));
  derived.push_back(&cost.field("Все&го", &l.VSEGONDS, "n-22.2~ руб.~b", {.name = "?SPI:VSEGONDS"}));
  auto& method = cost.options(" Выполнять расчет налога ?", &l.CALC, {.name = "?SPI:CALC"});
  method.radio("&1. Нет", "1", {.name = "?OPTION2:RADIO1", .tip = "Отменить расчет суммы и НДС"});
  method.radio("&2. НДС от цены", "2", {.name = "?OPTION2:RADIO2", .tip = "Расчитать НДС от цены"});
  method.radio(
      "&3. НДС в том числе в цене", "3",
      {.name = "?OPTION2:RADIO3", .tip = "Расчитать НДС в том числе в цене \n(всегда правильная цена)"});
  method.radio(
      "&4. НДС в том числе в сумме", "4",
      {.name = "?OPTION2:RADIO4", .tip = "Расчитать НДС в том числе в сумме\n(всегда правильная сумма НДС)"});

  auto& params = tab.group(" Параметры ").grid();
  params.field("№ п&/п", &l.NPP, "n_5b", {.name = "?SPI:NPP"});
  auto& unit =
      params.field("Единица", &l.EDINIZA, "s3", {.name = "?SPI:EDINIZA", .picker = ui::Picker::Lookup});
  params.field("Маркировка", &l.OKDP, "s40", {.name = "?SPI:OKDP"});
  auto& country =
      params.field("Страна", &l.COUNTRY, "s40", {.name = "?SPI:COUNTRY", .picker = ui::Picker::Lookup});
  params.field("№ ГТД", &l.TD, "s40", {.name = "?SPI:TD"});
  params.value("Гарантия", &warranty.rec.NAME, "s40", {.name = "?GAR:NAME"});
  tab.stretch();
  auto buttons = form.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  for (ui::Control* c : {&pick, &freeText, &pack}) form.lockWhenViewing(*c);

  // A goods item gives the name and unit; a free-text line takes them typed.
  auto bound = [&](bool on) {
    for (ui::Control* c : {&name, &unit}) {
      c->setReadOnly(on || viewing);
      c->setBackground(on ? kLightGrey : kWhite);
    }
  };
  // The derived sums are typed only when nothing is calculated.
  auto methodRule = [&] {
    const bool typed = l.CALC == 1 && !viewing;
    for (ui::Control* c : derived) {
      c->setReadOnly(!typed);
      c->setColor(typed ? ui::kNoColor : ui::kGrey);
    }
  };

  // Every change recomputes the line; a value that no longer fits its field
  // is refused and the line stays as it last was.
  SpisokRecord lastGood = l;
  auto recompute = [&]() -> bool {
    std::optional<FieldOverflow> o;
    try {
      CalcSpisok(1);
      o = LineOverflow(l);
    } catch (const std::overflow_error&) {
      o = FieldOverflow{"Сумма", Decimal(0)};
    }
    if (!o) {
      lastGood = l;
      return true;
    }
    l = lastGood;
    Tell(OverflowText(*o));
    return false;
  };
  if (!viewing) recompute();

  bound(l.TOVAR != 0);
  methodRule();
  form.onOpen([&] { (viewing ? buttons.save : l.TOVAR != 0 ? quantity : name).focus(); });
  form.onIdle([&] {
    if (viewing) return;
    recompute();
    if (l.TOVAR != 0) fetchGoods();
  });
  form.onAccepted(method, methodRule);
  form.onNewSelection(method, methodRule);
  form.onAccepted(quantity, [&] { l.KOLVO = Decimal(l.KOLVO).rounded(qPlaces); });

  auto pickGoods = [&] {
    const GoodsChoice& choose = GoodsChoiceProcedure();
    if (!choose) return;
    Long chosen = 0;
    ui::callProcedure([&] { chosen = choose(priceKind); }, ui::request::Select);
    LastResponse = ui::response::Cancelled;
    if (chosen == 0) return;
    if (FetchByNumber(goods, chosen) != Status::Ok) return;
    const TovarRecord& t = goods.rec;
    units.clear();
    units.rec.NUMBER = t.ED;
    units.file().fetchOrClear(EDI::BY_NUMBER);
    l.EDINIZA = units.rec.NAME.str();
    l.TOVAR = t.NUMBER;
    l.NDS = Decimal(t.NDS);
    l.CALC = t.CALC;
    l.NAME = t.NAME.str();
    l.OKDP = t.LABEL.str();
    l.COUNTRY = t.COUNTRY.str();
    l.TD = t.TD.str();
    auto& kinds = VidPrice();
    kinds.clear();
    kinds.rec.PRIORITET = priceKind;
    kinds.file().fetchOrClear(VPR::BY_PRIORITET);
    const Decimal p = CalcPriceVid(kinds.rec.FORMULA.str(), false).kind;
    // The kind's price includes VAT; a line with VAT on top must not.
    const Decimal rate = t.NDS;
    l.PRICE = t.CALC == 2 ? p - Decimal::divide(p * rate, rate + 100, 10) : p;
    recompute();
    fetchGoods();
    bound(true);
    methodRule();
    quantity.focus();
  };
  form.onAccepted(pick, pickGoods);
  form.onFieldEvent(name, event::AlertKey, [&](const Event& e) {
    if (e.param == kMultiply && !viewing) pickGoods();
  });

  form.onAccepted(freeText, [&] {
    if (l.TOVAR == 0) return;
    if (ui::message("Вы хотите самостоятельно ввести наименование позиции ?", "Вопрос",
                    ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                    ui::button::No) != ui::button::Yes)
      return;
    l.TOVAR = 0;
    bound(false);
    goods.clear();
    units.clear();
    TVid().clear();
    warranty.clear();
    name.focus();
  });

  // The quantity times a packaging of the goods item: the only one, or the
  // one chosen from the list.
  auto applyPackaging = [&] {
    if (l.TOVAR == 0 || viewing) return;
    auto& packaging = Packaging();
    TableFile& f = packaging.file();
    packaging.clear();
    packaging.rec.TOVAR = goods.rec.NUMBER;
    f.setOrder(PAC::BY_TOVAR);
    f.setRange(1);
    int count = 0;
    Decimal coefficient;
    while (f.next() == Status::Ok) {
      ++count;
      coefficient = packaging.rec.COEFF;
    }
    f.clearRange();
    if (count != 1) {
      if (ui::callProcedure([&] { Browse_Packaging(Decimal(l.PRICE).rounded(pPlaces)); },
                            ui::request::Select) != ui::response::Completed) {
        LastResponse = ui::response::Cancelled;
        quantity.focus();
        return;
      }
      LastResponse = ui::response::Cancelled;
      coefficient = packaging.rec.COEFF;
    }
    const Decimal before = l.KOLVO;
    l.KOLVO = (before.isZero() ? coefficient : before * coefficient).rounded(qPlaces);
    recompute();
    quantity.focus();
  };
  form.onAccepted(pack, applyPackaging);
  form.onFieldEvent(quantity, event::AlertKey, [&](const Event& e) {
    if (e.param == kMultiply) applyPackaging();
  });
  form.alertKey(kMultiply);

  // Units and countries from their directories, opened at the typed text.
  auto directoryPicker = [&](ui::Control& field, auto& text, auto& table, auto& chosen, void (*list)()) {
    form.onFieldEvent(field, event::AlertKey, [&, list](const Event& e) {
      if (viewing || (e.param != key::KeypadPlus && e.param != key::MouseRight)) return;
      table.clear();
      chosen = text.str();
      if (ui::callProcedure(list, ui::request::Select) == ui::response::Completed) text = chosen.str();
      LastResponse = ui::response::Cancelled;
      field.focus();
    });
  };
  directoryPicker(unit, l.EDINIZA, units, units.rec.NAME, Browse_Ed);
  directoryPicker(country, l.COUNTRY, Country(), Country().rec.NAME, Browse_Country);

  form.onSave([&] { return viewing || recompute(); });
  form.run();
}
