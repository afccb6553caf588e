#include "documents/document_payments.h"

#include <chrono>
#include <string>
#include <vector>

#include "core/calendar_words.h"
#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "directories/counterparty_form.h"
#include "directories/persons.h"
#include "documents/document_icons.h"
#include "core/later_procedures.h"
#include "documents/rules/paid_sums.h"
#include "documents/rules/stock_posting.h"
#include "documents/help_pages.h"
#include "platform/runtime/picture.h"
#include "platform/store/transaction.h"
#include "platform/store/view_reader.h"
#include "platform/store/walk_end.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace {

constexpr std::chrono::seconds kPaymentWait{1};
constexpr uint32_t kWeekend = 0x0000ff, kWeekendSelected = 0x00ffff;

std::string bare(std::string s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string money(const Decimal& v) { return bare(format(v, "n-21.2~ руб.~")); }

// The sums of one list's payments: all and posted, by direction.
struct Sums {
  long count = 0;
  Decimal in = 0, out = 0, postedIn = 0, postedOut = 0;
  bool read = true;  // false: a payment could not be read (told), the sums are of part of them
  void add(Byte action, bool posted, const Decimal& amount) {
    ++count;
    (action == 1 ? out : in) += amount;
    if (posted) (action == 1 ? postedOut : postedIn) += amount;
  }
  std::string text(const char* what) const {
    if (count == 0 || !read) return {};
    return what + bare(format(Decimal(count), "n_5b")) + " на сумму " +
           bare(format(in - out, "n-21.2~ руб.~b"));
  }
};

void weekend(ui::Cell& cell) {
  if (cell.text != "Сб" && cell.text != "Вс") return;
  cell.color = kWeekend;
  cell.selectedColor = kWeekendSelected;
}

std::string windowTitle(const ShetRecord& doc) {
  return "Оплата " + std::string(doc.ACTIONX == 1 ? "расходного" : "приходного") + " документа № " +
         bare(format(Decimal(doc.NOMER_N), "N_5b")) + " от " + bare(format(doc.DATE_N, "D6.b")) +
         " г. на сумму " + bare(format(Decimal(doc.S1), "n_17.2~ руб.~b"));
}

// The stock document paid, as read last: a read that fails leaves it as it
// was, never a blank or another document's record.
struct PaidDocument {
  Long number = 0;
  ShetRecord rec = {};

  bool read() {
    auto& shet = Shet();
    if (FetchByNumber(shet, number) != Status::Ok) return false;
    rec = shet.rec;
    return true;
  }
  bool issue() const { return rec.ACTIONX == 1; }
};

std::vector<ui::BrowseColumn> cashColumns(const KassRecord& k) {
  const ui::Join client{.table = &Clients(), .key = CLI::BY_NUMBER, .links = {KAS::POTREB}};
  const ui::Join firm{.table = &Clients2(), .key = CLI::BY_NUMBER, .links = {KAS::PAY}};
  const ui::Join person{.table = &Liza(), .key = LIZ::BY_NUMBER, .links = {KAS::LIZ}};
  return {
      {.title = "№", .field = KAS::NOMER, .picture = "n_10b", .width = 36, .align = ui::Align::Right},
      {.title = "Дата", .field = KAS::DATEX, .picture = "d6.b", .width = 52},
      {.title = "Дн", .width = 14, .text = [&k] { return WeekDayName(k.DATEX, 1); }},
      {.title = "Сумма", .field = KAS::SUMMA, .picture = "n15.2b", .width = 60, .align = ui::Align::Right},
      {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 120, .join = client},
      {.title = "Лицо", .field = LIZ::NAME, .picture = "s40", .width = 70, .join = person},
      {.title = "Предприятие", .field = CLI::PAY, .picture = "s250", .width = 120, .join = firm}};
}

std::vector<ui::BrowseColumn> statementColumns(const BankRecord& b) {
  const ui::Join client{.table = &Clients(), .key = CLI::BY_NUMBER, .links = {BAN::POTREB}};
  const ui::Join firm{.table = &Clients2(), .key = CLI::BY_NUMBER, .links = {BAN::PAY}};
  return {{.title = "№", .field = BAN::NOMER, .picture = "n_10b", .width = 36, .align = ui::Align::Right},
          {.title = "Дата", .field = BAN::DATEX, .picture = "d6.b", .width = 52},
          {.title = "Дн", .width = 14, .text = [&b] { return WeekDayName(b.DATEX, 1); }},
          {.title = "Сумма", .field = BAN::S1, .picture = "n15.2b", .width = 60, .align = ui::Align::Right},
          {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 120, .join = client},
          {.title = "Предприятие", .field = CLI::PAY, .picture = "s250", .width = 120, .join = firm}};
}

// A payment's row: its mark, a weekend, its direction and posting.
void paintPayment(ui::Row& row, Byte mark, Byte posted, Byte back, Byte action) {
  if (mark != 0) row.cells[0].icon = kMarkedIcon;
  weekend(row.cells[2]);
  row.cells[3].icon = MovementIcon(posted != 0, back != 0, action);
}

// The buttons of a tab: the cash tab's and the bank tab's differ in their
// names, their printed form and the person only a cash order names.
struct Buttons {
  ui::Control *insert, *mark, *change, *client, *remove, *person, *print, *view, *clear, *label;
};

// The tab's buttons, and its totals on a line of their own (beside the
// buttons a long sum was cut).
Buttons tabButtons(ui::Container& tab, bool cashTab, std::string& totalText) {
  auto& top = tab.row();
  auto& bottom = tab.row();
  Buttons x{};
  x.insert = &top.button("Добавить", {.name = cashTab ? "?INSERT" : "?INSERT:2", .icon = "insert"});
  x.mark = &top.button("Проводка [F12]", {.name = cashTab ? "?MARK" : "?MARK2"});
  x.change = &top.button("Изменить", {.name = cashTab ? "?CHANGE" : "?CHANGE:2", .icon = "change"});
  x.client = &top.button("Контрагент", {.name = cashTab ? "?VIEWCLIENT" : "?VIEWCLIENT2"});
  x.remove = &top.button("Удалить", {.name = cashTab ? "?DELETE" : "?DELETE:2", .icon = "delete"});
  if (cashTab) x.person = &top.button("Лицо", {.name = "?VIEWLIZO"});
  x.print = &bottom.button(cashTab ? "Кассовый ордер" : "Квитанция",
                           {.name = cashTab ? "?DPRINT" : "?PRINT", .icon = "print"});
  x.view = &bottom.button(cashTab ? "Ордер" : "Выписка", {.name = cashTab ? "?VIEW" : "?VIEW2"});
  x.clear = &bottom.button("Снять с оплаты", {.name = cashTab ? "?CLEAR1" : "?CLEAR2"});
  x.label = &bottom.button("Отметить", {.name = cashTab ? "?LABELK" : "?LABELB", .icon = "mark"});
  bottom.stretch();
  totalText.clear();
  auto& totals = tab.row();
  totals.text(&totalText, "s60", {.name = cashTab ? "?LOC:ITOG1" : "?LOC:ITOG2"});
  totals.stretch();
  return x;
}

// The payment's form, from the cash and bank documents; without it the
// list only shows.
void attachForm(ui::BrowseListManager& list, const Buttons& x, const std::function<void()>& form) {
  if (form) {
    list.updateButtons(x.insert, x.change, x.remove);
    list.setForm(form);
  } else {
    for (ui::Control* c : {x.insert, x.change, x.remove}) c->disable();
  }
}

// The popup of a tab's list: its buttons' commands.
void tabPopup(ui::BrowseListManager& list, const Buttons& x, bool cashTab) {
  list.popupSeparator();
  list.popupItem("Проводка [F12]", *x.mark);
  list.popupItem("Отметить", *x.label);
  list.popupItem("Снять с оплаты", *x.clear);
  list.popupSeparator();
  list.popupItem(cashTab ? "Кассовый ордер" : "Квитанция", *x.print);
  list.popupSeparator();
  list.popupItem(cashTab ? "Ордер" : "Выписка", *x.view);
  list.popupItem("Контрагент", *x.client);
  if (x.person) list.popupItem("Лицо", *x.person);
}

// The payments of the document, read apart from the lists' rows so that
// the buffers keep the selected ones.
Sums cashPaying(Long document) {
  auto& kass = Kass();
  KassRecord& k = kass.rec;
  const KassRecord kept = k;
  Sums sums;
  {
    ViewReader v(kass.file());
    v.order(KAS::BY_SHET);
    k.SHET = document;
    v.range(1).filter([&] { return bool(k.DATEX); });
    if (v.open() == Status::Ok) {
      while (v.next()) sums.add(k.ACTIONX, k.SPISANO != 0, k.SUMMA);
      sums.read = walkEnded(v.primary(), v.status());
    }
  }
  k = kept;
  return sums;
}

Sums statementsPaying(Long document) {
  auto& bank = Bank();
  BankRecord& b = bank.rec;
  const BankRecord kept = b;
  Sums sums;
  {
    ViewReader v(bank.file());
    v.order(BAN::BY_SHET);
    b.SHET = document;
    v.range(1);
    if (v.open() == Status::Ok) {
      while (v.next()) sums.add(b.ACTIONX, b.PROVODKA != 0, b.S1);
      sums.read = walkEnded(v.primary(), v.status());
    }
  }
  b = kept;
  return sums;
}

// The document's paid sum and what is left of it or paid beyond it.
std::string paidText(const Decimal& paidSum) {
  return paidSum.isZero() ? std::string() : "Оплачено: " + money(paidSum);
}
std::string unpaidText(const Decimal& total, const Decimal& paidSum) {
  return total > paidSum   ? "Не оплачено: " + money(total - paidSum)
         : total < paidSum ? "Переплата: " + money(paidSum - total)
                           : std::string();
}

bool detachAsked(Long nomer, Date date) {
  return ui::message(" Снять с оплаты документ №: " + bare(format(Decimal(nomer), "n_10b")) + " от " +
                         bare(format(date, "d06.b")) + " г. ?",
                     "Вопрос", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                     ui::button::No) == ui::button::Yes;
}

// Detaching a payment in a transaction over its table and Shet; a failure
// is told and changes nothing.
void detachPayment(TableAccessBase& table, void (*off)(Byte&)) {
  Transaction tx({&table.file(), &Shet().file()}, kPaymentWait);
  if (!tx.started()) {
    Tell(NoAccessText());
    return;
  }
  Byte error = 0;
  off(error);
  if (error != 0 || tx.commit() != Status::Ok) {
    tx.rollback();
    Tell(" Не удалось выполнить операцию !");
  }
}

void markRow(ui::BrowseListManager& list, TableAccessBase& table, Byte& mark) {
  if (list.empty()) return;
  ToggleFlag(mark);
  if (table.update() == Status::Ok) list.reload();
  else ToggleFlag(mark);
}

void viewRecord(ui::BrowseListManager& list, const std::function<void()>& form) {
  if (list.empty() || !form) return;
  ui::callProcedure(form, ui::request::View);
  list.reload();
}

void viewClient(ui::BrowseListManager& list, Long client) {
  if (list.empty() || client == 0) return;
  auto& clients = Clients();
  if (FetchByNumber(clients, client) != Status::Ok) return;
  ui::callProcedure(Form_Client, ui::request::View);
  list.reload();
}

void viewPerson(ui::BrowseListManager& list, Long person) {
  if (list.empty() || person == 0) return;
  auto& liza = Liza();
  if (FetchByNumber(liza, person) != Status::Ok) return;
  ui::callProcedure(Form_Liza, ui::request::View);
  list.reload();
}

}  // namespace

