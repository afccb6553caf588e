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
#include "platform/ui/hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "platform/ui/table_items.h"
#include "shell/sum_bank.h"

namespace {

constexpr int kMarkColumn = 0, kDayColumn = 2, kSumColumn = 5;
constexpr int kCounterpartyTab = 5, kAmountTab = 7;

// A date from the calendar the program installed for date fields; false
// when there is none or nothing was chosen.
bool pickDate(Date& d) {
  auto pick = ui::datePicker();
  return pick && pick(d);
}

// The commands on the highlighted order, above the list's own buttons.
struct OrderButtons {
  explicit OrderButtons(ui::WindowController& w);

  ui::Group& row;
  ui::Control &mark, &label, &print, &view, &viewClient;
};

OrderButtons::OrderButtons(ui::WindowController& w)
    : row(w.row()),
      mark(row.button("Проводка [F12]",
                      {.name = "?MARK", .tip = "Отметка прохождения банка", .icon = "mail-send-receive"})),
      label(row.button("Отметить",
                       {.name = "?LABEL", .tip = "Отметить документ или снять отметку", .icon = "mark"})),
      print(row.button(
          "Платежка",
          {.name = "?DPRINT", .tip = "Печать платежного поручения", .icon = "print", .disabled = true})),
      view(row.button("Документ", {.name = "?VIEW", .tip = "Просмотр документа", .icon = "document-open"})),
      viewClient(row.button(
          "Контрагент",
          {.name = "?VIEWCLIENT", .tip = "Карточка контрагента", .icon = "x-office-address-book"})) {
  row.stretch();
}

// The payment orders of a period by tab, their totals beside the bank
// balance, and what the buttons do to the highlighted order. Its tables are
// open and the settings loaded before it is made.
class PaymentOrderList {
 public:
  PaymentOrderList(bool viewOnly, Byte kind);
  void run() { frame_.w.run(); }
  int response() const { return frame_.list.response(); }

 private:
  PaymentListDescription description();
  ui::Control& declareTotals();
  ui::DropList& declareChoices();
  ui::Control& declareAmountLocator();

  void paintRow(ui::Row& row);
  void readCounterparties();
  void primeNew(bool copy);
  void newToForm(bool copy);
  std::vector<ui::PopupEntry> moreEntries();
  void enableCommands();
  void countTotal();
  Decimal bankBalance();
  void markPassage();
  void form() const { Form_Plat(kind_); }

  const bool viewOnly_;
  const Byte kind_;  // the storage kind, passed on to the form
  Table<PlatRecord>& plat_ = Plat();
  PlatRecord& p_ = plat_.rec;
  const LaterProcedures& later_ = Later();
  Date from_ = PeriodStartDate(SetUp().rec.PERIOD), to_ = GetWorkDate() + 1;
  Byte totals_ = 0;
  Dec<13, 2> total_, amount_;
  Long counterparty_ = 0, activityKind_ = 0;
  // Reading every counterparty took most of the list's opening: they are
  // read when their tab is first chosen.
  bool counterpartiesRead_ = false;

