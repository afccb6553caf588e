#include "documents/goods_picking.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "directories/goods_filter.h"
#include "directories/goods_row_colours.h"
#include "directories/list_start.h"
#include "directories/price_calc.h"
#include "directories/price_kind_choice.h"
#include "directories/rates.h"
#include "core/later_procedures.h"
#include "documents/picked_item_form.h"
#include "documents/rules/picked_goods.h"
#include "documents/rules/price_kind.h"
#include "documents/rules/quantity_text.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture_text.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/view_reader.h"
#include "platform/store/walk_end.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/table_items.h"

namespace {

constexpr const char* kTitle = "Выписка товаров по текущему виду цены";
constexpr const char* kNothingPicked = " Нет выписанных позиций !";

enum Column {
  kName,
  kUnit,
  kStock,
  kStockPrice,
  kPickedQuantity,
  kPickedPrice,
  kPickedSum,
  kArticle,
  kUnitPrice
};

void notice(const std::string& text, ui::MessageIcon icon = ui::MessageIcon::Exclamation) {
  ui::message(text, "Сообщение", icon);
}

const char* rowPricePicture(Byte setPrice) {
  return setPrice == 1 ? "n-22.2b" : setPrice == 2 ? "n-22.3b" : "n-22.4b";
}

// A tab's order, range and filter: the list's, and what "Выписать все"
// walks.
struct Tab {
  const char* caption;
  int key;
  int fixed;
  std::function<void()> range;
  std::function<bool()> filter;
  int locator;
};

// The picking window: the goods list priced by the chosen kind, the picks
// so far, and what each command does with them.
class GoodsPicking {
 public:
  GoodsPicking(Byte& reload, Long& priceKind, Byte& remember, Decimal& remembered, bool viewing);
  GoodsPicking(const GoodsPicking&) = delete;
  GoodsPicking& operator=(const GoodsPicking&) = delete;

  // Runs the window until it closes; the price kind is left as it ends.
  void run();

 private:
  struct Tools {
    ui::Control& search;
    ui::Control& kindChoice;
  };
  Tools declareTools();
  std::vector<Tab> tabs();
  std::vector<ui::BrowseOrder> orders() const;
  std::vector<ui::BrowseColumn> columns();
  void declareChoices();
  void declareActions();

  // What a row shows, and whether the search finds it.
  bool found() const { return FilterSTovar(searching_); }
  const KindPrice& price();
  Decimal freeStock() const { return Decimal(t_.KOLVO) - Decimal(t_.REZERV); }
  const PickedGoods::Entry* picked() const { return picks_.find(t_.NUMBER); }

  SpisokRecord lineOf(const Decimal& quantity, const Decimal& unitPrice) const;
  bool adopt(PickedGoods next, std::map<Long, SpisokRecord> nextLines);
  void showPicks();
  void enableActions();
  int pickRow(int request);
  void pickAllRows();
  void writeToDocument();
  void clearPicks();
  void viewGoods();
  void keypadKey(const Event& e);
  void search();
  void takePriceKind();
  void reloadList();
  void open();

  Byte& reload_;
  Long& priceKind_;
  Byte& remember_;
  Decimal& remembered_;
  const bool viewing_;
  Table<TovarRecord>& tovar_ = Tovar();
  TovarRecord& t_ = tovar_.rec;
  const SetUpRecord& set_ = SetUp().rec;
  const ShetRecord& document_ = Shet().rec;

  Long kind_ = priceKind_;
  std::string formula_ = PriceKindFormula(kind_);
  Text<20> filt_;
  std::string searching_;
  Long goodsKind_ = 0, attribute_ = 0, maker_ = 0, codNabor_ = 0;
  PickedGoods picks_;
  // The amounts of each pick as a line, to check the document's totals by.
  std::map<Long, SpisokRecord> pickLines_;

  // The row's price by the kind, worked out once per record read.
  std::vector<char> pricedFor_;
  std::string pricedFormula_;
  KindPrice priced_;
  const char* pricePicture_ = rowPricePicture(set_.SETPRICE);

