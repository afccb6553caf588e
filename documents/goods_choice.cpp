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

}  // namespace

Long Browse_TSelect(Long& priceKind) {
  const int request = ui::takeRequest();
  const bool viewOnly = request == ui::request::View;
  LastResponse = 0;
  // A line that has its goods item opens on the first tab, standing on it.
  const Long lineGoods = Spisok().rec.TOVAR;
  auto& tovar = Tovar();
  TovarRecord& t = tovar.rec;
  RelationsOpen rateOpen(Cuue().relations()), makersOpen(Made().relations()),
      kindsOpen(VidPrice().relations());
  TableOpen tovarOpen(tovar), unitsOpen(Ediniza()), setUpOpen(SetUp()), linesOpen(Spisok()),
      documentsOpen(Shet()), packsOpen(Packaging()), membersOpen(TovarPrice()), goodsKindsOpen(TVid()),
      attributesOpen(Sclad());
  LoadSetUp();
  GetCursUE();
  const SetUpRecord& s = SetUp().rec;
  tovar.clear();
  if (lineGoods != 0) {
    t.NUMBER = lineGoods;
    tovar.file().fetchOrClear(TOV::BY_NUMBER);
  }

  Long kind = priceKind;
  std::string formula;
  auto takeFormula = [&] { formula = PriceKindFormula(kind); };
  takeFormula();
  Text<20> search;
  std::string searchNow;

  ui::WindowController w(
      "Выбор товара по текущему виду цены",
      {.procedure = "Browse_TSelect", .icon = kGoodsIcon, .help = "Browse_Tovar.htm", .minSize = {320, 200}});
  auto& tools = w.row();
  tools.prompt("Поиск:", {.name = "?PFILTER"});
  auto& searchEntry =
      tools.entry(&search, "s20", {.name = "?LOC:FILT", .tip = "Поиск товара по строке", .width = 90});
  auto& kindChoice = PriceKindChoice(tools, &kind);
  tools.stretch();

  // ---- the row values, once per record read ----
  std::vector<char> computedFor;
  std::string computedFormula;
  RowValues values;
  auto row = [&]() -> const RowValues& {
    const char* rec = reinterpret_cast<const char*>(&t);
    if (computedFor.size() == sizeof t && std::memcmp(computedFor.data(), rec, sizeof t) == 0 &&
        computedFormula == formula)
      return values;
    computedFor.assign(rec, rec + sizeof t);
    computedFormula = formula;
    KindPrice p;
    try {
      p = CalcPriceVid(formula, /*allInUe=*/true);
    } catch (const std::exception&) {
      // A price no field can hold is priced as a failed formula is: 0.
      p = {};
    }
    values.roubles = pictured(rublePicture(s.SETPRICE), p.kind);
    values.ue = p.kindUe;
    values.stock = FormatKolvo(1, t.KOLVO.value() - t.REZERV.value());
    return values;
  };

  auto& smallLists = w.row();
  Long kindChosen = 0, attributeChosen = 0, makerChosen = 0;
  const auto found = [&] { return FilterSTovar(searchNow); };
  ui::BrowseListManager list(
      w, tovar, &tovar.relations(),
      {{.title = "Наименование", .field = TOV::NAME, .picture = "s120", .width = 170},
       {.title = "Остаток",
        .picture = "s30",
        .width = 44,
        .align = ui::Align::Right,
        .text = [&] { return row().stock; }},
       {.title = "Ед.",
        .field = EDI::NAME,
        .picture = "s3",
        .width = 18,
        .join = {.table = &Ediniza(), .key = EDI::BY_NUMBER, .links = {TOV::ED}}},
       {.title = "УЕ",
        .picture = "s15",
        .width = 56,
        .align = ui::Align::Right,
        .text = [&] { return pictured("n-15.4b", row().ue); },
        .group = "Цена"},
       {.title = "Рубли",
        .picture = "s30",
        .width = 50,
        .align = ui::Align::Right,
        .text = [&] { return row().roubles; },
        .group = "Цена"},
       {.title = "№", .field = TOV::NUMBER, .picture = "n_6b", .width = 28, .align = ui::Align::Right},
       {.title = "Артикул (код)", .field = TOV::ARTICUL, .picture = "s20", .width = 70}},
      {{.tab = "&1. Все", .key = TOV::BY_NAME, .filter = found, .locator = TOV::NAME},
       // The stock itself: what is reserved is still there to be chosen.
       {.tab = "&2. В наличии",
        .key = TOV::BY_NAME,
        .filter = [&] { return t.KOLVO.value().sign() > 0 && found(); }},
       {.tab = "В&ид",
        .key = TOV::BY_TVID,
        .fixed = 1,
        .range = [&] { t.TVID = kindChosen; },
        .filter = found},
       {.tab = "П&ризнак",
        .key = TOV::BY_SCLAD,
        .fixed = 1,
        .range = [&] { t.SCLAD = attributeChosen; },
        .filter = found},
       {.tab = "&Производитель",
        .key = TOV::BY_MADE,
        .fixed = 1,
        .range = [&] { t.MADE = makerChosen; },
        .filter = found},
       {.tab = "По №", .key = TOV::BY_NUMBER, .filter = found},
       {.tab = "По &артикулу (коду)", .key = TOV::BY_ARTICUL, .filter = found}});
  list.onRow([](ui::Row& r) {
    ColourGoodsRow(r, {.name = kName, .stock = kStock, .unitPrices = {kUe}, .mark = kArticle});
  });

  SmallList kinds(
      w, smallLists, TVid(), TVI::NAME, [] { return TVid().rec.NUMBER; }, TVI::BY_PRIORITET, "Виды товаров",
      "?LIST:3", ":2", viewOnly);
  SmallList attributes(
      w, smallLists, Sclad(), SCL::NAME, [] { return Sclad().rec.NUMBER; }, SCL::BY_PRIORITET, "Признаки",
      "?LIST:2", ":3", viewOnly);
  SmallList makers(
      w, smallLists, Made(), MAD::NAME, [] { return Made().rec.NUMBER; }, MAD::BY_PRIORITET, "Производители",
      "?LIST", ":4", viewOnly);
  struct Follow {
    SmallList& small;
    Long& chosen;
    int tab;
  };
  const Follow follows[] = {{kinds, kindChosen, kByKind},
                            {attributes, attributeChosen, kByAttribute},
                            {makers, makerChosen, kByMaker}};
  w.onNewSelection(*list.sheet(), [&] {
    for (const Follow& f : follows) f.small.show(list.sheet()->selected() == f.tab);
  });
  for (const Follow& f : follows)
    f.small.onChange([&list, &small = f.small, &chosen = f.chosen, tab = f.tab] {
      chosen = small.chosen();
      if (list.sheet()->selected() == tab) list.reload();
    });

  ui::ControlResizer resizer(w);
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_TSelect"});

  // ---- buttons ----
  auto& buttons = w.row();
  auto& select = buttons.button("Выбрать", {.name = "?SELECT", .icon = "select", .isDefault = true});
  auto& view =
      buttons.button("Товар", {.name = "?VIEW", .tip = "Просмотр карточки товара", .icon = kGoodsIcon});
  auto& copy = buttons.button("Копия", {.name = "?COPY", .icon = "copy", .hidden = viewOnly});
  buttons.stretch();
  auto& insert = buttons.button("Добавить", {.name = "?INSERT", .icon = "insert"});
  auto& change = buttons.button("Изменить", {.name = "?CHANGE", .icon = "change"});
  auto& remove = buttons.button("Удалить", {.name = "?DELETE", .icon = "delete"});
  list.updateButtons(&insert, &change, &remove, {.viewOnly = viewOnly});
  if (list.viewOnly()) copy.hide();
  list.selectButton(select, viewOnly ? 0 : request);
  bool copyPending = false;
  Long copyFrom = 0;
  list.setForm([&](int req) {
    const Long from = copyPending ? copyFrom : 0;
    copyPending = false;
    return RunGoodsCard(req, from);
  });
  list.popupSeparator();
  list.popupItem("Товар", view);
  list.popupSeparator();
  list.popupItem("Копия", copy);
  list.afterReload([&] {
    view.enable(!list.empty());
    copy.enable(!list.empty());
  });

  w.onAccepted(searchEntry, [&] {
    searchNow = search.str();
    list.reload();
    list.list().focus();
  });
  w.onAccepted(kindChoice, [&] {
    takeFormula();
    list.reload();
    list.list().focus();
  });
  w.onAccepted(view, [&] {
    if (list.empty()) return;
    ui::callProcedure(Form_Tovar, ui::request::View);
    LastResponse = ui::response::Cancelled;
    list.reload();
  });
  w.onAccepted(copy, [&] {
    if (list.empty() || list.viewOnly()) return;
    copyFrom = t.NUMBER;
    copyPending = true;
    list.insert(/*keepBuffer=*/true);
    copyPending = false;
  });
  Long chosen = 0;
  w.onAccepted(select, [&] {
    if (list.response() == ui::response::Completed) chosen = t.NUMBER;
  });

  SettingsStore& store = AppSettingsStore();
  if (lineGoods == 0) {
    const int tab = int(store.getNumber("", "SelectTSelect"));
    if (tab > 1 && tab <= kByArticle) w.onOpen([&list, tab] { ChooseListTab(list, tab); });
  }

  w.run();
  store.setNumber("", "SelectTSelect", list.sheet()->selected() > 0 ? list.sheet()->selected() : 1);
  priceKind = kind;
  LastResponse = Byte(list.response());
  if (chosen == 0) return 0;
  // The chosen item stays in the buffer for the caller.
  tovar.clear();
  t.NUMBER = chosen;
  tovar.file().fetchOrClear(TOV::BY_NUMBER);
  return chosen;
}
