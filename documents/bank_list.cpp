#include "documents/bank_list.h"

#include <chrono>
#include <string>
#include <utility>

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "directories/counterparty_form.h"
#include "documents/activity_kind_items.h"
#include "documents/bank_form.h"
#include "documents/document_icons.h"
#include "documents/later_procedures.h"
#include "documents/rules/exchange_format.h"
#include "documents/rules/paid_sums.h"
#include "platform/runtime/picture.h"
#include "platform/store/transaction.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/events.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "shell/calendar.h"
#include "shell/sum_bank.h"

namespace {

constexpr const char* kHelp = "BrowseBank.htm";
constexpr const char* kIcon = "mail-read";
constexpr uint32_t kWeekend = 0x0000ff, kYellow = 0x00ffff, kGrey = 8421504;
constexpr int kNumberColumn = 0, kDayColumn = 2, kSumColumn = 6, kKindColumn = 9;
constexpr std::chrono::seconds kPostingWait{1};
constexpr int kReportStack = 25000;
// A posting state no statement has: the totals that pass none over.
constexpr Byte kNone = 137;

void tell(const std::string& text) { ui::message(text, "Сообщение", ui::MessageIcon::Exclamation); }

std::string shown(const char* picture, const Decimal& v) {
  return std::string(stripBlanks(Picture(picture).format(v)));
}
std::string shown(const char* picture, Date d) { return std::string(stripBlanks(Picture(picture).format(d))); }

// What the items of a tab's totals popup pass over: per item ("Все", then
// the two halves) the direction and the posting state.
struct Skips {
  Byte direction[3];
  Byte posting[3];
};
// Tabs 1 and 5: posted statements; 2: receipts; 3: expenses; 4: unposted.
constexpr Skips kPosted{{0, 1, 2}, {0, 0, 0}};
constexpr Skips kReceipts{{1, 1, 1}, {kNone, 0, 1}};
constexpr Skips kExpenses{{2, 2, 2}, {kNone, 0, 1}};
constexpr Skips kUnposted{{0, 1, 2}, {1, 1, 1}};

// A posting that would carry the paid sum of the statement's stock document
// beyond its field; the document is told, nothing is written.
bool paidSumOutgrows(const BankRecord& b) {
  if (b.SHET == 0) return false;
  auto& shet = Shet();
  shet.clear();
  shet.rec.NUMBER = b.SHET;
  if (shet.tryFetch(SHE::BY_NUMBER) != Status::Ok) return false;
  ShetRecord after = shet.rec;
  const Decimal effect = PaymentEffect(b.ACTIONX, after.ACTIONX, b.S1);
  after.SOPLATA = Decimal(after.SOPLATA) + (b.PROVODKA == 0 ? effect : -effect);
  if (exchange::DecimalsFit(&after, ShetTable)) return false;
  tell(" Оплаченная сумма документа № " + shown("n_10b", Decimal(after.NOMER)) + " от " +
       shown("d6.b", after.DATEX) + " г.| не может превышать 99 999 999 999.99 руб. !");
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
  Decimal total = 0, totalIn = 0, totalOut = 0, totalUnposted = 0, kindTotal = 0;
  Byte calcb = 0, calcb2 = 0, calcb1 = 0, calcb3 = 0, calcb5 = 0;
  Byte reload = 0;
  bool plainInsert = false;  // a new statement primed without the copy flag
  // The amount tab's locator: never the record's own amount, which a post
  // or a mark would write back.
  Decimal sought = Decimal::fromUnits(0, 2);

  ui::WindowController w("Выписки из банка", {.procedure = "Browse_Bank", .icon = kIcon, .help = kHelp,
                                              .minSize = {420, 120}});
  auto& top = w.row();
  auto& periodPrompt = top.prompt("Период с", {.name = "?PROMPT5"});
  auto& from = top.entry(&date1, "d6.b", {.name = "?LOC:DATE_1", .tip = "Дата начала периода", .width = 50});
  auto& calendar1 = top.button("", {.name = "?BCALEND1", .tip = "Календарь", .icon = "x-office-calendar"});
  auto& toPrompt = top.prompt("по", {.name = "?STRING5"});
  auto& to = top.entry(&date2, "d6.b", {.name = "?LOC:DATE_2", .tip = "Дата завершения периода", .width = 50});
  auto& calendar2 = top.button("", {.name = "?BCALEND2", .tip = "Календарь", .icon = "x-office-calendar"});
  top.stretch();

  const auto period = [&](void* low, void* high) {
    static_cast<BankRecord*>(low)->DATEX = date1;
    static_cast<BankRecord*>(high)->DATEX = date2;
  };
  const ui::Join document{.table = &shet, .key = SHE::BY_NUMBER, .links = {BAN::SHET}};
  const ui::Join client{.table = &clients, .key = CLI::BY_NUMBER, .links = {BAN::POTREB}};
  const ui::Join kind{.table = &vid, .key = VID::BY_NUMBER, .links = {BAN::VID}};
  ui::BrowseListManager list(
      w, bank, &bank.relations(),
      {{.title = "№", .field = BAN::NOMER, .picture = "n_10b", .width = 40, .align = ui::Align::Right},
       {.title = "Дата", .field = BAN::DATEX, .picture = "d6.b", .width = 52},
       {.title = "Дн", .width = 14, .text = [&] { return WeekDayName(b.DATEX, 1); }},
       {.title = "№", .field = SHE::NOMER, .picture = "n_10b", .width = 36, .align = ui::Align::Right,
        .group = "Счет", .join = document},
       {.title = "Дата", .field = SHE::DATEX, .picture = "d6.b", .width = 52, .group = "Счет", .join = document},
       {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 160, .join = client},
       {.title = "Сумма", .field = BAN::S1, .picture = "n17.2b", .width = 76, .align = ui::Align::Right},
       {.title = "Счет", .field = BAN::RS1, .picture = "s40", .width = 70},
       {.title = "Плательщик (для ПД-4)", .field = BAN::RS2, .picture = "s40", .width = 100},
       {.title = "Вид деятельности", .field = VID::NAME, .picture = "s40", .width = 100, .join = kind}},
      {{.tab = "&1. За период", .key = BAN::BY_DATE, .between = period},
       {.tab = "&2. Приход", .key = BAN::BY_ACTION, .fixed = 1, .range = [&] { b.ACTIONX = 2; },
        .between = period},
       {.tab = "&3. Расход", .key = BAN::BY_ACTION, .fixed = 1, .range = [&] { b.ACTIONX = 1; },
        .between = period},
       {.tab = "&4. Без проводки", .key = BAN::BY_PROVODKA, .fixed = 1, .range = [&] { b.PROVODKA = 0; },
        .between = period},
       {.tab = "&5. По виду деятельности", .key = BAN::BY_VID, .fixed = 1, .range = [&] { b.VID = chosenKind; },
        .between = period},
       {.tab = "&6. По сумме", .key = BAN::BY_SUMMA, .locator = BAN::S1}},
      {.name = "?BROWSE:1"});
  list.watch(&reload);
  list.onRow([&](ui::Row& row) {
    if (b.MARK != 0) row.cells[kNumberColumn].icon = kMarkedIcon;
    ui::Cell& day = row.cells[kDayColumn];
    if (day.text == "Сб" || day.text == "Вс") {
      day.color = kWeekend;
      day.selectedColor = kYellow;
    }
    row.cells[kSumColumn].icon = MovementIcon(b.PROVODKA != 0, b.FLAGBACK != 0, b.ACTIONX);
    if (!vid.rec.DATE_E.isNull()) row.cells[kKindColumn].color = kGrey;
  });
  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = "Browse_Bank"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Bank"});

  // Each tab's totals: a check box "Итого" and the total beside it.
  struct Totals {
    ui::Control* box;
    Byte* flag;
    Decimal* total;
    Skips skips;
  };
  auto totalsOn = [&](int tab, Byte& box, Decimal& sum, const char* boxName, const char* sumName,
                      Skips skips) -> Totals {
    auto& line = list.tab(tab).row();
    line.stretch();
    auto& check = line.check("Итого", &box, {.name = boxName});
    line.text(&sum, "n-24.2~ руб.~b", {.name = sumName, .width = 90});
    return {&check, &box, &sum, skips};
  };
  const Totals totals[] = {
      totalsOn(1, calcb, total, "?LOC:CALCB", "?LOC:ISUMMA", kPosted),
      totalsOn(2, calcb2, totalIn, "?LOC:CALCB2", "?LOC:ISUMMA2", kReceipts),
      totalsOn(3, calcb1, totalOut, "?LOC:CALCB1", "?LOC:ISUMMA1", kExpenses),
      totalsOn(4, calcb3, totalUnposted, "?LOC:CALCB3", "?LOC:ISUMMA3", kUnposted),
  };
  auto& kindLine = list.tab(5).row();
  auto& kindList = kindLine.dropList(&chosenKind, ActivityKindItems(), {.name = "?LOC:NVID", .width = 160});
  kindLine.stretch();
  auto& kindBox = kindLine.check("Итого", &calcb5,
                                 {.name = "?LOC:CALCB5",
                                  .tip = "Расчет суммы проведенных\nдокументов по выбранному \nвиду деятельности"});
  auto& sumLine = list.tab(6).row();
  sumLine.prompt("&Сумма документа", {.name = "?PROMPT:S1"});
  auto& sumEntry = sumLine.entry(&sought, "n21.2~ руб.~b", {.name = "?BAN:S1", .width = 90});
  sumLine.stretch();

  auto& first = w.row();
  auto& mark = first.button("Проводка [F12]", {.name = "?MARK", .tip = "Провести документ или снять проводку",
                                               .disabled = true});
  auto& label = first.button("Отметить", {.name = "?LABEL", .icon = kMarkedIcon, .disabled = true});
  auto& print = first.button("Квитанция", {.name = "?PRINT", .tip = "Печать квитанции ПД-4", .icon = "print",
                                           .disabled = true});
  auto& view = first.button("Выписка", {.name = "?VIEW", .icon = "document-open", .disabled = true});
  auto& viewClient = first.button("Контрагент", {.name = "?VIEWCLIENT", .icon = "x-office-address-book",
                                                 .disabled = true});
  auto& viewShet = first.button("Счет", {.name = "?VIEWSHET", .tip = "Документ склада, оплаченный выпиской",
                                         .disabled = true});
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

  // A plain insert hands the form a year of 0, so that it fills in a new
  // statement; the year was the working date's only for numbering it.
  list.setForm([&](int req) {
    if (req == ui::request::Insert && std::exchange(plainInsert, false)) b.YEAR = 0;
    return ui::callProcedure(Form_Bank, req);
  });
  // A copy is neither posted nor linked to the stock document it paid.
  list.onPrime([&](bool keep) {
    if (!keep) bank.clear();
    plainInsert = !keep;
    b.PROVODKA = 0;
    b.MARK = 0;
    b.SHET = 0;
    b.YEAR = GetWorkDate().year();
  });

  auto selected = [&] { return !list.empty() && b.NUMBER != 0; };
  // The stock document the statement pays, as it stands now.
  auto linkedDocument = [&] {
    if (!selected() || b.SHET == 0) return false;
    shet.clear();
    shet.rec.NUMBER = b.SHET;
    return shet.tryFetch(SHE::BY_NUMBER) == Status::Ok;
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
    return ui::PopupEntry{.text = text, .enabled = c.enabled(), .act = [&] { w.post(event::Accepted, c.id()); }};
  };
  list.popupSeparator();
  list.popupItem("Проводка [F12]", mark);
  if (!viewOnly) list.popupItem("Копия", copy);
  list.popupItem("Отметить", label);
  list.popupSeparator();
  list.popupItem("Квитанция", print);
  list.popupSeparator();
  list.popupItem("Выписка", view);
  list.popupEntries([&] {
    linkedCommands();
    ui::PopupEntry client = entry("Контрагент", viewClient);
    client.enabled = selected() && b.POTREB != 0;
    return std::vector<ui::PopupEntry>{client, {.text = "-"}, entry("Счет", viewShet),
                                       entry("Набор для печати", printSet)};
  });
  list.afterReload([&] {
    const bool rows = !list.empty();
    for (ui::Control* c : {&view, &mark, &label, &viewClient}) c->enable(rows);
    copy.enable(rows && !viewOnly);
    print.enable(rows && later.reports.count("Report_PD4") != 0);
    linkedCommands();
  });
  w.onNewSelection(list.list(), linkedCommands);

  // The period: a start after the end is pulled back to it, an end before
  // the start pushed up to it.
  auto periodChanged = [&](bool start) {
    if (date2 < date1) (start ? date1 : date2) = start ? date2 : date1;
    list.reload();
    list.list().focus();
  };
  w.onAccepted(from, [&] { periodChanged(true); });
  w.onAccepted(to, [&] { periodChanged(false); });
  w.onAccepted(calendar1, [&] {
    if (Calendar(date1)) periodChanged(true);
  });
  w.onAccepted(calendar2, [&] {
    if (Calendar(date2)) periodChanged(false);
  });
  w.onNewSelection(*list.sheet(), [&] {
    const bool dated = list.sheet()->selected() != 6;
    for (ui::Control* c : {&periodPrompt, &from, &toPrompt, &to, &calendar1, &calendar2}) c->show(dated);
    list.list().focus();
  });
  w.onAccepted(kindList, [&] {
    list.reload();
    list.list().focus();
  });
  w.onAccepted(sumEntry, [&] {
    list.locateText(sought.toString());
    list.list().focus();
  });

  // A totals popup: "Все" and the tab's two halves add up the period,
  // "Остаток" (tab 1) everything posted up to its end, "Отменить" clears.
  auto ask = [&](const char* first, const char* second, bool balance) {
    return ui::popup(std::string("[select]Все|[select]") + first + "|[select]" + second + "|-|" +
                     (balance ? "[select]Остаток|-|" : "") + "[cancel]Отменить");
  };
  auto finishTotal = [&](Byte& flag) {
    flag = 0;
    list.reload();
    list.list().focus();
  };
  for (const Totals& t : totals) {
    w.onAccepted(*t.box, [&, t] {
      *t.flag = 1;
      const bool byDirection = t.skips.direction[0] == 0;
      const bool balance = t.total == &total;
      const int choice = byDirection ? ask("Приход", "Расход", balance) : ask("Проведенные", "Без проводки", false);
      if (choice >= 1 && choice <= 3) {
        SumBank(date1, date2, t.skips.direction[choice - 1], t.skips.posting[choice - 1], 0, 1, *t.total);
      } else if (balance && choice == 4) {
        SumBank(Date(1), date2, 0, 0, 0, 1, *t.total);
      } else if (choice == (balance ? 5 : 4)) {
        *t.total = 0;
      }
      finishTotal(*t.flag);
    });
  }
  // The posted statements of the chosen kind, told in a notice.
  w.onAccepted(kindBox, [&] {
    calcb5 = 1;
    const int choice = ask("Приход", "Расход", false);
    if (choice >= 1 && choice <= 3)
      SumBank(date1, date2, kPosted.direction[choice - 1], kPosted.posting[choice - 1], chosenKind, 2, kindTotal);
    else if (choice == 4)
      kindTotal = 0;
    finishTotal(calcb5);
  });

  auto refreshed = [&] {
    list.reload();
    list.list().focus();
  };
  // Posting and unposting: the statement and its stock document's paid sum
  // together, or neither. A statement another copy of the program changed
  // since it was read is refused by the store, so it is never posted twice.
  w.onAccepted(mark, [&] {
    if (!selected()) return;
    const BankRecord was = b;
    {
      Transaction tx({&bank.file(), &shet.file()}, kPostingWait);
      if (!tx.started()) {
        tell(" Нет доступа к данным для выполнения операции !");
      } else if (!paidSumOutgrows(b)) {
        Byte error = 0;
        OplataBank(reload, error);
        if (error == 0 && tx.commit() != Status::Ok) {
          error = 1;
          tell(" Не удалось выполнить операцию !");
        }
        if (error != 0) b = was;
      }
    }
    refreshed();
  });
  w.onAccepted(label, [&] {
    if (!selected()) return;
    ToggleFlag(b.MARK);
    // Only a stored mark shows.
    if (bank.update() == Status::Ok)
      ToggleFlag(reload);
    else
      ToggleFlag(b.MARK);
    list.list().focus();
  });
  w.onAccepted(copy, [&] {
    list.insert(/*keepBuffer=*/selected());
    list.list().focus();
  });
  w.onAccepted(view, [&] {
    if (!selected()) return;
    ui::callProcedure(Form_Bank, ui::request::View);
    list.reload();
  });
  w.onAccepted(print, [&] {
    auto report = later.reports.find("Report_PD4");
    if (!selected() || report == later.reports.end()) return;
    startThread(report->second, kReportStack, std::to_string(b.NUMBER));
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
  w.onAccepted(viewClient, [&] {
    if (!selected()) return;
    if (b.POTREB == 0) return tell(" Для документа не указан контрагент !");
    clients.clear();
    clients.rec.NOMER = b.POTREB;
    if (clients.tryFetch(CLI::BY_NUMBER) != Status::Ok) return tell(" Нет доступа к карточке контрагента !");
    if (ui::callProcedure(Form_Client, ui::request::Change) == ui::response::Completed) ToggleFlag(reload);
    refreshed();
  });
  w.onAlertKey(key::F12, [&] {
    if (!selected()) return tell(" В текущем списке нет документов !");
    w.post(event::Accepted, mark.id());
  });
  w.run();
  LastResponse = ui::response::Cancelled;
}
