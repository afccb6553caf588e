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
#include "documents/help_pages.h"
#include "platform/ui/table_items.h"
#include "shell/calendar.h"
#include "shell/sum_bank.h"

namespace {

constexpr const char* kIcon = "x-office-document";
constexpr std::chrono::seconds kPostingWait{1};
constexpr int kNumberColumn = 0, kDayColumn = 2, kSumColumn = 7;
constexpr int kAmountTab = 7;
// The totals of a tab without a group of its own: every order.
constexpr Long kEveryOrder = 0;

// A new order on the expense tab pays out; on any other it takes in.
Byte directionOfTab(int tab) { return tab == 3 ? 1 : 2; }

// The commands on the highlighted order, above the list's own buttons.
struct OrderButtons {
  explicit OrderButtons(ui::WindowController& w);

  ui::Group& row;
  ui::Control &mark, &label, &print, &view, &viewClient, &viewPerson, &viewShet;
};

OrderButtons::OrderButtons(ui::WindowController& w)
    : row(w.row()),
      mark(row.button("Проводка  [F12]", {.name = "?MARK",
                                          .tip = "Провести ордер или снять проводку",
                                          .icon = "emblem-default",
                                          .disabled = true})),
      label(row.button("Отметить", {.name = "?LABEL",
                                    .tip = "Отметить ордер или снять отметку",
                                    .icon = kMarkedIcon,
                                    .disabled = true})),
      print(row.button(
          "Ордер", {.name = "?DPRINT", .tip = "Печать кассового ордера", .icon = "print", .disabled = true})),
      view(row.button(
          "Ордер",
          {.name = "?VIEW", .tip = "Просмотр кассового ордера", .icon = "document-open", .disabled = true})),
      viewClient(row.button("Контрагент", {.name = "?VIEWCLIENT",
                                           .tip = "Карточка контрагента",
                                           .icon = "x-office-address-book",
                                           .disabled = true})),
      viewPerson(row.button(
          "Лицо",
          {.name = "?VIEWLIZO", .tip = "Ответственное лицо", .icon = "avatar-default", .disabled = true})),
      viewShet(row.button("Накладная", {.name = "?VIEWSHET",
                                        .tip = "Просмотр оплачиваемой накладной",
                                        .icon = "x-office-spreadsheet",
                                        .disabled = true})) {
  row.stretch();
}

// The cash orders of a period by tab, each tab's totals, and what the
// buttons do to the highlighted order. Its tables are open and the
// settings loaded before it is made.
class CashOrderList {
 public:
  explicit CashOrderList(bool viewOnly);
  void run() { frame_.w.run(); }

 private:
  PaymentListDescription description();
  std::vector<ui::DropList*> declareTabLines();
  TotalWalk sumOf(const Long& group, Byte mode);

  std::string personShown() const;
  void paintRow(ui::Row& row);
  void primeNew(bool copy);
  void newToForm(bool copy);
  std::vector<ui::PopupEntry> partnerEntries();
  void enableCommands();
  void postOrder();
  void viewPerson();
  void printOrder();

  const bool viewOnly_;
  Table<KassRecord>& kass_ = Kass();
  KassRecord& k_ = kass_.rec;
  Table<ShetRecord>& shet_ = Shet();
  Table<LizaRecord>& liza_ = Liza();
  const SetUpRecord& set_ = SetUp().rec;
  const LaterProcedures& later_ = Later();
  Date start_ = PeriodStartDate(set_.PERIOD), end_ = GetWorkDate();
  Long chosenKind_ = set_.VID, chosenPerson_ = 0;

