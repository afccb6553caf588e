// The turnover lists: every posted line of a period (Browse_Move), or those
// of one goods item (Browse_TMove), with the same tabs, options, period and
// buttons.
#include <optional>
#include <string>
#include <vector>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "directories/counterparty_filters.h"
#include "directories/counterparty_form.h"
#include "directories/goods_card.h"
#include "documents/document_icons.h"
#include "documents/line_form.h"
#include "documents/payment_document_list.h"
#include "documents/stock_form.h"
#include "documents/stock_lines.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/messages.h"
#include "printing/stock_form.h"
#include "reports/goods_turnover.h"
#include "shell/calendar.h"

namespace {

constexpr const char* kHelp = "BrowseMove.htm";
constexpr uint32_t kRed = 0x0000ff, kYellow = 0x00ffff;

// What tells the two lists apart.
struct TurnoverList {
  const char* procedure;
  std::string title;
  Long goods = 0;  // the one goods item, or 0 for every line
  bool oneItem = false;
  Date start = {}, end = {};  // blank: the settings' period start, the working date
};

// The three tabs. Every tab reads the period's lines by their move date
// (of the one item, by its key); the direction and the returns option are
// the filters. Returns are few among many lines: their lines are read as
// those of the documents the documents' key on the return flag finds, not
// by walking every line of the period past the filter.
std::vector<ui::BrowseOrder> turnoverTabs(const TurnoverList& o, const Date& start, const Date& end,
                                          const Byte& returns) {
  SpisokRecord& l = Spisok().rec;
  const ShetRecord& d = Shet().rec;
  const auto between = [&start, &end](void* low, void* high) {
    static_cast<SpisokRecord*>(low)->D_MOVE = start;
    static_cast<SpisokRecord*>(high)->D_MOVE = end;
  };
  const auto tab = [&](const char* title, Byte act) {
    ui::BrowseOrder out{
        .tab = title,
        .key = o.oneItem ? SPI::BY_TOVAR : SPI::BY_MOVE,
        .fixed = o.oneItem ? 1 : 0,
        .between = between,
        .filter = [&d, &returns, act] { return TurnoverPasses(d.ACTIONX, d.FLAGBACK, act, returns); }};
    // The link reads the returns of the tab's direction alone, and every
    // line passes on the first tab with "Все": the filter has work only to
    // tell the directions apart or to leave the returns out.
    out.filtering = [&returns, act] { return returns == 0 || (returns == 2 && act != 1); };
    if (o.oneItem) out.range = [&l, goods = o.goods] { l.TOVAR = goods; };
    out.link = [&returns, act]() -> TableFile::Link {
      if (returns != 1) return {};
      std::optional<int64_t> direction;  // every direction on the first tab
      if (act != 1) direction = act == 2 ? 2 : 1;
      return {.partner = &ShetTable,
              .key = SHE::BY_FB,
              .link = SHE::NUMBER,
              .field = SPI::NUMBER,
              .values = {direction, 1}};
    };
    return out;
  };
  return {tab("&1. Все", 1), tab("&2. Приход", 2), tab("&3. Расход", 3)};
}

// The buttons under the list.
struct Buttons {
  ui::Control &refresh, &print, &change, &viewGoods, &viewDocument, &viewClient;
};

// What the list does as the user works in it: a row's colours, its line
// opened in its form, its goods, document and counterparty viewed, the
// register printed.
class TurnoverHandlers {
 public:
  TurnoverHandlers(const TurnoverList& o, ui::BrowseListManager& list, const Buttons& buttons,
                   const TovarRecord& item, const Date& start, const Date& end, const Byte& returns,
                   Byte& refresh, bool viewOnly)
      : o_(o),
        list_(list),
        buttons_(buttons),
        item_(item),
        start_(start),
        end_(end),
        returns_(returns),
        refresh_(refresh),
        viewOnly_(viewOnly) {}

  void paintRow(ui::Row& row, size_t quantityColumn) {
    // A line without a goods item (a service, a free text) stands out.
    if (!o_.oneItem && l_.TOVAR == 0) {
      row.cells[0].color = kRed;
      row.cells[0].selectedColor = kYellow;
    }
    row.cells[quantityColumn].icon = MovementIcon(true, d_.FLAGBACK != 0, d_.ACTIONX);
  }
  void enableRowButtons() {
    for (ui::Control* c :
         {&buttons_.viewGoods, &buttons_.viewDocument, &buttons_.viewClient, &buttons_.print})
      c->enable(!list_.empty());
  }

