#include "documents/bank_list.h"

#include <chrono>
#include <string>

#include "core/calendar_words.h"
#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/work_date.h"
#include "documents/bank_form.h"
#include "documents/document_icons.h"
#include "core/later_procedures.h"
#include "documents/payment_document_list.h"
#include "documents/rules/paid_sums.h"
#include "documents/help_pages.h"
#include "platform/runtime/picture_text.h"
#include "platform/ui/colours.h"
#include "shell/calendar.h"
#include "shell/sum_bank.h"

namespace {

constexpr const char* kIcon = "mail-send-receive";
constexpr int kNumberColumn = 0, kDayColumn = 2, kSumColumn = 6, kKindColumn = 9;
constexpr int kAmountTab = 6;
constexpr std::chrono::seconds kPostingWait{1};

// The commands on the highlighted statement, above the list's own buttons.
struct StatementButtons {
  explicit StatementButtons(ui::WindowController& w);

  ui::Group& row;
  ui::Control &mark, &label, &print, &view, &viewClient, &viewShet, &printSet;
};

StatementButtons::StatementButtons(ui::WindowController& w)
    : row(w.row()),
      mark(row.button("Проводка [F12]",
                      {.name = "?MARK", .tip = "Провести документ или снять проводку", .disabled = true})),
      label(row.button("Отметить", {.name = "?LABEL", .icon = kMarkedIcon, .disabled = true})),
      print(
          row.button("Квитанция",
                     {.name = "?PRINT", .tip = "Печать квитанции ПД-4", .icon = "print", .disabled = true})),
      view(row.button("Выписка", {.name = "?VIEW", .icon = "document-open", .disabled = true})),
      viewClient(row.button("Контрагент",
                            {.name = "?VIEWCLIENT", .icon = "x-office-address-book", .disabled = true})),
      viewShet(row.button(
          "Счет", {.name = "?VIEWSHET", .tip = "Документ склада, оплаченный выпиской", .disabled = true})),
      printSet(row.button("Набор для печати", {.name = "?PRINTNABOR", .disabled = true})) {
  row.stretch();
}

// A posting refused for carrying the paid sum of the stock document in the
// Shet buffer beyond its field.
void tellPaidSumOutgrown() {
  const ShetRecord& doc = Shet().rec;
  Tell(" Оплаченная сумма документа № " + pictured("n_10b", Decimal(doc.NOMER)) + " от " +
       pictured("d6.b", doc.DATEX) + " г.| не может превышать 99 999 999 999.99 руб. !");
}

// The bank statements of a period by tab, each tab's totals, and what the
// buttons do to the highlighted statement. Its tables are open and the
// settings loaded before it is made.
class BankList {
 public:
  explicit BankList(bool viewing);
  void run() { frame_.w.run(); }

 private:
  PaymentListDescription description();
  std::vector<ui::DropList*> declareTabLines();
  ui::Control& declareListButtons();

  void paintRow(ui::Row& row);
  bool linkedDocument();
  void enableLinkedCommands();
  std::vector<ui::PopupEntry> moreEntries();
  void enableCommands();
  void postStatement();
  void printDocumentSet();

  const bool viewing_;
  Table<BankRecord>& bank_ = Bank();
  BankRecord& b_ = bank_.rec;
  Table<ShetRecord>& shet_ = Shet();
  Table<VidRecord>& vid_ = Vid();
  const LaterProcedures& later_ = Later();
  Date start_ = PeriodStartDate(SetUp().rec.PERIOD), end_ = GetWorkDate();
  Long chosenKind_ = SetUp().rec.VID;

