#include "documents/goods_choice.h"

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "directories/goods_card.h"
#include "directories/goods_filter.h"
#include "directories/goods_list.h"
#include "directories/goods_row_colours.h"
#include "directories/list_start.h"
#include "directories/price_calc.h"
#include "directories/price_kind_choice.h"
#include "directories/rates.h"
#include "documents/rules/price_kind.h"
#include "documents/rules/quantity_text.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/settings_store.h"
#include "platform/runtime/picture_text.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"

namespace {

enum Column { kName, kStock, kUnit, kUe, kRoubles, kNumber, kArticle };
enum Tab { kAll = 1, kInStock, kByKind, kByAttribute, kByMaker, kByNumber, kByArticle };

const char* rublePicture(Byte setPrice) {
  switch (setPrice) {
    case 1: return "n-22.2b";
    case 2: return "n-22.3b";
    default: return "n-22.4b";
  }
}

// A small directory for its tab, edited in place: its name only (a new row
// gets its number and priority from the access object), in priority order.
// The goods list follows the number of the row chosen in it. It stands above
// the tabs and shows with its own: inside a tab it would make every tab as
// tall as itself.
class SmallList {
 public:
  SmallList(ui::WindowController& w, ui::Container& where, TableObject& table, int name,
            std::function<Long()> number, int key, const char* title, const char* list, const char* buttons,
            bool viewOnly)
      : row_(where.row({.hidden = true})),
        list_(w, table, &table.relations(),
              {{.title = title,
                .field = name,
                .picture = "s40",
                .width = 180,
                .edit = {.on = true, .picture = "s40", .required = true}}},
              {{.key = key}}, {.name = list, .width = 190, .height = 44}, &row_),
        sizer_(list_),
        number_(std::move(number)) {
    auto& column = row_.column();
    const std::string n = buttons;
    auto& insert = column.button("Добавить", {.name = "?INSERT" + n, .icon = "insert"});
    auto& change = column.button("Изменить", {.name = "?CHANGE" + n, .icon = "change"});
    auto& remove = column.button("Удалить", {.name = "?DELETE" + n, .icon = "delete"});
    row_.stretch();
    list_.updateButtons(&insert, &change, &remove, {.viewOnly = viewOnly});
    list_.afterReload([this] { take(); });
    w.onNewSelection(list_.list(), [this] { take(); });
  }

  void show(bool shown) { row_.show(shown); }
  // The number of the row chosen; 0 while the list is empty.
  Long chosen() const { return chosen_; }
  // Called whenever the chosen row changes.
  void onChange(std::function<void()> f) { changed_ = std::move(f); }

 private:
  void take() {
    const Long now = list_.empty() ? 0 : number_();
    if (now == chosen_) return;
    chosen_ = now;
    if (changed_) changed_();
  }
  ui::Group& row_;
  ui::BrowseListManager list_;
  ui::ColumnAutoSizer sizer_;
  std::function<Long()> number_;
  Long chosen_ = 0;
  std::function<void()> changed_;
};

// What a row shows besides the item's own fields.
struct RowValues {
  std::string stock, roubles;
  Decimal ue;
};

// The goods list of the choice with the small lists that narrow it, and
// what each of its commands does.
class GoodsChoiceWindow {
 public:
  GoodsChoiceWindow(Long& priceKind, int request, bool openOnSavedTab);
  GoodsChoiceWindow(const GoodsChoiceWindow&) = delete;
  GoodsChoiceWindow& operator=(const GoodsChoiceWindow&) = delete;

  // Runs the window until it closes; the goods number chosen, or 0.
  Long run();

 private:
  struct Tools {
    ui::Control& search;
    ui::Control& kindChoice;
  };
  struct Buttons {
    ui::Control& select;
    ui::Control& view;
    ui::Control& copy;
    ui::Control& insert;
    ui::Control& change;
    ui::Control& remove;
  };
  Tools declareTools();
  std::vector<ui::BrowseColumn> columns();
  std::vector<ui::BrowseOrder> orders();
  Buttons declareButtons();
  void bindHandlers(bool openOnSavedTab);

  bool found() const { return FilterSTovar(searchNow_); }
  const RowValues& rowValues();
  void showSmallList();
  void followSmallList(const SmallList& small, Long& chosen, int tab);
  int openCard(int request);
  void enableButtons();
  void search();
  void takePriceKind();
  void viewGoods();
  void copyGoods();
  void takeChoice();

