#include "directories/counterparty_list.h"

#include <functional>
#include <string>

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/requisites_check.h"
#include "core/tables.h"
#include "directories/counterparty_filters.h"
#include "directories/counterparty_form.h"
#include "directories/counterparty_reports.h"
#include "directories/list_start.h"
#include "directories/reconciliation_act.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/messages.h"
#include "platform/ui/table_items.h"

namespace {

constexpr uint32_t kWrongText = 0x0000ff;      // red
constexpr uint32_t kWrongSelected = 0x00ffff;  // yellow on the selection
constexpr const char* kBlackListIcon = "emblem-unreadable";

// The columns the requisite marker paints.
constexpr int kInnColumn = 2, kKppColumn = 4, kSettlementColumn = 5, kCorrespondentColumn = 6;

void markWrong(ui::Cell& cell) {
  cell.color = kWrongText;
  cell.selectedColor = kWrongSelected;
}

}  // namespace

void Browse_Client(const CounterpartyListRequest& asked) {
  const int request = ui::takeRequest();
  auto& clients = Clients();
  ClientsRecord& c = clients.rec;
  RelationsOpen kindsOpen(CVid().relations());
  TableOpen clientsOpen(clients);
  LoadSetUp();
  std::string filter;
  CounterpartySearch search;
  Long group = 0;

  ui::WindowController w("Контрагенты", {.procedure = "Browse_Client",
                                         .icon = "x-office-address-book",
                                         .help = "Browse_Client.htm",
                                         .minSize = {300, 140}});
  auto& top = w.row();
  top.prompt("Поиск:", {.name = "?PFILTER"});
  auto& filterEntry = top.entry(&filter, "s20", {.name = "?LOC:FILT", .tip = "Поиск контрагента по строке"});
  auto& groups = top.dropList(
      &group, ui::tableItems(CVid(), {.key = CVI::BY_PRIORITET, .text = CVI::NAME, .value = CVI::NUMBER}),
      {.name = "?LOC:NCVID", .tip = "Наименование группы", .hidden = true, .width = 120});
  top.stretch();
  top.prompt("1374", {.name = "?STRING3", .color = kWrongText});
  top.prompt("- Ошибка в ИНН, КПП, счете или БИК", {.name = "?STRING2:2"});

  // Every tab lists the counterparties the search finds; without a search
  // text it has nothing to do.
  auto searched = [&](ui::BrowseOrder o) {
    o.filter = [&] { return search.matches(c); };
    o.filtering = [&] { return !search.empty(); };
    return o;
  };
  ui::BrowseListManager list(
      w, clients, &clients.relations(),
      {{.title = "Полное наименование", .field = CLI::PAY, .picture = "s250", .width = 202},
       {.title = "Кратко", .field = CLI::NAME, .picture = "s40", .width = 60},
       {.title = "ИНН", .field = CLI::INN, .picture = "s15", .width = 57},
       {.title = "Л",
        .width = 9,
        .align = ui::Align::Center,
        .text = [&] { return std::string(c.FIZIK != 0 ? "Ф" : "Ю"); }},
       {.title = "КПП", .field = CLI::KPP, .picture = "s30", .width = 40},
       {.title = "Расчетный счет", .field = CLI::COUNT1, .picture = "s30", .width = 76},
       {.title = "Корр. счет", .field = CLI::COUNT2, .picture = "s30", .width = 76},
       {.title = "БИК", .field = CLI::BIK1, .picture = "s10", .width = 40},
       {.title = "Ответственное лицо", .field = CLI::L2, .picture = "s40", .width = 80},
       {.title = "%", .field = CLI::PROCENT, .picture = "n-_8.2", .width = 28, .align = ui::Align::Right},
       {.title = "Банк", .field = CLI::BANK, .picture = "s120", .width = 140}},
      {searched({.tab = "&1. По наименованию", .key = CLI::BY_NAME, .locator = CLI::PAY}),
       searched({.tab = "&2. Кратко", .key = CLI::BY_SHORT, .locator = CLI::NAME}),
       searched({.tab = "&3. По группе",
                 .key = CLI::BY_VID,
                 .fixed = 1,
                 .range = [&] { c.CVID = group; },
                 .locator = CLI::PAY}),
       searched({.tab = "&4. Предприятия",
                 .key = CLI::BY_HOME,
                 .fixed = 1,
                 .range = [&] { c.HOME = 1; },
                 .locator = CLI::PAY}),
       searched({.tab = "&5. Рабочий список",
                 .key = CLI::BY_BLACKLIST,
                 .fixed = 1,
                 .range = [&] { c.BLACKLIS = 0; },
                 .locator = CLI::PAY}),
       searched({.tab = "&6. Черный список",
                 .key = CLI::BY_BLACKLIST,
                 .fixed = 1,
                 .range = [&] { c.BLACKLIS = 1; },
                 .locator = CLI::PAY})});
  // What the marks read besides the columns: the kind of person, the black list.
  list.reads({CLI::FIZIK, CLI::BLACKLIS});
  list.onRow([&](ui::Row& row) {
    const RequisiteMarks marks = MarkRequisites(c);
    if (marks.inn) markWrong(row.cells[kInnColumn]);
    if (marks.kpp) markWrong(row.cells[kKppColumn]);
    if (marks.settlement) markWrong(row.cells[kSettlementColumn]);
    if (marks.correspondent) markWrong(row.cells[kCorrespondentColumn]);
    if (c.BLACKLIS != 0) row.cells[kInnColumn].icon = kBlackListIcon;
  });
  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = "Browse_Client"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Client"});

  auto& actions = w.row();
  auto& view = actions.button(
      "Контрагент",
      {.name = "?VIEW", .tip = "Просмотр карточки контрагента", .icon = "x-office-address-book"});
  auto& select = actions.button("Выбрать", {.name = "?SELECT", .icon = "select"});
  actions.stretch();
  auto& card =
      actions.button("Карточка", {.name = "?PRINT", .tip = "Печать карточки контрагента", .icon = "print"});
  auto& act =
      actions.button("Акт сверки", {.name = "?AKTSV2", .tip = "Акт сверки с контрагентом", .icon = "print"});
  auto& registry =
      actions.button("Реестр", {.name = "?PRINTALL", .tip = "Реестр контрагентов", .icon = "print"});
  auto& check = actions.button(
      "Проверка реквизитов",
      {.name = "?PRINTTEST", .tip = "Реестр контрагентов\nс ошибками в реквизитах", .icon = "print"});
  w.helpButton(actions);
  auto& copy = ui::addListButtons(list, {.viewOnly = request == ui::request::View}).copy;
  list.selectButton(select, request);
  list.setForm(Form_Client);
  list.popupSeparator();
  list.popupItem("Копия", copy);
  list.popupSeparator();
  list.popupItem("Карточка", card);
  list.popupSeparator();
  list.popupItem("Реестр", registry);
  list.popupItem("Акт сверки", act);
  list.popupItem("Проверка реквизитов", check);
  list.afterReload([&] {
    for (ui::Control* b : {&card, &registry, &copy, &view, &check, &act}) b->enable(!list.empty());
  });

  w.onNewSelection(*list.sheet(), [&] { groups.show(list.sheet()->selected() == 3); });
  w.onAccepted(groups, [&] {
    list.reload();
    list.list().focus();
  });
  w.onAccepted(filterEntry, [&] {
    search = CounterpartySearch(filter);
    list.reload();
    list.list().focus();
  });
  w.onAccepted(copy, [&] {
    if (!list.empty()) list.insert(/*keepBuffer=*/true);
    list.list().focus();
  });
  w.onAccepted(view, [&] {
    if (list.empty()) return;
    ui::callProcedure(Form_Client, ui::request::View);
    list.reload();
  });
  // The reports run on threads of their own and are told only numbers.
  auto start = [&](std::function<void()> report) {
    if (list.empty()) return;
    startThread([report = std::move(report)] { report(); }, kProcedureStack);
    list.list().focus();
  };
  const auto selection = [&] {
    return CounterpartySelection{.Par1 = long(list.sheet()->selected() < 1 ? 1 : list.sheet()->selected()),
                                 .Par2 = group};
  };
  w.onAccepted(card, [&] { start([number = c.NOMER] { Report_Client(number); }); });
  w.onAccepted(act, [&] {
    start([asked = ReconciliationActRequest{.counterparty = c.NOMER}] { ReportAktClient2(asked); });
  });
  w.onAccepted(registry, [&] { start([s = selection()] { Report_AllClient(s); }); });
  w.onAccepted(check, [&] { start([s = selection()] { Report_ClientTest(s); }); });

  // The keys of the list (Insert, Enter, type-ahead) work from the start;
  // the search entry is a Tab or a click away.
  w.onOpen([&] { list.list().focus(); });
  if (asked.mode == 1) {
    clients.clear();
    c.HOME = 1;
    c.PAY = asked.text;
    OpenListAt(list, clients, 4, CLI::BY_HOME, 1);
  }
  w.run();
  // The chosen counterparty's own message for whoever picks it.
  if (request == ui::request::Select && list.response() == ui::response::Completed && !c.MESSAGEX.isBlank())
    ui::message(" " + c.MESSAGEX.str(), "Сообщение", ui::MessageIcon::Information);
  LastResponse = Byte(list.response());
}
