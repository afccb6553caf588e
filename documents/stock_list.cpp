#include "documents/stock_list.h"

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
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
#include "documents/rules/print_marks.h"
#include "documents/save_shet.h"
#include "documents/stock_posting_windows.h"
#include "documents/help_pages.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/transaction.h"
#include "platform/store/view_reader.h"
#include "platform/store/walk_end.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/period_fields.h"
#include "platform/ui/popup.h"
#include "shell/calendar.h"

namespace {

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
  int variant = 0;  // Report_Nakl's
};
const PrintItem kPrintItems[] = {
    {"Счет-фактура", PrintedForm::SF},
    {"Счет (юридический адрес)", PrintedForm::Shet},
    {"Счет (фактический адрес)", PrintedForm::Shet2},
    {"Товарный чек", PrintedForm::TCheck},
    {"Акт приема-сдачи работы", PrintedForm::AktWork},
    {"Доверенность", PrintedForm::Dover},
    {"Гарантийный талон", PrintedForm::Garant},
    {"Транспортная накладная", PrintedForm::Nakl, 2},
    {"Накладная", PrintedForm::Nakl, 1},
    {"Накладная на отпуск", PrintedForm::Nakl2},
    {"Товарная накладная", PrintedForm::TNakl},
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
  Status read;
  while ((read = file.next()) == Status::Ok) lines.push_back(spisok.rec);
  if (!walkEnded(file, read)) return false;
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
// the posted (2) or the unposted (3), 0 when a document could not be read
// (told): the total of part of them would pass for theirs. The buffer is
// left as it was.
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
  if (walk.open() == Status::Ok) {
    while (walk.next())
      if (which == 1 || (which == 2) == (d.SPISANO != 0)) total += d.S1;
    if (!walkEnded(walk.primary(), walk.status())) total = 0;
  }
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

// A printed form of the document, on a thread of its own; its dialog asks
// for the copies.
void startPrintedForm(const PrintItem& item, Long document, const LaterProcedures& later) {
  StartPrintedForm(later.reports.at(item.report), {.number = document, .variant = item.variant});
}

// The list of one direction's documents and what each of its commands does
// with the selected one.
class StockList {
 public:
  StockList(Byte action, bool viewOnly);
  StockList(const StockList&) = delete;
  StockList& operator=(const StockList&) = delete;

  void run();

 private:
  // Above the list: the period, the sum the last tab looks for, the total.
  struct Top {
    ui::PeriodControls period;
    ui::Control& sumPrompt;
    ui::Control& sumEntry;
    ui::Control& totals;
  };
  // Under it: the legend and the commands.
  struct Commands {
    ui::Control& view;
    ui::Control& printSets;
    ui::Control& viewClient;
    ui::Control& refresh;
    ui::Control& print;
    ui::Control& kassa;
    ui::Control& goSclad;
    ui::Control& recalc;
    ui::Control& write;
    ui::Control& read;
    ui::Control& copy;
    ui::Control& insert;
    ui::Control& change;
    ui::Control& remove;
  };
  Top declareTop();
  Commands declareCommands();
  void declarePopup();
  void bindHandlers();

  bool selected() const { return !list_.empty() && d_.NUMBER != 0; }
  bool documentSelected();
  void reloadList();
  void press(const ui::Control& c) { w_.post(event::Accepted, c.id()); }

  void enableCommands();
  int openForm(int request);
  void primeDocument(bool copy);
  void keepPeriodInOrder(bool startChanged);
  void pickPeriodDate(Date& date, bool start);
  void showTabFields();
  void locateSum();
  void countTotal();
  void runPrintSets();
  void viewDocument();
  void changeCounterparty();
  void refresh();
  void payDocument();
  void postDocument();
  void recalculate();
  void writeExchangeFile();
  void readExchangeFile();
  void copyDocument();
  void print();
  void toggleMark();

  const Byte action_;
  const bool receipts_ = action_ == 2;
  const bool viewOnly_;
  const LaterProcedures& later_ = Later();
  Table<ShetRecord>& shet_ = Shet();
  ShetRecord& d_ = shet_.rec;
  Table<ClientsRecord>& clients_ = Clients();
  Date date1_ = PeriodStartDate(SetUp().rec.PERIOD), date2_ = GetWorkDate();
  Decimal total_ = 0;
  Byte reload_ = 0, recalcOption_ = 1;
  std::set<Long> marks_;
  std::string exchangePath_;
  const char* priceKey_ = action_ == 1 ? "VidPrice1" : "VidPrice2";
  Long priceKind_ = Long(AppSettingsStore().getNumber("", priceKey_, 0));
  // "Копия" primed a copy of copySource_: the form gets its lines.
  bool copyPending_ = false;
  Long copySource_ = 0;

  ui::WindowController w_;
  const Top top_;
  ui::BrowseListManager list_;
  ui::ControlResizer resizer_;
  ui::HeaderSorter sorter_;
  ui::ColumnAutoSizer sizer_;
  ui::ColumnLayoutManager layouts_;
  const Commands commands_;
};

StockList::StockList(Byte action, bool viewOnly)
    : action_(action),
      viewOnly_(viewOnly),
      w_(receipts_ ? "Приход склада" : "Расход склада", {.procedure = "Browse_Sclad",
                                                         .icon = receipts_ ? "go-down" : "go-up",
                                                         .help = kStockHelp,
                                                         .minSize = {400, 200}}),
      top_(declareTop()),
      list_(w_, shet_, &shet_.relations(), stockColumns(d_, clients_),
            stockOrders(d_, action_, receipts_, date1_, date2_), {.name = "?BROWSE:1"}),
      resizer_(w_),
      sorter_(list_, {.key = "Browse_Sclad"}),
      sizer_(list_),
      layouts_(list_, {.procedure = "Browse_Sclad"}),
      commands_(declareCommands()) {
  list_.watch(&reload_);
  // As every list over a period, it opens in its list, not in the first date.
  w_.onOpen([this] { list_.list().focus(); });
  list_.onRow([this](ui::Row& row) { decorateRow(row, d_, marks_); });
  if (later_.Form_Sclad && !viewOnly_) {
    list_.updateButtons(&commands_.insert, &commands_.change, &commands_.remove);
  } else {
    for (ui::Control* c : {&commands_.insert, &commands_.change, &commands_.remove, &commands_.copy})
      c->disable();
  }
  declarePopup();
  bindHandlers();
}

StockList::Top StockList::declareTop() {
  auto& top = w_.row();
  auto& fromHalf = top.row();
  auto& toHalf = top.row();
  const ui::PeriodControls period =
      ui::periodFields(fromHalf, toHalf,
                       {.date = &date1_,
                        .prompt = "Период с",
                        .promptOptions = {.name = "?PROMPT5"},
                        .entry = {.name = "?LOC:DATE_1", .width = 50},
                        .calendar = {.name = "?BCALEND1", .tip = "Календарь", .icon = "calendar"}},
                       {.date = &date2_,
                        .prompt = "по",
                        .promptOptions = {.name = "?STRING5"},
                        .entry = {.name = "?LOC:DATE_2", .width = 50},
                        .calendar = {.name = "?BCALEND2", .tip = "Календарь", .icon = "calendar"}});
  top.stretch();
  auto& sumPrompt = top.prompt("Сумма документа", {.name = "?PROMPT:S1", .hidden = true});
  auto& sumEntry = top.entry(&d_.S1, "n21.2~ руб.~b", {.name = "?SHE:S1", .hidden = true, .width = 80});
  auto& totals = top.button("Итого", {.name = "?LOC:CALCB"});
  top.text(&total_, "n-24.2~ руб.~b", {.name = "?LOC:ISUMMA", .width = 90});
  return {period, sumPrompt, sumEntry, totals};
}

StockList::Commands StockList::declareCommands() {
  declareLegend(w_, receipts_);
  auto& first = w_.row();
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
  auto& recalc = first.button("Перерасчет и знак", {.name = "?CALCPROC", .disabled = !later_.AskReCalcShet});
  auto& second = w_.row();
  w_.helpButton(second, {.name = "?HELP"});
  auto& write = second.button("Записать", {.name = "?WRITE", .disabled = true});
  auto& read = second.button("Загрузить", {.name = "?READ"});
  second.stretch();
  auto& copy = second.button("Копия", {.name = "?COPY", .icon = "copy", .disabled = true});
  auto& insert = second.button("Добавить", {.name = "?INSERT", .icon = "insert"});
  auto& change = second.button("Изменить", {.name = "?CHANGE", .icon = "change"});
  auto& remove = second.button("Удалить", {.name = "?DELETE", .icon = "delete"});
  return {view,   printSets, viewClient, refresh, print,  kassa,  goSclad,
          recalc, write,     read,       copy,    insert, change, remove};
}

void StockList::declarePopup() {
  const Commands& c = commands_;
  list_.popupItem("Обновить", c.refresh);
  list_.popupSeparator();
  list_.popupItem("Проводка [F12]", c.goSclad);
  list_.popupItem("Копия", c.copy);
  list_.popupSeparator();
  list_.popupItem("Оплата [F11]", c.kassa);
  list_.popupSeparator();
  list_.popupItem("Записать", c.write);
  list_.popupItem("Загрузить", c.read);
  list_.popupSeparator();
  list_.popupItem("Перерасчет и знак", c.recalc);
  list_.popupItem("Набор для печати [Alt+Z]", c.printSets);
  list_.popupSeparator();
  list_.popupItem("Документ", c.view);
  list_.popupItem("Контрагент", c.viewClient);
}

void StockList::bindHandlers() {
  const Commands& c = commands_;
  const ui::PeriodControls& period = top_.period;
  list_.setForm([this](int request) { return openForm(request); });
  list_.onPrime([this](bool copy) { primeDocument(copy); });
  list_.afterReload([this] { enableCommands(); });
  w_.onAccepted(*period.start, [this] { keepPeriodInOrder(true); });
  w_.onAccepted(*period.end, [this] { keepPeriodInOrder(false); });
  w_.onAccepted(*period.startCalendar, [this] { pickPeriodDate(date1_, true); });
  w_.onAccepted(*period.endCalendar, [this] { pickPeriodDate(date2_, false); });
  w_.onNewSelection(*list_.sheet(), [this] { showTabFields(); });
  w_.onAccepted(top_.sumEntry, [this] { locateSum(); });
  w_.onAccepted(top_.totals, [this] { countTotal(); });
  w_.onAccepted(c.view, [this] { viewDocument(); });
  w_.onAccepted(c.viewClient, [this] { changeCounterparty(); });
  w_.onAccepted(c.refresh, [this] { refresh(); });
  w_.onAccepted(c.printSets, [this] { runPrintSets(); });
  w_.onAccepted(c.kassa, [this] { payDocument(); });
  w_.onAccepted(c.goSclad, [this] { postDocument(); });
  w_.onAccepted(c.recalc, [this] { recalculate(); });
  w_.onAccepted(c.write, [this] { writeExchangeFile(); });
  w_.onAccepted(c.read, [this] { readExchangeFile(); });
  w_.onAccepted(c.copy, [this] { copyDocument(); });
  w_.onAccepted(c.print, [this] { print(); });
  // The list's keys want a document.
  w_.onAlertKey(key::F11, [this] {
    if (documentSelected()) press(commands_.kassa);
  });
  w_.onAlertKey(key::F12, [this] {
    if (documentSelected()) press(commands_.goSclad);
  });
  w_.onAlertKey(key::Alt | 'Z', [this] {
    if (documentSelected()) press(commands_.printSets);
  });
  w_.onAlertKey(key::Space, [this] {
    if (documentSelected()) toggleMark();
  });
}

void StockList::run() {
  w_.run();
  AppSettingsStore().setNumber("", priceKey_, priceKind_);
}

// Whether a document is selected; told when none is.
bool StockList::documentSelected() {
  if (selected()) return true;
  Tell(" В текущем списке нет документов !");
  return false;
}

void StockList::reloadList() {
  list_.reload();
  list_.list().focus();
}

void StockList::enableCommands() {
  const Commands& c = commands_;
  for (ui::Control* b : {&c.view, &c.goSclad, &c.kassa, &c.viewClient, &c.printSets, &c.write})
    b->enable(!list_.empty());
  c.copy.enable(!list_.empty() && later_.Form_Sclad && !viewOnly_);
  c.recalc.enable(!list_.empty() && later_.AskReCalcShet);
}

// The form gets the list's price kind, and whether the new record is a
// copy; a copy's lines are copied before the form opens and go with the
// document when the form gives it up (the list's cancel of its primed
// record) or its program ends first (the next start's removal of it).
int StockList::openForm(int request) {
  if (!later_.Form_Sclad || (viewOnly_ && request != ui::request::View)) return int(ui::response::Cancelled);
  const bool copying = request == ui::request::Insert && std::exchange(copyPending_, false);
  if (copying) copyLines(copySource_, d_.NUMBER);
  return ui::callProcedure([&] { later_.Form_Sclad(priceKind_, copying); }, request);
}

// A new document of the list's direction, unposted, in the work year.
void StockList::primeDocument(bool copy) {
  if (!copy) d_.REMARK = "";
  d_.YEAR = GetWorkDate().year();
  d_.ACTIONX = action_;
  d_.SPISANO = 0;
}

// A start after the end is pulled back to it, an end before the start
// pulled up.
void StockList::keepPeriodInOrder(bool startChanged) {
  if (date2_ < date1_) (startChanged ? date1_ : date2_) = startChanged ? date2_ : date1_;
  list_.reload();
}

void StockList::pickPeriodDate(Date& date, bool start) {
  if (Calendar(date)) keepPeriodInOrder(start);
}

// The period shows on the dated tabs, the sum looked for on the last.
void StockList::showTabFields() {
  const int tab = list_.sheet()->selected();
  const bool dated = tab != 7 && tab != 8;
  const ui::PeriodControls& p = top_.period;
  for (ui::Control* c : {p.startPrompt, p.start, p.endPrompt, p.end, p.startCalendar, p.endCalendar})
    c->show(dated);
  top_.sumPrompt.show(tab == 8);
  top_.sumEntry.show(tab == 8);
  list_.list().focus();
}

void StockList::locateSum() {
  list_.locateText(Decimal(d_.S1).toString());
  list_.list().focus();
}

// The period total, whatever the tab, its filter or the marks.
void StockList::countTotal() {
  const int choice = ui::popup("[select]Все|[select]Проведенные|[select]Без проводки|-|[cancel]Отменить");
  if (choice >= 1 && choice <= 3) {
    ui::WaitCursor busy;
    total_ = periodTotal(shet_, action_, date1_, date2_, choice);
  } else if (choice == 4) {
    total_ = 0;
  }
  list_.list().focus();
}

// The print sets for the selected document, or the marked ones; the marks
// go once a set ran.
void StockList::runPrintSets() {
  if (!selected() || !later_.Browse_PrintNabor) return;
  Byte ran = 0;
  const std::string marked = MarksString(marks_);
  later_.Browse_PrintNabor(d_.NUMBER, marked, ran);
  if (ran != 0) marks_.clear();
  reloadList();
}

void StockList::viewDocument() {
  if (!selected() || !later_.Form_Sclad) return;
  ui::callProcedure([&] { later_.Form_Sclad(priceKind_, false); }, ui::request::View);
  reloadList();
}

void StockList::changeCounterparty() {
  if (!selected()) return;
  if (d_.POTREB == 0) {
    Tell(" Для документа не указан контрагент !");
    return;
  }
  if (FetchByNumber(clients_, d_.POTREB) != Status::Ok) {
    Tell(" Нет доступа к карточке контрагента !");
    return;
  }
  if (ui::callProcedure(Form_Client, ui::request::Change) == ui::response::Completed) reloadList();
}

void StockList::refresh() {
  marks_.clear();
  reloadList();
}

void StockList::payDocument() {
  if (!selected()) return;
  const Long number = d_.NUMBER;
  Browse_Oplata(number, reload_);
  reloadList();
}

void StockList::postDocument() {
  if (!selected()) return;
  CheckMove(reload_);
  reloadList();
}

// The recalculation starts from the counterparty's percent.
void StockList::recalculate() {
  if (!selected() || !later_.AskReCalcShet) return;
  if (d_.POTREB == 0 || FetchByNumber(clients_, d_.POTREB) != Status::Ok) clients_.clear();
  Decimal percent = clients_.rec.PROCENT;
  later_.AskReCalcShet(reload_, percent, recalcOption_);
  reloadList();
}

void StockList::writeExchangeFile() {
  if (!selected()) return;
  WriteShetFile(d_.NUMBER, d_.NOMER, Byte(d_.DATEX.day()), exchangePath_);
  reloadList();
}

void StockList::readExchangeFile() {
  OpenShetFile(reload_, action_, exchangePath_);
  reloadList();
}

// A new document primed as a copy of the selected one; its lines follow
// when the form opens (openForm).
void StockList::copyDocument() {
  if (selected()) {
    copyPending_ = true;
    copySource_ = d_.NUMBER;
  }
  list_.insert(/*keepBuffer=*/copyPending_);
}

void StockList::print() {
  const bool lines = selected() && d_.CALCREC != 0;
  const int choice = ui::popup(printMenu(lines, later_));
  if (choice >= 1 && choice <= 11) {
    startPrintedForm(kPrintItems[choice - 1], d_.NUMBER, later_);
  } else if (choice == 12) {
    runPrintSets();
  }
  list_.list().focus();
}

// Space marks the document for the print sets, or unmarks it, and moves on.
void StockList::toggleMark() {
  if (const char* refusal = ToggleMark(marks_, d_)) return Tell(refusal);
  list_.move(toolbar::Down);
  ToggleFlag(reload_);
}

}  // namespace

void Browse_Sclad(int direction) {
  const int request = ui::takeRequest();
  RelationsOpen clientsOpen(Clients().relations());
  TableOpen shetOpen(Shet());
  LoadSetUp();
  StockList list(Byte(direction), request == ui::request::View);
  list.run();
  LastResponse = ui::response::Cancelled;
}