  // Declared in the order the window shows them.
  PaymentListFrame frame_;
  std::vector<ui::DropList*> tabChoices_ = declareTabLines();
  OrderButtons buttons_{frame_.w};
  ui::ListButtons listButtons_ = ui::addListButtons(frame_.list, {.viewOnly = viewOnly_});
};

CashOrderList::CashOrderList(bool viewOnly) : viewOnly_(viewOnly), frame_(description()) {
  ui::WindowController& w = frame_.w;
  ui::BrowseListManager& list = frame_.list;
  DocumentCommands& commands = frame_.commands;
  OrderButtons& b = buttons_;
  w.helpButton(listButtons_.row, {.name = "?HELP"});
  list.onRow([this](ui::Row& row) { paintRow(row); });

  frame_.newDocuments({.prime = [this](bool copy) { primeNew(copy); },
                       .toForm = [this](bool copy) { newToForm(copy); },
                       .form = Form_Kass});
  frame_.popup({.postingText = "Проводка  [F12]",
                .posting = b.mark,
                .copy = listButtons_.copy,
                .label = b.label,
                .printText = "Печать ордера",
                .print = &b.print,
                .viewText = "Ордер",
                .view = &b.view,
                .more = [this] { return partnerEntries(); }});
  list.afterReload([this] { enableCommands(); });
  frame_.periodBar.follow(list, kAmountTab, Calendar);

  w.onAccepted(b.mark, [this] { postOrder(); });
  commands.postingKey(b.mark);
  commands.markOn(b.label, k_.MARK);
  commands.copyOn(listButtons_.copy);
  frame_.viewOn(b.view, Form_Kass, /*focus=*/true);
  commands.cardOn(b.viewClient, k_.POTREB);
  w.onAccepted(b.viewPerson, [this] { viewPerson(); });
  commands.stockDocumentOn(b.viewShet, k_.SHET, /*focus=*/true);
  w.onAccepted(b.print, [this] { printOrder(); });
}

PaymentListDescription CashOrderList::description() {
  const auto period = DatedBetween(&KassRecord::DATEX, start_, end_);
  const ui::Join waybill{.table = &shet_, .key = SHE::BY_NUMBER, .links = {KAS::SHET}};
  const ui::Join person{.table = &liza_, .key = LIZ::BY_NUMBER, .links = {KAS::LIZ}};
  const ui::Join client{.table = &Clients(), .key = CLI::BY_NUMBER, .links = {KAS::POTREB}};
  const ui::Join firm{.table = &Clients2(), .key = CL2::BY_NUMBER, .links = {KAS::PAY}};
  return {
      .title = "Кассовые ордера",
      .window = {.procedure = "Browse_Kass", .icon = kIcon, .help = kCashHelp, .minSize = {560, 150}},
      .start = start_,
      .end = end_,
      .period = {.fromPrompt = "?PROMPT1",
                 .from = "?LOC:DATE_S",
                 .toPrompt = "?PROMPT2",
                 .to = "?LOC:DATE_E",
                 .width = 55},
      .table = kass_,
      .relations = &kass_.relations(),
      .number = k_.NUMBER,
      .columns =
          {{.title = "№", .field = KAS::NOMER, .picture = "n_10b", .width = 40, .align = ui::Align::Right},
           {.title = "Дата", .field = KAS::DATEX, .picture = "d6.b", .width = 52},
           {.title = "Дн", .picture = "s2", .width = 14, .text = [this] { return WeekDayName(k_.DATEX, 1); }},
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
           {.title = "Лицо",
            .field = LIZ::NAME,
            .picture = "s40",
            .width = 80,
            .text = [this] { return personShown(); },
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
                .range = [this] { k_.ACTIONX = 2; },
                .between = period},
               {.tab = "&3. Расход",
                .key = KAS::BY_ACTION,
                .fixed = 1,
                .range = [this] { k_.ACTIONX = 1; },
                .between = period},
               {.tab = "&4. По ответственному лицу",
                .key = KAS::BY_LIZA,
                .fixed = 1,
                .range = [this] { k_.LIZ = chosenPerson_; },
                .between = period},
               {.tab = "&5. Без проводки",
                .key = KAS::BY_SPISANO,
                .fixed = 1,
                .range = [this] { k_.SPISANO = 0; },
                .between = period},
               {.tab = "&6. По в/д",
                .key = KAS::BY_VID,
                .fixed = 1,
                .range = [this] { k_.VID = chosenKind_; },
                .between = period},
               {.tab = "&7. По сумме", .key = KAS::BY_SUMMA, .locator = KAS::SUMMA}},
      .list = {.name = "?BROWSE:1"}};
}

// Each tab's totals: the person's and the kind's are told, the others
// shown. They add up the period, the person's and the kind's its posted
// orders of the one chosen; "Остаток" (tab 1) every posted order up to its
// end. The amount tab locates an amount.
std::vector<ui::DropList*> CashOrderList::declareTabLines() {
  std::vector<ui::DropList*> choices = frame_.tabLines(
      {{.tab = 1,
        .box = "?LOC:CALCB",
        .sum = "?LOC:ISUMMA",
        .walk = sumOf(kEveryOrder, 1),
        .balance = [this](Decimal& sum) { SumKass(Date(1), end_, 0, 0, 0, 1, sum); }},
       {.tab = 2,
        .box = "?LOC:CALCB2",
        .sum = "?LOC:ISUMMA2",
        .skips = kReceiptTotals,
        .walk = sumOf(kEveryOrder, 1)},
       {.tab = 3,
        .box = "?LOC:CALCB1",
        .sum = "?LOC:ISUMMA1",
        .skips = kExpenseTotals,
        .walk = sumOf(kEveryOrder, 1)},
       {.tab = 4,
        .chosen = &chosenPerson_,
        .items = ui::tableItems(liza_, {.key = LIZ::BY_NAME, .text = LIZ::NAME, .value = LIZ::NUMBER}),
        .choiceName = "?LOC:NLIZO",
        .box = "?LOC:CALCB4",
        .tip = "Расчет суммы проведенных документов по выбранному ответственному лицу",
        .walk = sumOf(chosenPerson_, 2)},
       {.tab = 5,
        .box = "?LOC:CALCB3",
        .sum = "?LOC:ISUMMA3",
        .skips = kUnpostedTotals,
        .walk = sumOf(kEveryOrder, 1)},
       {.tab = 6,
        .chosen = &chosenKind_,
        .items = ActivityKindItems(),
        .choiceName = "?LOC:NVID",
        .box = "?LOC:CALCB5",
        .tip = "Расчет суммы проведенных документов по выбранному виду деятельности",
        .walk = sumOf(chosenKind_, 3)}});
  frame_.amountLocator(kAmountTab, "?PROMPT:SUMMA", "?KAS:SUMMA");
  return choices;
}

// The period's orders of `group` as it stands when added up (see SumKass).
TotalWalk CashOrderList::sumOf(const Long& group, Byte mode) {
  return [this, &group, mode](Byte direction, Byte posting, Decimal& sum) {
    SumKass(start_, end_, direction, posting, group, mode, sum);
  };
}

// The settings' person whose name is never printed shows no name either.
std::string CashOrderList::personShown() const {
  return k_.LIZ == set_.LNOPRINT ? std::string() : std::string(clipBlanks(liza_.rec.NAME.str()));
}

void CashOrderList::paintRow(ui::Row& row) {
  PaintPayment(row, {kNumberColumn, kDayColumn, kSumColumn}, k_.MARK, k_.SPISANO, k_.FLAGBACK, k_.ACTIONX);
}

// The direction of a new order follows the tab.
void CashOrderList::primeNew(bool copy) {
  if (!copy) k_.ACTIONX = directionOfTab(frame_.list.sheet()->selected());
  k_.SPISANO = 0;
  k_.MARK = 0;
  k_.YEAR = GetWorkDate().year();
}

// A plain insert reaches the form with year 0 and the working date, a copy
// unlinked.
void CashOrderList::newToForm(bool copy) {
  if (copy) {
    k_.SHET = 0;
  } else {
    k_.YEAR = 0;
    k_.DATEX = GetWorkDate();
    k_.ACTIONX = directionOfTab(frame_.list.sheet()->selected());
  }
}

// The row's partners, each only when the row names one.
std::vector<ui::PopupEntry> CashOrderList::partnerEntries() {
  OrderButtons& b = buttons_;
  const bool any = frame_.commands.selected();
  b.viewClient.enable(any && k_.POTREB != 0);
  b.viewPerson.enable(any && k_.LIZ != 0);
  b.viewShet.enable(any && k_.SHET != 0 && later_.Form_Sclad);
  return {frame_.pressing("Контрагент", b.viewClient),
          frame_.pressing("Лицо", b.viewPerson),
          {.text = "-"},
          frame_.pressing("Накладная", b.viewShet)};
}

void CashOrderList::enableCommands() {
  OrderButtons& b = buttons_;
  const bool rows = !frame_.list.empty();
  for (ui::Control* c : {&b.view, &b.viewClient, &b.viewPerson, &b.mark, &b.label}) c->enable(rows);
  b.viewShet.enable(rows && later_.Form_Sclad);
  b.print.enable(rows && later_.PrintCashOrder);
  listButtons_.copy.enable(rows && !viewOnly_);
}

// Posting moves the paid sum of the stock document the order pays, in one
// transaction with the order's own flag; a paid sum that would not fit its
// field is refused before anything is written.
void CashOrderList::postOrder() {
  if (!frame_.commands.selected()) return;
  const PaymentPosting posting = PostOrUnpostKass(frame_.refresh, kPostingWait);
  if (posting == PaymentPosting::NoAccess) return Tell(NoAccessText());
  if (posting == PaymentPosting::Outgrows) {
    Tell(" Оплаченная сумма накладной не может превышать 99 999 999 999.99 руб. !| Ордер не проведен.");
    frame_.list.reload();
    return;
  }
  frame_.commands.refreshed();
}

void CashOrderList::viewPerson() {
  if (!frame_.commands.selected() || k_.LIZ == 0) return;
  if (FetchByNumber(liza_, k_.LIZ) != Status::Ok) return;
  ui::callProcedure(Form_Liza, ui::request::View);
  frame_.commands.refreshed();
}

void CashOrderList::printOrder() {
  if (!frame_.commands.selected() || !later_.PrintCashOrder) return;
  Long order = k_.NUMBER;
  later_.PrintCashOrder(k_.ACTIONX, order, 0, 0);
  frame_.commands.refreshed();
}

}  // namespace

void Browse_Kass() {
  const int request = ui::takeRequest();
  RelationsOpen kassOpen(Kass().relations());
  TableOpen clientsOpen(Clients()), shetOpen(Shet()), lizaOpen(Liza()), kindsOpen(Vid());
  LoadSetUp();
  CashOrderList(request == ui::request::View).run();
  LastResponse = ui::response::Cancelled;
}
