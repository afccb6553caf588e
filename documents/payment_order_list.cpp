#include "documents/payment_order_list.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "directories/counterparty_form.h"
#include "documents/activity_kind_items.h"
#include "documents/bank_passage_mark.h"
#include "documents/payment_order_form.h"
#include "documents/rules/payment_order_rules.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/events.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/hooks.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "platform/ui/table_items.h"
#include "shell/sum_bank.h"

namespace {

constexpr uint32_t kWeekendText = 0x0000ff;      // red
constexpr uint32_t kWeekendSelected = 0x00ffff;  // yellow on the selection
constexpr int kMarkColumn = 0, kDayColumn = 2, kSumColumn = 5;

void notice(const char* text) { ui::message(text, "Сообщение", ui::MessageIcon::Exclamation); }

PlatRecord& orderIn(void* record) { return *static_cast<PlatRecord*>(record); }

}  // namespace

void Browse_Plat(const ThreadParams& params) {
  const int request = ui::takeRequest();
  const Byte kind = Byte(std::atoi(params.p1.c_str()));
  auto& plat = Plat();
  PlatRecord& p = plat.rec;
  TableOpen platOpen(plat), clientsOpen(Clients()), vidOpen(Vid());
  LoadSetUp();
  Date from = PeriodStartDate(SetUp().rec.PERIOD), to = GetWorkDate() + 1;
  Byte totals = 0, refresh = 0;
  Dec<13, 2> total, amount;
  Long counterparty = 0, activityKind = 0;
  bool primedCopy = false;

  ui::WindowController w("Платежные документы в банк",
                         {.procedure = "Browse_Plat", .icon = "document-send", .help = "Browse_Plat.htm",
                          .minSize = {420, 120}});
  auto& period = w.row();
  auto& fromPrompt = period.prompt("Период с", {.name = "?PERIOD"});
  auto& fromEntry = period.entry(&from, "d6.b", {.name = "?LOC:DATE_1", .tip = "Дата начала периода", .width = 60});
  auto& fromCalendar = period.button("", {.name = "?BCALEND1", .tip = "Календарь", .icon = "calendar"});
  auto& toPrompt = period.prompt("по", {.name = "?PERIOD:2"});
  auto& toEntry = period.entry(&to, "d6.b", {.name = "?LOC:DATE_2", .tip = "Дата завершения периода", .width = 60});
  auto& toCalendar = period.button("", {.name = "?BCALEND2", .tip = "Календарь", .icon = "calendar"});
  period.stretch();

  // The tabs after the first keep the period on the order's date.
  auto dated = [&](void* low, void* high) {
    orderIn(low).DATEX = from;
    orderIn(high).DATEX = to;
  };
  auto join = [](TableAccessBase& t, int key, int link) { return ui::Join{&t, key, {link}}; };
  const ui::Join counterpartyJoin = join(Clients(), CLI::BY_NUMBER, PLA::POTREB);
  ui::BrowseListManager list(
      w, plat, &plat.relations(),
      {{.title = "№", .field = PLA::NOMER, .picture = "n04b", .width = 46, .align = ui::Align::Right},
       {.title = "Дата", .field = PLA::DATEX, .picture = "d6.b", .width = 50},
       {.title = "Дн", .picture = "s2", .width = 14, .text = [&] { return WeekDayName(p.DATEX, 1); }},
       {.title = "Выписка", .field = PLA::D_BANK, .picture = "d6.b", .width = 50},
       {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 150, .join = counterpartyJoin},
       {.title = "Сумма", .field = PLA::S1, .picture = "n17.2b", .width = 70, .align = ui::Align::Right},
       {.title = "Экз", .field = PLA::KE, .picture = "n3b", .width = 18, .align = ui::Align::Right},
       {.title = "Вид  деятельности", .field = VID::NAME, .picture = "s40", .width = 80,
        .join = join(Vid(), VID::BY_NUMBER, PLA::VID)},
       {.title = "ИНН", .field = CLI::INN, .picture = "s15", .width = 57, .join = counterpartyJoin},
       {.title = "Банк", .field = CLI::BANK, .picture = "s120", .width = 120, .join = counterpartyJoin},
       {.title = "Расчетный счет", .field = CLI::COUNT1, .picture = "s30", .width = 76, .join = counterpartyJoin},
       {.title = "Корр. счет", .field = CLI::COUNT2, .picture = "s30", .width = 76, .join = counterpartyJoin},
       {.title = "БИК", .field = CLI::BIK1, .picture = "s20", .width = 40, .join = counterpartyJoin}},
      {{.tab = "&1. За период", .key = PLA::BY_DATE, .between = dated},
       {.tab = "&2. По выписке банка", .key = PLA::BY_BANK,
        .between = [&](void* low, void* high) {
          orderIn(low).D_BANK = from;
          orderIn(high).D_BANK = to;
        }},
       {.tab = "&3. Без проводки", .key = PLA::BY_BANK, .fixed = 1, .range = [&] { p.D_BANK = Date(); },
        .between = dated},
       {.tab = "&4. Отмеченные", .key = PLA::BY_MARK, .fixed = 1, .range = [&] { p.MARK = 1; }, .between = dated},
       {.tab = "&5. По контрагенту", .key = PLA::BY_POTREB, .fixed = 1, .range = [&] { p.POTREB = counterparty; },
        .between = dated},
       {.tab = "&6. По в/д", .key = PLA::BY_VID, .fixed = 1, .range = [&] { p.VID = activityKind; },
        .between = dated},
       {.tab = "&7. По сумме", .key = PLA::BY_SUMMA, .locator = PLA::S1}});
  list.tab(1).setTip("Список платежных документов по дате выписки");
  list.tab(2).setTip("Список платежных документов по дате прохождения банка");
  list.tab(3).setTip("Список платежных документов без выписки банка");
  list.onRow([&](ui::Row& row) {
    if (p.MARK != 0) row.cells[kMarkColumn].icon = "mark";
    row.cells[kSumColumn].icon = p.D_BANK ? "emblem-default" : "list-remove";
    const std::string day = WeekDayName(p.DATEX, 1);
    if (day == "Сб" || day == "Вс") {
      row.cells[kDayColumn].color = kWeekendText;
      row.cells[kDayColumn].selectedColor = kWeekendSelected;
    }
  });
  list.watch(&refresh);

  auto& sums = list.tab(1).row();
  auto& totalsBox = sums.check("Итого", &totals, {.name = "?LOC:CALCB"});
  sums.text(&total, "n-24.2~ руб.~b", {.name = "?LOC:ISUMMA", .width = 110});
  sums.stretch();
  auto& byCounterparty = list.tab(5).row();
  Clients2().clear();  // the counterparties, not the own enterprises
  auto& counterparties = byCounterparty.dropList(
      &counterparty, ui::tableItems(Clients2(), {.key = CL2::BY_HOME, .fixed = 1, .text = CL2::PAY, .value = CL2::NOMER}),
      {.name = "?LOC:NCLIENT", .width = 250});
  byCounterparty.stretch();
  auto& byKind = list.tab(6).row();
  auto& kinds = byKind.dropList(&activityKind, ActivityKindItems(), {.name = "?LOC:NVID", .width = 250});
  byKind.stretch();
  auto& byAmount = list.tab(7).row();
  byAmount.prompt("&Сумма документа");
  auto& amountEntry = byAmount.entry(&amount, "n21.2~ руб.~b", {.name = "?PLA:S1", .width = 90});
  byAmount.stretch();

  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = "Browse_Plat"});
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Plat"});

  auto& actions = w.row();
  auto& mark = actions.button("Проводка [F12]", {.name = "?MARK", .tip = "Отметка прохождения банка",
                                                 .icon = "mail-read"});
  auto& label = actions.button("Отметить", {.name = "?LABEL", .tip = "Отметить документ или снять отметку",
                                            .icon = "mark"});
  auto& print = actions.button("Платежка", {.name = "?DPRINT", .tip = "Печать платежного поручения",
                                            .icon = "print", .disabled = true});
  auto& view = actions.button("Документ", {.name = "?VIEW", .tip = "Просмотр документа", .icon = "document-open"});
  auto& viewClient = actions.button("Контрагент", {.name = "?VIEWCLIENT", .tip = "Карточка контрагента",
                                                   .icon = "x-office-address-book"});
  actions.stretch();
  const bool viewOnly = request == ui::request::View;
  auto listButtons = ui::addListButtons(list, {.viewOnly = viewOnly});
  auto& copy = listButtons.copy;
  w.helpButton(listButtons.row);

  list.onPrime([&](bool copying) {
    p.YEAR = GetWorkDate().year();
    p.D_BANK = Date();
    if (!copying) p.MARK = 0;
    primedCopy = copying;
  });
  // A plain insert reaches the form with year 0, a copy with its year.
  list.setForm([&](int formRequest) {
    if (formRequest == ui::request::Insert && !primedCopy) p.YEAR = 0;
    return ui::callProcedure([kind] { Form_Plat(kind); }, formRequest);
  });
  list.popupSeparator();
  list.popupItem("Проводка [F12]", mark);
  list.popupItem("Копия", copy);
  list.popupItem("Отметить", label);
  list.popupSeparator();
  list.popupItem("Платежка", print);
  list.popupSeparator();
  list.popupItem("Документ", view);
  // The card only for an order that names its counterparty.
  list.popupEntries([&] {
    const bool named = !list.empty() && p.POTREB != 0;
    viewClient.enable(named);
    return std::vector<ui::PopupEntry>{
        {.text = "Контрагент", .enabled = named, .act = [&] { w.post(event::Accepted, viewClient.id()); }}};
  });
  list.afterReload([&] {
    for (ui::Control* b : {&view, &viewClient, &mark, &label, &copy}) b->enable(!list.empty());
  });

  // ---- the period ----
  auto periodChanged = [&] {
    list.reload();
    list.list().focus();
  };
  auto fromTaken = [&] {
    if (to < from) from = to;
    periodChanged();
  };
  auto toTaken = [&] {
    if (to < from) to = from;
    periodChanged();
  };
  w.onAccepted(fromEntry, fromTaken);
  w.onAccepted(toEntry, toTaken);
  auto calendarFor = [&](Date& d, const std::function<void()>& taken) {
    auto pick = ui::datePicker();
    if (pick && pick(d)) taken();
  };
  w.onAccepted(fromCalendar, [&] { calendarFor(from, fromTaken); });
  w.onAccepted(toCalendar, [&] { calendarFor(to, toTaken); });
  ui::Control* periodControls[] = {&fromEntry, &toEntry, &fromCalendar, &toCalendar,
                                   &fromPrompt, &toPrompt};
  w.onNewSelection(*list.sheet(), [&] {
    for (ui::Control* c : periodControls) c->show(list.sheet()->selected() != 7);
    list.list().focus();
  });
  w.onAccepted(counterparties, [&] {
    list.reload();
    list.list().focus();
  });
  w.onAccepted(kinds, [&] {
    list.reload();
    list.list().focus();
  });
  w.onAccepted(amountEntry, [&] { list.locateText(amount.value().toString()); });

  // ---- totals ----
  w.onAccepted(totalsBox, [&] {
    totals = 1;
    const int item = ui::popup("[select]Все|-|[select]Остаток (по выпискам)|[select]Остаток (с платежками)|-|[cancel]Отменить");
    std::optional<Decimal> sum = Decimal();
    {
      ui::WaitCursor wait;
      auto bankBalance = [&] {
        Decimal balance;
        Date end = to;
        SumBank(Date(1), end, 0, 0, 0, 1, balance);
        return balance;
      };
      if (item == 1) sum = SumOrders(plat.file(), from, to, false);
      if (item == 2) sum = bankBalance();
      if (item == 3) {
        sum = SumOrders(plat.file(), from, to, true);
        if (sum) sum = bankBalance() - *sum;
      }
    }
    if (!sum) notice(" Не удалось подсчитать сумму документов !");
    else total = *sum;
    totals = 0;
    list.reload();
  });

  // ---- the buttons ----
  w.onAccepted(mark, [&] {
    if (list.empty() || p.NUMBER == 0) return;
    Ask_Plat(refresh);
    list.reload();
    list.list().focus();
  });
  w.onAlertKey(key::F12, [&] {
    if (list.empty() || p.NUMBER == 0) return notice(" В текущем списке нет документов !");
    w.post(event::Accepted, mark.id());
  });
  w.onAccepted(label, [&] {
    if (list.empty() || p.NUMBER == 0) return;
    ToggleFlag(p.MARK);
    // Only a stored mark shows.
    if (plat.update() == Status::Ok)
      ToggleFlag(refresh);
    else
      ToggleFlag(p.MARK);
    list.list().focus();
  });
  w.onAccepted(copy, [&] {
    list.insert(/*keepBuffer=*/!list.empty() && p.NUMBER != 0);
    list.list().focus();
  });
  w.onAccepted(view, [&] {
    if (list.empty()) return;
    ui::callProcedure([kind] { Form_Plat(kind); }, ui::request::View);
    list.reload();
    list.list().focus();
  });
  w.onAccepted(viewClient, [&] {
    if (list.empty()) return;
    if (p.POTREB == 0) return notice(" Для документа не указан контрагент !");
    auto& clients = Clients();
    clients.clear();
    clients.rec.NOMER = p.POTREB;
    if (clients.tryFetch(CLI::BY_NUMBER) != Status::Ok) return notice(" Нет доступа к карточке контрагента !");
    if (ui::callProcedure(Form_Client, ui::request::Change) == ui::response::Completed) ToggleFlag(refresh);
    list.reload();
    list.list().focus();
  });
  w.run();
  LastResponse = Byte(list.response());
}
