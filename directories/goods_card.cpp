/*
 * Edits one goods item on two tabs: its general data with packaging and set membership, and its
 * pricing with a list of prices by kind. The controls write straight into the Tovar record buffer,
 * and CardHandlers works on that same buffer, so a handler sees what was just typed. Each accepted
 * price, markup, discount or VAT rate runs the recalculation; a change of currency or VAT method
 * also flips a flag that the list of kinds watches. The settings and the exchange rate must be
 * loaded before the controls are built and the first recalculation is made. Form_Tovar wires all
 * this up and then runs the form.
 */
#include "directories/goods_card.h"

#include <string>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "directories/goods_directories.h"
#include "directories/goods_sets.h"
#include "directories/packaging_form.h"
#include "directories/price_calc.h"
#include "directories/price_kinds.h"
#include "directories/rates.h"
#include "documents/rules/quantity_text.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/picture_text.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/colours.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/events.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/keys.h"
#include "platform/ui/record_form.h"
#include "platform/ui/table_items.h"

namespace {

// A new item's starting values; a copy keeps its own but for what it has in
// stock and reserve.
void newItem(TovarRecord& t, const SetUpRecord& s) {
  // A currency of 0 marks a blank record. A copied item arrives with its currency set and so skips
  // the defaults, while stock and reserve are zeroed for both.
  if (t.VALUTA == 0) {
    t.NDS = s.NDS;
    t.VALUTA = 2;
    t.COUNTRY = "Россия";
    t.FN = 1;
    t.FS = 1;
    // The card has buttons for methods 2, 3 and 4 but none for 1, so a setting of 1 becomes 2;
    // otherwise the new item would open with no method selected.
    t.CALC = s.CALC == 1 ? 2 : s.CALC;
    t.NGPRICE = 0;
  }
  t.KOLVO = Decimal(0);
  t.REZERV = Decimal(0);
}

// The item's price by the price kind in the buffer, as its fields stand now.
KindPrice kindPrice() { return CalcPriceVid(VidPrice().rec.FORMULA.str(), /*allInUe=*/true); }

// The kind's markup over the stock price: none over a stock price of 0, nor
// of a kind that gives no price.
std::string kindMarkupText() {
  const KindPrice p = kindPrice();
  if (p.price.isZero() || p.kind.isZero()) return std::string();
  // With a stock price of 200, a kind price of 250 is 125 percent of it and shows 25.00, and one
  // of 150 shows -25.00. The test above keeps a stock price of 0 from being the divisor.
  return pictured("n-12.2~ %~b", (PercentOfWhole(p.kind, p.price) - 100).rounded(2));
}

// What the card does while the user works in it: the prices kept in step,
// each typed only in the form it is set in; the item's prices by kind
// refreshed and a kind viewed; a country picked from its directory.
class CardHandlers {
 public:
  // The price fields, each typed only while its price is set that way.
  struct PriceFields {
    ui::Control &priceUe, &price, &markup, &markupRub, &discount, &discountRub;
  };
  // The item's prices by kind, and the list's buttons.
  struct KindList {
    ui::BrowseListManager& list;
    ui::Control &view, &refresh;
  };

  // Keeps references to the form, its controls, the list and the flag, so it can be built only
  // after them and must not be used once they are gone.
  CardHandlers(ui::RecordForm& form, int places, const PriceFields& prices, const KindList& kinds,
               Byte& refreshFlag)
      : form_(form),
        t_(Tovar().rec),
        viewing_(form.viewing()),
        places_(places),
        prices_(prices),
        kinds_(kinds),
        refreshFlag_(refreshFlag) {}

  void enablePriceFields() {
    // When viewing, the fields are left as the form set them; going on would enable one of each
    // pair again.
    if (viewing_) return;
    // Each pair has exactly one field open, the other being derived. With VALUTA 2 and FN and FS
    // 1, as in a blank new item, the user types the rouble price and the two percentages.
    prices_.price.enable(t_.VALUTA != 1);
    prices_.priceUe.enable(t_.VALUTA == 1);
    prices_.markup.enable(t_.FN == 1);
    prices_.markupRub.enable(t_.FN != 1);
    prices_.discount.enable(t_.FS == 1);
    prices_.discountRub.enable(t_.FS != 1);
  }
  void recalculate() { KeepCardPricesInStep(places_); }
  // The currency or the VAT method changes the prices by kind too.
  void priceBasisChanged() {
    recalculate();
    enablePriceFields();
    // Flipped after the recalculation, so the list reloads with the new prices. The flag's value
    // means nothing; the list reacts to its change.
    ToggleFlag(refreshFlag_);
  }
  // Leaves the flag alone, as does typing a price, so neither asks the list of kinds to reload;
  // the refresh button does that on request.
  void markupOrDiscountFormChanged() {
    recalculate();
    enablePriceFields();
  }

