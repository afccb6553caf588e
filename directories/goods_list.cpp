#include "directories/goods_list.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "directories/goods_bulk_change.h"
#include "directories/goods_card.h"
#include "directories/goods_filter.h"
#include "directories/goods_row_colours.h"
#include "directories/goods_sets.h"
#include "directories/price_calc.h"
#include "directories/price_kind_choice.h"
#include "directories/rates.h"
#include "documents/rules/quantity_text.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/settings_store.h"
#include "platform/runtime/thread.h"
#include "platform/runtime/value_text.h"
#include "platform/store/database.h"
#include "platform/store/transaction.h"
#include "platform/store/view_reader.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/keys.h"
#include "platform/ui/popup.h"
#include "platform/ui/table_items.h"

const char* const kGoodsIcon = "package-x-generic";

namespace {

const char* const kIcon = kGoodsIcon;
// Copying an item's set memberships and packagings waits this long.
constexpr std::chrono::seconds kCopyWait{5};

enum Column {
  kName,
  kUnit,
  kMark,
  kStock,
  kReserve,
  kPriceUe,
  kPrice,
  kSaleUe,
  kSale,
  kArticle,
  kMarkup,
};

// The print menu's reports in its order; a separator after the 2nd and 5th.
// A report not registered is shown greyed.
struct PrintItem {
  const char* text;
  GoodsReport report;
};
constexpr PrintItem kPrintItems[] = {{"Ц&енники (  4 шт. на листе A4)", GoodsReport::Zennik4},
                                     {"Це&нники (  8 шт. на листе A4)", GoodsReport::Zennik8},
                                     {"&Прайс-лист", GoodsReport::Price},
                                     {"Прай&с-лист (компактный)", GoodsReport::PriceS},
                                     {"Прайс-лист по &видам цен", GoodsReport::PriceV},
                                     {"&Реестр", GoodsReport::TAll},
                                     {"&Бланк заказа", GoodsReport::BlankZ}};

// What a row shows besides the item's own fields, as shown.
struct RowValues {
  std::string unit, stock, reserve, price, sale, priceUe, saleUe, markup, cost, saleCost;
};

}  // namespace

void CopyGoodsOwned(Long from, Long to) {
  auto& members = TovarPrice();
  auto& packs = Packaging();
  Transaction tx({&members.file(), &packs.file()}, kCopyWait);
  if (!tx.started()) {
    Tell(NoAccessText());
    return;
  }
  auto copyRows = [to](TableObject& table, int key, Long& owner, int fixed) {
    std::vector<std::vector<char>> rows;
    {
      ViewReader v(table.file());
      v.order(key);
      v.range(fixed);
      if (v.open() != Status::Ok) return false;
      while (v.next())
        rows.emplace_back(static_cast<const char*>(table.record()),
                          static_cast<const char*>(table.record()) + table.desc().structSize);
    }
    for (const auto& row : rows) {
      std::memcpy(table.record(), row.data(), row.size());
      owner = to;
      if (table.tryInsert() != Status::Ok) return false;
    }
    return true;
  };
  members.clear();
  members.rec.TOVAR = from;
  bool done = copyRows(members, TPR::BY_TPRICE, members.rec.TOVAR, 1);
  if (done) {
    packs.clear();
    packs.rec.TOVAR = from;
    done = copyRows(packs, PAC::BY_TOVAR, packs.rec.TOVAR, 1);
  }
  if (!done || tx.commit() != Status::Ok) {
    tx.rollback();
    Tell(" Не удалось выполнить операцию !");
  }
}

int RunGoodsCard(int request, Long copyFrom) {
  const Long number = Tovar().rec.NUMBER;
  if (request == ui::request::Insert && copyFrom != 0) CopyGoodsOwned(copyFrom, number);
  // A new item given up takes with it whatever was added for it: the list
  // gives up its primed record with what names it (TableAccessBase::cancelAutoInc).
  return ui::callProcedure(Form_Tovar, request);
}

std::map<GoodsReport, GoodsReportProcedure>& GoodsListReports() {
  static std::map<GoodsReport, GoodsReportProcedure> reports;
  return reports;
}