void Browse_Oplata(const Long& number, Byte& reload) {
  ui::takeRequest();
  LoadSetUp();
  auto& kass = Kass();
  auto& bank = Bank();
  KassRecord& k = kass.rec;
  BankRecord& b = bank.rec;
  RelationsOpen bankOpen(bank.relations());
  TableOpen kassOpen(kass);

  PaidDocument doc{.number = number};
  const Long document = doc.number;
  if (!doc.read()) {
    // Deleted meanwhile, or the file cannot be read: nothing to pay.
    Tell(" Нет доступа к документу склада !");
    ToggleFlag(reload);
    return;
  }
  const bool issue = doc.issue();
  std::string itog1, itog2, itog3, itog4;
  Sums cash, banks;
  Byte cashFlag = 0, bankFlag = 0;

  ui::WindowController w(windowTitle(doc.rec),
                         {.procedure = "Browse_Oplata", .help = kStockHelp, .minSize = {360, 160}});
  auto& paid = w.row();
  paid.text(&itog3, "s60", {.name = "?LOC:ITOG3"});
  paid.stretch();
  paid.text(&itog4, "s60", {.name = "?LOC:ITOG4"});
  auto& sheet = w.sheet({}, {.name = "?CURRENTTAB"});
  auto& cashTab = sheet.tab("&Кассовые ордера", {.name = "?TAB1", .tip = "Все кассовые документы"});
  auto& bankTab = sheet.tab("&Выписки из банка", {.name = "?TAB3"});

  ui::BrowseListManager cashList(w, kass, &kass.relations(), cashColumns(k),
                                 {{.key = KAS::BY_SHET,
                                   .fixed = 1,
                                   .range = [&] { k.SHET = document; },
                                   .filter = [&] { return bool(k.DATEX); }}},
                                 {.name = "?BROWSE:1"}, &cashTab);
  ui::BrowseListManager bankList(w, bank, &bank.relations(), statementColumns(b),
                                 {{.key = BAN::BY_SHET, .fixed = 1, .range = [&] { b.SHET = document; }}},
                                 {.name = "?LIST"}, &bankTab);
  cashList.onRow([&](ui::Row& row) { paintPayment(row, k.MARK, k.SPISANO, k.FLAGBACK, k.ACTIONX); });
  bankList.onRow([&](ui::Row& row) { paintPayment(row, b.MARK, b.PROVODKA, b.FLAGBACK, b.ACTIONX); });
  cashList.watch(&cashFlag);
  bankList.watch(&bankFlag);
  ui::HeaderSorter cashSorter(cashList, {.key = "Browse_Oplata"});
  ui::HeaderSorter bankSorter(bankList, {.key = "Browse_Oplata:2"});
  ui::ColumnAutoSizer cashSizer(cashList), bankSizer(bankList);

  const Buttons cb = tabButtons(cashTab, true, itog1), bb = tabButtons(bankTab, false, itog2);
  auto& foot = w.row();
  foot.stretch();
  w.helpButton(foot, {.name = "?HELP"});

  const LaterProcedures& later = Later();
  attachForm(cashList, cb, later.Form_Kass);
  attachForm(bankList, bb, later.Form_Bank);

  // Totals from the payments themselves.
  auto totals = [&] {
    ui::WaitCursor busy;
    cash = cashPaying(document);
    banks = statementsPaying(document);
    itog1 = cash.text("Итого КО: ");
    itog2 = banks.text("Итого выписок: ");
    const Decimal in = cash.postedIn + banks.postedIn, out = cash.postedOut + banks.postedOut;
    const Decimal paidSum = issue ? in - out : out - in;
    // The sums of part of the payments are shown as none, never as the paid sum.
    const bool read = cash.read && banks.read;
    itog3 = read ? paidText(paidSum) : std::string();
    itog4 = read ? unpaidText(doc.rec.S1, paidSum) : std::string();
  };
  auto rowCommands = [&](ui::BrowseListManager& list, const Buttons& x) {
    for (ui::Control* c : {x.print, x.mark, x.view, x.clear, x.label}) c->enable(!list.empty());
    if (list.empty() ||
        !(&list == &cashList ? bool(later.PrintCashOrder) : later.reports.count(PrintedForm::PD4) != 0))
      x.print->disable();
    if (list.empty() || !(&list == &cashList ? bool(later.Form_Kass) : bool(later.Form_Bank)))
      x.view->disable();
  };
  // What the selected payment names decides whether its counterparty and
  // person can be shown, on the buttons and in the popup menu alike.
  w.onIdle([&] {
    cb.client->enable(!cashList.empty() && k.POTREB != 0);
    cb.person->enable(!cashList.empty() && k.LIZ != 0);
    bb.client->enable(!bankList.empty() && b.POTREB != 0);
  });
  cashList.afterReload([&] {
    totals();
    rowCommands(cashList, cb);
  });
  bankList.afterReload([&] {
    totals();
    rowCommands(bankList, bb);
  });

  // A new payment asks for what is still unpaid, counting payments not yet
  // posted too.
  auto unpaid = [&] {
    if (!cash.read || !banks.read) return Decimal(0);  // not known: for the user to fill in
    doc.read();
    const Decimal net =
        issue ? (cash.in + banks.in) - (cash.out + banks.out) : (cash.out + banks.out) - (cash.in + banks.in);
    return std::max(Decimal(doc.rec.S1) - net, Decimal(0));
  };
  cashList.onPrime([&](bool) {
    const Date today = GetWorkDate();
    const Decimal amount = unpaid();
    // Lines that could not be read (told) leave the order without the
    // document's VAT, for the user to see and fill in.
    const DocumentVat vat = ReadDocumentVat(document).value_or(DocumentVat());
    kass.clear();
    PrimeCashOrderFor(k, doc.rec, today, amount, vat, "N_7b");
  });
  bankList.onPrime([&](bool) {
    const Date today = GetWorkDate();
    const Decimal amount = unpaid();
    bank.clear();
    PrimeStatementFor(b, doc.rec, today, amount, "N_7b");
  });

  // Posting and unposting: the payment and the document's paid sum in a
  // transaction of their own, whose outcome is told once it is over. A
  // posting that would carry the paid sum beyond its field is refused
  // before anything is written.
  auto post = [&](ui::BrowseListManager& list, PaymentPosting (*postOrUnpost)(Byte&, std::chrono::milliseconds),
                  Byte& flag) {
    if (list.empty()) return;
    const PaymentPosting posting = postOrUnpost(flag, kPaymentWait);
    if (posting == PaymentPosting::NoAccess) return Tell(NoAccessText());
    if (posting == PaymentPosting::Outgrows)
      Tell(" Оплаченная сумма документа № " + bare(format(Decimal(doc.rec.NOMER_N), "N_5b")) + " от " +
           bare(format(doc.rec.DATE_N, "D6.b")) + " г.| не может превышать 99 999 999 999.99 руб. !");
    if (posting == PaymentPosting::NotCommitted) Tell(" Не удалось выполнить операцию !");
    doc.read();
    list.reload();
  };
  auto detach = [&](ui::BrowseListManager& list, TableAccessBase& table, void (*off)(Byte&), Long nomer,
                    Date date, Byte& flag) {
    if (list.empty() || !detachAsked(nomer, date)) return;
    detachPayment(table, off);
    doc.read();
    ToggleFlag(flag);
  };

  w.onAccepted(*cb.mark, [&] { post(cashList, PostOrUnpostKass, cashFlag); });
  w.onAccepted(*bb.mark, [&] { post(bankList, PostOrUnpostBank, bankFlag); });
  w.onAccepted(*cb.clear, [&] { detach(cashList, kass, DetachKass, k.NOMER, k.DATEX, cashFlag); });
  w.onAccepted(*bb.clear, [&] { detach(bankList, bank, DetachBank, b.NOMER, b.DATEX, bankFlag); });
  w.onAccepted(*cb.label, [&] { markRow(cashList, kass, k.MARK); });
  w.onAccepted(*bb.label, [&] { markRow(bankList, bank, b.MARK); });
  w.onAccepted(*cb.view, [&] { viewRecord(cashList, later.Form_Kass); });
  w.onAccepted(*bb.view, [&] { viewRecord(bankList, later.Form_Bank); });
  w.onAccepted(*cb.client, [&] { viewClient(cashList, k.POTREB); });
  w.onAccepted(*bb.client, [&] { viewClient(bankList, b.POTREB); });
  w.onAccepted(*cb.person, [&] { viewPerson(cashList, k.LIZ); });
  w.onAccepted(*cb.print, [&] {
    if (cashList.empty() || !later.PrintCashOrder) return;
    Long order = k.NUMBER;
    later.PrintCashOrder(k.ACTIONX, order, 0, 0);
  });
  w.onAccepted(*bb.print, [&] {
    auto report = later.reports.find(PrintedForm::PD4);
    if (bankList.empty() || report == later.reports.end()) return;
    StartPrintedForm(report->second, {.number = b.NUMBER});
  });
  w.onAlertKey(key::F12, [&] {
    const bool onCash = sheet.selected() != 2;
    if ((onCash ? cashList : bankList).empty()) {
      Tell(" В текущем списке нет документов !");
      return;
    }
    if (onCash) post(cashList, PostOrUnpostKass, cashFlag);
    else post(bankList, PostOrUnpostBank, bankFlag);
  });
  tabPopup(cashList, cb, true);
  tabPopup(bankList, bb, false);
  w.onClosed([&] { ToggleFlag(reload); });
  w.run();
}