  Long& priceKind_;
  const bool viewOnly_;
  const int request_;
  Table<TovarRecord>& tovar_ = Tovar();
  TovarRecord& t_ = tovar_.rec;
  const SetUpRecord& s_ = SetUp().rec;
  Long kind_ = priceKind_;
  std::string formula_ = PriceKindFormula(kind_);
  Text<20> search_;
  std::string searchNow_;
  // The row values, once per record read.
  std::vector<char> computedFor_;
  std::string computedFormula_;
  RowValues values_;
  Long kindChosen_ = 0, attributeChosen_ = 0, makerChosen_ = 0;
  // "Копия" inserts a card copied from copyFrom_.
  bool copyPending_ = false;
  Long copyFrom_ = 0;
  Long chosen_ = 0;

  ui::WindowController w_;
  const Tools tools_;
  ui::Group& smallLists_;
  ui::BrowseListManager list_;
  SmallList kinds_;
  SmallList attributes_;
  SmallList makers_;
  ui::ControlResizer resizer_;
  ui::ColumnAutoSizer sizer_;
  ui::ColumnLayoutManager layouts_;
  const Buttons buttons_;
};

GoodsChoiceWindow::GoodsChoiceWindow(Long& priceKind, int request, bool openOnSavedTab)
    : priceKind_(priceKind),
      viewOnly_(request == ui::request::View),
      request_(request),
      w_("Выбор товара по текущему виду цены", {.procedure = "Browse_TSelect",
                                                .icon = kGoodsIcon,
                                                .help = "Browse_Tovar.htm",
                                                .minSize = {320, 200}}),
      tools_(declareTools()),
      smallLists_(w_.row()),
      list_(w_, tovar_, &tovar_.relations(), columns(), orders()),
      kinds_(
          w_, smallLists_, TVid(), TVI::NAME, [] { return TVid().rec.NUMBER; }, TVI::BY_PRIORITET,
          "Виды товаров", "?LIST:3", ":2", viewOnly_),
      attributes_(
          w_, smallLists_, Sclad(), SCL::NAME, [] { return Sclad().rec.NUMBER; }, SCL::BY_PRIORITET,
          "Признаки", "?LIST:2", ":3", viewOnly_),
      makers_(
          w_, smallLists_, Made(), MAD::NAME, [] { return Made().rec.NUMBER; }, MAD::BY_PRIORITET,
          "Производители", "?LIST", ":4", viewOnly_),
      resizer_(w_),
      sizer_(list_),
      layouts_(list_, {.procedure = "Browse_TSelect"}),
      buttons_(declareButtons()) {
  list_.onRow([](ui::Row& r) {
    ColourGoodsRow(r, {.name = kName, .stock = kStock, .unitPrices = {kUe}, .mark = kArticle});
  });
  bindHandlers(openOnSavedTab);
}

GoodsChoiceWindow::Tools GoodsChoiceWindow::declareTools() {
  auto& tools = w_.row();
  tools.prompt("Поиск:", {.name = "?PFILTER"});
  auto& searchEntry =
      tools.entry(&search_, "s20", {.name = "?LOC:FILT", .tip = "Поиск товара по строке", .width = 90});
  auto& kindChoice = PriceKindChoice(tools, &kind_);
  tools.stretch();
  return {searchEntry, kindChoice};
}

std::vector<ui::BrowseColumn> GoodsChoiceWindow::columns() {
  return {{.title = "Наименование", .field = TOV::NAME, .picture = "s120", .width = 170},
          {.title = "Остаток",
           .picture = "s30",
           .width = 44,
           .align = ui::Align::Right,
           .text = [this] { return rowValues().stock; }},
          {.title = "Ед.",
           .field = EDI::NAME,
           .picture = "s3",
           .width = 18,
           .join = {.table = &Ediniza(), .key = EDI::BY_NUMBER, .links = {TOV::ED}}},
          {.title = "УЕ",
           .picture = "s15",
           .width = 56,
           .align = ui::Align::Right,
           .text = [this] { return pictured("n-15.4b", rowValues().ue); },
           .group = "Цена"},
          {.title = "Рубли",
           .picture = "s30",
           .width = 50,
           .align = ui::Align::Right,
           .text = [this] { return rowValues().roubles; },
           .group = "Цена"},
          {.title = "№", .field = TOV::NUMBER, .picture = "n_6b", .width = 28, .align = ui::Align::Right},
          {.title = "Артикул (код)", .field = TOV::ARTICUL, .picture = "s20", .width = 70}};
}

std::vector<ui::BrowseOrder> GoodsChoiceWindow::orders() {
  const auto matches = [this] { return found(); };
  return {{.tab = "&1. Все", .key = TOV::BY_NAME, .filter = matches, .locator = TOV::NAME},
          // The stock itself: what is reserved is still there to be chosen.
          {.tab = "&2. В наличии",
           .key = TOV::BY_NAME,
           .filter = [this] { return t_.KOLVO.value().sign() > 0 && found(); }},
          {.tab = "В&ид",
           .key = TOV::BY_TVID,
           .fixed = 1,
           .range = [this] { t_.TVID = kindChosen_; },
           .filter = matches},
          {.tab = "П&ризнак",
           .key = TOV::BY_SCLAD,
           .fixed = 1,
           .range = [this] { t_.SCLAD = attributeChosen_; },
           .filter = matches},
          {.tab = "&Производитель",
           .key = TOV::BY_MADE,
           .fixed = 1,
           .range = [this] { t_.MADE = makerChosen_; },
           .filter = matches},
          {.tab = "По №", .key = TOV::BY_NUMBER, .filter = matches},
          {.tab = "По &артикулу (коду)", .key = TOV::BY_ARTICUL, .filter = matches}};
}

GoodsChoiceWindow::Buttons GoodsChoiceWindow::declareButtons() {
  auto& buttons = w_.row();
  auto& select = buttons.button("Выбрать", {.name = "?SELECT", .icon = "select", .isDefault = true});
  auto& view =
      buttons.button("Товар", {.name = "?VIEW", .tip = "Просмотр карточки товара", .icon = kGoodsIcon});
  auto& copy = buttons.button("Копия", {.name = "?COPY", .icon = "copy", .hidden = viewOnly_});
  buttons.stretch();
  auto& insert = buttons.button("Добавить", {.name = "?INSERT", .icon = "insert"});
  auto& change = buttons.button("Изменить", {.name = "?CHANGE", .icon = "change"});
  auto& remove = buttons.button("Удалить", {.name = "?DELETE", .icon = "delete"});
  return {select, view, copy, insert, change, remove};
}

void GoodsChoiceWindow::bindHandlers(bool openOnSavedTab) {
  const Buttons& b = buttons_;
  w_.onNewSelection(*list_.sheet(), [this] { showSmallList(); });
  kinds_.onChange([this] { followSmallList(kinds_, kindChosen_, kByKind); });
  attributes_.onChange([this] { followSmallList(attributes_, attributeChosen_, kByAttribute); });
  makers_.onChange([this] { followSmallList(makers_, makerChosen_, kByMaker); });
  list_.updateButtons(&b.insert, &b.change, &b.remove, {.viewOnly = viewOnly_});
  if (list_.viewOnly()) b.copy.hide();
  list_.selectButton(b.select, viewOnly_ ? 0 : request_);
  list_.setForm([this](int request) { return openCard(request); });
  list_.popupSeparator();
  list_.popupItem("Товар", b.view);
  list_.popupSeparator();
  list_.popupItem("Копия", b.copy);
  list_.afterReload([this] { enableButtons(); });
  w_.onAccepted(tools_.search, [this] { search(); });
  w_.onAccepted(tools_.kindChoice, [this] { takePriceKind(); });
  w_.onAccepted(b.view, [this] { viewGoods(); });
  w_.onAccepted(b.copy, [this] { copyGoods(); });
  w_.onAccepted(b.select, [this] { takeChoice(); });
  if (openOnSavedTab) {
    const int tab = int(AppSettingsStore().getNumber("", "SelectTSelect"));
    if (tab > 1 && tab <= kByArticle) w_.onOpen([this, tab] { ChooseListTab(list_, tab); });
  }
}

Long GoodsChoiceWindow::run() {
  w_.run();
  AppSettingsStore().setNumber("", "SelectTSelect",
                               list_.sheet()->selected() > 0 ? list_.sheet()->selected() : 1);
  priceKind_ = kind_;
  LastResponse = Byte(list_.response());
  return chosen_;
}

const RowValues& GoodsChoiceWindow::rowValues() {
  const char* rec = reinterpret_cast<const char*>(&t_);
  if (computedFor_.size() == sizeof t_ && std::memcmp(computedFor_.data(), rec, sizeof t_) == 0 &&
      computedFormula_ == formula_)
    return values_;
  computedFor_.assign(rec, rec + sizeof t_);
  computedFormula_ = formula_;
  KindPrice p;
  try {
    p = CalcPriceVid(formula_, /*allInUe=*/true);
  } catch (const std::exception&) {
    // A price no field can hold is priced as a failed formula is: 0.
    p = {};
  }
  values_.roubles = pictured(rublePicture(s_.SETPRICE), p.kind);
  values_.ue = p.kindUe;
  values_.stock = FormatKolvo(1, t_.KOLVO.value() - t_.REZERV.value());
  return values_;
}

// Each small list shows with its tab.
void GoodsChoiceWindow::showSmallList() {
  const int tab = list_.sheet()->selected();
  kinds_.show(tab == kByKind);
  attributes_.show(tab == kByAttribute);
  makers_.show(tab == kByMaker);
}

// The tab of a small list lists the goods of the row chosen in it.
void GoodsChoiceWindow::followSmallList(const SmallList& small, Long& chosen, int tab) {
  chosen = small.chosen();
  if (list_.sheet()->selected() == tab) list_.reload();
}

int GoodsChoiceWindow::openCard(int request) {
  const Long from = copyPending_ ? copyFrom_ : 0;
  copyPending_ = false;
  return RunGoodsCard(request, from);
}

void GoodsChoiceWindow::enableButtons() {
  buttons_.view.enable(!list_.empty());
  buttons_.copy.enable(!list_.empty());
}

void GoodsChoiceWindow::search() {
  searchNow_ = search_.str();
  list_.reload();
  list_.list().focus();
}

void GoodsChoiceWindow::takePriceKind() {
  formula_ = PriceKindFormula(kind_);
  list_.reload();
  list_.list().focus();
}

void GoodsChoiceWindow::viewGoods() {
  if (list_.empty()) return;
  ui::callProcedure(Form_Tovar, ui::request::View);
  LastResponse = ui::response::Cancelled;
  list_.reload();
}

// A new card copied from the selected one.
void GoodsChoiceWindow::copyGoods() {
  if (list_.empty() || list_.viewOnly()) return;
  copyFrom_ = t_.NUMBER;
  copyPending_ = true;
  list_.insert(/*keepBuffer=*/true);
  copyPending_ = false;
}

void GoodsChoiceWindow::takeChoice() {
  if (list_.response() == ui::response::Completed) chosen_ = t_.NUMBER;
}

}  // namespace