namespace {

// The units' names by number, for the unit column.
std::map<Long, std::string> readUnits() {
  std::map<Long, std::string> units;
  auto& ed = Ediniza();
  ViewReader v(ed.file());
  v.order(EDI::BY_NUMBER);
  if (v.open() == Status::Ok)
    while (v.next()) units[ed.rec.NUMBER] = ed.rec.NAME.str();
  return units;
}

// The formula of the price kind of that priority; empty when there is none.
std::string priceFormulaOf(Long priceKind) {
  auto& vid = VidPrice();
  vid.clear();
  vid.rec.PRIORITET = priceKind;
  return vid.tryFetch(VPR::BY_PRIORITET) == Status::Ok ? vid.rec.FORMULA.str() : std::string();
}

// The filters and the price kind as the list was last left.
GoodsSelection savedSelection(SettingsStore& store) {
  GoodsSelection sel;
  sel.kind = Long(store.getNumber("", "TVidBrowse"));
  sel.attribute = Long(store.getNumber("", "ScladBrowse"));
  sel.maker = Long(store.getNumber("", "MadeBrowse"));
  sel.priceKind = Long(store.getNumber("", "VidPrice"));
  if (sel.priceKind != 0) sel.formula = priceFormulaOf(sel.priceKind);
  return sel;
}

void saveSelection(SettingsStore& store, const GoodsSelection& sel) {
  store.setNumber("", "TVidBrowse", sel.kind);
  store.setNumber("", "ScladBrowse", sel.attribute);
  store.setNumber("", "MadeBrowse", sel.maker);
  store.setNumber("", "VidPrice", sel.priceKind);
}

// The two rows over the list: the filters, the search and the price kind.
struct Filters {
  ui::Control& byKind;
  ui::Control& kindList;
  ui::Control& byAttribute;
  ui::Control& attributeList;
  ui::Control& byMaker;
  ui::Control& makerList;
  ui::Control& inStock;
  ui::Control& searchEntry;
  ui::Control& kindChoice;
};

Filters declareFilters(ui::WindowController& w, GoodsSelection& sel, Text<20>& search, Text<60>& rateShown) {
  auto& filters = w.row();
  filters.prompt("Вид:");
  auto& byKind = filters.check("", &sel.byKind,
                               {.name = "?LOC:F1",
                                .tip = "Включить/выключить фильтр\nпо виду товаров (Alt + Q)",
                                .key = key::Alt | 'Q'});
  auto& kindList = filters.dropList(
      &sel.kind, ui::tableItems(TVid(), {.key = TVI::BY_PRIORITET, .text = TVI::NAME, .value = TVI::NUMBER}),
      {.name = "?N_TVID", .tip = "Вид товара", .width = 90});
  filters.prompt("Признак:");
  auto& byAttribute = filters.check(
      "", &sel.byAttribute,
      {.name = "?LOC:F2", .tip = "Включить/выключить фильтр\nпо признаку (Alt + W)", .key = key::Alt | 'W'});
  auto& attributeList = filters.dropList(
      &sel.attribute,
      ui::tableItems(Sclad(), {.key = SCL::BY_PRIORITET, .text = SCL::NAME, .value = SCL::NUMBER}),
      {.name = "?N_SCLAD", .tip = "Признаки", .width = 90});
  filters.prompt("Производитель:");
  auto& byMaker = filters.check("", &sel.byMaker,
                                {.name = "?LOC:F3",
                                 .tip = "Включить/выключить фильтр\nпо производителю товаров (Alt + E)",
                                 .key = key::Alt | 'E'});
  auto& makerList = filters.dropList(
      &sel.maker, ui::tableItems(Made(), {.key = MAD::BY_PRIORITET, .text = MAD::NAME, .value = MAD::NUMBER}),
      {.name = "?N_MADE", .tip = "Производители", .width = 90});
  filters.stretch();
  auto& inStock = filters.check("В наличии", &sel.inStock, {.name = "?LOC:NAL"});
  auto& tools = w.row();
  tools.prompt("Поиск:");
  auto& searchEntry =
      tools.entry(&search, "s20", {.name = "?LOC:F", .tip = "Поиск товара по строке", .width = 90});
  auto& kindChoice = PriceKindChoice(tools, &sel.priceKind);
  tools.stretch();
  tools.text(&rateShown, "s60", {.name = "?LOC:NAMEUE"});
  return {byKind, kindList, byAttribute, attributeList, byMaker, makerList, inStock, searchEntry, kindChoice};
}

// How a row's computed values are shown: through pictures read once for the
// window, without the pictures' padding, which a right-aligned cell would
// cut ("19.92…") instead of showing the digits.
struct RowFormats {
  const DisplayFormat unitPrice{"n-15.4b", ValueKind::Number};
  const DisplayFormat markupPercent{"n-12.2~ %~b", ValueKind::Number};
  const DisplayFormat amount{"n19.2b", ValueKind::Number};
  const char* pricePictureText = nullptr;  // the settings' price picture last seen
  std::optional<DisplayFormat> pricePicture;
};

// What the row of the item in the buffer shows besides its own fields,
// worked out once for each row read, before its cells are made.
void computeRow(RowValues& values, RowFormats& f, const TovarRecord& t, const SetUpRecord& s,
                const std::string& formula, const std::map<Long, std::string>& units) {
  const KindPrice p = CalcPriceVid(formula, /*allInUe=*/true);
  auto it = units.find(t.ED);
  values.unit = it == units.end() ? std::string() : it->second;
  values.stock = FormatKolvo(1, t.KOLVO);
  values.reserve = FormatKolvo(1, t.REZERV);
  if (const char* picture = PricePicture(s.SETPRICE); picture != f.pricePictureText) {
    f.pricePictureText = picture;
    f.pricePicture.emplace(picture, ValueKind::Number);
  }
  values.price = f.pricePicture->text(p.price);
  values.sale = f.pricePicture->text(p.kind);
  values.priceUe = f.unitPrice.text(p.priceUe);
  values.saleUe = f.unitPrice.text(p.kindUe);
  // No markup over a stock price of 0, nor without a selling price to
  // compare (no price kind chosen): never "-100.00 %".
  values.markup.clear();
  if (!p.price.isZero() && !p.kind.isZero())
    values.markup = f.markupPercent.text((Decimal::divide(p.kind * 100, p.price, 8) - 100).rounded(2));
  Decimal cost = Decimal::fromUnits(0, 2), saleCost = cost;
  if (t.KOLVO.value().sign() > 0) {
    const Decimal quantity = t.KOLVO.value().rounded(QuantityPlaces(s.SETKOLVO));
    cost = (quantity * p.price).rounded(2);
    saleCost = (quantity * p.kind).rounded(2);
  }
  values.cost = f.amount.text(cost);
  values.saleCost = f.amount.text(saleCost);
}

// The list's columns; the computed ones show `values`.
std::vector<ui::BrowseColumn> goodsColumns(const RowValues& values) {
  return {
      {.title = "Наименование", .field = TOV::NAME, .picture = "s120", .width = 160},
      {.title = "Ед", .picture = "s3", .width = 16, .text = [&values] { return values.unit; }},
      {.title = "О", .picture = "s1", .width = 12, .text = [] { return std::string(); }},
      {.title = "Остаток",
       .picture = "s15",
       .width = 44,
       .align = ui::Align::Right,
       .text = [&values] { return values.stock; },
       .group = "Количество"},
      {.title = "Резерв",
       .picture = "s30",
       .width = 40,
       .align = ui::Align::Right,
       .text = [&values] { return values.reserve; },
       .group = "Количество"},
      {.title = "УЕ",
       .picture = "s15",
       .width = 56,
       .align = ui::Align::Right,
       .text = [&values] { return values.priceUe; },
       .group = "Цена на складе"},
      {.title = "Рубли",
       .picture = "s30",
       .width = 50,
       .align = ui::Align::Right,
       .text = [&values] { return values.price; },
       .group = "Цена на складе"},
      {.title = "УЕ",
       .picture = "s15",
       .width = 56,
       .align = ui::Align::Right,
       .text = [&values] { return values.saleUe; },
       .group = "Цена реализации"},
      {.title = "Рубли",
       .picture = "s30",
       .width = 50,
       .align = ui::Align::Right,
       .text = [&values] { return values.sale; },
       .group = "Цена реализации"},
      {.title = "Артикул (код)", .field = TOV::ARTICUL, .picture = "s20", .width = 60},
      {.title = "Наценка",
       .picture = "s15",
       .width = 50,
       .align = ui::Align::Right,
       .text = [&values] { return values.markup; }},
      {.title = "НДС",
       .field = TOV::NDS,
       .picture = "n_7.2~ %~b",
       .width = 44,
       .align = ui::Align::Right,
       .group = "Ставка"},
      {.title = "на складе",
       .picture = "s19",
       .width = 56,
       .align = ui::Align::Right,
       .text = [&values] { return values.cost; },
       .group = "Стоимость в рублях"},
      {.title = "реализации",
       .picture = "s19",
       .width = 56,
       .align = ui::Align::Right,
       .text = [&values] { return values.saleCost; },
       .group = "Стоимость в рублях"},
      {.title = "№ ГТД", .field = TOV::TD, .picture = "s30", .width = 60},
      {.title = "Признак", .field = TOV::LABEL, .picture = "s30", .width = 60},
      {.title = "Страна происхождения", .field = TOV::COUNTRY, .picture = "s30", .width = 60},
      {.title = "категории",
       .field = TOV::NGPRICE,
       .picture = "n_10",
       .width = 36,
       .align = ui::Align::Right,
       .group = "№ ценовой"},
      {.title = "Брутто",
       .field = TOV::BRUTTO,
       .picture = "n20.3~ кг.~b",
       .width = 50,
       .align = ui::Align::Right,
       .group = "Вес"},
      {.title = "Нетто",
       .field = TOV::NETTO,
       .picture = "n20.3~ кг.~b",
       .width = 50,
       .align = ui::Align::Right,
       .group = "Вес"},
  };
}

// The list's tabs, each over the goods `inSelection` lets through (when
// `selecting`, it may turn some away).
std::vector<ui::BrowseOrder> goodsOrders(TovarRecord& t, const GoodsSelection& sel,
                                         const std::function<bool()>& inSelection,
                                         const std::function<bool()>& selecting) {
  return {
      {.tab = "&1. По наименованию",
       .key = TOV::BY_NAME,
       .filter = inSelection,
       .filtering = selecting,
       .locator = TOV::NAME},
      {.tab = "&2. Перерасход",
       .key = TOV::BY_NAME,
       .filter = [&t, inSelection] { return t.KOLVO.value().sign() < 0 && inSelection(); }},
      {.tab = "&3. По набору",
       .key = TOV::BY_NAME,
       .filter = [&sel, inSelection] { return FilterPR(sel.set) && inSelection(); },
       .locator = TOV::NAME},
      {.tab = "&4. Отмеченные",
       .key = TOV::BY_MARK,
       .fixed = 1,
       .range = [&t] { t.MARK = 1; },
       .filter = inSelection,
       .filtering = selecting,
       .locator = TOV::NAME},
      {.tab = "&5. C резервом",
       .key = TOV::BY_NAME,
       .filter = [&t, inSelection] { return !t.REZERV.isZero() && inSelection(); },
       .locator = TOV::NAME},
      {.tab = "&6. Услуги",
       .key = TOV::BY_USLUGA,
       .fixed = 1,
       .range = [&t] { t.USLUGA = 1; },
       .filter = inSelection,
       .filtering = selecting,
       .locator = TOV::NAME},
  };
}

// The buttons under the list, in their row.
struct Buttons {
  ui::Control& view;
  ui::Control& select;
  ui::Control& turnover;
  ui::Control& mark;
  ui::Control& bulk;
  ui::Control& forming;
  ui::Control& print;
};

Buttons declareButtons(ui::WindowController& w) {
  auto& actions = w.row();
  auto& view = actions.button("Товар", {.name = "?VIEW", .tip = "Просмотр карточки товара", .icon = kIcon});
  auto& select = actions.button("Выбрать", {.name = "?SELECT", .icon = "select"});
  auto& turnover = actions.button(
      "Оборот",
      {.name = "?BUTTON10", .tip = "Оборот товара", .icon = "media-playlist-repeat", .disabled = true});
  auto& mark = actions.button("Отметить",
                              {.name = "?MARK", .tip = "Отметить товар в списке", .icon = "emblem-default"});
  auto& bulk =
      actions.button("Установить параметры", {.name = "?CALC",
                                              .tip = "Изменить параметры всех видимых в списке товаров",
                                              .icon = "preferences-system"});
  auto& forming = actions.button(
      "Формирование наборов",
      {.name = "?FNABOR", .tip = "Добавить или удалить товары списка в наборе", .icon = "emblem-package"});
  actions.stretch();
  auto& print = actions.button(
      "&Печать", {.name = "?BUTTONP", .tip = "Подготовить к печати отчеты по складу", .icon = "print"});
  w.helpButton(actions);
  return {view, select, turnover, mark, bulk, forming, print};
}

// The print menu: the reports in their order, those not built greyed.
std::string printMenu(const std::map<GoodsReport, GoodsReportProcedure>& reports) {
  std::string menu;
  int n = 0;
  for (const PrintItem& item : kPrintItems) {
    menu += std::string(reports.count(item.report) ? "" : "~") + "[print]" + item.text + "|";
    if (++n == 2 || n == 5) menu += "-|";
  }
  menu += "-|[cancel]&Отменить";
  return menu;
}

// A filter's check box over the choice it filters by.
struct FilterSwitch {
  ui::Control& box;
  ui::Control& choice;
  const Byte& on;
};

// What the list does as the user works in it: the filters, the search and
// the price kind; the card, a copy and the mark; the bulk windows and the
// reports over the goods the list shows.
class ListHandlers {
 public:
  // `sel`, `searchNow` and `locStr` are what the list's tabs filter by.
  ListHandlers(ui::WindowController& w, ui::BrowseListManager& list, const Buttons& buttons,
               ui::Control& copy, GoodsSelection& sel, const Text<20>& search, std::string& searchNow,
               std::string& locStr, Byte& refresh)
      : w_(w),
        list_(list),
        buttons_(buttons),
        copy_(copy),
        tovar_(Tovar()),
        t_(tovar_.rec),
        sel_(sel),
        search_(search),
        searchNow_(searchNow),
        locStr_(locStr),
        refresh_(refresh),
        turnoverBuilt_(GoodsListReports().count(GoodsReport::TMove) != 0) {}