  // Run after each reload of the list, as the view button depends on there being a row to view.
  // The viewing test keeps a reload from enabling it again in a card opened for viewing.
  void enableKindButtons() { kinds_.view.enable(!viewing_ && !kinds_.list.empty()); }
  // The entries post the event of the matching button instead of doing the work, so menu and
  // button share one handler. The menu is built anew at each call and so reflects the list as it
  // stands.
  std::vector<ui::PopupEntry> kindMenu() {
    return {{.text = "Обновить цены по видам",
             .enabled = !viewing_,
             .act = [this] { form_.post(event::Accepted, kinds_.refresh.id()); }},
            {.text = "-"},
            {.text = "Просмотр", .enabled = !viewing_ && !kinds_.list.empty(), .act = [this] {
               form_.post(event::Accepted, kinds_.view.id());
             }}};
  }
  void viewKind() {
    // An empty list has no kind in the buffer to show.
    if (kinds_.list.empty()) return;
    ui::callProcedure(Form_VidPrice, ui::request::View);
    // The called window's response is cleared, so that it does not linger and pass for the card's
    // own.
    LastResponse = ui::response::Cancelled;
  }
  void refreshKinds() {
    ToggleFlag(refreshFlag_);
    // Takes the focus off the button and back to the rows it has refreshed.
    kinds_.list.list().focus();
  }

  // A country from the directory on "+" or the right button; the field
  // stays free text.
  void countryKey(const Event& e, ui::Control& country) {
    if (viewing_ || (e.param != key::KeypadPlus && e.param != key::MouseRight)) return;
    auto& countries = Country();
    countries.clear();
    // The current text goes to the directory in its own buffer, and the chosen name comes back the
    // same way. If the directory is closed without a choice, the item's country stays as typed.
    countries.rec.NAME = t_.COUNTRY.str();
    if (ui::callProcedure(Browse_Country, ui::request::Select) == ui::response::Completed) {
      t_.COUNTRY = countries.rec.NAME.str();
      country.focus();
    }
    LastResponse = ui::response::Cancelled;
  }

 private:
  ui::RecordForm& form_;
  // The live buffer and not a copy: the controls write into it between calls.
  TovarRecord& t_;
  const bool viewing_;
  const int places_;
  // The structure is copied but holds references, so the copy still names the same controls.
  const PriceFields prices_;
  const KindList kinds_;
  Byte& refreshFlag_;
};

}  // namespace

const char* PricePicture(Byte setPrice) {
  switch (setPrice) {
    case 1: return "n-22.2b";
    case 2: return "n-22.3b";
    // Covers a setting of 0 and other unlisted values too, giving four decimals.
    default: return "n-22.4b";
  }
}

