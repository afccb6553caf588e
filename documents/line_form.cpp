#include "documents/line_form.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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
#include "documents/rules/quantity_text.h"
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

}  // namespace

void SetGoodsChoice(GoodsChoice choice) {
  goodsChoice() = choice ? std::move(choice) : GoodsChoice(Browse_TSelect);
}
const GoodsChoice& GoodsChoiceProcedure() { return goodsChoice(); }

namespace {

// The form of one line: its goods item or free text, its sums recomputed at
// every change, and the lists its goods item, packaging, unit and country
// are taken from.
class LineForm {
 public:
  LineForm(ui::RecordForm& form, Long& priceKind);
  LineForm(const LineForm&) = delete;
  LineForm& operator=(const LineForm&) = delete;

  void run() { form_.run(); }

 private:
  void startFromSettings();
  void fetchGoods();
  void declare();
  void bindHandlers();

  void showBound(bool bound);
  void lockDerivedSums();
  bool recompute();
  void focusFirst();
  void followChange();
  void pickGoods();
  void takeGoods(const TovarRecord& t);
  void typeFreeText();
  void multiplyByPackaging();
  template <class Field, class Chosen>
  void chooseFromDirectory(ui::Control& field, Field& text, TableAccessBase& table, Chosen& chosen,
                           void (*list)());