Long Browse_TSelect(Long& priceKind) {
  const int request = ui::takeRequest();
  LastResponse = 0;
  // A line that has its goods item opens on the first tab, standing on it.
  const Long lineGoods = Spisok().rec.TOVAR;
  auto& tovar = Tovar();
  RelationsOpen rateOpen(Cuue().relations()), makersOpen(Made().relations()),
      kindsOpen(VidPrice().relations());
  TableOpen tovarOpen(tovar), unitsOpen(Ediniza()), setUpOpen(SetUp()), linesOpen(Spisok()),
      documentsOpen(Shet()), packsOpen(Packaging()), membersOpen(TovarPrice()), goodsKindsOpen(TVid()),
      attributesOpen(Sclad());
  LoadSetUp();
  GetCursUE();
  tovar.clear();
  if (lineGoods != 0) {
    tovar.rec.NUMBER = lineGoods;
    tovar.file().fetchOrClear(TOV::BY_NUMBER);
  }
  const Long chosen = GoodsChoiceWindow(priceKind, request, lineGoods == 0).run();
  if (chosen == 0) return 0;
  // The chosen item stays in the buffer for the caller.
  tovar.clear();
  tovar.rec.NUMBER = chosen;
  tovar.file().fetchOrClear(TOV::BY_NUMBER);
  return chosen;
}