  // The card; a copy takes its item's set memberships and packagings.
  int openCard(int request) {
    const Long from = copyPending_ ? copyFrom_ : 0;
    copyPending_ = false;
    return RunGoodsCard(request, from);
  }
  void enableRowButtons() {
    for (ui::Control* b : {&buttons_.view, &copy_, &buttons_.mark, &buttons_.bulk, &buttons_.forming})
      b->enable(!list_.empty());
    buttons_.turnover.enable(!list_.empty() && turnoverBuilt_);
  }
  void focusList() { list_.list().focus(); }
  void reload() {
    list_.reload();
    focusList();
  }

  // ---- the selection ----
  // The first tab reads by the first filter switched on, in the rows' order.
  void orderFirstTab() {
    if (sel_.byKind) list_.reorder(1, TOV::BY_TVID, 1, [this] { t_.TVID = sel_.kind; });
    else if (sel_.byAttribute) list_.reorder(1, TOV::BY_SCLAD, 1, [this] { t_.SCLAD = sel_.attribute; });
    else if (sel_.byMaker) list_.reorder(1, TOV::BY_MADE, 1, [this] { t_.MADE = sel_.maker; });
    else list_.reorder(1, TOV::BY_NAME, 0, {});
  }
  void selectionChanged() {
    locStr_ = BuildLocStr(sel_);
    orderFirstTab();
    list_.reload();
  }
  void filterSwitched(const FilterSwitch& sw) {
    sw.choice.enable(sw.on != 0);
    selectionChanged();
    w_.display();
    if (sw.on) sw.choice.focus();
    else focusList();
  }
  void searchTyped() {
    searchNow_ = search_.str();
    reload();
  }
  void priceKindChosen() {
    sel_.formula = priceFormulaOf(sel_.priceKind);
    reload();
  }

