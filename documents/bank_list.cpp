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
#include "platform/runtime/picture_text.h"
#include "platform/store/transaction.h"
#include "platform/ui/colours.h"
#include "platform/ui/events.h"
#include "platform/ui/popup.h"
#include "shell/calendar.h"
#include "shell/sum_bank.h"

namespace {

constexpr const char* kHelp = "BrowseBank.htm";
constexpr const char* kIcon = "mail-send-receive";
constexpr int kNumberColumn = 0, kDayColumn = 2, kSumColumn = 6, kKindColumn = 9;
constexpr std::chrono::seconds kPostingWait{1};

// A posting that would carry the paid sum of the statement's stock document
// beyond its field; the document is told, nothing is written.
bool paidSumOutgrows(const BankRecord& b) {
  if (!PaidSumOutgrows(b.SHET, b.ACTIONX, b.PROVODKA, b.S1)) return false;
  const ShetRecord& doc = Shet().rec;
  Tell(" Оплаченная сумма документа № " + pictured("n_10b", Decimal(doc.NOMER)) + " от " +
       pictured("d6.b", doc.DATEX) + " г.| не может превышать 99 999 999 999.99 руб. !");
  return true;
}

}  // namespace

void Browse_Bank() {
  const int request = ui::takeRequest();
  auto& bank = Bank();
  BankRecord& b = bank.rec;
  auto& shet = Shet();
  auto& clients = Clients();
  auto& vid = Vid();
  RelationsOpen clientsOpen(clients.relations());
  TableOpen kindsOpen(vid), shetOpen(shet);
  TableOpen bankOpen(bank);
  LoadSetUp();
  const LaterProcedures& later = Later();
  Date date1 = PeriodStartDate(SetUp().rec.PERIOD), date2 = GetWorkDate();
  Long chosenKind = SetUp().rec.VID;

  const ui::Join document{.table = &shet, .key = SHE::BY_NUMBER, .links = {BAN::SHET}};
  const ui::Join client{.table = &clients, .key = CLI::BY_NUMBER, .links = {BAN::POTREB}};
  const ui::Join kind{.table = &vid, .key = VID::BY_NUMBER, .links = {BAN::VID}};
  PaymentListFrame frame(
      {.title = "Выписки из банка",
       .window = {.procedure = "Browse_Bank", .icon = kIcon, .help = kHelp, .minSize = {420, 120}},
       .start = date1,
       .end = date2,
       .period = {.fromPrompt = "?PROMPT5",
                  .from = "?LOC:DATE_1",
                  .toPrompt = "?STRING5",
                  .to = "?LOC:DATE_2",
                  .width = 50},
       .table = bank,
       .relations = &bank.relations(),
       .number = b.NUMBER,
       .columns =
           {{.title = "№", .field = BAN::NOMER, .picture = "n_10b", .width = 40, .align = ui::Align::Right},
            {.title = "Дата", .field = BAN::DATEX, .picture = "d6.b", .width = 52},
            {.title = "Дн", .width = 14, .text = [&] { return WeekDayName(b.DATEX, 1); }},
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
           b, {BAN::BY_DATE, BAN::BY_ACTION, BAN::BY_PROVODKA, BAN::BY_VID, BAN::BY_SUMMA, BAN::S1}, date1,
           date2, chosenKind),
       .list = {.name = "?BROWSE:1"}});
  ui::WindowController& w = frame.w;
  ui::BrowseListManager& list = frame.list;
  DocumentCommands& commands = frame.commands;
  list.onRow([&](ui::Row& row) {
    PaintPayment(row, {kNumberColumn, kDayColumn, kSumColumn}, b.MARK, b.PROVODKA, b.FLAGBACK, b.ACTIONX);
    if (!vid.rec.DATE_E.isNull()) row.cells[kKindColumn].color = ui::kGrey;
  });

  // Each tab's totals: tabs 1 to 4 show theirs, tab 5 tells its kind's;
  // they add up the period, "Остаток" (tab 1) everything posted up to its
  // end.
  const TotalWalk periodTotal = [&](Byte direction, Byte posting, Decimal& sum) {
    SumBank(date1, date2, direction, posting, 0, 1, sum);
  };
  const TotalWalk kindTotal = [&](Byte direction, Byte posting, Decimal& sum) {
    SumBank(date1, date2, direction, posting, chosenKind, 2, sum);
  };
  frame.tabLines(PostedKindLines(periodTotal, kindTotal, chosenKind,
                                 [&](Decimal& sum) { SumBank(Date(1), date2, 0, 0, 0, 1, sum); }));
  frame.amountLocator(6, "?PROMPT:S1", "?BAN:S1");

  auto& first = w.row();
  auto& mark = first.button(
      "Проводка [F12]", {.name = "?MARK", .tip = "Провести документ или снять проводку", .disabled = true});
  auto& label = first.button("Отметить", {.name = "?LABEL", .icon = kMarkedIcon, .disabled = true});
  auto& print = first.button(
      "Квитанция", {.name = "?PRINT", .tip = "Печать квитанции ПД-4", .icon = "print", .disabled = true});
  auto& view = first.button("Выписка", {.name = "?VIEW", .icon = "document-open", .disabled = true});
  auto& viewClient =
      first.button("Контрагент", {.name = "?VIEWCLIENT", .icon = "x-office-address-book", .disabled = true});
  auto& viewShet = first.button(
      "Счет", {.name = "?VIEWSHET", .tip = "Документ склада, оплаченный выпиской", .disabled = true});
  auto& printSet = first.button("Набор для печати", {.name = "?PRINTNABOR", .disabled = true});
  first.stretch();
  auto& buttons = w.row();
  w.helpButton(buttons, {.name = "?HELP"});
  buttons.stretch();
  auto& copy = buttons.button("Копия", {.name = "?COPY", .icon = "copy", .disabled = true});
  auto& insert = buttons.button("Добавить", {.name = "?INSERT", .icon = "insert"});
  auto& change = buttons.button("Изменить", {.name = "?CHANGE", .icon = "change"});
  auto& remove = buttons.button("Удалить", {.name = "?DELETE", .icon = "delete"});
  list.updateButtons(&insert, &change, &remove, {.viewOnly = request == ui::request::View});
  const bool viewOnly = list.viewOnly();

  // A copy is neither posted nor linked to the stock document it paid; a
  // plain insert hands the form a year of 0, so that it fills in a new
  // statement (the year was the working date's only for numbering it).
  frame.newDocuments({.prime =
                          [&](bool copy) {
                            if (!copy) bank.clear();
                            b.PROVODKA = 0;
                            b.MARK = 0;
                            b.SHET = 0;
                            b.YEAR = GetWorkDate().year();
                          },
                      .toForm =
                          [&](bool copy) {
                            if (!copy) b.YEAR = 0;
                          },
                      .form = Form_Bank});

  auto selected = [&] { return commands.selected(); };
  // The stock document the statement pays, as it stands now.
  auto linkedDocument = [&] {
    if (!selected() || b.SHET == 0) return false;
    return FetchByNumber(shet, b.SHET) == Status::Ok;
  };
  // The stock document's commands follow the highlighted row, so that
  // none stands enabled that would do nothing; the counterparty's card
  // tells when there is none.
  auto linkedCommands = [&] {
    const bool linked = linkedDocument();
    viewShet.enable(linked && later.Form_Sclad);
    printSet.enable(linked && later.Browse_PrintNabor);
  };
  auto entry = [&](const char* text, ui::Control& c) {
    return ui::PopupEntry{
        .text = text, .enabled = c.enabled(), .act = [&] { w.post(event::Accepted, c.id()); }};
  };
  frame.popup({.postingText = "Проводка [F12]",
               .posting = mark,
               .copy = copy,
               .label = label,
               .printText = "Квитанция",
               .print = &print,
               .viewText = "Выписка",
               .view = &view,
               .more = [&] {
                 linkedCommands();
                 ui::PopupEntry client = entry("Контрагент", viewClient);
                 client.enabled = selected() && b.POTREB != 0;
                 return std::vector<ui::PopupEntry>{
                     client, {.text = "-"}, entry("Счет", viewShet), entry("Набор для печати", printSet)};
               }});
  list.afterReload([&] {
    const bool rows = !list.empty();
    for (ui::Control* c : {&view, &mark, &label, &viewClient}) c->enable(rows);
    copy.enable(rows && !viewOnly);
    print.enable(rows && later.reports.count(PrintedForm::PD4) != 0);
    linkedCommands();
  });
  w.onNewSelection(list.list(), linkedCommands);

  frame.periodBar.follow(list, 6, Calendar);

  auto refreshed = [&] { commands.refreshed(); };
  // Posting and unposting: the statement and its stock document's paid sum
  // together, or neither. A statement another copy of the program changed
  // since it was read is refused by the store, so it is never posted twice.
  w.onAccepted(mark, [&] {
    if (!selected()) return;
    const BankRecord was = b;
    {
      Transaction tx({&bank.file(), &shet.file()}, kPostingWait);
      if (!tx.started()) {
        Tell(NoAccessText());
      } else if (!paidSumOutgrows(b)) {
        Byte error = 0;
        OplataBank(frame.refresh, error);
        if (error == 0 && tx.commit() != Status::Ok) {
          error = 1;
          Tell(" Не удалось выполнить операцию !");
        }
        if (error != 0) b = was;
      }
    }
    refreshed();
  });
  commands.markOn(label, b.MARK);
  commands.copyOn(copy);
  frame.viewOn(view, Form_Bank, /*focus=*/false);
  w.onAccepted(print, [&] {
    auto report = later.reports.find(PrintedForm::PD4);
    if (!selected() || report == later.reports.end()) return;
    startThread(report->second, kProcedureStack, std::to_string(b.NUMBER));
    refreshed();
  });
  w.onAccepted(viewShet, [&] {
    if (!later.Form_Sclad || !linkedDocument()) return;
    Long priceKind = 0;
    ui::callProcedure([&] { later.Form_Sclad(priceKind, false); }, ui::request::View);
    list.reload();
  });
  w.onAccepted(printSet, [&] {
    if (!later.Browse_PrintNabor || !linkedDocument()) return;
    Byte ran = 0;
    later.Browse_PrintNabor(shet.rec.NUMBER, "''" + std::string(18, ' '), ran);
    list.reload();
  });
  commands.cardOn(viewClient, b.POTREB);
  commands.postingKey(mark);
  w.run();
  LastResponse = ui::response::Cancelled;
}
