#include "documents/stock_list.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/calendar_words.h"
#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tell.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "directories/counterparty_form.h"
#include "documents/document_icons.h"
#include "documents/document_payments.h"
#include "core/later_procedures.h"
#include "documents/load_shet.h"
#include "documents/save_shet.h"
#include "documents/stock_posting_windows.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/transaction.h"
#include "platform/store/view_reader.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "shell/calendar.h"

namespace {

constexpr const char* kHelp = "BrowseSclad.htm";
constexpr std::chrono::seconds kCopyWait{5};
constexpr uint32_t kWeekend = 0x0000ff, kYellow = 0x00ffff, kMarked = 0xff00ff;
constexpr const char* kSaleBookIcon = "emblem-important";
constexpr const char* kJournalIcon = "emblem-default";
constexpr const char* kPaidIcon = "ok";

// Columns the row decoration paints.
constexpr int kNumberColumn = 0, kDateColumn = 1, kDayColumn = 2, kSumColumn = 4, kPaidColumn = 5,
              kInvoiceColumn = 10;

// The printed forms of the print menu, in its order.
struct PrintItem {
  const char* text;
  PrintedForm report;
  std::vector<std::string> extra;  // after the document number
};
const PrintItem kPrintItems[] = {
    {"Счет-фактура", PrintedForm::SF, {"0"}},
    {"Счет (юридический адрес)", PrintedForm::Shet, {"0"}},
    {"Счет (фактический адрес)", PrintedForm::Shet2, {"0"}},
    {"Товарный чек", PrintedForm::TCheck, {"0"}},
    {"Акт приема-сдачи работы", PrintedForm::AktWork, {"0"}},
    {"Доверенность", PrintedForm::Dover, {}},
    {"Гарантийный талон", PrintedForm::Garant, {"0"}},
    {"Транспортная накладная", PrintedForm::Nakl, {"2", "0"}},
    {"Накладная", PrintedForm::Nakl, {"1", "0"}},
    {"Накладная на отпуск", PrintedForm::Nakl2, {"0"}},
    {"Товарная накладная", PrintedForm::TNakl, {"0"}},
};

// Copies the lines of document `source` to document `target`, unposted,
// in one transaction. False (told) when nothing was copied.
bool copyLines(Long source, Long target) {
  auto& spisok = Spisok();
  std::vector<SpisokRecord> lines;
  spisok.clear();
  spisok.rec.NUMBER = source;
  if (spisok.useFile() != Status::Ok) return false;
  TableFile& file = spisok.file();
  file.setOrder(SPI::BY_NUMBER);
  file.setRange(1);
  while (file.next() == Status::Ok) lines.push_back(spisok.rec);
  if (lines.empty()) return true;
  Transaction tx({&file}, kCopyWait);
  if (!tx.started()) {
    Tell(NoAccessText());
    return false;
  }
  for (const SpisokRecord& line : lines) {
    spisok.rec = line;
    spisok.rec.NUMBER = target;
    spisok.rec.D_MOVE = Date();
    if (file.add() != Status::Ok) {
      tx.rollback();
      Tell(" Не удалось выполнить операцию !");
      return false;
    }
  }
  if (tx.commit() != Status::Ok) {
    Tell(" Не удалось выполнить операцию !");
    return false;
  }
  return true;
}

// The list's columns over the document in `d`.
std::vector<ui::BrowseColumn> stockColumns(const ShetRecord& d, TableAccessBase& clients) {
  // Of the partners the rows read the names alone; what acts on a row
  // fetches its counterparty whole.
  const ui::Join kind{
      .table = &Vid(), .key = VID::BY_NUMBER, .links = {SHE::VID}, .reads = std::vector<int>{}};
  const ui::Join client{
      .table = &clients, .key = CLI::BY_NUMBER, .links = {SHE::POTREB}, .reads = std::vector<int>{}};
  return {
      {.title = "№", .field = SHE::NOMER, .picture = "n_10b", .width = 36, .align = ui::Align::Right},
      {.title = "Дата", .field = SHE::DATEX, .picture = "d6.b", .width = 52},
      {.title = "Дн", .width = 14, .text = [&d] { return WeekDayName(d.DATEX, 1); }},
      {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 140, .join = client},
      {.title = "Сумма", .field = SHE::S1, .picture = "n-22.2b", .width = 70, .align = ui::Align::Right},
      {.title = "Оплачено",
       .field = SHE::SOPLATA,
       .picture = "n-18.2b",
       .width = 66,
       .align = ui::Align::Right},
      {.title = "Стр", .field = SHE::CALCREC, .picture = "n_5b", .width = 22, .align = ui::Align::Right},
      {.title = "В/Р", .width = 18, .text = [&d] { return std::string(d.CASSATION != 0 ? "нал" : ""); }},
      {.title = "№",
       .field = SHE::NOMER_N,
       .picture = "n_10b",
       .width = 36,
       .align = ui::Align::Right,
       .group = "Накладная"},
      {.title = "Дата", .field = SHE::DATE_N, .picture = "d6.b", .width = 52, .group = "Накладная"},
      {.title = "№",
       .field = SHE::NOMER_F,
       .picture = "n_10b",
       .width = 36,
       .align = ui::Align::Right,
       .group = "Счет - фактура"},
      {.title = "Дата", .field = SHE::DATE_F, .picture = "d6.b", .width = 52, .group = "Счет - фактура"},
      {.title = "Вид деятельности", .field = VID::NAME, .picture = "s80", .width = 100, .join = kind},
  };
}

// The list's tabs, the dated ones over the period from `date1` to `date2`.
std::vector<ui::BrowseOrder> stockOrders(ShetRecord& d, Byte action, bool receipts, const Date& date1,
                                         const Date& date2) {
  const auto period = [&date1, &date2](int component) {
    return [&date1, &date2, component](void* low, void* high) {
      static_cast<ShetRecord*>(low)->*(component == SHE::DATEX    ? &ShetRecord::DATEX
                                       : component == SHE::DATE_N ? &ShetRecord::DATE_N
                                                                  : &ShetRecord::DATE_F) = date1;
      static_cast<ShetRecord*>(high)->*(component == SHE::DATEX    ? &ShetRecord::DATEX
                                        : component == SHE::DATE_N ? &ShetRecord::DATE_N
                                                                   : &ShetRecord::DATE_F) = date2;
    };
  };
  const auto direction = [&d, action] { d.ACTIONX = action; };
  return {
      {.tab = "&1. За период",
       .key = SHE::BY_DATE,
       .fixed = 1,
       .range = direction,
       .between = period(SHE::DATEX)},
      {.tab = "&2. Накладные",
       .key = SHE::BY_NAKL,
       .fixed = 1,
       .range = direction,
       .between = period(SHE::DATE_N)},
      {.tab = receipts ? "Книга покупок" : "&3. Книга продаж",
       .key = SHE::BY_SALE,
       .fixed = 2,
       .range = [&d, action] { d.F_SALE = 1, d.ACTIONX = action; },
       .between = period(SHE::DATE_F)},
      {.tab = "&4. Журнал с/ф",
       .key = SHE::BY_SF,
       .fixed = 2,
       .range = [&d, action] { d.F_SF = 1, d.ACTIONX = action; },
       .between = period(SHE::DATE_F)},
      {.tab = "&5. Возвраты",
       .key = SHE::BY_FB,
       .fixed = 2,
       .range = [&d, action] { d.ACTIONX = action, d.FLAGBACK = 1; },
       .between = period(SHE::DATEX)},
      {.tab = "&6. Не оплачено",
       .key = SHE::BY_DATE,
       .fixed = 1,
       .range = direction,
       .between = period(SHE::DATEX),
       .filter = [&d] { return Decimal(d.S1) > Decimal(d.SOPLATA); }},
      {.tab = "&7. Без проводки",
       .key = SHE::BY_SPISANO,
       .fixed = 2,
       .range = [&d, action] { d.ACTIONX = action, d.SPISANO = 0; }},
      {.tab = "&8. По сумме", .key = SHE::BY_SUMMA, .fixed = 1, .range = direction, .locator = SHE::S1},
  };
}

// A row's icons and colours: the sale book, the marks, weekends, posting,
// payment and the invoice journal.
void decorateRow(ui::Row& row, const ShetRecord& d, const std::set<Long>& marks) {
  if (d.F_SALE != 0) row.cells[kNumberColumn].icon = kSaleBookIcon;
  if (marks.count(d.NUMBER)) {
    ui::Cell& c = row.cells[kDateColumn];
    c.bold = true;
    c.color = kMarked;
    c.selectedColor = kYellow;
  }
  ui::Cell& day = row.cells[kDayColumn];
  if (day.text == "Сб" || day.text == "Вс") {
    day.color = kWeekend;
    day.selectedColor = kYellow;
  }
  row.cells[kSumColumn].icon = MovementIcon(d.SPISANO != 0, d.FLAGBACK != 0, d.ACTIONX);
  const Decimal sum = d.S1, paid = d.SOPLATA;
  if (paid > sum || (paid == sum && sum > 0)) row.cells[kPaidColumn].icon = kPaidIcon;
  if (d.F_SF != 0) row.cells[kInvoiceColumn].icon = kJournalIcon;
}

// What the list's icons mean, under it.
void declareLegend(ui::WindowController& w, bool receipts) {
  auto& legend = w.row();
  legend.image(kSaleBookIcon, {.width = 8, .height = 8});
  legend.prompt(receipts ? "книга покупок" : "книга продаж", {.name = "?LEGEND1"});
  legend.image(kJournalIcon, {.width = 8, .height = 8});
  legend.prompt("журнал учета с/фактур", {.name = "?LEGEND2"});
  legend.stretch();
}

// The sum of the documents of one direction over a period: all of them (1),
// the posted (2) or the unposted (3). The buffer is left as it was.
Decimal periodTotal(Table<ShetRecord>& shet, Byte action, Date date1, Date date2, int which) {
  ShetRecord& d = shet.rec;
  const ShetRecord kept = d;
  ShetRecord low = d, high = d;
  low.ACTIONX = high.ACTIONX = action;
  low.DATEX = date1;
  high.DATEX = date2;
  ViewReader walk(shet.file());
  walk.order(SHE::BY_DATE).range(1, &low, &high);
  Decimal total = 0;
  if (walk.open() == Status::Ok)
    while (walk.next())
      if (which == 1 || (which == 2) == (d.SPISANO != 0)) total += d.S1;
  d = kept;
  return total;
}

// The print menu: the forms, greyed without a document of lines or while
// not built, and the print sets.
std::string printMenu(bool lines, const LaterProcedures& later) {
  std::string menu;
  int n = 0;
  for (const PrintItem& item : kPrintItems) {
    const bool ready = lines && later.reports.count(item.report);
    menu += std::string(ready ? "" : "~") + "[print]" + item.text + "|";
    ++n;
    if (n == 1 || n == 4 || n == 8 || n == 11) menu += "-|";
  }
  menu += std::string(lines && later.Browse_PrintNabor ? "" : "~") +
          "[print]Набор для печати|-|[cancel]&Отменить";
  return menu;
}

// A printed form of the document, on a thread of its own.
void startPrintedForm(const PrintItem& item, Long document, const LaterProcedures& later) {
  const std::string number = std::to_string(document);
  const std::string p2 = item.extra.size() > 0 ? item.extra[0] : std::string();
  const std::string p3 = item.extra.size() > 1 ? item.extra[1] : std::string();
  startThread(later.reports.at(item.report), kProcedureStack, number, p2, p3);
}

}  // namespace

