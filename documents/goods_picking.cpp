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

bool ask(const char* text) {
  return ui::message(text, "Вопрос", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                     ui::button::No) == ui::button::Yes;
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

}  // namespace

void Browse_TLoad(Byte& reload, Long& priceKind, Byte& remember, Decimal& remembered) {
  const int request = ui::takeRequest();
  const bool viewing = request == ui::request::View;
  auto& tovar = Tovar();
  TovarRecord& t = tovar.rec;
  RelationsOpen ratesOpen(Cuue().relations()), makersOpen(Made().relations()),
      kindsOpen(VidPrice().relations());
  TableOpen linesOpen(Spisok()), documentsOpen(Shet()), setupOpen(SetUp()), membersOpen(TovarPrice()),
      packsOpen(Packaging()), goodsOpen(tovar), unitsOpen(Ediniza()), goodsKindsOpen(TVid()),
      attributesOpen(Sclad()), setsOpen(NamePrice());
  LoadSetUp();
  GetCursUE();
  const SetUpRecord& set = SetUp().rec;
  const ShetRecord& document = Shet().rec;

  Long kind = priceKind;
  std::string formula;
  auto takeFormula = [&] { formula = PriceKindFormula(kind); };
  takeFormula();

  Text<20> filt;
  std::string searching;
  Long goodsKind = 0, attribute = 0, maker = 0, codNabor = 0;
  PickedGoods picks;
  // The amounts of each pick as a line, to check the document's totals by.
  std::map<Long, SpisokRecord> pickLines;

  // The row's price by the kind, worked out once per record read.
  std::vector<char> pricedFor;
  std::string pricedFormula;
  KindPrice priced;
  auto price = [&]() -> const KindPrice& {
    const char* rec = reinterpret_cast<const char*>(&t);
    if (pricedFor.size() != sizeof t || std::memcmp(pricedFor.data(), rec, sizeof t) != 0 ||
        pricedFormula != formula) {
      pricedFor.assign(rec, rec + sizeof t);
      pricedFormula = formula;
      priced = CalcPriceVid(formula, /*allInUe=*/true);
    }
    return priced;
  };
  auto freeStock = [&] { return Decimal(t.KOLVO) - Decimal(t.REZERV); };
  auto picked = [&] { return picks.find(t.NUMBER); };

  ui::WindowController w(
      kTitle,
      {.procedure = "Browse_TLoad", .icon = "list-add", .help = "Browse_Tovar.htm", .minSize = {300, 120}});
  auto& tools = w.row();
  tools.prompt("&Поиск:", {.name = "?PFILTER"});
  auto& search =
      tools.entry(&filt, "s20", {.name = "?LOC:FILT", .tip = "Поиск товара по строке", .width = 90});
  auto& kindChoice = PriceKindChoice(tools, &kind);
  tools.stretch();

  const auto matches = [&] { return FilterSTovar(searching); };
  const std::vector<Tab> tabs = {
      {"&1. Всe", TOV::BY_NAME, 0, {}, matches, TOV::NAME},
      {"&2. В наличии", TOV::BY_NAME, 0, {}, [&] { return matches() && freeStock().sign() > 0; }, -1},
      {"&3. По виду", TOV::BY_TVID, 1, [&] { t.TVID = goodsKind; }, matches, -1},
      {"&4. По признаку", TOV::BY_SCLAD, 1, [&] { t.SCLAD = attribute; }, matches, -1},
      {"&5. По производителю", TOV::BY_MADE, 1, [&] { t.MADE = maker; }, matches, -1},
      {"&6. По набору", TOV::BY_NAME, 0, {}, [&] { return FilterPR(codNabor) && matches(); }, TOV::NAME},
  };
  std::vector<ui::BrowseOrder> orders;
  for (const Tab& tab : tabs)
    orders.push_back({.tab = tab.caption,
                      .key = tab.key,
                      .fixed = tab.fixed,
                      .range = tab.range,
                      .filter = tab.filter,
                      .locator = tab.locator});

  const char* pricePicture = rowPricePicture(set.SETPRICE);
  ui::BrowseListManager list(
      w, tovar, &tovar.relations(),
      {{.title = "Наименование", .field = TOV::NAME, .picture = "s120", .width = 160},
       {.title = "Ед",
        .field = EDI::NAME,
        .picture = "s3",
        .width = 18,
        .join = {.table = &Ediniza(), .key = EDI::BY_NUMBER, .links = {TOV::ED}}},
       {.title = "Остаток",
        .picture = "s20",
        .width = 44,
        .align = ui::Align::Right,
        .text = [&] { return FormatKolvo(1, freeStock()); },
        .group = "Склад"},
       {.title = "Цена",
        .picture = "s30",
        .width = 50,
        .align = ui::Align::Right,
        .text = [&] { return pictured(pricePicture, price().kind); },
        .group = "Склад"},
       {.title = "Кол-во",
        .picture = "s30",
        .width = 44,
        .align = ui::Align::Right,
        .text = [&] { return picked() ? FormatKolvo(1, picked()->quantity) : std::string(); },
        .group = "Выписано"},
       {.title = "Цена",
        .picture = "s30",
        .width = 50,
        .align = ui::Align::Right,
        .text = [&] { return picked() ? pictured(pricePicture, picked()->price) : std::string(); },
        .group = "Выписано"},
       {.title = "Стоимость",
        .picture = "n-17.2b",
        .width = 56,
        .align = ui::Align::Right,
        .text = [&] { return picked() ? pictured("n-17.2b", PickedSum(*picked())) : std::string(); },
        .group = "Выписано"},
       {.title = "Артикул", .field = TOV::ARTICUL, .picture = "s20", .width = 60},
       {.title = "Цена в УЕ расчета",
        .picture = "n-20.4b",
        .width = 60,
        .align = ui::Align::Right,
        .text = [&] { return pictured("n-20.4b", price().kindUe); }}},
      std::move(orders), {.name = "?BROWSE:1"});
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
       &goodsKind,
       {.key = TVI::BY_PRIORITET, .text = TVI::NAME, .value = TVI::NUMBER},
       TVid(),
       "?LOC:NTVID",
       "Виды товаров и услуг:"},
      {4,
       &attribute,
       {.key = SCL::BY_PRIORITET, .text = SCL::NAME, .value = SCL::NUMBER},
       Sclad(),
       "?LOC:NSCLAD",
       "Признаки товаров и услуг:"},
      {5,
       &maker,
       {.key = MAD::BY_PRIORITET, .text = MAD::NAME, .value = MAD::NUMBER},
       Made(),
       "?LOC:NMADE",
       "Производители:"},
      {6,
       &codNabor,
       {.key = NPR::BY_PRIORITET, .text = NPR::NAME, .value = NPR::NUMBER},
       NamePrice(),
       "?LOC:NAMENABOR",
       "Набор товаров:"},
  };
  for (const Choice& c : choices) {
    auto& row = list.tab(c.tab).row();
    row.prompt(c.prompt);
    auto& drop = row.dropList(c.number, ui::tableItems(c.table, c.items), {.name = c.name, .width = 150});
    row.stretch();
    w.onAccepted(drop, [&] {
      list.reload();
      list.list().focus();
    });
  }
  list.onRow([](ui::Row& r) {
    ColourGoodsRow(r, {.name = kName, .stock = kStock, .unitPrices = {kUnitPrice}, .mark = kArticle});
  });
  list.watch(&reload);
  ui::ControlResizer resizer(w);
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_TLoad"});

  auto& actions = w.row();
  auto& selectAll = actions.button(
      "Выписать все",
      {.name = "?SELECTALL", .tip = "Выписать все остатки товаров списка", .disabled = viewing});
  auto& change = actions.button("Выписать [ENTER]", {.name = "?CHANGE", .tip = "Выписать текущий товар"});
  auto& go = actions.button(
      "В документ [+]", {.name = "?GO", .tip = "Перенести выписанные позиции в документ", .icon = "go-next"});
  auto& clear = actions.button(
      "Сбросить [-]", {.name = "?CLEAR", .tip = "Сбросить все выписанные позиции", .icon = "edit-clear"});
  actions.stretch();
  auto& view = actions.button("Товар", {.name = "?VIEW",
                                        .tip = "Просмотр карточки товара",
                                        .icon = "package-x-generic",
                                        .disabled = !Later().Form_Tovar});
  w.helpButton(actions, {.name = "?HELP"});
  list.updateButtons(nullptr, &change, nullptr, {.viewOnly = viewing});
  list.popupSeparator();
  list.popupItem("В документ", go);
  list.popupItem("Сбросить", clear);
  list.popupSeparator();
  list.popupItem("Товар", view);

  auto showPicks = [&] {
    std::string title = kTitle;
    if (!picks.empty())
      title += " -> (Позиций: " + pictured("n_6b", Decimal(picks.positions())) + " на сумму " +
               pictured("n_23.2~ руб.~", picks.total()) + ")";
    w.setTitle(title);
    go.enable(!picks.empty());
    clear.enable(!picks.empty());
    list.list().focus();
  };
  list.afterReload([&] {
    view.enable(!list.empty() && bool(Later().Form_Tovar));
    selectAll.enable(!list.empty() && !viewing);
    go.enable(!picks.empty());
    clear.enable(!picks.empty());
  });

  // Takes a new picked list when its lines and the document's totals with
  // them still fit their fields; otherwise says which value would not.
  auto adopt = [&](PickedGoods next, std::map<Long, SpisokRecord> nextLines) {
    std::vector<SpisokRecord> lines;
    for (const PickedGoods::Entry& e : next.inPickOrder()) lines.push_back(nextLines[e.goods]);
    if (auto o = PickOverflow(next, document, lines)) {
      notice(OverflowText(*o));
      return false;
    }
    for (auto it = nextLines.begin(); it != nextLines.end();)
      it = next.find(it->first) ? std::next(it) : nextLines.erase(it);
    picks = std::move(next);
    pickLines = std::move(nextLines);
    showPicks();
    return true;
  };
  auto lineOf = [&](const Decimal& quantity, const Decimal& unitPrice) {
    return PickedLine({.goods = t.NUMBER, .quantity = quantity, .price = unitPrice}, t, {}, document.NUMBER,
                      set);
  };

  // Picking the row's item: its quantity and price asked for, starting from
  // its pick or from the row's price.
  list.setForm([&](int req) {
    if (req != ui::request::Change || viewing) return int(ui::response::Cancelled);
    const PickedGoods::Entry* entry = picks.find(t.NUMBER);
    Decimal quantity = entry ? entry->quantity : Decimal(0);
    Decimal unitPrice = entry ? entry->price : price().kind;
    const int response = ui::callProcedure([&] { Form_SpisokF(quantity, unitPrice, remember, remembered); },
                                           ui::request::Change);
    if (response != ui::response::Completed) return int(ui::response::Cancelled);
    PickedGoods next = picks;
    next.pick(t.NUMBER, quantity, unitPrice);
    auto nextLines = pickLines;
    if (const PickedGoods::Entry* e = next.find(t.NUMBER))
      nextLines[t.NUMBER] = lineOf(e->quantity, e->price);
    return adopt(std::move(next), std::move(nextLines)) ? int(ui::response::Completed)
                                                        : int(ui::response::Cancelled);
  });

  // Every row of the tab, its range and filter with free stock, all of that
  // stock at the row's price.
  w.onAccepted(selectAll, [&] {
    if (viewing || list.empty()) return;
    if (ask(" Выписать все остатки товаров видимых в текущем списке ?")) {
      const Tab& tab = tabs[size_t(std::clamp(list.sheet()->selected(), 1, int(tabs.size())) - 1)];
      PickedGoods next = picks;
      auto nextLines = pickLines;
      {
        ui::WaitCursor busy;
        tovar.clear();
        if (tab.range) tab.range();
        ViewReader rows(tovar.file());
        rows.order(tab.key).range(tab.fixed).filter(tab.filter);
        if (rows.open() == Status::Ok)
          while (rows.next()) {
            const Decimal free = freeStock();
            if (free.sign() <= 0) continue;
            next.pick(t.NUMBER, free, price().kind);
            const PickedGoods::Entry* e = next.find(t.NUMBER);
            nextLines[t.NUMBER] = lineOf(e->quantity, e->price);
          }
      }
      adopt(std::move(next), std::move(nextLines));
    }
    list.reload();
    list.list().focus();
  });

  w.onAccepted(go, [&] {
    if (picks.empty()) return w.close();
    auto& spisok = Spisok();
    const SpisokRecord kept = spisok.rec;
    PickWriteResult written;
    {
      ui::WaitCursor busy;
      written = WritePickedLines(picks, document.NUMBER, set);
    }
    spisok.rec = kept;
    switch (written.outcome) {
      case PickWrite::TooLarge:
        // Nothing was written: the picks stay to be put right.
        notice(OverflowText(*written.overflow));
        list.list().focus();
        return;
      case PickWrite::NoAccess: notice(NoAccessText()); break;
      case PickWrite::Failed: notice(" Не удалось выполнить операцию !"); break;
      case PickWrite::Written: break;
    }
    ToggleFlag(reload);
    w.close();
  });

  w.onAccepted(clear, [&] {
    if (ask("Сбросить все выписанные позиции ?")) {
      picks.clear();
      pickLines.clear();
      showPicks();
    }
    list.reload();
    list.list().focus();
  });

  w.onAccepted(view, [&] {
    if (list.empty() || !Later().Form_Tovar) return;
    ui::callProcedure(Later().Form_Tovar, ui::request::View);
    LastResponse = ui::response::Cancelled;
    list.reload();
    list.list().focus();
  });

  // The keypad's plus and minus in the list write or drop the picks.
  for (int k : {key::KeypadPlus, key::KeypadMinus}) w.alertKey(k);
  w.onFieldEvent(list.list(), event::AlertKey, [&](const Event& e) {
    if (e.param != key::KeypadPlus && e.param != key::KeypadMinus) return;
    if (picks.empty()) return notice(kNothingPicked, ui::MessageIcon::Information);
    w.post(event::Accepted, (e.param == key::KeypadPlus ? go : clear).id());
  });

  w.onAccepted(search, [&] {
    searching = filt.str();
    list.reload();
    list.list().focus();
  });
  w.onAccepted(kindChoice, [&] {
    takeFormula();
    list.reload();
    list.list().focus();
  });

  const int savedTab = int(AppSettingsStore().getNumber("", "SelectTLoad"));
  w.onOpen([&] {
    if (savedTab > 1 && savedTab <= int(tabs.size())) ChooseListTab(list, savedTab);
    showPicks();
  });
  w.run();

  AppSettingsStore().setNumber("", "SelectTLoad", std::max(1, list.sheet()->selected()));
  priceKind = kind;
}