  // Declared in the order the window shows them.
  PaymentListFrame frame_;
  ui::Control& totalsBox_ = declareTotals();
  ui::DropList& counterparties_ = declareChoices();
  ui::Control& amountEntry_ = declareAmountLocator();
  OrderButtons buttons_{frame_.w};
  ui::ListButtons listButtons_ = ui::addListButtons(frame_.list, {.viewOnly = viewOnly_});
};

PaymentOrderList::PaymentOrderList(bool viewOnly, Byte kind)
    : viewOnly_(viewOnly), kind_(kind), frame_(description()) {
  ui::WindowController& w = frame_.w;
  ui::BrowseListManager& list = frame_.list;
  DocumentCommands& commands = frame_.commands;
  OrderButtons& b = buttons_;
  w.helpButton(listButtons_.row);
  list.onRow([this](ui::Row& row) { paintRow(row); });
  w.onNewSelection(*list.sheet(), [this] { readCounterparties(); });

  frame_.newDocuments({.prime = [this](bool copy) { primeNew(copy); },
                       .toForm = [this](bool copy) { newToForm(copy); },
                       .form = [this] { form(); }});
  frame_.popup({.postingText = "Проводка [F12]",
                .posting = b.mark,
                .copy = listButtons_.copy,
                .label = b.label,
                .printText = "Платежка",
                .print = &b.print,
                .viewText = "Документ",
                .view = &b.view,
                .copyWhileViewing = true,
                .more = [this] { return moreEntries(); }});
  list.afterReload([this] { enableCommands(); });

  frame_.periodBar.follow(list, kAmountTab, pickDate);
  w.onAccepted(amountEntry_, [this] { frame_.list.locateText(amount_.value().toString()); });
  w.onAccepted(totalsBox_, [this] { countTotal(); });

  w.onAccepted(b.mark, [this] { markPassage(); });
  commands.postingKey(b.mark);
  commands.printOn(b.print, PrintedForm::Plat);
  commands.markOn(b.label, p_.MARK);
  commands.copyOn(listButtons_.copy);
  frame_.viewOn(
      b.view, [this] { form(); }, /*focus=*/true);
  commands.cardOn(b.viewClient, p_.POTREB);
}

PaymentListDescription PaymentOrderList::description() {
  // The tabs after the first keep the period on the order's date.
  const auto dated = DatedBetween(&PlatRecord::DATEX, from_, to_);
  auto join = [](TableAccessBase& t, int key, int link) { return ui::Join{&t, key, {link}}; };
  const ui::Join counterpartyJoin = join(Clients(), CLI::BY_NUMBER, PLA::POTREB);
  return {
      .title = "Платежные документы в банк",
      .window = {.procedure = "Browse_Plat",
                 .icon = "document-send",
                 .help = "Browse_Plat.htm",
                 .minSize = {420, 120}},
      .start = from_,
      .end = to_,
      .period = {.fromPrompt = "?PERIOD",
                 .from = "?LOC:DATE_1",
                 .toPrompt = "?PERIOD:2",
                 .to = "?LOC:DATE_2",
                 .width = 60,
                 .calendarIcon = "calendar"},
      .table = plat_,
      .relations = &plat_.relations(),
      .number = p_.NUMBER,
      .columns =
          {{.title = "№", .field = PLA::NOMER, .picture = "n04b", .width = 46, .align = ui::Align::Right},
           {.title = "Дата", .field = PLA::DATEX, .picture = "d6.b", .width = 50},
           {.title = "Дн", .picture = "s2", .width = 14, .text = [this] { return WeekDayName(p_.DATEX, 1); }},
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
                .between = DatedBetween(&PlatRecord::D_BANK, from_, to_)},
               {.tab = "&3. Без проводки",
                .key = PLA::BY_BANK,
                .fixed = 1,
                .range = [this] { p_.D_BANK = Date(); },
                .between = dated},
               {.tab = "&4. Отмеченные",
                .key = PLA::BY_MARK,
                .fixed = 1,
                .range = [this] { p_.MARK = 1; },
                .between = dated},
               {.tab = "&5. По контрагенту",
                .key = PLA::BY_POTREB,
                .fixed = 1,
                .range = [this] { p_.POTREB = counterparty_; },
                .between = dated},
               {.tab = "&6. По в/д",
                .key = PLA::BY_VID,
                .fixed = 1,
                .range = [this] { p_.VID = activityKind_; },
                .between = dated},
               {.tab = "&7. По сумме", .key = PLA::BY_SUMMA, .locator = PLA::S1}},
      .autoSize = false};
}

// The tabs' tips, and the first tab's total: the period's orders or the
// bank balance.
ui::Control& PaymentOrderList::declareTotals() {
  ui::BrowseListManager& list = frame_.list;
  list.tab(1).setTip("Список платежных документов по дате выписки");
  list.tab(2).setTip("Список платежных документов по дате прохождения банка");
  list.tab(3).setTip("Список платежных документов без выписки банка");
  auto& sums = list.tab(1).row();
  auto& box = sums.check("Итого", &totals_, {.name = "?LOC:CALCB"});
  sums.text(&total_, "n-24.2~ руб.~b", {.name = "?LOC:ISUMMA", .width = 110});
  sums.stretch();
  return box;
}