  // A line of a posted document only shows; one of an unposted document
  // (listed when the period starts at day 0) may change, and its document's
  // totals then follow.
  int openLine(int request) {
    if (viewOnly_) return int(ui::response::Cancelled);
    takeRow();
    const Long document = l_.NUMBER;
    const int response = ui::callProcedure([this] { Form_Spisok(priceKind_); }, request);
    if (response == ui::response::Completed && request != ui::request::View) RecountStoredTotals(document);
    return response;
  }
  void refreshList() {
    ToggleFlag(refresh_);
    reloadInList();
  }
  void viewGoods() {
    if (list_.empty()) return;
    auto& tovar = Tovar();
    if (o_.oneItem) {
      tovar.rec = item_;
    } else {
      if (l_.TOVAR == 0) {
        ui::message(" Просмотр карточки доступен только для товаров !", "Сообщение",
                    ui::MessageIcon::Information);
        list_.list().focus();
        return;
      }
      if (FetchByNumber(tovar, l_.TOVAR) != Status::Ok) {
        list_.list().focus();
        return;
      }
    }
    ui::callProcedure(Form_Tovar, ui::request::View);
    reloadInList();
  }
  void viewDocument() {
    if (list_.empty()) return;
    takeRow();
    ui::callProcedure([this] { Form_Sclad(priceKind_); }, ui::request::View);
    reloadInList();
  }
  void viewClient() {
    if (list_.empty()) return;
    takeRow();
    ui::callProcedure(Form_Client, ui::request::View);
    reloadInList();
  }
  void printRegister() {
    if (list_.empty()) return;
    const GoodsTurnoverChoice choice{
        .act = list_.sheet()->selected(), .start = start_, .end = end_, .returns = returns_};
    if (o_.oneItem)
      startThread(
          [asked = ItemTurnoverRequest{.goods = o_.goods, .choice = choice}] { Report_TMove(asked); });
    else startThread([choice] { Report_Move(choice); });
    list_.list().focus();
  }

 private:
  // The row's document and its two parties, as the view joined them.
  void takeRow() {
    if (FetchByNumber(Shet(), l_.NUMBER) != Status::Ok) Shet().clear();
    FetchParty(Clients(), d_.POTREB);
    FetchParty(Clients2(), d_.PAY);
  }
  void reloadInList() {
    list_.reload();
    list_.list().focus();
  }