  ui::WindowController w_;
  const Tools tools_;
  const std::vector<Tab> tabs_;
  ui::BrowseListManager list_;
  ui::ControlResizer resizer_;
  ui::ColumnAutoSizer sizer_;
  ui::ColumnLayoutManager layouts_;
  ui::Control *selectAll_ = nullptr, *go_ = nullptr, *clear_ = nullptr, *view_ = nullptr;
  const int savedTab_ = int(AppSettingsStore().getNumber("", "SelectTLoad"));
};

GoodsPicking::GoodsPicking(Byte& reload, Long& priceKind, Byte& remember, Decimal& remembered, bool viewing)
    : reload_(reload),
      priceKind_(priceKind),
      remember_(remember),
      remembered_(remembered),
      viewing_(viewing),
      w_(kTitle, {.procedure = "Browse_TLoad",
                  .icon = "list-add",
                  .help = "Browse_Tovar.htm",
                  .minSize = {300, 120}}),
      tools_(declareTools()),
      tabs_(tabs()),
      list_(w_, tovar_, &tovar_.relations(), columns(), orders(), {.name = "?BROWSE:1"}),
      resizer_(w_),
      sizer_(list_),
      layouts_(list_, {.procedure = "Browse_TLoad"}) {
  declareChoices();
  list_.onRow([](ui::Row& r) {
    ColourGoodsRow(r, {.name = kName, .stock = kStock, .unitPrices = {kUnitPrice}, .mark = kArticle});
  });
  list_.watch(&reload_);
  declareActions();

  list_.afterReload([this] { enableActions(); });
  list_.setForm([this](int request) { return pickRow(request); });
  w_.onAccepted(*selectAll_, [this] { pickAllRows(); });
  w_.onAccepted(*go_, [this] { writeToDocument(); });
  w_.onAccepted(*clear_, [this] { clearPicks(); });
  w_.onAccepted(*view_, [this] { viewGoods(); });
  // The keypad's plus and minus in the list write or drop the picks.
  for (int k : {key::KeypadPlus, key::KeypadMinus}) w_.alertKey(k);
  w_.onFieldEvent(list_.list(), event::AlertKey, [this](const Event& e) { keypadKey(e); });
  w_.onAccepted(tools_.search, [this] { search(); });
  w_.onAccepted(tools_.kindChoice, [this] { takePriceKind(); });
  w_.onOpen([this] { open(); });
}

GoodsPicking::Tools GoodsPicking::declareTools() {
  auto& tools = w_.row();
  tools.prompt("&Поиск:", {.name = "?PFILTER"});
  auto& search =
      tools.entry(&filt_, "s20", {.name = "?LOC:FILT", .tip = "Поиск товара по строке", .width = 90});
  auto& kindChoice = PriceKindChoice(tools, &kind_);
  tools.stretch();
  return {search, kindChoice};
}

std::vector<Tab> GoodsPicking::tabs() {
  const auto matches = [this] { return found(); };
  return {
      {"&1. Всe", TOV::BY_NAME, 0, {}, matches, TOV::NAME},
      {"&2. В наличии", TOV::BY_NAME, 0, {}, [this] { return found() && freeStock().sign() > 0; }, -1},
      {"&3. По виду", TOV::BY_TVID, 1, [this] { t_.TVID = goodsKind_; }, matches, -1},
      {"&4. По признаку", TOV::BY_SCLAD, 1, [this] { t_.SCLAD = attribute_; }, matches, -1},
      {"&5. По производителю", TOV::BY_MADE, 1, [this] { t_.MADE = maker_; }, matches, -1},
      {"&6. По набору", TOV::BY_NAME, 0, {}, [this] { return FilterPR(codNabor_) && found(); }, TOV::NAME},
  };
}

std::vector<ui::BrowseOrder> GoodsPicking::orders() const {
  std::vector<ui::BrowseOrder> orders;
  for (const Tab& tab : tabs_)
    orders.push_back({.tab = tab.caption,
                      .key = tab.key,
                      .fixed = tab.fixed,
                      .range = tab.range,
                      .filter = tab.filter,
                      .locator = tab.locator});
  return orders;
}

std::vector<ui::BrowseColumn> GoodsPicking::columns() {
  return {{.title = "Наименование", .field = TOV::NAME, .picture = "s120", .width = 160},
          {.title = "Ед",
           .field = EDI::NAME,
           .picture = "s3",
           .width = 18,
           .join = {.table = &Ediniza(), .key = EDI::BY_NUMBER, .links = {TOV::ED}}},
          {.title = "Остаток",
           .picture = "s20",
           .width = 44,
           .align = ui::Align::Right,
           .text = [this] { return FormatKolvo(1, freeStock()); },
           .group = "Склад"},
          {.title = "Цена",
           .picture = "s30",
           .width = 50,
           .align = ui::Align::Right,
           .text = [this] { return pictured(pricePicture_, price().kind); },
           .group = "Склад"},
          {.title = "Кол-во",
           .picture = "s30",
           .width = 44,
           .align = ui::Align::Right,
           .text = [this] { return picked() ? FormatKolvo(1, picked()->quantity) : std::string(); },
           .group = "Выписано"},
          {.title = "Цена",
           .picture = "s30",
           .width = 50,
           .align = ui::Align::Right,
           .text = [this] { return picked() ? pictured(pricePicture_, picked()->price) : std::string(); },
           .group = "Выписано"},
          {.title = "Стоимость",
           .picture = "n-17.2b",
           .width = 56,
           .align = ui::Align::Right,
           .text = [this] { return picked() ? pictured("n-17.2b", PickedSum(*picked())) : std::string(); },
           .group = "Выписано"},
          {.title = "Артикул", .field = TOV::ARTICUL, .picture = "s20", .width = 60},
          {.title = "Цена в УЕ расчета",
           .picture = "n-20.4b",
           .width = 60,
           .align = ui::Align::Right,
           .text = [this] { return pictured("n-20.4b", price().kindUe); }}};
}

// The choices that give tabs 3 to 6 their range, each on its tab.
void GoodsPicking::declareChoices() {
  struct Choice {
    int tab;
    Long* number;
    ui::TableItems items;
    TableAccessBase& table;
    const char* name;
    const char* prompt;
  };
  const Choice choices[] = {
      {3,
       &goodsKind_,
       {.key = TVI::BY_PRIORITET, .text = TVI::NAME, .value = TVI::NUMBER},
       TVid(),
       "?LOC:NTVID",
       "Виды товаров и услуг:"},
      {4,
       &attribute_,
       {.key = SCL::BY_PRIORITET, .text = SCL::NAME, .value = SCL::NUMBER},
       Sclad(),
       "?LOC:NSCLAD",
       "Признаки товаров и услуг:"},
      {5,
       &maker_,
       {.key = MAD::BY_PRIORITET, .text = MAD::NAME, .value = MAD::NUMBER},
       Made(),
       "?LOC:NMADE",
       "Производители:"},
      {6,
       &codNabor_,
       {.key = NPR::BY_PRIORITET, .text = NPR::NAME, .value = NPR::NUMBER},
       NamePrice(),
       "?LOC:NAMENABOR",
       "Набор товаров:"},
  };
  for (const Choice& c : choices) {
    auto& row = list_.tab(c.tab).row();
    row.prompt(c.prompt);
    auto& drop = row.dropList(c.number, ui::tableItems(c.table, c.items), {.name = c.name, .width = 150});
    row.stretch();
    w_.onAccepted(drop, [this] { reloadList(); });
  }
}

void GoodsPicking::declareActions() {
  auto& actions = w_.row();
  selectAll_ = &actions.button(
      "Выписать все",
      {.name = "?SELECTALL", .tip = "Выписать все остатки товаров списка", .disabled = viewing_});
  auto& change = actions.button("Выписать [ENTER]", {.name = "?CHANGE", .tip = "Выписать текущий товар"});
  go_ = &actions.button("В документ [+]",
                        {.name = "?GO", .tip = "Перенести выписанные позиции в документ", .icon = "go-next"});
  clear_ = &actions.button(
      "Сбросить [-]", {.name = "?CLEAR", .tip = "Сбросить все выписанные позиции", .icon = "edit-clear"});
  actions.stretch();
  view_ = &actions.button("Товар", {.name = "?VIEW",
                                    .tip = "Просмотр карточки товара",
                                    .icon = "package-x-generic",
                                    .disabled = !Later().Form_Tovar});
  w_.helpButton(actions, {.name = "?HELP"});
  list_.updateButtons(nullptr, &change, nullptr, {.viewOnly = viewing_});
  list_.popupSeparator();
  list_.popupItem("В документ", *go_);
  list_.popupItem("Сбросить", *clear_);
  list_.popupSeparator();
  list_.popupItem("Товар", *view_);
}

const KindPrice& GoodsPicking::price() {
  const char* rec = reinterpret_cast<const char*>(&t_);
  if (pricedFor_.size() != sizeof t_ || std::memcmp(pricedFor_.data(), rec, sizeof t_) != 0 ||
      pricedFormula_ != formula_) {
    pricedFor_.assign(rec, rec + sizeof t_);
    pricedFormula_ = formula_;
    priced_ = CalcPriceVid(formula_, /*allInUe=*/true);
  }
  return priced_;
}

SpisokRecord GoodsPicking::lineOf(const Decimal& quantity, const Decimal& unitPrice) const {
  return PickedLine({.goods = t_.NUMBER, .quantity = quantity, .price = unitPrice}, t_, {}, document_.NUMBER,
                    set_);
}

// Takes a new picked list when its lines and the document's totals with
// them still fit their fields; otherwise says which value would not.
bool GoodsPicking::adopt(PickedGoods next, std::map<Long, SpisokRecord> nextLines) {
  std::vector<SpisokRecord> lines;
  for (const PickedGoods::Entry& e : next.inPickOrder()) lines.push_back(nextLines[e.goods]);
  if (auto o = PickOverflow(next, document_, lines)) {
    notice(OverflowText(*o));
    return false;
  }
  for (auto it = nextLines.begin(); it != nextLines.end();)
    it = next.find(it->first) ? std::next(it) : nextLines.erase(it);
  picks_ = std::move(next);
  pickLines_ = std::move(nextLines);
  showPicks();
  return true;
}

// The title counts the picks; writing and dropping them wants some.
void GoodsPicking::showPicks() {
  std::string title = kTitle;
  if (!picks_.empty())
    title += " -> (Позиций: " + pictured("n_6b", Decimal(picks_.positions())) + " на сумму " +
             pictured("n_23.2~ руб.~", picks_.total()) + ")";
  w_.setTitle(title);
  go_->enable(!picks_.empty());
  clear_->enable(!picks_.empty());
  list_.list().focus();
}

void GoodsPicking::enableActions() {
  view_->enable(!list_.empty() && bool(Later().Form_Tovar));
  selectAll_->enable(!list_.empty() && !viewing_);
  go_->enable(!picks_.empty());
  clear_->enable(!picks_.empty());
}

// Picking the row's item: its quantity and price asked for, starting from
// its pick or from the row's price.
int GoodsPicking::pickRow(int request) {
  if (request != ui::request::Change || viewing_) return int(ui::response::Cancelled);
  const PickedGoods::Entry* entry = picks_.find(t_.NUMBER);
  Decimal quantity = entry ? entry->quantity : Decimal(0);
  Decimal unitPrice = entry ? entry->price : price().kind;
  const int response = ui::callProcedure([&] { Form_SpisokF(quantity, unitPrice, remember_, remembered_); },
                                         ui::request::Change);
  if (response != ui::response::Completed) return int(ui::response::Cancelled);
  PickedGoods next = picks_;
  next.pick(t_.NUMBER, quantity, unitPrice);
  auto nextLines = pickLines_;
  if (const PickedGoods::Entry* e = next.find(t_.NUMBER))
    nextLines[t_.NUMBER] = lineOf(e->quantity, e->price);
  return adopt(std::move(next), std::move(nextLines)) ? int(ui::response::Completed)
                                                      : int(ui::response::Cancelled);
}

// Every row of the tab, its range and filter with free stock, all of that
// stock at the row's price.
void GoodsPicking::pickAllRows() {
  if (viewing_ || list_.empty()) return;
  if (Ask(" Выписать все остатки товаров видимых в текущем списке ?")) {
    const Tab& tab = tabs_[size_t(std::clamp(list_.sheet()->selected(), 1, int(tabs_.size())) - 1)];
    PickedGoods next = picks_;
    auto nextLines = pickLines_;
    bool read = true;
    {
      ui::WaitCursor busy;
      tovar_.clear();
      if (tab.range) tab.range();
      ViewReader rows(tovar_.file());
      rows.order(tab.key).range(tab.fixed).filter(tab.filter);
      if (rows.open() == Status::Ok) {
        while (rows.next()) {
          const Decimal free = freeStock();
          if (free.sign() <= 0) continue;
          next.pick(t_.NUMBER, free, price().kind);
          const PickedGoods::Entry* e = next.find(t_.NUMBER);
          nextLines[t_.NUMBER] = lineOf(e->quantity, e->price);
        }
        read = walkEnded(rows.primary(), rows.status());
      }
    }
    // Part of the list picked would pass for all of it.
    if (read) adopt(std::move(next), std::move(nextLines));
  }
  reloadList();
}

// The picks become lines of the document and the window closes; picks too
// large to be lines stay to be put right.
void GoodsPicking::writeToDocument() {
  if (picks_.empty()) return w_.close();
  auto& spisok = Spisok();
  const SpisokRecord kept = spisok.rec;
  PickWriteResult written;
  {
    ui::WaitCursor busy;
    written = WritePickedLines(picks_, document_.NUMBER, set_);
  }
  spisok.rec = kept;
  switch (written.outcome) {
    case PickWrite::TooLarge:
      // Nothing was written: the picks stay to be put right.
      notice(OverflowText(*written.overflow));
      list_.list().focus();
      return;
    case PickWrite::NoAccess: notice(NoAccessText()); break;
    case PickWrite::Failed: notice(" Не удалось выполнить операцию !"); break;
    case PickWrite::Written: break;
  }
  ToggleFlag(reload_);
  w_.close();
}

void GoodsPicking::clearPicks() {
  if (Ask("Сбросить все выписанные позиции ?")) {
    picks_.clear();
    pickLines_.clear();
    showPicks();
  }
  reloadList();
}

void GoodsPicking::viewGoods() {
  if (list_.empty() || !Later().Form_Tovar) return;
  ui::callProcedure(Later().Form_Tovar, ui::request::View);
  LastResponse = ui::response::Cancelled;
  reloadList();
}

void GoodsPicking::keypadKey(const Event& e) {
  if (e.param != key::KeypadPlus && e.param != key::KeypadMinus) return;
  if (picks_.empty()) return notice(kNothingPicked, ui::MessageIcon::Information);
  w_.post(event::Accepted, (e.param == key::KeypadPlus ? go_ : clear_)->id());
}

void GoodsPicking::search() {
  searching_ = filt_.str();
  reloadList();
}

void GoodsPicking::takePriceKind() {
  formula_ = PriceKindFormula(kind_);
  reloadList();
}

void GoodsPicking::reloadList() {
  list_.reload();
  list_.list().focus();
}

// The tab the window was last left on.
void GoodsPicking::open() {
  if (savedTab_ > 1 && savedTab_ <= int(tabs_.size())) ChooseListTab(list_, savedTab_);
  showPicks();
}

void GoodsPicking::run() {
  w_.run();
  AppSettingsStore().setNumber("", "SelectTLoad", std::max(1, list_.sheet()->selected()));
  priceKind_ = kind_;
}

}  // namespace

void Browse_TLoad(Byte& reload, Long& priceKind, Byte& remember, Decimal& remembered) {
  const int request = ui::takeRequest();
  RelationsOpen ratesOpen(Cuue().relations()), makersOpen(Made().relations()),
      kindsOpen(VidPrice().relations());
  TableOpen linesOpen(Spisok()), documentsOpen(Shet()), setupOpen(SetUp()), membersOpen(TovarPrice()),
      packsOpen(Packaging()), goodsOpen(Tovar()), unitsOpen(Ediniza()), goodsKindsOpen(TVid()),
      attributesOpen(Sclad()), setsOpen(NamePrice());
  LoadSetUp();
  GetCursUE();
  GoodsPicking(reload, priceKind, remember, remembered, request == ui::request::View).run();
}