  ui::RecordForm& form_;
  Long& priceKind_;
  SpisokRecord& l_ = Spisok().rec;
  ShetRecord& d_ = Shet().rec;
  const SetUpRecord& set_ = SetUp().rec;
  const bool viewing_;
  Table<TovarRecord>& goods_ = Tovar();
  Table<EdinizaRecord>& units_ = Ediniza();
  Table<GarantRecord>& warranty_ = Garant();
  const int qPlaces_ = QuantityPlaces(set_.SETKOLVO);
  const int pPlaces_ = PricePlaces(set_.SETPRICE);
  // The line as it last was whole: what a change that no longer fits goes
  // back to.
  SpisokRecord lastGood_;
  ui::Control *name_ = nullptr, *pick_ = nullptr, *freeText_ = nullptr, *quantity_ = nullptr,
              *pack_ = nullptr, *method_ = nullptr, *unit_ = nullptr, *country_ = nullptr, *save_ = nullptr;
  std::vector<ui::Control*> derived_;
};

LineForm::LineForm(ui::RecordForm& form, Long& priceKind)
    : form_(form), priceKind_(priceKind), viewing_(form.viewing()) {
  if (viewing_) {
    // The line's own document, whoever called.
    Shet().clear();
    d_.NUMBER = l_.NUMBER;
    Shet().file().fetchOrClear(SHE::BY_NUMBER);
  }
  if (form_.inserting() && l_.CALC == 0) startFromSettings();
  l_.KOLVO = Decimal(l_.KOLVO).rounded(qPlaces_);
  form_.setTitles({.insert = "Добавить позицию ?  (New)",
                   .change = "Изменить позицию ?  (№ " + pictured("N_5b", Decimal(d_.NOMER)) + " от " +
                             pictured("D6.b", d_.DATEX) + " г.)",
                   .view = "Просмотр позиции"});
  if (l_.TOVAR != 0) fetchGoods();
  declare();
  lastGood_ = l_;
  if (!viewing_) recompute();
  showBound(l_.TOVAR != 0);
  lockDerivedSums();
  bindHandlers();
}

// A new line starts with the settings' method and VAT rate, in pieces, made
// in Russia.
void LineForm::startFromSettings() {
  l_.CALC = set_.CALC;
  l_.NUMBER = d_.NUMBER;
  l_.NAME = "";
  l_.NDS = Decimal(set_.NDS);
  l_.COUNTRY = "Россия";
  l_.EDINIZA = "шт.";
  goods_.rec.LABEL = "";
  warranty_.rec.NAME = "";
}

// The goods item of the line with its unit, kind and warranty.
void LineForm::fetchGoods() {
  goods_.clear();
  goods_.rec.NUMBER = l_.TOVAR;
  goods_.file().fetchOrClear(TOV::BY_NUMBER);
  units_.clear();
  units_.rec.NUMBER = goods_.rec.ED;
  units_.file().fetchOrClear(EDI::BY_NUMBER);
  TVid().clear();
  TVid().rec.NUMBER = goods_.rec.TVID;
  TVid().file().fetchOrClear(TVI::BY_NUMBER);
  warranty_.clear();
  warranty_.rec.NUMBER = goods_.rec.GARANT;
  warranty_.file().fetchOrClear(GAR::BY_NUMBER);
}

void LineForm::declare() {
  const std::string pricePicture = "n-24." + std::to_string(pPlaces_) + "~ руб.~b";
  const std::string quantityPicture = qPlaces_ == 0 ? "n15b" : "n15." + std::to_string(qPlaces_) + "b";
  auto& sheet = form_.sheet({}, {.name = "?SHEET1"});
  auto& tab = sheet.tab(d_.ACTIONX == 1 ? "Расход" : "Приход", {.name = "?TAB1"});
  auto& nameLine = tab.row();
  name_ = &nameLine.entry(&l_.NAME, "s120", {.name = "?SPI:NAME"});
  pick_ = &nameLine.button("", {.name = "?CALLLOOKUP",
                                .tip = "Вызов списка товаров.\n(УМНОЖИТЬ - на цифровой клавиатуре)",
                                .icon = "package-x-generic"});
  freeText_ = &nameLine.button(
      "", {.name = "?CLEAR", .tip = "Ввод произвольной строки содержания", .icon = "edit-clear"});

  auto& cost = tab.group(" Стоимость ").grid();
  auto& quantityLine = cost.line("&Количество");
  quantity_ = &quantityLine.entry(&l_.KOLVO, quantityPicture, {.name = "?SPI:KOLVO", .width = 80});
  pack_ = &quantityLine.button("&*", {.name = "?PACK", .tip = "Умножить количество\nна фасовку товара (*)"});
  quantityLine.stretch();
  cost.field("&Цена", &l_.PRICE, pricePicture, {.name = "?SPI:PRICE"});
  derived_ = {&cost.field("Цена &без НДС", &l_.PR_WO, pricePicture, {.name = "?SPI:PR_WO"}),
              &cost.field("&Сумма", &l_.SUMMA, "n-22.2~ руб.~b", {.name = "?SPI:SUMMA"}),
              &cost.field("Сумма бе&з НДС", &l_.SUMMA_WO, "n-22.2~ руб.~b", {.name = "?SPI:SUMMA_WO"})};
  cost.field("С&тавка НДС", &l_.NDS, "n_7.2~ %~b", {.name = "?SPI:NDS"});
  derived_.push_back(&cost.field("С&умма НДС", &l_.SUM_NDS, "n-22.2~ руб.~b", {.name = "?SPI:SUM_NDS"}));
  derived_.push_back(&cost.field("Все&го", &l_.VSEGONDS, "n-22.2~ руб.~b", {.name = "?SPI:VSEGONDS"}));
  auto& method = cost.options(" Выполнять расчет налога ?", &l_.CALC, {.name = "?SPI:CALC"});
  method.radio("&1. Нет", "1", {.name = "?OPTION2:RADIO1", .tip = "Отменить расчет суммы и НДС"});
  method.radio("&2. НДС от цены", "2", {.name = "?OPTION2:RADIO2", .tip = "Расчитать НДС от цены"});
  method.radio(
      "&3. НДС в том числе в цене", "3",
      {.name = "?OPTION2:RADIO3", .tip = "Расчитать НДС в том числе в цене \n(всегда правильная цена)"});
  method.radio(
      "&4. НДС в том числе в сумме", "4",
      {.name = "?OPTION2:RADIO4", .tip = "Расчитать НДС в том числе в сумме\n(всегда правильная сумма НДС)"});
  method_ = &method;

  auto& params = tab.group(" Параметры ").grid();
  params.field("№ п&/п", &l_.NPP, "n_5b", {.name = "?SPI:NPP"});
  unit_ = &params.field("Единица", &l_.EDINIZA, "s3", {.name = "?SPI:EDINIZA", .picker = ui::Picker::Lookup});
  params.field("Маркировка", &l_.OKDP, "s40", {.name = "?SPI:OKDP"});
  country_ =
      &params.field("Страна", &l_.COUNTRY, "s40", {.name = "?SPI:COUNTRY", .picker = ui::Picker::Lookup});
  params.field("№ ГТД", &l_.TD, "s40", {.name = "?SPI:TD"});
  params.value("Гарантия", &warranty_.rec.NAME, "s40", {.name = "?GAR:NAME"});
  tab.stretch();
  save_ = &form_.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"}).save;
  for (ui::Control* c : {pick_, freeText_, pack_}) form_.lockWhenViewing(*c);
}

void LineForm::bindHandlers() {
  form_.onOpen([this] { focusFirst(); });
  form_.onIdle([this] { followChange(); });
  form_.onAccepted(*method_, [this] { lockDerivedSums(); });
  form_.onNewSelection(*method_, [this] { lockDerivedSums(); });
  form_.onAccepted(*quantity_, [this] { l_.KOLVO = Decimal(l_.KOLVO).rounded(qPlaces_); });
  form_.onAccepted(*pick_, [this] { pickGoods(); });
  form_.onFieldEvent(*name_, event::AlertKey, [this](const Event& e) {
    if (e.param == kMultiply && !viewing_) pickGoods();
  });
  form_.onAccepted(*freeText_, [this] { typeFreeText(); });
  form_.onAccepted(*pack_, [this] { multiplyByPackaging(); });
  form_.onFieldEvent(*quantity_, event::AlertKey, [this](const Event& e) {
    if (e.param == kMultiply) multiplyByPackaging();
  });
  form_.alertKey(kMultiply);
  // Units and countries from their directories, opened at the typed text.
  form_.onFieldEvent(*unit_, event::AlertKey, [this](const Event& e) {
    if (!viewing_ && (e.param == key::KeypadPlus || e.param == key::MouseRight))
      chooseFromDirectory(*unit_, l_.EDINIZA, units_, units_.rec.NAME, Browse_Ed);
  });
  form_.onFieldEvent(*country_, event::AlertKey, [this](const Event& e) {
    if (!viewing_ && (e.param == key::KeypadPlus || e.param == key::MouseRight))
      chooseFromDirectory(*country_, l_.COUNTRY, Country(), Country().rec.NAME, Browse_Country);
  });
  form_.onSave([this] { return viewing_ || recompute(); });
}

// A goods item gives the name and unit; a free-text line takes them typed.
void LineForm::showBound(bool bound) {
  for (ui::Control* c : {name_, unit_}) {
    c->setReadOnly(bound || viewing_);
    c->setBackground(bound ? kLightGrey : kWhite);
  }
}

// The derived sums are typed only when nothing is calculated.
void LineForm::lockDerivedSums() {
  const bool typed = l_.CALC == 1 && !viewing_;
  for (ui::Control* c : derived_) {
    c->setReadOnly(!typed);
    c->setColor(typed ? ui::kNoColor : ui::kGrey);
  }
}

// Every change recomputes the line; a value that no longer fits its field
// is refused and the line stays as it last was.
bool LineForm::recompute() {
  std::optional<FieldOverflow> o;
  try {
    CalcSpisok(1);
    o = LineOverflow(l_);
  } catch (const std::overflow_error&) {
    o = FieldOverflow{"Сумма", Decimal(0)};
  }
  if (!o) {
    lastGood_ = l_;
    return true;
  }
  l_ = lastGood_;
  Tell(OverflowText(*o));
  return false;
}

void LineForm::focusFirst() { (viewing_ ? save_ : l_.TOVAR != 0 ? quantity_ : name_)->focus(); }

void LineForm::followChange() {
  if (viewing_) return;
  recompute();
  if (l_.TOVAR != 0) fetchGoods();
}

// The goods choice by the price kind; the chosen item fills the line.
void LineForm::pickGoods() {
  const GoodsChoice& choose = GoodsChoiceProcedure();
  if (!choose) return;
  Long chosen = 0;
  ui::callProcedure([&] { chosen = choose(priceKind_); }, ui::request::Select);
  LastResponse = ui::response::Cancelled;
  if (chosen == 0) return;
  if (FetchByNumber(goods_, chosen) != Status::Ok) return;
  takeGoods(goods_.rec);
  recompute();
  fetchGoods();
  showBound(true);
  lockDerivedSums();
  quantity_->focus();
}

// The item's name, unit, VAT, method, marking, country and customs number,
// at its price by the price kind.
void LineForm::takeGoods(const TovarRecord& t) {
  units_.clear();
  units_.rec.NUMBER = t.ED;
  units_.file().fetchOrClear(EDI::BY_NUMBER);
  l_.EDINIZA = units_.rec.NAME.str();
  l_.TOVAR = t.NUMBER;
  l_.NDS = Decimal(t.NDS);
  l_.CALC = t.CALC;
  l_.NAME = t.NAME.str();
  l_.OKDP = t.LABEL.str();
  l_.COUNTRY = t.COUNTRY.str();
  l_.TD = t.TD.str();
  auto& kinds = VidPrice();
  kinds.clear();
  kinds.rec.PRIORITET = priceKind_;
  kinds.file().fetchOrClear(VPR::BY_PRIORITET);
  l_.PRICE = PriceWithoutAddedVat(CalcPriceVid(kinds.rec.FORMULA.str(), false).kind, t.CALC, t.NDS);
}

void LineForm::typeFreeText() {
  if (l_.TOVAR == 0) return;
  if (ui::message("Вы хотите самостоятельно ввести наименование позиции ?", "Вопрос",
                  ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                  ui::button::No) != ui::button::Yes)
    return;
  l_.TOVAR = 0;
  showBound(false);
  goods_.clear();
  units_.clear();
  TVid().clear();
  warranty_.clear();
  name_->focus();
}

void LineForm::multiplyByPackaging() {
  if (l_.TOVAR == 0 || viewing_) return;
  if (auto times = TimesPackaging(goods_.rec.NUMBER, l_.KOLVO, Decimal(l_.PRICE).rounded(pPlaces_))) {
    l_.KOLVO = times->rounded(qPlaces_);
    recompute();
  }
  quantity_->focus();
}

template <class Field, class Chosen>
void LineForm::chooseFromDirectory(ui::Control& field, Field& text, TableAccessBase& table, Chosen& chosen,
                                   void (*list)()) {
  table.clear();
  chosen = text.str();
  if (ui::callProcedure(list, ui::request::Select) == ui::response::Completed) text = chosen.str();
  LastResponse = ui::response::Cancelled;
  field.focus();
}

}  // namespace

void Form_Spisok(Long& priceKind) {
  auto& spisok = Spisok();
  SpisokRecord& l = spisok.rec;
  ui::RecordForm form(spisok, &spisok.relations(),
                      {.procedure = "Form_Spisok",
                       .icon = "x-office-document",
                       .help = "BrowseSclad.htm",
                       .dialog = true,
                       .focusHighlighter = true});
  if (!form.inserting() && (!l.D_MOVE.isNull() || Shet().rec.SPISANO != 0))
    form.setRequest(ui::request::View);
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
  LineForm(form, priceKind).run();
}