  const TurnoverList& o_;
  ui::BrowseListManager& list_;
  const Buttons& buttons_;
  const TovarRecord& item_;
  const Date &start_, &end_;
  const Byte& returns_;
  Byte& refresh_;
  const bool viewOnly_;
  const SpisokRecord& l_ = Spisok().rec;
  const ShetRecord& d_ = Shet().rec;
  Long priceKind_ = 0;  // the forms' argument, never chosen here
};

void runList(const TurnoverList& o) {
  const int request = ui::takeRequest();
  auto& spisok = Spisok();
  SpisokRecord& l = spisok.rec;
  auto& shet = Shet();
  auto& clients = Clients();
  auto& own = Clients2();
  auto& tovar = Tovar();
  TableOpen linesOpen(spisok), documentsOpen(shet), clientsOpen(clients), ownOpen(own), goodsOpen(tovar),
      setUpOpen(SetUp());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  Date start = o.start.isNull() ? PeriodStartDate(set.PERIOD) : o.start;
  Date end = o.end.isNull() ? GetWorkDate() : o.end;
  Byte returns = 2, refresh = 0;
  Decimal price = 0;
  const Picture pricePicture(TurnoverPricePicture(set.SETPRICE));
  TovarRecord item{};
  if (o.oneItem) {
    if (FetchByNumber(tovar, o.goods) != Status::Ok) tovar.clear();
    item = tovar.rec;
  }
  const std::string title = o.oneItem ? o.title + item.NAME.str() : o.title;

  ui::WindowController w(title, {.procedure = o.procedure,
                                 .icon = "media-playlist-repeat",
                                 .help = kHelp,
                                 .minSize = {400, o.oneItem ? 100 : 86}});
  // The period's days are stepped in spin boxes; the whole list's over the
  // days 70000 (23.08.1992) to 150000.
  const ui::Range days = o.oneItem ? ui::Range{} : ui::Range{.min = "70000", .max = "150000"};
  PeriodBar period(w, start, end,
                   {.fromPrompt = "?PROMPT2",
                    .from = "?LOC:DATE_S",
                    .toPrompt = "?PROMPT4",
                    .to = "?LOC:DATE_E",
                    .width = 0,
                    .spin = true,
                    .days = &days});

  // The rows read of a document its columns, its kind of move (the filter's
  // and the quantity's icon) and its parties; of each party its name. What
  // acts on a row fetches them whole (takeRow).
  const ui::Join document{.table = &shet,
                          .key = SHE::BY_NUMBER,
                          .links = {SPI::NUMBER},
                          .reads = std::vector<int>{SHE::ACTIONX, SHE::FLAGBACK}};
  const ui::Join client{.table = &clients,
                        .key = CLI::BY_NUMBER,
                        .links = {SHE::POTREB},
                        .from = &shet,
                        .reads = std::vector<int>{}};
  const ui::Join enterprise{
      .table = &own, .key = CL2::BY_NUMBER, .links = {SHE::PAY}, .from = &shet, .reads = std::vector<int>{}};
  std::vector<ui::BrowseColumn> columns;
  if (!o.oneItem)
    columns.push_back(
        {.title = "Наименование товара (услуги)", .field = SPI::NAME, .picture = "s120", .width = 160});
  std::vector<ui::BrowseColumn> rest = {
      {.title = "Дата", .field = SPI::D_MOVE, .picture = "d6.b", .width = 52},
      {.title = "Количество",
       .field = SPI::KOLVO,
       .picture = TurnoverQuantityPicture(set.SETKOLVO, false),
       .width = 60,
       .align = ui::Align::Right},
      {.title = "Ед.", .field = SPI::EDINIZA, .picture = "s3", .width = 20},
      {.title = "Цена",
       .width = 60,
       .align = ui::Align::Right,
       .text = [&] { return pricePicture.shown(price); }},
      {.title = "Сумма", .field = SPI::VSEGONDS, .picture = "n14.2b", .width = 60, .align = ui::Align::Right},
      {.title = "НДС", .field = SPI::NDS, .picture = "n_5~ %~b", .width = 30, .align = ui::Align::Right},
      {.title = "№",
       .field = SHE::NOMER,
       .picture = "n_10b",
       .width = 36,
       .align = ui::Align::Right,
       .group = "Документ (Счет)",
       .join = document},
      {.title = "Дата",
       .field = SHE::DATEX,
       .picture = "d6.b",
       .width = 52,
       .group = "Документ (Счет)",
       .join = document},
      {.title = "№",
       .field = SHE::NOMER_N,
       .picture = "n_10b",
       .width = 36,
       .align = ui::Align::Right,
       .group = "Накладная",
       .join = document},
      {.title = "Дата",
       .field = SHE::DATE_N,
       .picture = "d6.b",
       .width = 52,
       .group = "Накладная",
       .join = document},
      {.title = "№",
       .field = SHE::NOMER_F,
       .picture = o.oneItem ? "n_10b" : "n_6b",
       .width = 36,
       .align = ui::Align::Right,
       .group = "Счет - фактура",
       .join = document},
      {.title = "Дата",
       .field = SHE::DATE_F,
       .picture = "d6.b",
       .width = 52,
       .group = "Счет - фактура",
       .join = document},
      {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 140, .join = client},
      {.title = "Предприятие", .field = CL2::PAY, .picture = "s250", .width = 140, .join = enterprise}};
  columns.insert(columns.end(), rest.begin(), rest.end());
  const int quantityColumn = o.oneItem ? 1 : 2;

  ui::BrowseListManager list(w, spisok, nullptr, std::move(columns), turnoverTabs(o, start, end, returns),
                             {.name = "?BROWSE:1"});
  list.watch(&refresh);
  // What the rows read of a line besides its columns: its goods item.
  list.reads({SPI::TOVAR});
  list.onRowRead([&] { price = TurnoverPrice(l.VSEGONDS, l.KOLVO, set.SETPRICE); });
  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = o.procedure});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = o.procedure});
  period.follow(list, 0, Calendar);

  auto& options = w.row();
  auto& kind = options.options("", &returns, {.name = "?LOC:S"});
  kind.radio("Все", "2");
  kind.radio("Без возвратов", "0");
  kind.radio("Возвраты", "1");
  options.stretch();
  auto tip = [&](const char* text) { return o.oneItem ? std::string() : std::string(text); };
  auto& buttons = w.row();
  auto& refreshButton = buttons.button("Обновить", {.name = "?REFRESH", .icon = "view-refresh"});
  auto& print = buttons.button("Реестр", {.name = "?PRINT",
                                          .tip = tip("Подготовить реестр по\nоборотам товаров и услуг"),
                                          .icon = "print",
                                          .disabled = true});
  auto& change = buttons.button(
      "Позиция", {.name = "?CHANGE", .tip = tip("Посмотр позиции накладной"), .icon = "document-open"});
  auto& viewGoods = buttons.button(
      "Товар", {.name = "?VIEWTOVAR", .tip = tip("Просмотр карточки товара"), .disabled = true});
  auto& viewDocument =
      buttons.button("Накладная", {.name = "?VIEWSHET", .tip = tip("Посмотр накладной"), .disabled = true});
  auto& viewClient = buttons.button(
      "Контрагент", {.name = "?VIEWCLIENT", .tip = tip("Просмотр карточки\nконтрагента"), .disabled = true});
  buttons.stretch();
  if (!o.oneItem) w.helpButton(buttons, {.name = "?HELP"});

  const Buttons handled{refreshButton, print, change, viewGoods, viewDocument, viewClient};
  TurnoverHandlers turnover(o, list, handled, item, start, end, returns, refresh,
                            request == ui::request::View);
  list.onRow([&](ui::Row& row) { turnover.paintRow(row, size_t(quantityColumn)); });
  list.updateButtons(nullptr, &change, nullptr);
  list.setForm([&](int req) { return turnover.openLine(req); });
  list.popupItem("Обновить", refreshButton);
  list.popupSeparator();
  list.popupItem("Товар", viewGoods);
  list.popupItem("Накладная", viewDocument);
  list.popupItem("Контрагент", viewClient);
  list.popupSeparator();
  list.popupItem("Реестр", print);
  list.afterReload([&] { turnover.enableRowButtons(); });
  w.onAccepted(kind, [&] { list.reload(); });
  w.onAccepted(refreshButton, [&] { turnover.refreshList(); });
  w.onAccepted(viewGoods, [&] { turnover.viewGoods(); });
  w.onAccepted(viewDocument, [&] { turnover.viewDocument(); });
  w.onAccepted(viewClient, [&] { turnover.viewClient(); });
  w.onAccepted(print, [&] { turnover.printRegister(); });

  w.run();
  LastResponse = ui::response::Cancelled;
}

}  // namespace