  // ---- the buttons ----
  void viewItem() {
    if (list_.empty()) return;
    ui::callProcedure(Form_Tovar, ui::request::View);
    LastResponse = ui::response::Cancelled;
    list_.reload();
  }
  void copyItem() {
    if (list_.empty()) return;
    copyFrom_ = t_.NUMBER;
    copyPending_ = true;
    list_.insert(/*keepBuffer=*/true);
    copyPending_ = false;
  }
  void markItem() {
    if (!list_.empty() && t_.NUMBER != 0) {
      ToggleFlag(t_.MARK);
      if (tovar_.update() == Status::Ok) ToggleFlag(refresh_);
    }
    focusList();
  }
  void changeInBulk() {
    const GoodsSelection& s = selection();
    Ask_Tovar(refresh_, BuildPar1(s, kPar1Short), BuildPar2(s));
  }
  void formSets() {
    const GoodsSelection& s = selection();
    Ask_PriceList(refresh_, BuildPar1(s, kPar1Short), BuildPar2(s), search_.str());
  }
  // The item's turnover, and each report over the goods the list shows now,
  // on a thread of its own.
  void showTurnover() {
    if (!list_.empty() && turnoverBuilt_)
      startReport(GoodsListReports().at(GoodsReport::TMove), {.item = t_.NUMBER});
    focusList();
  }
  void printReport() {
    const auto& reports = GoodsListReports();
    const int choice = ui::popup(printMenu(reports));
    if (choice >= 1 && choice <= int(std::size(kPrintItems)))
      startReport(reports.at(kPrintItems[choice - 1].report), selection());
    focusList();
  }

