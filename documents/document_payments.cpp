#include "documents/document_payments.h"

#include <chrono>
#include <string>

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "directories/counterparty_form.h"
#include "directories/persons.h"
#include "documents/document_icons.h"
#include "core/later_procedures.h"
#include "documents/rules/paid_sums.h"
#include "documents/rules/stock_posting.h"
#include "platform/runtime/picture.h"
#include "platform/store/transaction.h"
#include "platform/store/view_reader.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"

namespace {

constexpr const char* kHelp = "BrowseSclad.htm";
constexpr std::chrono::seconds kPaymentWait{1};
constexpr uint32_t kWeekend = 0x0000ff, kWeekendSelected = 0x00ffff;

void tell(const std::string& text) { ui::message(text, "Сообщение", ui::MessageIcon::Exclamation); }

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
  void add(Byte action, bool posted, const Decimal& amount) {
    ++count;
    (action == 1 ? out : in) += amount;
    if (posted) (action == 1 ? postedOut : postedIn) += amount;
  }
  std::string text(const char* what) const {
    if (count == 0) return {};
    return what + bare(format(Decimal(count), "n_5b")) + " на сумму " + bare(format(in - out, "n-21.2~ руб.~b"));
  }
};

void weekend(ui::Cell& cell) {
  if (cell.text != "Сб" && cell.text != "Вс") return;
  cell.color = kWeekend;
  cell.selectedColor = kWeekendSelected;
}

}  // namespace

