#include "documents/cash_order_list.h"

#include <chrono>
#include <string>
#include <vector>

#include "core/calendar_words.h"
#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/work_date.h"
#include "platform/runtime/codepage.h"
#include "directories/persons.h"
#include "documents/activity_kind_items.h"
#include "documents/cash_order_form.h"
#include "documents/document_icons.h"
#include "core/later_procedures.h"
#include "documents/payment_document_list.h"
#include "documents/rules/paid_sums.h"
#include "platform/store/transaction.h"
#include "platform/ui/events.h"
#include "platform/ui/popup.h"
#include "platform/ui/table_items.h"
#include "shell/calendar.h"
#include "shell/sum_bank.h"

namespace {

constexpr const char* kHelp = "BrowseKass.htm";
constexpr const char* kIcon = "x-office-document";
constexpr std::chrono::seconds kPostingWait{1};
constexpr int kNumberColumn = 0, kDayColumn = 2, kSumColumn = 7;
constexpr int kAmountTab = 7;

// A new order on the expense tab pays out; on any other it takes in.
Byte directionOfTab(int tab) { return tab == 3 ? 1 : 2; }

}  // namespace

void Browse_Kass() {
  const int request = ui::takeRequest();
  auto& kass = Kass();
  KassRecord& k = kass.rec;
  auto& shet = Shet();
  auto& liza = Liza();
  RelationsOpen kassOpen(kass.relations());
  TableOpen clientsOpen(Clients()), shetOpen(shet), lizaOpen(liza), kindsOpen(Vid());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  Date dateS = PeriodStartDate(set.PERIOD), dateE = GetWorkDate();
  Long chosenKind = set.VID, chosenPerson = 0;

  const auto period = DatedBetween(&KassRecord::DATEX, dateS, dateE);
  const ui::Join waybill{.table = &shet, .key = SHE::BY_NUMBER, .links = {KAS::SHET}};
  const ui::Join person{.table = &liza, .key = LIZ::BY_NUMBER, .links = {KAS::LIZ}};
  const ui::Join client{.table = &Clients(), .key = CLI::BY_NUMBER, .links = {KAS::POTREB}};
  const ui::Join firm{.table = &Clients2(), .key = CL2::BY_NUMBER, .links = {KAS::PAY}};
  PaymentListFrame frame(
      {.title = "Кассовые ордера",
       .window = {.procedure = "Browse_Kass", .icon = kIcon, .help = kHelp, .minSize = {560, 150}},
       .start = dateS,
       .end = dateE,
       .period = {.fromPrompt = "?PROMPT1",
                  .from = "?LOC:DATE_S",
                  .toPrompt = "?PROMPT2",
                  .to = "?LOC:DATE_E",
                  .width = 55},
       .table = kass,
       .relations = &kass.relations(),
       .number = k.NUMBER,
       .columns =
           {{.title = "№", .field = KAS::NOMER, .picture = "n_10b", .width = 40, .align = ui::Align::Right},
            {.title = "Дата", .field = KAS::DATEX, .picture = "d6.b", .width = 52},
            {.title = "Дн", .picture = "s2", .width = 14, .text = [&] { return WeekDayName(k.DATEX, 1); }},
            {.title = "№",
             .field = SHE::NOMER_N,
             .picture = "n_10b",
             .width = 36,
             .align = ui::Align::Right,
             .group = "Накладная",
             .join = waybill},
            {.title = "Дата",
             .field = SHE::DATE_N,
             .picture = "d6.b",
             .width = 52,
             .group = "Накладная",
             .join = waybill},
            {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 120, .join = client},
            // The settings' person whose name is never printed shows no name either.
            {.title = "Лицо",
             .field = LIZ::NAME,
             .picture = "s40",
             .width = 80,
             .text =
                 [&] {
                   return k.LIZ == set.LNOPRINT ? std::string()
                                                : std::string(clipBlanks(liza.rec.NAME.str()));
                 },
             .join = person},
            {.title = "Сумма",
             .field = KAS::SUMMA,
             .picture = "n15.2b",
             .width = 70,
             .align = ui::Align::Right},
            {.title = "Предприятие", .field = CL2::PAY, .picture = "s250", .width = 100, .join = firm},
            {.title = "Счет", .field = KAS::KS, .picture = "s20", .width = 50}},
       .tabs = {{.tab = "&1. За период", .key = KAS::BY_DATE, .between = period},
                {.tab = "&2. Приход",
                 .key = KAS::BY_ACTION,
                 .fixed = 1,
                 .range = [&] { k.ACTIONX = 2; },
                 .between = period},
                {.tab = "&3. Расход",
                 .key = KAS::BY_ACTION,
                 .fixed = 1,
                 .range = [&] { k.ACTIONX = 1; },
                 .between = period},
                {.tab = "&4. По ответственному лицу",
                 .key = KAS::BY_LIZA,
                 .fixed = 1,
                 .range = [&] { k.LIZ = chosenPerson; },
                 .between = period},
                {.tab = "&5. Без проводки",
                 .key = KAS::BY_SPISANO,
                 .fixed = 1,
                 .range = [&] { k.SPISANO = 0; },
                 .between = period},
                {.tab = "&6. По в/д",
                 .key = KAS::BY_VID,
                 .fixed = 1,
                 .range = [&] { k.VID = chosenKind; },
                 .between = period},
                {.tab = "&7. По сумме", .key = KAS::BY_SUMMA, .locator = KAS::SUMMA}},
       .list = {.name = "?BROWSE:1"}});
  ui::WindowController& w = frame.w;
  ui::BrowseListManager& list = frame.list;
  DocumentCommands& commands = frame.commands;
  list.onRow([&](ui::Row& row) {
    PaintPayment(row, {kNumberColumn, kDayColumn, kSumColumn}, k.MARK, k.SPISANO, k.FLAGBACK, k.ACTIONX);
  });

  // Each tab's totals: the person's and the kind's are told, the others
  // shown. They add up the period, the person's and the kind's its posted
  // orders of the one chosen; "Остаток" (tab 1) every posted order up to
  // its end.
  auto walk = [&](const Long& group, Byte mode) -> TotalWalk {
    return [&, chosen = &group, mode](Byte direction, Byte posting, Decimal& sum) {
      SumKass(dateS, dateE, direction, posting, *chosen, mode, sum);
    };
  };
  const Long all = 0;
  frame.tabLines(
      {{.tab = 1,
        .box = "?LOC:CALCB",
        .sum = "?LOC:ISUMMA",
        .walk = walk(all, 1),
        .balance = [&](Decimal& sum) { SumKass(Date(1), dateE, 0, 0, 0, 1, sum); }},
       {.tab = 2, .box = "?LOC:CALCB2", .sum = "?LOC:ISUMMA2", .skips = kReceiptTotals, .walk = walk(all, 1)},
       {.tab = 3, .box = "?LOC:CALCB1", .sum = "?LOC:ISUMMA1", .skips = kExpenseTotals, .walk = walk(all, 1)},
       {.tab = 4,
        .chosen = &chosenPerson,
        .items = ui::tableItems(liza, {.key = LIZ::BY_NAME, .text = LIZ::NAME, .value = LIZ::NUMBER}),
        .choiceName = "?LOC:NLIZO",
        .box = "?LOC:CALCB4",
        .tip = "Расчет суммы проведенных документов по выбранному ответственному лицу",
        .walk = walk(chosenPerson, 2)},
       {.tab = 5,
        .box = "?LOC:CALCB3",
        .sum = "?LOC:ISUMMA3",
        .skips = kUnpostedTotals,
        .walk = walk(all, 1)},
       {.tab = 6,
        .chosen = &chosenKind,
        .items = ActivityKindItems(),
        .choiceName = "?LOC:NVID",
        .box = "?LOC:CALCB5",
        .tip = "Расчет суммы проведенных документов по выбранному виду деятельности",
        .walk = walk(chosenKind, 3)}});
  frame.amountLocator(kAmountTab, "?PROMPT:SUMMA", "?KAS:SUMMA");

  const LaterProcedures& later = Later();
  auto& actions = w.row();
  auto& mark = actions.button("Проводка  [F12]", {.name = "?MARK",
                                                  .tip = "Провести ордер или снять проводку",
                                                  .icon = "emblem-default",
                                                  .disabled = true});
  auto& label = actions.button(
      "Отметить",
      {.name = "?LABEL", .tip = "Отметить ордер или снять отметку", .icon = kMarkedIcon, .disabled = true});
  auto& print = actions.button(
      "Ордер", {.name = "?DPRINT", .tip = "Печать кассового ордера", .icon = "print", .disabled = true});
  auto& view = actions.button(
      "Ордер",
      {.name = "?VIEW", .tip = "Просмотр кассового ордера", .icon = "document-open", .disabled = true});
  auto& viewClient = actions.button("Контрагент", {.name = "?VIEWCLIENT",
                                                   .tip = "Карточка контрагента",
                                                   .icon = "x-office-address-book",
                                                   .disabled = true});
  auto& viewPerson = actions.button(
      "Лицо", {.name = "?VIEWLIZO", .tip = "Ответственное лицо", .icon = "avatar-default", .disabled = true});
  auto& viewShet = actions.button("Накладная", {.name = "?VIEWSHET",
                                                .tip = "Просмотр оплачиваемой накладной",
                                                .icon = "x-office-spreadsheet",
                                                .disabled = true});
  actions.stretch();
  const bool viewOnly = request == ui::request::View;
  auto listButtons = ui::addListButtons(list, {.viewOnly = viewOnly});
  auto& copy = listButtons.copy;
  w.helpButton(listButtons.row, {.name = "?HELP"});

  // The direction of a new order follows the tab; a plain insert reaches
  // the form with year 0 and the working date, a copy unlinked.
  frame.newDocuments({.prime =
                          [&](bool copy) {
                            if (!copy) k.ACTIONX = directionOfTab(list.sheet()->selected());
                            k.SPISANO = 0;
                            k.MARK = 0;
                            k.YEAR = GetWorkDate().year();
                          },
                      .toForm =
                          [&](bool copy) {
                            if (copy) {
                              k.SHET = 0;
                            } else {
                              k.YEAR = 0;
                              k.DATEX = GetWorkDate();
                              k.ACTIONX = directionOfTab(list.sheet()->selected());
                            }
                          },
                      .form = Form_Kass});

  auto selected = [&] { return commands.selected(); };
  // The row's partners, each only when the row names one.
  frame.popup({.postingText = "Проводка  [F12]",
               .posting = mark,
               .copy = copy,
               .label = label,
               .printText = "Печать ордера",
               .print = &print,
               .viewText = "Ордер",
               .view = &view,
               .more = [&] {
                 const bool any = selected();
                 viewClient.enable(any && k.POTREB != 0);
                 viewPerson.enable(any && k.LIZ != 0);
                 viewShet.enable(any && k.SHET != 0 && later.Form_Sclad);
                 auto press = [&](ui::Control& c) { return [&w, &c] { w.post(event::Accepted, c.id()); }; };
                 return std::vector<ui::PopupEntry>{
                     {.text = "Контрагент", .enabled = viewClient.enabled(), .act = press(viewClient)},
                     {.text = "Лицо", .enabled = viewPerson.enabled(), .act = press(viewPerson)},
                     {.text = "-"},
                     {.text = "Накладная", .enabled = viewShet.enabled(), .act = press(viewShet)}};
               }});
  list.afterReload([&] {
    for (ui::Control* c : {&view, &viewClient, &viewPerson, &mark, &label}) c->enable(!list.empty());
    viewShet.enable(!list.empty() && later.Form_Sclad);
    print.enable(!list.empty() && later.PrintCashOrder);
    copy.enable(!list.empty() && !viewOnly);
  });

  frame.periodBar.follow(list, kAmountTab, Calendar);

  // Posting moves the paid sum of the stock document the order pays, in
  // one transaction with the order's own flag; a paid sum that would not
  // fit its field is refused before anything is written.
  auto post = [&] {
    if (!selected()) return;
    Transaction tx({&kass.file(), &shet.file()}, kPostingWait);
    if (!tx.started()) return Tell(NoAccessText());
    if (PaidSumOutgrows(k.SHET, k.ACTIONX, k.SPISANO, k.SUMMA)) {
      Tell(" Оплаченная сумма накладной не может превышать 99 999 999 999.99 руб. !| Ордер не проведен.");
      list.reload();
      return;
    }
    const KassRecord before = k;
    Byte error = 0;
    OplataKass(frame.refresh, error);
    if (error != 0 || tx.commit() != Status::Ok) {
      tx.rollback();
      k = before;
    }
    list.reload();
    list.list().focus();
  };
  w.onAccepted(mark, post);
  commands.postingKey(mark);
  commands.markOn(label, k.MARK);
  commands.copyOn(copy);
  auto afterCall = [&] { commands.refreshed(); };
  frame.viewOn(view, Form_Kass, /*focus=*/true);
  commands.cardOn(viewClient, k.POTREB);
  w.onAccepted(viewPerson, [&] {
    if (!selected() || k.LIZ == 0) return;
    if (FetchByNumber(liza, k.LIZ) != Status::Ok) return;
    ui::callProcedure(Form_Liza, ui::request::View);
    afterCall();
  });
  w.onAccepted(viewShet, [&] {
    if (!selected() || k.SHET == 0 || !later.Form_Sclad) return;
    if (FetchByNumber(shet, k.SHET) != Status::Ok) return;
    Long priceKind = 0;
    ui::callProcedure([&] { later.Form_Sclad(priceKind, false); }, ui::request::View);
    afterCall();
  });
  w.onAccepted(print, [&] {
    if (!selected() || !later.PrintCashOrder) return;
    Long order = k.NUMBER;
    later.PrintCashOrder(k.ACTIONX, order, 0, 0);
    afterCall();
  });
  w.run();
  LastResponse = ui::response::Cancelled;
}