Decimal TurnoverPrice(const Decimal& total, const Decimal& quantity, Byte setPrice) {
  const int places = setPrice == 1 ? 2 : setPrice == 2 ? 3 : 4;
  return Decimal::divide(total, quantity, places);
}

bool TurnoverPasses(Byte direction, Byte back, Byte act, Byte returns) {
  if ((act == 2 && direction != 2) || (act == 3 && direction != 1)) return false;
  return returns == 2 || returns == back;
}

const char* TurnoverPricePicture(Byte setPrice) {
  return setPrice == 1 ? "n-_20.2b" : setPrice == 2 ? "n-_20.3b" : "n-_20.4b";
}

const char* TurnoverQuantityPicture(Byte setKolvo, bool report) {
  switch (setKolvo) {
    case 1: return report ? "n-_15b" : "n-15b";
    case 2: return report ? "n-_15.1b" : "n-15.1b";
    case 3: return report ? "n-_15.2b" : "n-15.2b";
    default: return report ? "n-_15.3b" : "n-15.3b";
  }
}

void Browse_Move() { runList({.procedure = "Browse_Move", .title = "Оборот товаров и услуг за период"}); }

void Browse_TMove(const ItemTurnoverListRequest& asked) {
  runList({.procedure = "Browse_TMove",
           .title = "Оборот товара -> ",
           .goods = asked.goods,
           .oneItem = true,
           .start = asked.start,
           .end = asked.end});
}