// The choices of the counterparty's and the activity kind's tabs; the
// counterparties' list.
ui::DropList& PaymentOrderList::declareChoices() {
  const auto choices = frame_.tabLines(
      {{.tab = kCounterpartyTab, .chosen = &counterparty_, .choiceName = "?LOC:NCLIENT", .choiceWidth = 250},
       {.tab = 6,
        .chosen = &activityKind_,
        .items = ActivityKindItems(),
        .choiceName = "?LOC:NVID",
        .choiceWidth = 250}});
  return *choices[0];
}

ui::Control& PaymentOrderList::declareAmountLocator() {
  auto& byAmount = frame_.list.tab(kAmountTab).row();
  byAmount.prompt("&Сумма документа");
  auto& entry = byAmount.entry(&amount_, "n21.2~ руб.~b", {.name = "?PLA:S1", .width = 90});
  byAmount.stretch();
  return entry;
}

void PaymentOrderList::paintRow(ui::Row& row) {
  if (p_.MARK != 0) row.cells[kMarkColumn].icon = "mark";
  row.cells[kSumColumn].icon = p_.D_BANK ? "emblem-default" : "list-remove";
  PaintWeekend(row, kDayColumn);
}

void PaymentOrderList::readCounterparties() {
  if (counterpartiesRead_ || frame_.list.sheet()->selected() != kCounterpartyTab) return;
  counterpartiesRead_ = true;
  Clients2().clear();  // the counterparties, not the own enterprises
  counterparties_.setItems(
      ui::tableItems(Clients2(), {.key = CL2::BY_HOME, .fixed = 1, .text = CL2::PAY, .value = CL2::NOMER}));
}

void PaymentOrderList::primeNew(bool copy) {
  p_.YEAR = GetWorkDate().year();
  p_.D_BANK = Date();
  if (!copy) p_.MARK = 0;
}

// A plain insert reaches the form with year 0, a copy with its year.
void PaymentOrderList::newToForm(bool copy) {
  if (!copy) p_.YEAR = 0;
}

// The card only for an order that names its counterparty.
std::vector<ui::PopupEntry> PaymentOrderList::moreEntries() {
  buttons_.viewClient.enable(!frame_.list.empty() && p_.POTREB != 0);
  return {frame_.pressing("Контрагент", buttons_.viewClient)};
}

// The printed order is the printing subsystem's, greyed until it is there.
void PaymentOrderList::enableCommands() {
  OrderButtons& b = buttons_;
  const bool rows = !frame_.list.empty();
  for (ui::Control* c : {&b.view, &b.viewClient, &b.mark, &b.label, &listButtons_.copy}) c->enable(rows);
  b.print.enable(rows && later_.reports.count(PrintedForm::Plat) != 0);
}

// The first tab's "Итого": the period's orders, the bank balance at the
// period's end, or that balance less the orders the bank has not passed.
void PaymentOrderList::countTotal() {
  totals_ = 1;
  const int item = ui::popup(
      "[select]Все|-|[select]Остаток (по выпискам)|[select]Остаток (с платежками)|-|[cancel]Отменить");
  std::optional<Decimal> sum = Decimal();
  {
    ui::WaitCursor wait;
    if (item == 1) sum = SumOrders(plat_.file(), from_, to_, false);
    if (item == 2) sum = bankBalance();
    if (item == 3) {
      sum = SumOrders(plat_.file(), from_, to_, true);
      if (sum) sum = bankBalance() - *sum;
    }
  }
  if (!sum) Tell(" Не удалось подсчитать сумму документов !");
  else total_ = *sum;
  totals_ = 0;
  frame_.list.reload();
}

// Every posted statement up to the period's end.
Decimal PaymentOrderList::bankBalance() {
  Decimal balance;
  Date end = to_;
  SumBank(Date(1), end, 0, 0, 0, 1, balance);
  return balance;
}

void PaymentOrderList::markPassage() {
  if (!frame_.commands.selected()) return;
  Ask_Plat(frame_.refresh);
  frame_.commands.refreshed();
}

}  // namespace

void Browse_Plat(int storageKind) {
  const int request = ui::takeRequest();
  const Byte kind = Byte(storageKind);
  TableOpen platOpen(Plat()), clientsOpen(Clients()), vidOpen(Vid());
  LoadSetUp();
  PaymentOrderList list(request == ui::request::View, kind);
  list.run();
  LastResponse = Byte(list.response());
}