std::string MarksString(const std::set<Long>& marks) {
  if (marks.empty()) return {};
  std::string s = "ZX" + utf8Padded(std::to_string(std::min(marks.size(), kMostMarks)), 8);
  size_t n = 0;
  for (Long m : marks) {
    if (++n > kMostMarks) break;
    s += utf8Padded(std::to_string(m), 10);
  }
  return s;
}

void Browse_Sclad(const ThreadParams& params) {
  const int request = ui::takeRequest();
  auto& shet = Shet();
  ShetRecord& d = shet.rec;
  auto& clients = Clients();
  RelationsOpen clientsOpen(clients.relations());
  TableOpen shetOpen(shet);
  LoadSetUp();
  const Byte action = Byte(std::atoi(params.p1.c_str()));
  Date date1 = PeriodStartDate(SetUp().rec.PERIOD), date2 = GetWorkDate();
  Decimal total = 0;
  Byte reload = 0, recalcOption = 1;
  std::set<Long> marks;
  std::string exchangePath;
  const char* priceKey = action == 1 ? "VidPrice1" : "VidPrice2";
  Long priceKind = Long(AppSettingsStore().getNumber("", priceKey, 0));
  bool copyPending = false;
  Long copySource = 0;
  const LaterProcedures& later = Later();

  const bool receipts = action == 2;
  ui::WindowController w(receipts ? "Приход склада" : "Расход склада",
                         {.procedure = "Browse_Sclad",
                          .icon = receipts ? "go-down" : "go-up",
                          .help = kHelp,
                          .minSize = {400, 200}});
  auto& top = w.row();
  // Each date with its calendar beside it, while Tab goes from the start to
  // the end and only then to the calendars: the controls are declared in
  // that order, each into the half of the row it stands in.
  auto& fromHalf = top.row();
  auto& toHalf = top.row();
  auto& periodPrompt = fromHalf.prompt("Период с", {.name = "?PROMPT5"});
  auto& from = fromHalf.entry(&date1, "d6.b", {.name = "?LOC:DATE_1", .width = 50});
  auto& toPrompt = toHalf.prompt("по", {.name = "?STRING5"});
  auto& to = toHalf.entry(&date2, "d6.b", {.name = "?LOC:DATE_2", .width = 50});
  auto& calendar1 = fromHalf.button("", {.name = "?BCALEND1", .tip = "Календарь", .icon = "calendar"});
  auto& calendar2 = toHalf.button("", {.name = "?BCALEND2", .tip = "Календарь", .icon = "calendar"});
  top.stretch();
  auto& sumPrompt = top.prompt("Сумма документа", {.name = "?PROMPT:S1", .hidden = true});
  auto& sumEntry = top.entry(&d.S1, "n21.2~ руб.~b", {.name = "?SHE:S1", .hidden = true, .width = 80});
  auto& totals = top.button("Итого", {.name = "?LOC:CALCB"});
  top.text(&total, "n-24.2~ руб.~b", {.name = "?LOC:ISUMMA", .width = 90});

  ui::BrowseListManager list(w, shet, &shet.relations(), stockColumns(d, clients),
                             stockOrders(d, action, receipts, date1, date2), {.name = "?BROWSE:1"});
  list.watch(&reload);
  // As every list over a period, it opens in its list, not in the first date.
  w.onOpen([&] { list.list().focus(); });
  list.onRow([&](ui::Row& row) { decorateRow(row, d, marks); });
  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = "Browse_Sclad"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Sclad"});

  declareLegend(w, receipts);

  auto& first = w.row();
  auto& view = first.button("Документ", {.name = "?VIEW", .icon = "document-open", .disabled = true});
  auto& printSets =
      first.button("Набор для печати [Alt+Z]", {.name = "?PRINTNABOR", .icon = "print", .disabled = true});
  auto& viewClient =
      first.button("Контрагент", {.name = "?VIEWCLIENT", .icon = "x-office-address-book", .disabled = true});
  auto& refresh = first.button("Обновить", {.name = "?REFRESH", .icon = "refresh"});
  auto& print =
      first.button("&Печать", {.name = "?WORK_", .tip = "Выбрать отчет из списка", .icon = "print"});
  first.stretch();
  auto& kassa = first.button("Оплата [F11]", {.name = "?KASSA", .disabled = true});
  auto& goSclad = first.button("Проводка [F12]", {.name = "?GOSCLAD", .disabled = true});
  auto& recalc = first.button("Перерасчет и знак", {.name = "?CALCPROC", .disabled = !later.AskReCalcShet});
  auto& second = w.row();
  w.helpButton(second, {.name = "?HELP"});
  auto& write = second.button("Записать", {.name = "?WRITE", .disabled = true});
  auto& read = second.button("Загрузить", {.name = "?READ"});
  second.stretch();
  auto& copy = second.button("Копия", {.name = "?COPY", .icon = "copy", .disabled = true});
  auto& insert = second.button("Добавить", {.name = "?INSERT", .icon = "insert"});
  auto& change = second.button("Изменить", {.name = "?CHANGE", .icon = "change"});
  auto& remove = second.button("Удалить", {.name = "?DELETE", .icon = "delete"});

  const bool viewOnly = request == ui::request::View;
  if (later.Form_Sclad && !viewOnly) {
    list.updateButtons(&insert, &change, &remove);
  } else {
    for (ui::Control* c : {&insert, &change, &remove, &copy}) c->disable();
  }
  // The form gets the list's price kind, and whether the new record is a
  // copy; a copy's lines are copied before the form opens and go with the
  // document when the form gives it up (the list's cancel of its primed
  // record) or its program ends first (the next start's removal of it).
  list.setForm([&](int req) {
    if (!later.Form_Sclad || (viewOnly && req != ui::request::View)) return int(ui::response::Cancelled);
    const bool copying = req == ui::request::Insert && std::exchange(copyPending, false);
    if (copying) copyLines(copySource, d.NUMBER);
    return ui::callProcedure([&] { later.Form_Sclad(priceKind, copying); }, req);
  });
  list.onPrime([&](bool keep) {
    if (!keep) d.REMARK = "";
    d.YEAR = GetWorkDate().year();
    d.ACTIONX = action;
    d.SPISANO = 0;
  });
  list.popupItem("Обновить", refresh);
  list.popupSeparator();
  list.popupItem("Проводка [F12]", goSclad);
  list.popupItem("Копия", copy);
  list.popupSeparator();
  list.popupItem("Оплата [F11]", kassa);
  list.popupSeparator();
  list.popupItem("Записать", write);
  list.popupItem("Загрузить", read);
  list.popupSeparator();
  list.popupItem("Перерасчет и знак", recalc);
  list.popupItem("Набор для печати [Alt+Z]", printSets);
  list.popupSeparator();
  list.popupItem("Документ", view);
  list.popupItem("Контрагент", viewClient);
  list.afterReload([&] {
    for (ui::Control* c : {&view, &goSclad, &kassa, &viewClient, &printSets, &write})
      c->enable(!list.empty());
    copy.enable(!list.empty() && later.Form_Sclad && !viewOnly);
    recalc.enable(!list.empty() && later.AskReCalcShet);
  });

  // Period: a start after the end is pulled back to it, an end before the
  // start pulled up.
  auto periodChanged = [&](bool start) {
    if (date2 < date1) (start ? date1 : date2) = start ? date2 : date1;
    list.reload();
  };
  w.onAccepted(from, [&] { periodChanged(true); });
  w.onAccepted(to, [&] { periodChanged(false); });
  auto pickDate = [&](Date& date, bool start) {
    if (Calendar(date)) periodChanged(start);
  };
  w.onAccepted(calendar1, [&] { pickDate(date1, true); });
  w.onAccepted(calendar2, [&] { pickDate(date2, false); });
  w.onNewSelection(*list.sheet(), [&] {
    const int tab = list.sheet()->selected();
    const bool dated = tab != 7 && tab != 8;
    for (ui::Control* c : {&periodPrompt, &from, &toPrompt, &to, &calendar1, &calendar2}) c->show(dated);
    sumPrompt.show(tab == 8);
    sumEntry.show(tab == 8);
    list.list().focus();
  });
  w.onAccepted(sumEntry, [&] {
    list.locateText(Decimal(d.S1).toString());
    list.list().focus();
  });

  // The period total, whatever the tab, its filter or the marks.
  w.onAccepted(totals, [&] {
    const int choice = ui::popup("[select]Все|[select]Проведенные|[select]Без проводки|-|[cancel]Отменить");
    if (choice >= 1 && choice <= 3) {
      ui::WaitCursor busy;
      total = periodTotal(shet, action, date1, date2, choice);
    } else if (choice == 4) {
      total = 0;
    }
    list.list().focus();
  });

  auto selected = [&] { return !list.empty() && d.NUMBER != 0; };
  auto afterCall = [&] {
    list.reload();
    list.list().focus();
  };
  auto runPrintSets = [&] {
    if (!selected() || !later.Browse_PrintNabor) return;
    Byte ran = 0;
    const std::string marked = MarksString(marks);
    later.Browse_PrintNabor(d.NUMBER, marked, ran);
    if (ran != 0) marks.clear();
    afterCall();
  };
  w.onAccepted(view, [&] {
    if (!selected() || !later.Form_Sclad) return;
    ui::callProcedure([&] { later.Form_Sclad(priceKind, false); }, ui::request::View);
    afterCall();
  });
  w.onAccepted(viewClient, [&] {
    if (!selected()) return;
    if (d.POTREB == 0) {
      Tell(" Для документа не указан контрагент !");
      return;
    }
    if (FetchByNumber(clients, d.POTREB) != Status::Ok) {
      Tell(" Нет доступа к карточке контрагента !");
      return;
    }
    if (ui::callProcedure(Form_Client, ui::request::Change) == ui::response::Completed) afterCall();
  });
  w.onAccepted(refresh, [&] {
    marks.clear();
    afterCall();
  });
  w.onAccepted(printSets, runPrintSets);
  w.onAccepted(kassa, [&] {
    if (!selected()) return;
    const Long number = d.NUMBER;
    Browse_Oplata(number, reload);
    afterCall();
  });
  w.onAccepted(goSclad, [&] {
    if (!selected()) return;
    CheckMove(reload);
    afterCall();
  });
  w.onAccepted(recalc, [&] {
    if (!selected() || !later.AskReCalcShet) return;
    if (d.POTREB == 0 || FetchByNumber(clients, d.POTREB) != Status::Ok) clients.clear();
    Decimal percent = clients.rec.PROCENT;
    later.AskReCalcShet(reload, percent, recalcOption);
    afterCall();
  });
  w.onAccepted(write, [&] {
    if (!selected()) return;
    WriteShetFile(d.NUMBER, d.NOMER, Byte(d.DATEX.day()), exchangePath);
    afterCall();
  });
  w.onAccepted(read, [&] {
    OpenShetFile(reload, action, exchangePath);
    afterCall();
  });
  w.onAccepted(copy, [&] {
    if (selected()) {
      copyPending = true;
      copySource = d.NUMBER;
    }
    list.insert(/*keepBuffer=*/copyPending);
  });
  w.onAccepted(print, [&] {
    const bool lines = selected() && d.CALCREC != 0;
    const int choice = ui::popup(printMenu(lines, later));
    if (choice >= 1 && choice <= 11) {
      startPrintedForm(kPrintItems[choice - 1], d.NUMBER, later);
    } else if (choice == 12) {
      runPrintSets();
    }
    list.list().focus();
  });

  // The list's keys want a document.
  auto listKey = [&](const std::function<void()>& act) {
    return [&, act] {
      if (!selected()) {
        Tell(" В текущем списке нет документов !");
        return;
      }
      act();
    };
  };
  w.onAlertKey(key::F11, listKey([&] { w.post(event::Accepted, kassa.id()); }));
  w.onAlertKey(key::F12, listKey([&] { w.post(event::Accepted, goSclad.id()); }));
  w.onAlertKey(key::Alt | 'Z', listKey([&] { w.post(event::Accepted, printSets.id()); }));
  w.onAlertKey(key::Space, listKey([&] {
                 if (d.CALCREC == 0) {
                   Tell(" В документе нет выписанных позиций !");
                   return;
                 }
                 if (marks.erase(d.NUMBER) == 0) {
                   if (marks.size() >= kMostMarks) {
                     Tell(" Для печати можно отметить не более 99 документов !");
                     return;
                   }
                   marks.insert(d.NUMBER);
                 }
                 list.move(toolbar::Down);
                 ToggleFlag(reload);
               }));

  w.run();
  AppSettingsStore().setNumber("", priceKey, priceKind);
  LastResponse = ui::response::Cancelled;
}