void Browse_Oplata(const Long& number, Byte& reload) {
  ui::takeRequest();
  LoadSetUp();
  const Long document = number;
  auto& kass = Kass();
  auto& bank = Bank();
  auto& shet = Shet();
  KassRecord& k = kass.rec;
  BankRecord& b = bank.rec;
  RelationsOpen bankOpen(bank.relations());
  TableOpen kassOpen(kass);

  // The document as read last: a read that fails leaves it as it was, never
  // a blank or another document's record.
  ShetRecord doc;
  auto readDocument = [&] {
    shet.clear();
    shet.rec.NUMBER = document;
    if (shet.tryFetch(SHE::BY_NUMBER) != Status::Ok) return false;
    doc = shet.rec;
    return true;
  };
  if (!readDocument()) {
    // Deleted meanwhile, or the file cannot be read: nothing to pay.
    tell(" Нет доступа к документу склада !");
    ToggleFlag(reload);
    return;
  }
  const bool issue = doc.ACTIONX == 1;
  std::string itog1, itog2, itog3, itog4, dn1, dn2;
  Sums cash, banks;
  Byte cashFlag = 0, bankFlag = 0;

  const std::string title = "Оплата " + std::string(issue ? "расходного" : "приходного") + " документа № " +
                            bare(format(Decimal(doc.NOMER_N), "N_5b")) + " от " + bare(format(doc.DATE_N, "D6.b")) +
                            " г. на сумму " + bare(format(Decimal(doc.S1), "n_17.2~ руб.~b"));
  ui::WindowController w(title, {.procedure = "Browse_Oplata", .help = kHelp, .minSize = {360, 160}});
  auto& paid = w.row();
  paid.text(&itog3, "s60", {.name = "?LOC:ITOG3"});
  paid.stretch();
  paid.text(&itog4, "s60", {.name = "?LOC:ITOG4"});
  auto& sheet = w.sheet({}, {.name = "?CURRENTTAB"});
  auto& cashTab = sheet.tab("&Кассовые ордера", {.name = "?TAB1", .tip = "Все кассовые документы"});
  auto& bankTab = sheet.tab("&Выписки из банка", {.name = "?TAB3"});

  const ui::Join client{.table = &Clients(), .key = CLI::BY_NUMBER, .links = {KAS::POTREB}};
  const ui::Join firm{.table = &Clients2(), .key = CLI::BY_NUMBER, .links = {KAS::PAY}};
  const ui::Join person{.table = &Liza(), .key = LIZ::BY_NUMBER, .links = {KAS::LIZ}};
  ui::BrowseListManager cashList(
      w, kass, &kass.relations(),
      {{.title = "№", .field = KAS::NOMER, .picture = "n_10b", .width = 36, .align = ui::Align::Right},
       {.title = "Дата", .field = KAS::DATEX, .picture = "d6.b", .width = 52},
       {.title = "Дн", .width = 14, .text = [&] { return WeekDayName(k.DATEX, 1); }},
       {.title = "Сумма", .field = KAS::SUMMA, .picture = "n15.2b", .width = 60, .align = ui::Align::Right},
       {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 120, .join = client},
       {.title = "Лицо", .field = LIZ::NAME, .picture = "s40", .width = 70, .join = person},
       {.title = "Предприятие", .field = CLI::PAY, .picture = "s250", .width = 120, .join = firm}},
      {{.key = KAS::BY_SHET, .fixed = 1, .range = [&] { k.SHET = document; },
        .filter = [&] { return bool(k.DATEX); }}},
      {.name = "?BROWSE:1"}, &cashTab);
  const ui::Join bankClient{.table = &Clients(), .key = CLI::BY_NUMBER, .links = {BAN::POTREB}};
  const ui::Join bankFirm{.table = &Clients2(), .key = CLI::BY_NUMBER, .links = {BAN::PAY}};
  ui::BrowseListManager bankList(
      w, bank, &bank.relations(),
      {{.title = "№", .field = BAN::NOMER, .picture = "n_10b", .width = 36, .align = ui::Align::Right},
       {.title = "Дата", .field = BAN::DATEX, .picture = "d6.b", .width = 52},
       {.title = "Дн", .width = 14, .text = [&] { return WeekDayName(b.DATEX, 1); }},
       {.title = "Сумма", .field = BAN::S1, .picture = "n15.2b", .width = 60, .align = ui::Align::Right},
       {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 120, .join = bankClient},
       {.title = "Предприятие", .field = CLI::PAY, .picture = "s250", .width = 120, .join = bankFirm}},
      {{.key = BAN::BY_SHET, .fixed = 1, .range = [&] { b.SHET = document; }}}, {.name = "?LIST"}, &bankTab);
  cashList.onRow([&](ui::Row& row) {
    if (k.MARK != 0) row.cells[0].icon = kMarkedIcon;
    weekend(row.cells[2]);
    row.cells[3].icon = MovementIcon(k.SPISANO != 0, k.FLAGBACK != 0, k.ACTIONX);
  });
  bankList.onRow([&](ui::Row& row) {
    if (b.MARK != 0) row.cells[0].icon = kMarkedIcon;
    weekend(row.cells[2]);
    row.cells[3].icon = MovementIcon(b.PROVODKA != 0, b.FLAGBACK != 0, b.ACTIONX);
  });
  cashList.watch(&cashFlag);
  bankList.watch(&bankFlag);
  ui::HeaderSorter cashSorter(cashList, {.key = "Browse_Oplata"});
  ui::HeaderSorter bankSorter(bankList, {.key = "Browse_Oplata:2"});
  ui::ColumnAutoSizer cashSizer(cashList), bankSizer(bankList);

  struct Buttons {
    ui::Control *insert, *mark, *change, *client, *remove, *person, *print, *view, *clear, *label;
  };
  auto buttons = [&](ui::Container& tab, bool cashTab) {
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
    // The totals on a line of their own: beside the buttons a long sum was cut.
    (cashTab ? itog1 : itog2).clear();
    auto& totals = tab.row();
    totals.text(cashTab ? &itog1 : &itog2, "s60", {.name = cashTab ? "?LOC:ITOG1" : "?LOC:ITOG2"});
    totals.stretch();
    return x;
  };
  const Buttons cb = buttons(cashTab, true), bb = buttons(bankTab, false);
  auto& foot = w.row();
  foot.stretch();
  w.helpButton(foot, {.name = "?HELP"});

  // The forms come from the cash and bank documents; without them the
  // lists only show.
  const LaterProcedures& later = Later();
  auto attachForm = [](ui::BrowseListManager& list, const Buttons& x, const std::function<void()>& form) {
    if (form) {
      list.updateButtons(x.insert, x.change, x.remove);
      list.setForm(form);
    } else {
      for (ui::Control* c : {x.insert, x.change, x.remove}) c->disable();
    }
  };
  attachForm(cashList, cb, later.Form_Kass);
  attachForm(bankList, bb, later.Form_Bank);

  // Totals from the payments themselves, read apart from the lists' rows so
  // that the buffer keeps the selected one.
  auto totals = [&] {
    ui::WaitCursor busy;
    const KassRecord keptK = k;
    const BankRecord keptB = b;
    cash = {};
    banks = {};
    {
      ViewReader v(kass.file());
      v.order(KAS::BY_SHET);
      k.SHET = document;
      v.range(1).filter([&] { return bool(k.DATEX); });
      if (v.open() == Status::Ok)
        while (v.next()) cash.add(k.ACTIONX, k.SPISANO != 0, k.SUMMA);
    }
    {
      ViewReader v(bank.file());
      v.order(BAN::BY_SHET);
      b.SHET = document;
      v.range(1);
      if (v.open() == Status::Ok)
        while (v.next()) banks.add(b.ACTIONX, b.PROVODKA != 0, b.S1);
    }
    k = keptK;
    b = keptB;
    itog1 = cash.text("Итого КО: ");
    itog2 = banks.text("Итого выписок: ");
    const Decimal in = cash.postedIn + banks.postedIn, out = cash.postedOut + banks.postedOut;
    const Decimal paidSum = issue ? in - out : out - in;
    itog3 = paidSum.isZero() ? std::string() : "Оплачено: " + money(paidSum);
    const Decimal total = doc.S1;
    itog4 = total > paidSum   ? "Не оплачено: " + money(total - paidSum)
            : total < paidSum ? "Переплата: " + money(paidSum - total)
                              : std::string();
  };
  auto rowCommands = [&](ui::BrowseListManager& list, const Buttons& x) {
    for (ui::Control* c : {x.print, x.mark, x.view, x.clear, x.label}) c->enable(!list.empty());
    if (list.empty() || !(&list == &cashList ? bool(later.PrintCashOrder) : later.reports.count("Report_PD4") != 0))
      x.print->disable();
    if (list.empty() || !(&list == &cashList ? bool(later.Form_Kass) : bool(later.Form_Bank))) x.view->disable();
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
    readDocument();
    const Decimal net = issue ? (cash.in + banks.in) - (cash.out + banks.out)
                              : (cash.out + banks.out) - (cash.in + banks.in);
    return std::max(Decimal(doc.S1) - net, Decimal(0));
  };
  cashList.onPrime([&](bool) {
    const Date today = GetWorkDate();
    const Decimal amount = unpaid();
    Decimal vat = 0;
    auto& spisok = Spisok();
    spisok.clear();
    spisok.rec.NUMBER = document;
    TableFile& lines = spisok.file();
    if (spisok.useFile() == Status::Ok) {
      lines.setOrder(SPI::BY_NUMBER);
      lines.setRange(1);
      while (lines.next() == Status::Ok) vat += spisok.rec.SUM_NDS;
    }
    kass.clear();
    k.ACTIONX = Byte(3 - doc.ACTIONX);
    k.YEAR = today.year();
    k.DATEX = today;
    k.SHET = document;
    k.PAY = doc.PAY;
    k.POTREB = doc.POTREB;
    k.VID = doc.VID;
    k.FLAGBACK = doc.FLAGBACK;
    k.SUMMA = amount;
    k.OSNOVA_1 = PaymentBasis("N_7b");
    k.PRIL_1 = doc.OSNOVA;
    k.CHIF = doc.L0;
    k.L_GB = doc.L1;
    k.L_KA = SetUp().rec.L_KA;
    k.LIZ = SetUp().rec.LNOPRINT;
    // The VAT of the part it pays: an order for the rest of a document paid
    // in part would otherwise say it holds more VAT than the money it takes
    // (and print so on the order); paying the whole, it is the lines' VAT.
    const Decimal total = Decimal(doc.S1);
    k.SUMMANDS = amount >= total ? vat : total > Decimal(0) ? Decimal::divide(vat * amount, total, 2) : Decimal(0);
  });
  bankList.onPrime([&](bool) {
    const Date today = GetWorkDate();
    const Decimal amount = unpaid();
    bank.clear();
    b.ACTIONX = Byte(3 - doc.ACTIONX);
    b.YEAR = today.year();
    b.DATEX = today;
    b.SHET = document;
    b.PAY = doc.PAY;
    b.POTREB = doc.POTREB;
    b.VID = doc.VID;
    b.FLAGBACK = doc.FLAGBACK;
    b.S1 = amount;
    b.REMARK = PaymentBasis("N_7b");
  });

  // A posting that would carry the document's paid sum beyond its field is
  // refused before anything is written, and told.
  auto outgrows = [&](bool cash) {
    if (!(cash ? PaidSumOutgrows(k.SHET, k.ACTIONX, k.SPISANO, k.SUMMA)
               : PaidSumOutgrows(b.SHET, b.ACTIONX, b.PROVODKA, b.S1)))
      return false;
    tell(" Оплаченная сумма документа № " + bare(format(Decimal(doc.NOMER_N), "N_5b")) + " от " +
         bare(format(doc.DATE_N, "D6.b")) + " г.| не может превышать 99 999 999 999.99 руб. !");
    return true;
  };
  // Posting and unposting, detaching: each in a transaction over the
  // payment table and Shet.
  auto post = [&](ui::BrowseListManager& list, TableAccessBase& table, void (*oplata)(Byte&, Byte&),
                  Byte& flag) {
    if (list.empty()) return;
    Transaction tx({&table.file(), &shet.file()}, kPaymentWait);
    if (!tx.started()) {
      tell(" Нет доступа к данным для выполнения операции !");
      return;
    }
    if (!outgrows(&list == &cashList)) {
      Byte error = 0;
      oplata(flag, error);
      if (error == 0 && tx.commit() != Status::Ok) tell(" Не удалось выполнить операцию !");
    }
    readDocument();
    list.reload();
  };
  auto detach = [&](ui::BrowseListManager& list, TableAccessBase& table, void (*off)(Byte&), Long nomer,
                    Date date, Byte& flag) {
    if (list.empty()) return;
    if (ui::message(" Снять с оплаты документ №: " + bare(format(Decimal(nomer), "n_10b")) + " от " +
                        bare(format(date, "d06.b")) + " г. ?",
                    "Вопрос", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                    ui::button::No) != ui::button::Yes)
      return;
    Transaction tx({&table.file(), &shet.file()}, kPaymentWait);
    if (!tx.started()) {
      tell(" Нет доступа к данным для выполнения операции !");
      return;
    }
    Byte error = 0;
    off(error);
    if (error != 0 || tx.commit() != Status::Ok) {
      tx.rollback();
      tell(" Не удалось выполнить операцию !");
    }
    readDocument();
    ToggleFlag(flag);
  };
  auto markRow = [&](ui::BrowseListManager& list, TableAccessBase& table, Byte& mark) {
    if (list.empty()) return;
    ToggleFlag(mark);
    if (table.update() == Status::Ok) list.reload();
    else ToggleFlag(mark);
  };
  auto viewRecord = [&](ui::BrowseListManager& list, const std::function<void()>& form) {
    if (list.empty() || !form) return;
    ui::callProcedure(form, ui::request::View);
    list.reload();
  };
  auto viewClient = [&](ui::BrowseListManager& list, Long client) {
    if (list.empty() || client == 0) return;
    auto& clients = Clients();
    clients.clear();
    clients.rec.NOMER = client;
    if (clients.tryFetch(CLI::BY_NUMBER) != Status::Ok) return;
    ui::callProcedure(Form_Client, ui::request::View);
    list.reload();
  };

  w.onAccepted(*cb.mark, [&] { post(cashList, kass, OplataKass, cashFlag); });
  w.onAccepted(*bb.mark, [&] { post(bankList, bank, OplataBank, bankFlag); });
  w.onAccepted(*cb.clear, [&] { detach(cashList, kass, DetachKass, k.NOMER, k.DATEX, cashFlag); });
  w.onAccepted(*bb.clear, [&] { detach(bankList, bank, DetachBank, b.NOMER, b.DATEX, bankFlag); });
  w.onAccepted(*cb.label, [&] { markRow(cashList, kass, k.MARK); });
  w.onAccepted(*bb.label, [&] { markRow(bankList, bank, b.MARK); });
  w.onAccepted(*cb.view, [&] { viewRecord(cashList, later.Form_Kass); });
  w.onAccepted(*bb.view, [&] { viewRecord(bankList, later.Form_Bank); });
  w.onAccepted(*cb.client, [&] { viewClient(cashList, k.POTREB); });
  w.onAccepted(*bb.client, [&] { viewClient(bankList, b.POTREB); });
  w.onAccepted(*cb.person, [&] {
    if (cashList.empty() || k.LIZ == 0) return;
    auto& liza = Liza();
    liza.clear();
    liza.rec.NUMBER = k.LIZ;
    if (liza.tryFetch(LIZ::BY_NUMBER) != Status::Ok) return;
    ui::callProcedure(Form_Liza, ui::request::View);
    cashList.reload();
  });
  w.onAccepted(*cb.print, [&] {
    if (cashList.empty() || !later.PrintCashOrder) return;
    Long order = k.NUMBER;
    later.PrintCashOrder(k.ACTIONX, order, 0, 0);
  });
  w.onAccepted(*bb.print, [&] {
    auto report = later.reports.find("Report_PD4");
    if (bankList.empty() || report == later.reports.end()) return;
    startThread(report->second, kProcedureStack, std::to_string(b.NUMBER));
  });
  w.onAlertKey(key::F12, [&] {
    const bool onCash = sheet.selected() != 2;
    if ((onCash ? cashList : bankList).empty()) {
      tell(" В текущем списке нет документов !");
      return;
    }
    if (onCash) post(cashList, kass, OplataKass, cashFlag);
    else post(bankList, bank, OplataBank, bankFlag);
  });
  for (auto* list : {&cashList, &bankList}) {
    const Buttons& x = list == &cashList ? cb : bb;
    list->popupSeparator();
    list->popupItem("Проводка [F12]", *x.mark);
    list->popupItem("Отметить", *x.label);
    list->popupItem("Снять с оплаты", *x.clear);
    list->popupSeparator();
    list->popupItem(list == &cashList ? "Кассовый ордер" : "Квитанция", *x.print);
    list->popupSeparator();
    list->popupItem(list == &cashList ? "Ордер" : "Выписка", *x.view);
    list->popupItem("Контрагент", *x.client);
    if (x.person) list->popupItem("Лицо", *x.person);
  }
  w.onClosed([&] { ToggleFlag(reload); });
  w.run();
}