void Form_Tovar() {
  auto& tovar = Tovar();
  TovarRecord& t = tovar.rec;
  ui::RecordForm form(tovar, &tovar.relations(),
                      {.procedure = "Form_Tovar",
                       .icon = "package-x-generic",
                       .help = "Browse_Tovar.htm",
                       .dialog = true,
                       .focusHighlighter = true});
  form.setTitle("Карточка товара");
  // These guards come before the lists below, so the lists, which read these tables for their
  // rows, joined names and drop-down texts, are destroyed while the tables are still open.
  RelationsOpen countryOpen(Country().relations()), rateOpen(Cuue().relations()),
      unitsOpen(Ediniza().relations()), kindsOpen(VidPrice().relations());
  TableOpen setUpOpen(SetUp()), linesOpen(Spisok()), packagingOpen(Packaging()), membersOpen(TovarPrice()),
      setsOpen(NamePrice()), warrantyOpen(Garant()), makersOpen(Made()), attributesOpen(Sclad()),
      goodsKindsOpen(TVid());
  LoadSetUp();
  // Needed before the recalculation at opening and the list of kinds, both of which convert
  // between units and roubles.
  GetCursUE();
  const SetUpRecord& s = SetUp().rec;
  const bool viewing = form.viewing();
  const int places = PricePlaces(s.SETPRICE);
  const int d = QuantityPlaces(s.SETKOLVO);
  const std::string pricePicture = s.SETPRICE == 1 ? "n-18.2b" : s.SETPRICE == 2 ? "n-19.3b" : "n-20.4b";
  // With no decimals the point is left out: 0 gives n-15 and 3 gives n-15.3.
  const std::string kolvoPicture = d == 0 ? "n-15" : "n-15." + std::to_string(d);
  // Done before the controls are built and the prices recalculated, so both start from the new
  // item's defaults.
  if (form.inserting()) newItem(t, s);
  form.setTitles({.insert = "Добавить товар ?  (New)",
                  .change = "Изменить товар ?  (" + t.NAME.str() + ")",
                  .view = "Просмотр товара"});
  // The titles above have no text for a deletion, so the item's name is set here.
  if (form.deleting()) form.setTitle("  (" + t.NAME.str() + ")");

  // Starts at 0, but only its changes count. The handlers flip it and the list of kinds watches
  // it, both through its address, so it has to last as long as the form runs.
  Byte refresh = 0;
  auto& sheet = form.sheet({}, {.name = "?SHEET"});

  // ---- 1. Общие ----
  auto& general = sheet.tab("&1. Общие");
  auto& g = general.grid();
  auto& name = g.field("Наименование:", &t.NAME, "s120", {.name = "?TOV:NAME"});
  g.field("&Артикул", &t.ARTICUL, "s40", {.name = "?TOV:ARTICUL", .width = 120});
  auto& units = g.line("&Единица");
  // Gathers the drop lists so that one loop near the end can disable them for viewing; a new drop
  // list has to be added here to be covered.
  std::vector<ui::Control*> pickers;
  // The list shows names but stores the chosen row's number in the item, so renaming a unit does
  // not touch the goods.
  pickers.push_back(&units.dropList(
      &t.ED,
      ui::tableItems(
          Ediniza(),
          {.key = EDI::BY_PRIORITET, .text = EDI::FULLNAME, .value = EDI::NUMBER, .text2 = EDI::NAME}),
      {.name = "?LOC:ENAME", .width = 100}));
  units.prompt("&Гарантия");
  pickers.push_back(&units.dropList(
      &t.GARANT,
      ui::tableItems(Garant(),
                     {.key = GAR::BY_PRIORITET, .text = GAR::NAME, .value = GAR::NUMBER, .text2 = GAR::DAYS}),
      {.name = "?LOC:NGARANT", .width = 100}));
  auto& classes = g.line("&Вид");
  pickers.push_back(&classes.dropList(
      &t.TVID, ui::tableItems(TVid(), {.key = TVI::BY_PRIORITET, .text = TVI::NAME, .value = TVI::NUMBER}),
      {.name = "?LOC:NTVID", .width = 100}));
  classes.prompt("П&ризнак");
  pickers.push_back(&classes.dropList(
      &t.SCLAD, ui::tableItems(Sclad(), {.key = SCL::BY_PRIORITET, .text = SCL::NAME, .value = SCL::NUMBER}),
      {.name = "?LOC:NSCLAD", .width = 100}));
  pickers.push_back(
      &g.dropList("&Производитель", &t.MADE,
                  ui::tableItems(Made(), {.key = MAD::BY_PRIORITET, .text = MAD::NAME, .value = MAD::NUMBER}),
                  {.name = "?LOC:NMADE", .width = 150}));
  auto& origin = g.line("Страна");
  auto& country = origin.entry(&t.COUNTRY, "s40",
                               {.name = "?TOV:COUNTRY",
                                .tip = "Выбор из списка стран:\nправая кнопка мыши или \"+\"",
                                .picker = ui::Picker::Lookup,
                                .width = 100});
  origin.prompt("№ ГТД");
  origin.entry(&t.TD, "s40", {.name = "?TOV:TD", .width = 100});
  g.field("Маркировка", &t.LABEL, "s40", {.name = "?TOV:LABEL", .width = 120});
  auto& weights = g.line("Вес брутто:");
  weights.spin(&t.BRUTTO, {.min = "0", .max = "9999999999", .step = "0.001"}, "n20.3~ кг.~b",
               {.name = "?TOV:BRUTTO", .width = 80});
  weights.prompt("Вес нетто:");
  weights.spin(&t.NETTO, {.min = "0", .max = "9999999999", .step = "0.001"}, "n20.3~ кг.~b",
               {.name = "?TOV:NETTO", .width = 80});
  weights.stretch();
  auto& service = g.check("Только выписка  (услуга, работа)", &t.USLUGA, {.name = "?TOV:USLUGA"});
  g.field("Примечание:", &t.REMARK, "s120", {.name = "?TOV:REMARK"});

  auto& related = general.row();
  auto& packs = related.group(" &Фасовка ");
  // Rows are held to this item by the first part of the key, which the range function fills from
  // the item's number when the list needs it. The unit's name is not in the packaging record: the
  // join finds it in Ediniza by the number in EDINIZA.
  ui::BrowseListManager packaging(
      form, Packaging(), &Packaging().relations(),
      {{.title = "Единица измерения",
        .field = EDI::FULLNAME,
        .picture = "s40",
        .width = 100,
        .join = {.table = &Ediniza(), .key = EDI::BY_NUMBER, .links = {PAC::EDINIZA}}},
       {.title = "Коэфф.",
        .field = PAC::COEFF,
        .picture = "n_10.3b",
        .width = 54,
        .align = ui::Align::Right}},
      {{.key = PAC::BY_TOVAR, .fixed = 1, .range = [&] { Packaging().rec.TOVAR = t.NUMBER; }}},
      {.name = "?LIST", .height = 50}, &packs);
  auto& packButtons = packs.row();
  auto& packInsert = packButtons.button("Добавить", {.name = "?INSERT", .icon = "insert"});
  auto& packChange = packButtons.button("Изменить", {.name = "?CHANGE", .icon = "change"});
  auto& packDelete = packButtons.button("Удалить", {.name = "?DELETE", .icon = "delete"});
  packaging.updateButtons(&packInsert, &packChange, &packDelete, {.viewOnly = viewing});
  // When viewing, no form is attached, which together with the view-only buttons leaves the list
  // with no way to edit a row.
  if (!viewing) packaging.setForm(Form_Packaging);

  auto& inSets = related.group(" Входит в наборы ");
  // Works like the packaging list from the other side of a set: the rows are the memberships of
  // this item, and the set's name is joined from NamePrice by the number in PRICE.
  ui::BrowseListManager memberships(
      form, TovarPrice(), &TovarPrice().relations(),
      {{.title = "Набор",
        .field = NPR::NAME,
        .picture = "s40",
        .width = 100,
        .join = {.table = &NamePrice(), .key = NPR::BY_NUMBER, .links = {TPR::PRICE}}},
       {.title = "Кол-во",
        .field = TPR::KOLVO,
        .picture = "n_11.3b",
        .width = 44,
        .align = ui::Align::Right}},
      {{.key = TPR::BY_TPRICE, .fixed = 1, .range = [&] { TovarPrice().rec.TOVAR = t.NUMBER; }}},
      {.name = "?LIST:4", .height = 50}, &inSets);
  auto& setButtons = inSets.row();
  auto& setInsert = setButtons.button("Добавить", {.name = "?INSERT:2", .icon = "insert"});
  auto& setChange = setButtons.button("Изменить", {.name = "?CHANGE:2", .icon = "change"});
  auto& setDelete = setButtons.button("Удалить", {.name = "?DELETE:2", .icon = "delete"});
  memberships.updateButtons(&setInsert, &setChange, &setDelete, {.viewOnly = viewing});
  if (!viewing) memberships.setForm(Form_TovarPrice);

  auto& stock = general.grid();
  // The stock is shown as a plain value and cannot be typed, while the reserve beside it can.
  stock.value("Текущий остаток:", &t.KOLVO, kolvoPicture, {.name = "?TOV:KOLVO"});
  stock.spin("Резерв на складе:", &t.REZERV, {.min = "0", .max = "9999999999", .step = "1"},
             kolvoPicture + "b", {.name = "?TOV:REZERV", .width = 80});
  auto& marked = stock.check("Отмечен в списке", &t.MARK, {.name = "?TOV:MARK"});

  // ---- 2. Ценообразование ----
  auto& pricing = sheet.tab("&2. Ценообразование");
  auto& prices = pricing.group("");
  // The buttons store 1 for units and 2 for roubles, the values enablePriceFields tests to choose
  // which price field is open.
  auto& currency = prices.options(" Цена установлена в ", &t.VALUTA, {.name = "?TOV:VALUTA"});
  currency.radio(" УЕ ", "1", {.name = "?TOV:VALUTA:RADIO1"});
  currency.radio(" Рублях ", "2", {.name = "?TOV:VALUTA:RADIO2"});
  auto& pg = prices.grid();
  auto& priceUe = pg.field("Цена в УЕ:", &t.PRICE_UE, "n-14.4b", {.name = "?TOV:PRICE_UE", .width = 80});
  auto& price = pg.field("Цена в рублях:", &t.PRICE, pricePicture, {.name = "?TOV:PRICE", .width = 80});

  auto& shares = pricing.row();
  auto& markupGroup = shares.column();
  auto& markupKind = markupGroup.options(" Наценка ", &t.FN, {.name = "?TOV:FN"});
  markupKind.radio(" Процент ", "1", {.name = "?TOV:FN:RADIO1"});
  markupKind.radio(" Рубли ", "2", {.name = "?TOV:FN:RADIO2"});
  auto& markupValues = markupGroup.grid();
  auto& markup = markupValues.field("В процентах:", &t.NAZENKA, "n_17.6~ %~b", {.name = "?TOV:NAZENKA"});
  auto& markupRub = markupValues.field("В рублях:", &t.SNAZENK, pricePicture, {.name = "?TOV:SNAZENK"});
  auto& discountGroup = shares.column();
  auto& discountKind = discountGroup.options(" Скидка ", &t.FS, {.name = "?TOV:FS"});
  discountKind.radio(" Процент ", "1", {.name = "?TOV:FS:RADIO1"});
  discountKind.radio(" Рубли ", "2", {.name = "?TOV:FS:RADIO2"});
  auto& discountValues = discountGroup.grid();
  auto& discount = discountValues.field("В процентах:", &t.SCIDKA, "n_17.6~ %~b", {.name = "?TOV:SCIDKA"});
  auto& discountRub = discountValues.field("В рублях:", &t.SSCIDKA, pricePicture, {.name = "?TOV:SSCIDKA"});

  auto& vat = pricing.row();
  auto& method = vat.options(" Способ расчета НДС ", &t.CALC, {.name = "?TOV:CALC"});
  method.radio(" &2. От цены", "2", {.name = "?TOV:CALC:RADIO1", .tip = "Расчитать НДС от цены"});
  method.radio(
      " &3. В т.ч. в цене ", "3",
      {.name = "?TOV:CALC:RADIO2", .tip = "Расчитать НДС в том числе в цене\n(всегда правильная цена)"});
  method.radio(" &4. В т.ч. в сумме ", "4",
               {.name = "?TOV:CALC:RADIO3",
                .tip = "Расчитать НДС в том числе в сумме \n(всегда правильная сумма НДС)"});
  auto& vg = vat.grid();
  auto& rate = vg.field(
      "Ставка &налога:", &t.NDS, "n_5~ %~b",
      {.name = "?TOV:NDS", .tip = "Ставка НДС для данного наименования\nтовара или услуги", .width = 50});
  vg.field("№ категории:", &t.NGPRICE, "n_9b", {.name = "?TOV:NGPRICE", .width = 50});
  vat.stretch();

  auto& vid = VidPrice();
  // The two price columns and the markup have no field of their own: their text is computed from
  // the kind in the buffer as the row is drawn, each calling kindPrice anew. The range leaves in
  // the list just the kinds whose CLOSE is 0.
  ui::BrowseListManager kinds(
      form, vid, &vid.relations(),
      {{.title = "Вид цены", .field = VPR::NAME, .picture = "s40", .width = 90},
       {.title = "Цена в УЕ",
        .picture = "s20",
        .width = 56,
        .align = ui::Align::Right,
        .text = [] { return pictured("n-20.4", kindPrice().kindUe); }},
       {.title = "Цена в руб.",
        .picture = "s30",
        .width = 56,
        .align = ui::Align::Right,
        .text = [&] { return pictured(PricePicture(s.SETPRICE), kindPrice().kind); }},
       {.title = "Наценка", .picture = "s20", .width = 44, .align = ui::Align::Right, .text = kindMarkupText},
       {.title = "Формула расчета", .field = VPR::FORMULA, .picture = "s120", .width = 160}},
      {{.key = VPR::BY_WORK, .fixed = 1, .range = [&] { vid.rec.CLOSE = 0; }}},
      {.name = "?LIST:7", .height = 60}, &pricing);
  kinds.onRow([&](ui::Row& row) {
    // Index 1 is the unit price column, greyed for an item priced in roubles. It counts from the
    // column list above, so inserting a column before it means changing the index.
    if (t.VALUTA == 2) row.cells[1].color = ui::kGrey;
  });
  kinds.watch(&refresh);
  kinds.headerSort();
  auto& kindButtons = pricing.row();
  kindButtons.stretch();
  auto& viewKind = kindButtons.button("Просмотр", {.name = "?VIEWVP", .icon = "view"});
  auto& refreshKinds =
      kindButtons.button("", {.name = "?REFRESH", .tip = "Обновить цены по видам", .icon = "refresh"});
  // The order of the braces must follow the members of PriceFields and KindList. The price fields
  // are all references of one type, so swapping two would still compile and would open the wrong
  // field.
  CardHandlers card(form, places, {priceUe, price, markup, markupRub, discount, discountRub},
                    {kinds, viewKind, refreshKinds}, refresh);
  // Hooked up only now, because the handler needs card, which itself needs the list.
  kinds.afterReload([&] { card.enableKindButtons(); });
  kinds.popupEntries([&] { return card.kindMenu(); });

  ui::ColumnAutoSizer packSizer(packaging), setSizer(memberships), kindSizer(kinds);
  form.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});

  // ---- the prices kept in step as the user types ----
  for (ui::Control* c : {&priceUe, &price, &markup, &markupRub, &discount, &discountRub, &rate})
    form.onAccepted(*c, [&] { card.recalculate(); });
  // Both events are handled so that the fields and prices follow the selection as it moves, not
  // just when it is accepted. The explicit list type makes each pointer a ui::Control pointer
  // whatever the control's own type.
  for (ui::Control* c : std::initializer_list<ui::Control*>{&currency, &method}) {
    form.onAccepted(*c, [&] { card.priceBasisChanged(); });
    form.onNewSelection(*c, [&] { card.priceBasisChanged(); });
  }
  for (ui::Control* c : std::initializer_list<ui::Control*>{&markupKind, &discountKind}) {
    form.onAccepted(*c, [&] { card.markupOrDiscountFormChanged(); });
    form.onNewSelection(*c, [&] { card.markupOrDiscountFormChanged(); });
  }
  // No event has fired yet, so the first state of the price fields is set by hand.
  card.enablePriceFields();
  // The card opens as its first event would leave it: a price held in one
  // currency shown in the other at today's rate, each markup and discount
  // in both its forms. Taken as the record the card opened with, so that
  // closing it unchanged asks nothing.
  if (!form.deleting()) card.recalculate();

  form.onAccepted(viewKind, [&] { card.viewKind(); });
  form.onAccepted(refreshKinds, [&] { card.refreshKinds(); });
  form.onFieldEvent(country, event::AlertKey, [&](const Event& e) { card.countryKey(e, country); });

  if (viewing) {
    name.disable();
    for (ui::Control* c : pickers) c->disable();
    // The popup menu tests the viewing state itself, so its entries are off as well and cannot
    // reach the handlers of these disabled buttons.
    for (ui::Control* c : {&viewKind, &refreshKinds}) c->disable();
    for (ui::Control* c : std::initializer_list<ui::Control*>{&service, &marked, &currency, &markupKind,
                                                              &discountKind, &method})
      form.lockWhenViewing(*c);
  }
  // The handlers above hold references to locals of this function, which is sound because they are
  // called while this run lasts.
  form.run();
}
