#include "documents/payment_order_list.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/work_date.h"
#include "documents/activity_kind_items.h"
#include "documents/bank_passage_mark.h"
#include "core/later_procedures.h"
#include "documents/payment_document_list.h"
#include "documents/payment_order_form.h"
#include "documents/rules/payment_order_rules.h"
#include "platform/ui/events.h"
#include "platform/ui/hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "platform/ui/table_items.h"
#include "shell/sum_bank.h"

namespace {

constexpr int kMarkColumn = 0, kDayColumn = 2, kSumColumn = 5;

}  // namespace

void Browse_Plat(const ThreadParams& params) {
  const int request = ui::takeRequest();
  const Byte kind = Byte(std::atoi(params.p1.c_str()));
  auto& plat = Plat();
  PlatRecord& p = plat.rec;
  TableOpen platOpen(plat), clientsOpen(Clients()), vidOpen(Vid());
  LoadSetUp();
  Date from = PeriodStartDate(SetUp().rec.PERIOD), to = GetWorkDate() + 1;
  Byte totals = 0;
  Dec<13, 2> total, amount;
  Long counterparty = 0, activityKind = 0;

  // The tabs after the first keep the period on the order's date.
  const auto dated = DatedBetween(&PlatRecord::DATEX, from, to);
  auto join = [](TableAccessBase& t, int key, int link) { return ui::Join{&t, key, {link}}; };
  const ui::Join counterpartyJoin = join(Clients(), CLI::BY_NUMBER, PLA::POTREB);
  const PeriodNames periodNames{.fromPrompt = "?PERIOD",
                                .from = "?LOC:DATE_1",
                                .toPrompt = "?PERIOD:2",
                                .to = "?LOC:DATE_2",
                                .width = 60,
                                .calendarIcon = "calendar"};
  PaymentListFrame frame(
      {.title = "Платежные документы в банк",
       .window = {.procedure = "Browse_Plat",
                  .icon = "document-send",
                  .help = "Browse_Plat.htm",
                  .minSize = {420, 120}},
       .start = from,
       .end = to,
       .period = periodNames,
       .table = plat,
       .relations = &plat.relations(),
       .number = p.NUMBER,
       .columns =
           {{.title = "№", .field = PLA::NOMER, .picture = "n04b", .width = 46, .align = ui::Align::Right},
            {.title = "Дата", .field = PLA::DATEX, .picture = "d6.b", .width = 50},
            {.title = "Дн", .picture = "s2", .width = 14, .text = [&] { return WeekDayName(p.DATEX, 1); }},
            {.title = "Выписка", .field = PLA::D_BANK, .picture = "d6.b", .width = 50},
            {.title = "Контрагент",
             .field = CLI::PAY,
             .picture = "s250",
             .width = 150,
             .join = counterpartyJoin},
            {.title = "Сумма", .field = PLA::S1, .picture = "n17.2b", .width = 70, .align = ui::Align::Right},
            {.title = "Экз", .field = PLA::KE, .picture = "n3b", .width = 18, .align = ui::Align::Right},
            {.title = "Вид  деятельности",
             .field = VID::NAME,
             .picture = "s40",
             .width = 80,
             .join = join(Vid(), VID::BY_NUMBER, PLA::VID)},
            {.title = "ИНН", .field = CLI::INN, .picture = "s15", .width = 57, .join = counterpartyJoin},
            {.title = "Банк", .field = CLI::BANK, .picture = "s120", .width = 120, .join = counterpartyJoin},
            {.title = "Расчетный счет",
             .field = CLI::COUNT1,
             .picture = "s30",
             .width = 76,
             .join = counterpartyJoin},
            {.title = "Корр. счет",
             .field = CLI::COUNT2,
             .picture = "s30",
             .width = 76,
             .join = counterpartyJoin},
            {.title = "БИК", .field = CLI::BIK1, .picture = "s20", .width = 40, .join = counterpartyJoin}},
       .tabs = {{.tab = "&1. За период", .key = PLA::BY_DATE, .between = dated},
                {.tab = "&2. По выписке банка",
                 .key = PLA::BY_BANK,
                 .between = DatedBetween(&PlatRecord::D_BANK, from, to)},
                {.tab = "&3. Без проводки",
                 .key = PLA::BY_BANK,
                 .fixed = 1,
                 .range = [&] { p.D_BANK = Date(); },
                 .between = dated},
                {.tab = "&4. Отмеченные",
                 .key = PLA::BY_MARK,
                 .fixed = 1,
                 .range = [&] { p.MARK = 1; },
                 .between = dated},
                {.tab = "&5. По контрагенту",
                 .key = PLA::BY_POTREB,
                 .fixed = 1,
                 .range = [&] { p.POTREB = counterparty; },
                 .between = dated},
                {.tab = "&6. По в/д",
                 .key = PLA::BY_VID,
                 .fixed = 1,
                 .range = [&] { p.VID = activityKind; },
                 .between = dated},
                {.tab = "&7. По сумме", .key = PLA::BY_SUMMA, .locator = PLA::S1}},
       .autoSize = false});
  ui::WindowController& w = frame.w;
  ui::BrowseListManager& list = frame.list;
  DocumentCommands& commands = frame.commands;
  list.tab(1).setTip("Список платежных документов по дате выписки");
  list.tab(2).setTip("Список платежных документов по дате прохождения банка");
  list.tab(3).setTip("Список платежных документов без выписки банка");
  list.onRow([&](ui::Row& row) {
    if (p.MARK != 0) row.cells[kMarkColumn].icon = "mark";
    row.cells[kSumColumn].icon = p.D_BANK ? "emblem-default" : "list-remove";
    PaintWeekend(row, kDayColumn);
  });

  auto& sums = list.tab(1).row();
  auto& totalsBox = sums.check("Итого", &totals, {.name = "?LOC:CALCB"});
  sums.text(&total, "n-24.2~ руб.~b", {.name = "?LOC:ISUMMA", .width = 110});
  sums.stretch();
  const auto choices =
      frame.tabLines({{.tab = 5, .chosen = &counterparty, .choiceName = "?LOC:NCLIENT", .choiceWidth = 250},
                      {.tab = 6,
                       .chosen = &activityKind,
                       .items = ActivityKindItems(),
                       .choiceName = "?LOC:NVID",
                       .choiceWidth = 250}});
  ui::DropList& counterparties = *choices[0];
  // Reading every counterparty took most of the list's opening: they are
  // read when their tab is first chosen.
  bool counterpartiesRead = false;
  w.onNewSelection(*list.sheet(), [&] {
    if (counterpartiesRead || list.sheet()->selected() != 5) return;
    counterpartiesRead = true;
    Clients2().clear();  // the counterparties, not the own enterprises
    counterparties.setItems(
        ui::tableItems(Clients2(), {.key = CL2::BY_HOME, .fixed = 1, .text = CL2::PAY, .value = CL2::NOMER}));
  });
  auto& byAmount = list.tab(7).row();
  byAmount.prompt("&Сумма документа");
  auto& amountEntry = byAmount.entry(&amount, "n21.2~ руб.~b", {.name = "?PLA:S1", .width = 90});
  byAmount.stretch();

  auto& actions = w.row();
  auto& mark = actions.button(
      "Проводка [F12]", {.name = "?MARK", .tip = "Отметка прохождения банка", .icon = "mail-send-receive"});
  auto& label = actions.button(
      "Отметить", {.name = "?LABEL", .tip = "Отметить документ или снять отметку", .icon = "mark"});
  auto& print = actions.button(
      "Платежка",
      {.name = "?DPRINT", .tip = "Печать платежного поручения", .icon = "print", .disabled = true});
  auto& view =
      actions.button("Документ", {.name = "?VIEW", .tip = "Просмотр документа", .icon = "document-open"});
  auto& viewClient = actions.button(
      "Контрагент", {.name = "?VIEWCLIENT", .tip = "Карточка контрагента", .icon = "x-office-address-book"});
  actions.stretch();
  const bool viewOnly = request == ui::request::View;
  auto listButtons = ui::addListButtons(list, {.viewOnly = viewOnly});
  auto& copy = listButtons.copy;
  w.helpButton(listButtons.row);

  // A plain insert reaches the form with year 0, a copy with its year.
  frame.newDocuments({.prime =
                          [&](bool copy) {
                            p.YEAR = GetWorkDate().year();
                            p.D_BANK = Date();
                            if (!copy) p.MARK = 0;
                          },
                      .toForm =
                          [&](bool copy) {
                            if (!copy) p.YEAR = 0;
                          },
                      .form = [kind] { Form_Plat(kind); }});
  // The card only for an order that names its counterparty.
  frame.popup({.postingText = "Проводка [F12]",
               .posting = mark,
               .copy = copy,
               .label = label,
               .printText = "Платежка",
               .print = &print,
               .viewText = "Документ",
               .view = &view,
               .copyWhileViewing = true,
               .more = [&] {
                 const bool named = !list.empty() && p.POTREB != 0;
                 viewClient.enable(named);
                 return std::vector<ui::PopupEntry>{{.text = "Контрагент", .enabled = named, .act = [&] {
                                                       w.post(event::Accepted, viewClient.id());
                                                     }}};
               }});
  // The printed order is the printing subsystem's, greyed until it is there.
  const LaterProcedures& later = Later();
  list.afterReload([&] {
    for (ui::Control* b : {&view, &viewClient, &mark, &label, &copy}) b->enable(!list.empty());
    print.enable(!list.empty() && later.reports.count(PrintedForm::Plat) != 0);
  });

  // ---- the period ----
  // The calendar is the one the program installed for date fields.
  frame.periodBar.follow(list, 7, [](Date& d) {
    auto pick = ui::datePicker();
    return pick && pick(d);
  });
  w.onAccepted(amountEntry, [&] { list.locateText(amount.value().toString()); });

  // ---- totals ----
  w.onAccepted(totalsBox, [&] {
    totals = 1;
    const int item = ui::popup(
        "[select]Все|-|[select]Остаток (по выпискам)|[select]Остаток (с платежками)|-|[cancel]Отменить");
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
    if (!sum) Tell(" Не удалось подсчитать сумму документов !");
    else total = *sum;
    totals = 0;
    list.reload();
  });

  // ---- the buttons ----
  w.onAccepted(mark, [&] {
    if (!commands.selected()) return;
    Ask_Plat(frame.refresh);
    commands.refreshed();
  });
  commands.postingKey(mark);
  w.onAccepted(print, [&] {
    auto report = later.reports.find(PrintedForm::Plat);
    if (!commands.selected() || report == later.reports.end()) return;
    startThread(report->second, kProcedureStack, std::to_string(p.NUMBER), "");
    commands.refreshed();
  });
  commands.markOn(label, p.MARK);
  commands.copyOn(copy);
  frame.viewOn(
      view, [kind] { Form_Plat(kind); }, /*focus=*/true);
  commands.cardOn(viewClient, p.POTREB);
  w.run();
  LastResponse = Byte(list.response());
}