  // Declared in the order the window shows them.
  PaymentListFrame frame_;
  std::vector<ui::DropList*> tabChoices_ = declareTabLines();
  StatementButtons buttons_{frame_.w};
  ui::Control& copy_ = declareListButtons();
};

BankList::BankList(bool viewing) : viewing_(viewing), frame_(description()) {
  ui::WindowController& w = frame_.w;
  ui::BrowseListManager& list = frame_.list;
  DocumentCommands& commands = frame_.commands;
  StatementButtons& b = buttons_;
  list.onRow([this](ui::Row& row) { paintRow(row); });

  frame_.newDocuments(PostedKindNewDocuments(bank_, Form_Bank));
  frame_.popup({.postingText = "Проводка [F12]",
                .posting = b.mark,
                .copy = copy_,
                .label = b.label,
                .printText = "Квитанция",
                .print = &b.print,
                .viewText = "Выписка",
                .view = &b.view,
                .more = [this] { return moreEntries(); }});
  list.afterReload([this] { enableCommands(); });
  w.onNewSelection(list.list(), [this] { enableLinkedCommands(); });
  frame_.periodBar.follow(list, kAmountTab, Calendar);

  w.onAccepted(b.mark, [this] { postStatement(); });
  commands.markOn(b.label, b_.MARK);
  commands.copyOn(copy_);
  frame_.viewOn(b.view, Form_Bank, /*focus=*/false);
  commands.printOn(b.print, PrintedForm::PD4);
  commands.stockDocumentOn(b.viewShet, b_.SHET, /*focus=*/false);
  w.onAccepted(b.printSet, [this] { printDocumentSet(); });
  commands.cardOn(b.viewClient, b_.POTREB);
  commands.postingKey(b.mark);
}

PaymentListDescription BankList::description() {
  const ui::Join document{.table = &shet_, .key = SHE::BY_NUMBER, .links = {BAN::SHET}};
  const ui::Join client{.table = &Clients(), .key = CLI::BY_NUMBER, .links = {BAN::POTREB}};
  const ui::Join kind{.table = &vid_, .key = VID::BY_NUMBER, .links = {BAN::VID}};
  return {
      .title = "Выписки из банка",
      .window = {.procedure = "Browse_Bank", .icon = kIcon, .help = kBankHelp, .minSize = {420, 120}},
      .start = start_,
      .end = end_,
      .period = {.fromPrompt = "?PROMPT5",
                 .from = "?LOC:DATE_1",
                 .toPrompt = "?STRING5",
                 .to = "?LOC:DATE_2",
                 .width = 50},
      .table = bank_,
      .relations = &bank_.relations(),
      .number = b_.NUMBER,
      .columns =
          {{.title = "№", .field = BAN::NOMER, .picture = "n_10b", .width = 40, .align = ui::Align::Right},
           {.title = "Дата", .field = BAN::DATEX, .picture = "d6.b", .width = 52},
           {.title = "Дн", .width = 14, .text = [this] { return WeekDayName(b_.DATEX, 1); }},
           {.title = "№",
            .field = SHE::NOMER,
            .picture = "n_10b",
            .width = 36,
            .align = ui::Align::Right,
            .group = "Счет",
            .join = document},
           {.title = "Дата",
            .field = SHE::DATEX,
            .picture = "d6.b",
            .width = 52,
            .group = "Счет",
            .join = document},
           {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 160, .join = client},
           {.title = "Сумма", .field = BAN::S1, .picture = "n17.2b", .width = 76, .align = ui::Align::Right},
           {.title = "Счет", .field = BAN::RS1, .picture = "s40", .width = 70},
           {.title = "Плательщик (для ПД-4)", .field = BAN::RS2, .picture = "s40", .width = 100},
           {.title = "Вид деятельности", .field = VID::NAME, .picture = "s40", .width = 100, .join = kind}},
      .tabs = PostedKindTabs(
          b_, {BAN::BY_DATE, BAN::BY_ACTION, BAN::BY_PROVODKA, BAN::BY_VID, BAN::BY_SUMMA, BAN::S1}, start_,
          end_, chosenKind_),
      .list = {.name = "?BROWSE:1"}};
}

// Each tab's totals: tabs 1 to 4 show theirs, tab 5 tells its kind's;
// they add up the period, "Остаток" (tab 1) everything posted up to its
// end. The amount tab locates an amount.
std::vector<ui::DropList*> BankList::declareTabLines() {
  const TotalWalk periodTotal = [this](Byte direction, Byte posting, Decimal& sum) {
    SumBank(start_, end_, direction, posting, 0, 1, sum);
  };
  const TotalWalk kindTotal = [this](Byte direction, Byte posting, Decimal& sum) {
    SumBank(start_, end_, direction, posting, chosenKind_, 2, sum);
  };
  std::vector<ui::DropList*> choices =
      frame_.tabLines(PostedKindLines(periodTotal, kindTotal, chosenKind_,
                                      [this](Decimal& sum) { SumBank(Date(1), end_, 0, 0, 0, 1, sum); }));
  frame_.amountLocator(kAmountTab, "?PROMPT:S1", "?BAN:S1");
  return choices;
}

// The row under the list: help, then the copy and the list's own buttons.
ui::Control& BankList::declareListButtons() {
  auto& row = frame_.w.row();
  frame_.w.helpButton(row, {.name = "?HELP"});
  row.stretch();
  auto& copy = row.button("Копия", {.name = "?COPY", .icon = "copy", .disabled = true});
  auto& insert = row.button("Добавить", {.name = "?INSERT", .icon = "insert"});
  auto& change = row.button("Изменить", {.name = "?CHANGE", .icon = "change"});
  auto& remove = row.button("Удалить", {.name = "?DELETE", .icon = "delete"});
  frame_.list.updateButtons(&insert, &change, &remove, {.viewOnly = viewing_});
  return copy;
}

void BankList::paintRow(ui::Row& row) {
  PaintPayment(row, {kNumberColumn, kDayColumn, kSumColumn}, b_.MARK, b_.PROVODKA, b_.FLAGBACK, b_.ACTIONX);
  if (!vid_.rec.DATE_E.isNull()) row.cells[kKindColumn].color = ui::kGrey;
}

// The stock document the statement pays, as it stands now.
bool BankList::linkedDocument() {
  if (!frame_.commands.selected() || b_.SHET == 0) return false;
  return FetchByNumber(shet_, b_.SHET) == Status::Ok;
}

// The stock document's commands follow the highlighted row, so that none
// stands enabled that would do nothing.
void BankList::enableLinkedCommands() {
  const bool linked = linkedDocument();
  buttons_.viewShet.enable(linked && later_.Form_Sclad);
  buttons_.printSet.enable(linked && later_.Browse_PrintNabor);
}

// The counterparty's card is offered only for a statement naming one (its
// button tells when there is none).
std::vector<ui::PopupEntry> BankList::moreEntries() {
  enableLinkedCommands();
  ui::PopupEntry client = frame_.pressing("Контрагент", buttons_.viewClient);
  client.enabled = frame_.commands.selected() && b_.POTREB != 0;
  return {client,
          {.text = "-"},
          frame_.pressing("Счет", buttons_.viewShet),
          frame_.pressing("Набор для печати", buttons_.printSet)};
}

void BankList::enableCommands() {
  StatementButtons& b = buttons_;
  const bool rows = !frame_.list.empty();
  for (ui::Control* c : {&b.view, &b.mark, &b.label, &b.viewClient}) c->enable(rows);
  copy_.enable(rows && !frame_.list.viewOnly());
  b.print.enable(rows && later_.reports.count(PrintedForm::PD4) != 0);
  enableLinkedCommands();
}

// Posting and unposting: the statement and its stock document's paid sum
// together, or neither. A statement another copy of the program changed
// since it was read is refused by the store, which tells why, so it is
// never posted twice.
void BankList::postStatement() {
  if (!frame_.commands.selected()) return;
  const PaymentPosting posting = PostOrUnpostBank(frame_.refresh, kPostingWait);
  if (posting == PaymentPosting::NoAccess) Tell(NoAccessText());
  if (posting == PaymentPosting::Outgrows) tellPaidSumOutgrown();
  if (posting == PaymentPosting::NotCommitted) Tell(" Не удалось выполнить операцию !");
  frame_.commands.refreshed();
}

void BankList::printDocumentSet() {
  if (!later_.Browse_PrintNabor || !linkedDocument()) return;
  Byte ran = 0;
  later_.Browse_PrintNabor(shet_.rec.NUMBER, "''" + std::string(18, ' '), ran);
  frame_.list.reload();
}

}  // namespace

void Browse_Bank() {
  const int request = ui::takeRequest();
  RelationsOpen clientsOpen(Clients().relations());
  TableOpen kindsOpen(Vid()), shetOpen(Shet());
  TableOpen bankOpen(Bank());
  LoadSetUp();
  BankList(request == ui::request::View).run();
  LastResponse = ui::response::Cancelled;
}