 private:
  // The goods the list shows, as the bulk windows and the reports take them.
  const GoodsSelection& selection() {
    locStr_ = BuildLocStr(sel_);
    sel_.tab = list_.sheet() ? std::max(1, list_.sheet()->selected()) : 1;
    sel_.item = list_.empty() ? 0 : t_.NUMBER;
    return sel_;
  }
  // `report` on a thread of its own, handed a copy of `selection`.
  static void startReport(const GoodsReportProcedure& report, const GoodsSelection& selection) {
    startThread([report, selection] { report(selection); }, kProcedureStack);
  }

  ui::WindowController& w_;
  ui::BrowseListManager& list_;
  const Buttons& buttons_;
  ui::Control& copy_;
  Table<TovarRecord>& tovar_;
  TovarRecord& t_;
  GoodsSelection& sel_;
  const Text<20>& search_;
  std::string& searchNow_;
  std::string& locStr_;
  Byte& refresh_;
  const bool turnoverBuilt_;
  bool copyPending_ = false;
  Long copyFrom_ = 0;
};

}  // namespace

void Browse_Tovar() {
  const int request = ui::takeRequest();
  auto& tovar = Tovar();
  TovarRecord& t = tovar.rec;
  RelationsOpen rateOpen(Cuue().relations()), unitsOpen(Ediniza().relations()),
      kindsOpen(VidPrice().relations());
  TableOpen tovarOpen(tovar), setUpOpen(SetUp()), membersOpen(TovarPrice()), packsOpen(Packaging()),
      warrantyOpen(Garant()), setsOpen(NamePrice()), goodsKindsOpen(TVid()), attributesOpen(Sclad()),
      makersOpen(Made());
  // Everything read up to the first page shown is read in one snapshot of
  // the file, which takes its read lock once instead of for each read.
  std::optional<ReadSnapshot> opening;
  if (Database* db = tovar.file().database()) opening.emplace(*db);
  LoadSetUp();
  const SetUpRecord& s = SetUp().rec;
  Text<60> rateShown(GetCursUE(kCursTextChars));
  const std::map<Long, std::string> units = readUnits();
  SettingsStore& store = AppSettingsStore();
  GoodsSelection sel = savedSelection(store);
  Text<20> search;
  std::string searchNow;
  std::string locStr = BuildLocStr(sel);
  Byte refresh = 0;

  ui::WindowController w(
      "Товары и услуги",
      {.procedure = "Browse_Tovar", .icon = kIcon, .help = "Browse_Tovar.htm", .minSize = {300, 120}});
  const Filters filters = declareFilters(w, sel, search, rateShown);

  RowValues values;
  RowFormats formats;
  ui::BrowseListManager list(
      w, tovar, &tovar.relations(), goodsColumns(values),
      goodsOrders(
          t, sel, [&] { return FCT(locStr, searchNow); }, [&] { return FctFilters(locStr, searchNow); }),
      {.name = "?BROWSE"});
  auto& setChoice = list.tab(3).row();
  setChoice.prompt("Набор товаров:");
  auto& setList = setChoice.dropList(
      &sel.set, ui::tableItems(NamePrice(), {.key = NPR::BY_NAME, .text = NPR::NAME, .value = NPR::NUMBER}),
      {.name = "?LOC:NAMENABOR", .tip = "Набор товаров", .width = 150});
  setChoice.stretch();

  // What the prices, the colours and the mark read besides the columns.
  list.reads({TOV::ED, TOV::KOLVO, TOV::REZERV, TOV::PRICE, TOV::PRICE_UE, TOV::VALUTA, TOV::CALC, TOV::FN,
              TOV::FS, TOV::NAZENKA, TOV::SCIDKA, TOV::SNAZENK, TOV::SSCIDKA, TOV::USLUGA, TOV::MARK});
  list.onRowRead([&] { computeRow(values, formats, t, s, sel.formula, units); });
  list.onRow([](ui::Row& r) {
    ColourGoodsRow(r, {.name = kName, .stock = kStock, .unitPrices = {kPriceUe, kSaleUe}, .mark = kMark});
  });
  list.watch(&refresh);
  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = "Browse_Tovar"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Tovar"});

  // ---- buttons ----
  const Buttons buttons = declareButtons(w);
  const bool viewOnly = request == ui::request::View;
  auto& copy = ui::addListButtons(list, {.viewOnly = viewOnly}).copy;
  list.selectButton(buttons.select, request);
  if (viewOnly || list.viewOnly()) {
    for (ui::Control* b : {&buttons.mark, &buttons.bulk, &buttons.forming}) b->hide();
  }
  ListHandlers goods(w, list, buttons, copy, sel, search, searchNow, locStr, refresh);

  // A new item given up takes with it whatever was added for it.
  list.setForm([&](int req) { return goods.openCard(req); });
  list.popupSeparator();
  list.popupItem("Товар", buttons.view);
  list.popupSeparator();
  list.popupItem("Копия", copy);
  list.popupItem("Оборот", buttons.turnover);
  if (!viewOnly && !list.viewOnly()) {
    list.popupSeparator();
    list.popupItem("Установить параметры", buttons.bulk);
    list.popupItem("Формирование наборов", buttons.forming);
    list.popupSeparator();
    list.popupItem("Отметить", buttons.mark);
  }
  list.afterReload([&] { goods.enableRowButtons(); });

  // ---- the selection ----
  const FilterSwitch switches[] = {{filters.byKind, filters.kindList, sel.byKind},
                                   {filters.byAttribute, filters.attributeList, sel.byAttribute},
                                   {filters.byMaker, filters.makerList, sel.byMaker}};
  for (const FilterSwitch& sw : switches) {
    sw.choice.enable(sw.on != 0);
    w.onAccepted(sw.box, [&] { goods.filterSwitched(sw); });
    w.onAccepted(sw.choice, [&] { goods.selectionChanged(); });
  }
  w.onAccepted(filters.inStock, [&] { goods.selectionChanged(); });
  w.onAccepted(filters.searchEntry, [&] { goods.searchTyped(); });
  w.onAccepted(filters.kindChoice, [&] { goods.priceKindChosen(); });
  w.onAccepted(setList, [&] { goods.reload(); });
  goods.orderFirstTab();

  // ---- what the buttons do ----
  w.onAccepted(buttons.view, [&] { goods.viewItem(); });
  w.onAccepted(copy, [&] { goods.copyItem(); });
  w.onAccepted(buttons.mark, [&] { goods.markItem(); });
  w.onAccepted(buttons.bulk, [&] { goods.changeInBulk(); });
  w.onAccepted(buttons.forming, [&] { goods.formSets(); });
  w.onAccepted(buttons.turnover, [&] { goods.showTurnover(); });
  w.onAccepted(buttons.print, [&] { goods.printReport(); });

  // After the list's own open, which reads the first page. The window opens
  // in its list, as it comes back there after every switch and button.
  w.onOpen([&] {
    opening.reset();
    goods.focusList();
  });
  w.run();
  saveSelection(store, sel);
  LastResponse = Byte(list.response());
}
