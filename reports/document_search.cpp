#include "reports/document_search.h"

#include <cstdlib>
#include <string>

#include "core/calendar_words.h"
#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "directories/counterparty_form.h"
#include "documents/bank_form.h"
#include "documents/cash_order_form.h"
#include "documents/debt_form.h"
#include "core/later_procedures.h"
#include "documents/payment_document_list.h"
#include "documents/payment_order_form.h"
#include "documents/stock_form.h"
#include "platform/runtime/dev_log.h"
#include "platform/runtime/value_text.h"
#include "platform/store/row_copy.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/messages.h"
#include "platform/ui/period_fields.h"
#include "platform/ui/table_items.h"
#include "reports/found_documents_register.h"
#include "reports/register_filters.h"
#include "reports/work_file_snapshot.h"
#include "shell/calendar.h"

const TableDesc FoundDocumentTable{
    .label = "FoundDocument",
    .prefix = "FND",
    .file = {},  // a work file
    .recordLength = 1 + 4 + 4 + 4 + 4 + 4 + 4 + 8 + 1 + 1 + 120,
    .structSize = sizeof(FoundDocumentRecord),
    .fields =
        {
            field("TYPE", &FoundDocumentRecord::TYPE),
            field("NUMBER", &FoundDocumentRecord::NUMBER),
            field("NOMER", &FoundDocumentRecord::NOMER),
            field("DATEX", &FoundDocumentRecord::DATEX),
            field("PAY", &FoundDocumentRecord::PAY),
            field("POTREB", &FoundDocumentRecord::POTREB),
            field("VID", &FoundDocumentRecord::VID),
            field("SUMMA", &FoundDocumentRecord::SUMMA),
            field("SPISANO", &FoundDocumentRecord::SPISANO),
            field("ACTIONX", &FoundDocumentRecord::ACTIONX),
            field("REMARK", &FoundDocumentRecord::REMARK),
        },
    .keys = {},  // the list orders the rows by fields
};

namespace {

constexpr const char* kHelp = "BrowseRequest.htm";
constexpr int kDayColumn = 2;

// Where a table keeps what a row takes: its fields (FND order), the amount
// the criteria compare, and how it says it is posted and its direction.
struct Source {
  FoundKind kind;
  int number, nomer, date, pay, potreb, vid, amount;
  int posted;  // a flag, or a payment order's bank passage date: posted once set
  int action;  // -1: always an expense (a payment order)
  int note;    // clipped to the row's width
};

// The rows of one table: each document whose `key` begins with a value
// from `low` to `high` and that passes the criteria, in the key's order.
RowCopy FoundRows(const Source& t, int key, Decimal low, Decimal high, const DocumentQuery& q) {
  using Column = RowCopy::Column;
  using Test = RowCopy::Test;
  RowCopy copy{.key = key, .low = low, .high = high};
  copy.columns = {
      {.into = FND::TYPE, .source = Column::Source::Constant, .constant = int64_t(t.kind)},
      {.into = FND::NUMBER, .field = t.number},
      {.into = FND::NOMER, .field = t.nomer},
      {.into = FND::DATEX, .field = t.date},
      {.into = FND::PAY, .field = t.pay},
      {.into = FND::POTREB, .field = t.potreb},
      {.into = FND::VID, .field = t.vid},
      {.into = FND::SUMMA, .field = t.amount},
      {.into = FND::SPISANO, .source = Column::Source::IsSet, .field = t.posted},
      t.action < 0 ? Column{.into = FND::ACTIONX, .source = Column::Source::Constant, .constant = 1}
                   : Column{.into = FND::ACTIONX, .field = t.action},
      {.into = FND::REMARK, .field = t.note},
  };
  if (q.useKind) copy.tests.push_back({.kind = Test::Kind::Equals, .field = t.vid, .value = q.kind});
  if (q.useEnterprise)
    copy.tests.push_back({.kind = Test::Kind::Equals, .field = t.pay, .value = q.enterprise});
  if (q.useClient) copy.tests.push_back({.kind = Test::Kind::Equals, .field = t.potreb, .value = q.client});
  if (q.useNumber)
    copy.tests.push_back(
        {.kind = Test::Kind::Between, .field = t.nomer, .low = q.numberFrom, .high = q.numberTo});
  if (q.useAmount)
    copy.tests.push_back(
        {.kind = Test::Kind::Between, .field = t.amount, .low = q.amountFrom, .high = q.amountTo});
  if (q.posting == 2) copy.tests.push_back({.kind = Test::Kind::IsSet, .field = t.posted});
  if (q.posting == 3) copy.tests.push_back({.kind = Test::Kind::IsNotSet, .field = t.posted});
  return copy;
}

}  // namespace

const char* FoundKindName(Byte type) {
  switch (FoundKind(type)) {
    case FoundKind::PaymentOrder: return "Платежка";
    case FoundKind::Statement: return "Выписка";
    case FoundKind::CashOrder: return "Ордер";
    case FoundKind::Debt: return "Долг";
    case FoundKind::Stock: break;
  }
  return "Склад";
}

long SearchDocuments(TableFile& work, const DocumentQuery& q,
                     const std::function<void(long rows)>& progress) {
  if (work.empty() != Status::Ok) return -1;
  // The tables together where the store can: one reading of the data, one
  // transaction. The progress is told as each table is done, by the
  // hundreds of rows written.
  std::vector<RowCopyFrom> copies;
  const Decimal start = q.start.number(), end = q.end.number();
  if (!q.useGoods) {
    copies.push_back(
        {&Plat().file(), FoundRows({FoundKind::PaymentOrder, PLA::NUMBER, PLA::NOMER, PLA::DATEX, PLA::PAY,
                                    PLA::POTREB, PLA::VID, PLA::S1, PLA::D_BANK, -1, PLA::NP},
                                   PLA::BY_DATE, start, end, q)});
    copies.push_back(
        {&Bank().file(), FoundRows({FoundKind::Statement, BAN::NUMBER, BAN::NOMER, BAN::DATEX, BAN::PAY,
                                    BAN::POTREB, BAN::VID, BAN::S1, BAN::PROVODKA, BAN::ACTIONX, BAN::REMARK},
                                   BAN::BY_DATE, start, end, q)});
    copies.push_back({&Kass().file(), FoundRows({FoundKind::CashOrder, KAS::NUMBER, KAS::NOMER, KAS::DATEX,
                                                 KAS::PAY, KAS::POTREB, KAS::VID, KAS::SUMMA, KAS::SPISANO,
                                                 KAS::ACTIONX, KAS::OSNOVA_1},
                                                KAS::BY_DATE, start, end, q)});
    copies.push_back(
        {&Fall().file(), FoundRows({FoundKind::Debt, FAL::NUMBER, FAL::NOMER, FAL::DATEX, FAL::PAY,
                                    FAL::POTREB, FAL::VID, FAL::S1, FAL::PROVODKA, FAL::ACTIONX, FAL::REMARK},
                                   FAL::BY_DATE, start, end, q)});
  }
  // Stock documents are numbered by year: walked by the years of the
  // period, so that one filed under a year outside it is not found. With
  // the goods item asked for and none chosen, none is.
  if (!q.useGoods || q.goods != 0) {
    RowCopy stock = FoundRows({FoundKind::Stock, SHE::NUMBER, SHE::NOMER, SHE::DATEX, SHE::PAY, SHE::POTREB,
                               SHE::VID, SHE::S1, SHE::SPISANO, SHE::ACTIONX, SHE::OSNOVA},
                              SHE::BY_YEAR, q.start.year(), q.end.year(), q);
    stock.tests.insert(
        stock.tests.begin(),
        {.kind = RowCopy::Test::Kind::Between, .field = SHE::DATEX, .low = start, .high = end});
    if (q.useGoods)
      stock.tests.push_back({.kind = RowCopy::Test::Kind::HasPartner,
                             .field = SHE::NUMBER,
                             .value = q.goods,
                             .partner = &SpisokTable,
                             .key = SPI::BY_NUMBER,
                             .partnerField = SPI::TOVAR});
    copies.push_back({&Shet().file(), std::move(stock)});
  }
  long rows = 0;
  const auto tableDone = [&](int64_t tableRows) {
    const long before = rows;
    rows += long(tableRows);
    if (progress && rows / 100 > before / 100) progress(rows - rows % 100);
  };
  int64_t added = 0;
  const bool failed = AddCopies(work, copies, tableDone, added) != Status::Ok;
  if (failed) {
    qCWarning(logProgram, "Browse_Request: %s", work.errorText().c_str());
    // The caller says that the search failed; should the emptying fail too,
    // what the list shows stands under that message.
    (void)work.empty();
    return -1;
  }
  return rows;
}

namespace {

// A criterion's check box and the controls that show while it is checked.
struct Criterion {
  ui::Control* box;
  const Byte* on;
  std::vector<ui::Control*> controls;
};

void showCriteria(const std::vector<Criterion>& criteria) {
  for (const Criterion& c : criteria)
    for (ui::Control* control : c.controls) control->show(*c.on != 0);
}

// What the window does as the user works in it: the period kept in order,
// the search, the found document viewed or printed, its counterparty
// viewed, and the register of what was found.
class SearchHandlers {
 public:
  SearchHandlers(ui::WindowController& win, ui::BrowseListManager& list, TableAccessBase& work,
                 const FoundDocumentRecord& found, DocumentQuery& q, std::string& status, Byte& reload,
                 Byte storageKind)
      : win_(win),
        list_(list),
        work_(work),
        found_(found),
        q_(q),
        status_(status),
        reload_(reload),
        storageKind_(storageKind) {}

  // The date just typed or picked stands and the other follows it, so that
  // a period typed past the one shown is searched as typed.
  void startChanged() {
    if (q_.start > q_.end) q_.end = q_.start;
  }
  void endChanged() {
    if (q_.end < q_.start) q_.start = q_.end;
  }
  void pickStart(ui::Control& from) {
    if (Calendar(q_.start)) startChanged();
    from.focus();
  }
  void pickEnd(ui::Control& to) {
    if (Calendar(q_.end)) endChanged();
    to.focus();
  }

  void search() {
    ui::WaitCursor busy;
    status_.clear();
    if (work_.file().records() > 0) {
      status_ = "Подготовка файла для записи ...";
      win_.flush();
    }
    status_ = "Расчет по документам -> 0";
    win_.flush();
    searched_ = q_;
    const long written = SearchDocuments(work_.file(), q_, [&](long rows) {
      status_ = "Расчет по документам -> " + displayText("n_8b", ValueKind::Number, std::to_string(rows));
      win_.flush();
    });
    if (written < 0)
      ui::message(" Не удалось записать найденные документы в рабочий файл !", "Ошибка",
                  ui::MessageIcon::Exclamation);
    const int64_t found = work_.file().records();
    win_.setTitle(found > 0 ? "Количество отобранных по запросу документов -> " +
                                  displayText("N_8b", ValueKind::Number, std::to_string(found))
                            : "Нет документов по запросу");
    ToggleFlag(reload_);
    status_.clear();
    list_.list().focus();
  }

  // A debt has no printed form.
  void printDocument() {
    const Byte type = found_.TYPE;
    if (type != Byte(FoundKind::Debt) && fetchDocument()) {
      switch (FoundKind(type)) {
        case FoundKind::PaymentOrder: startReport(PrintedForm::Plat, {.number = Plat().rec.NUMBER}); break;
        case FoundKind::Statement: startReport(PrintedForm::PD4, {.number = Bank().rec.NUMBER}); break;
        case FoundKind::CashOrder:
          if (Later().PrintCashOrder) Later().PrintCashOrder(Kass().rec.ACTIONX, Kass().rec.NUMBER, 0, 0);
          break;
        case FoundKind::Stock:
          startReport(PrintedForm::Nakl, {.number = Shet().rec.NUMBER, .variant = 1});
          break;
        case FoundKind::Debt: break;
      }
    }
    win_.display();
    list_.list().focus();
  }
  // The register of the rows left on the tab, over the period searched.
  void printRegister() {
    FoundDocumentsRegisterRequest asked{.tab = list_.sheet() ? list_.sheet()->selected() : 1,
                                        .snapshot = SnapshotWorkFile(FoundDocumentTable),
                                        .start = searched_.start,
                                        .end = searched_.end};
    if (!asked.snapshot.empty()) startThread([asked] { Report_Request(asked); }, kProcedureStack);
    list_.list().focus();
  }
  void viewDocument() {
    const Byte type = found_.TYPE;
    if (fetchDocument()) {
      switch (FoundKind(type)) {
        case FoundKind::PaymentOrder:
          ui::callProcedure([this] { Form_Plat(storageKind_); }, ui::request::View);
          break;
        case FoundKind::Statement: ui::callProcedure(Form_Bank, ui::request::View); break;
        case FoundKind::CashOrder: ui::callProcedure(Form_Kass, ui::request::View); break;
        case FoundKind::Debt: ui::callProcedure(Form_Fall, ui::request::View); break;
        case FoundKind::Stock:
          ui::callProcedure([this] { Form_Sclad(formArgument_); }, ui::request::View);
          break;
      }
    }
    list_.reload();
    list_.list().focus();
  }
  void viewClient() {
    if (!list_.empty()) {
      if (FetchByNumber(Clients(), found_.POTREB) == Status::Ok) {
        ui::callProcedure(Form_Client, ui::request::View);
        list_.reload();
      }
    }
    list_.list().focus();
  }

 private:
  // The current row's document, fetched by its kind's unique key; false
  // when it has been deleted meanwhile.
  bool fetchDocument() {
    if (list_.empty()) return false;
    switch (FoundKind(found_.TYPE)) {
      case FoundKind::PaymentOrder: return FetchByNumber(Plat(), found_.NUMBER) == Status::Ok;
      case FoundKind::Statement: return FetchByNumber(Bank(), found_.NUMBER) == Status::Ok;
      case FoundKind::CashOrder: return FetchByNumber(Kass(), found_.NUMBER) == Status::Ok;
      case FoundKind::Debt: return FetchByNumber(Fall(), found_.NUMBER) == Status::Ok;
      case FoundKind::Stock: return FetchByNumber(Shet(), found_.NUMBER) == Status::Ok;
    }
    return false;
  }
  static void startReport(PrintedForm form, const PrintedFormRequest& request) {
    const auto& reports = Later().reports;
    if (auto r = reports.find(form); r != reports.end()) StartPrintedForm(r->second, request);
  }

  ui::WindowController& win_;
  ui::BrowseListManager& list_;
  TableAccessBase& work_;
  const FoundDocumentRecord& found_;
  DocumentQuery& q_;
  DocumentQuery searched_;  // of the list shown: the register's period
  std::string& status_;
  Byte& reload_;
  Byte storageKind_;
  Long formArgument_ = 0;
};

}  // namespace

void Browse_Request(int storageKindAsked) {
  const int request = ui::takeRequest();
  Byte storageKind = Byte(storageKindAsked);
  const FreshWorkFile workFile;
  // The rows found, in the work file named for the window (closed before
  // it goes).
  FoundDocumentRecord w{};
  TableAccessBase work(FoundDocumentTable, &w);
  work.bindFileName(&WorkFileName);
  TableRelationsBase workRelations(work);
  RelationsOpen bankOpen(Bank().relations());
  TableOpen workOpen(work);
  auto& clients = Clients();
  auto& own = Clients2();
  auto& vid = Vid();
  auto& tovar = Tovar();
  TableOpen plat(Plat()), shet(Shet()), kass(Kass()), spisok(Spisok()), setUp(SetUp()), fall(Fall());
  TableOpen clientsOpen(clients), ownOpen(own), vidOpen(vid), tovarOpen(tovar);
  LoadSetUp();

  DocumentQuery q;
  q.start = PeriodStartDate(SetUp().rec.PERIOD);
  q.end = GetWorkDate();
  q.enterprise = SetUp().rec.PAY;
  std::string status;
  Byte reload = 0;

  ui::WindowController win(
      "Запрос на поиск документов",
      {.procedure = "Browse_Request", .icon = "system-search", .help = kHelp, .minSize = {0, 142}});
  // The criteria in short lines, the posting state beside them: in one line
  // or under one another they would not fit the frame of a small screen.
  auto& query = win.group(" &Запрос ", {.name = "?GROUP1"});
  auto& lines = query.row();
  auto& asked = lines.column();
  auto& period = asked.row();
  auto& fromHalf = period.row();
  auto& toHalf = period.row();
  const ui::PeriodControls dates =
      ui::periodFields(fromHalf, toHalf,
                       {.date = &q.start,
                        .prompt = "Период с",
                        .promptOptions = {.name = "?PROMPT1"},
                        .entry = {.name = "?LOC:DATE_S", .tip = "Дата начала периода", .width = 50},
                        .calendar = {.name = "?BCALEND1", .tip = "Календарь", .icon = "x-office-calendar"}},
                       {.date = &q.end,
                        .prompt = "по",
                        .promptOptions = {.name = "?PROMPT2"},
                        .entry = {.name = "?LOC:DATE_E", .tip = "Дата завершения периода", .width = 50},
                        .calendar = {.name = "?BCALEND2", .tip = "Календарь", .icon = "x-office-calendar"}});
  ui::Control& from = *dates.start;
  ui::Control& to = *dates.end;
  ui::Control& fromCalendar = *dates.startCalendar;
  ui::Control& toCalendar = *dates.endCalendar;
  period.stretch();

  auto& parties = asked.row();
  auto& useEnterprise = parties.check("Предприятие", &q.useEnterprise, {.name = "?LOC:FENTERPRISE"});
  own.clear();
  own.rec.HOME = 1;
  auto& enterprise = parties.dropList(
      &q.enterprise,
      ui::tableItems(own, {.key = CL2::BY_HOME, .fixed = 1, .text = CL2::PAY, .value = CL2::NOMER}),
      {.name = "?LOC:NENTERPRISE", .width = 150});
  auto& useClient = parties.check("Контрагент", &q.useClient, {.name = "?LOC:FCLIENT"});
  std::string clientName, goodsName;
  const DirectoryPicker client =
      PickerOver(win, parties, Directory::Counterparties, q.client, clientName, "?LOC:NCLIENT", 150, true);
  parties.stretch();

  auto& more = asked.row();
  auto& useKind = more.check("В/деятельности", &q.useKind, {.name = "?LOC:FPROJECT"});
  auto& kind = more.dropList(
      &q.kind, ui::tableItems(vid, {.key = VID::BY_PRIORITET, .text = VID::NAME, .value = VID::NUMBER}),
      {.name = "?LOC:NPROJECT", .width = 150});
  auto& useAmount = more.check("Сумма", &q.useAmount, {.name = "?LOC:FSUMMA"});
  auto& amountFromPrompt = more.prompt("&c", {.name = "?PROMPT5"});
  auto& amountFrom = more.entry(&q.amountFrom, "n17.2b", {.name = "?LOC:SUMMA_S", .width = 64});
  auto& amountToPrompt = more.prompt("п&о", {.name = "?PROMPT6"});
  auto& amountTo = more.entry(&q.amountTo, "n17.2b", {.name = "?LOC:SUMMA_E", .width = 64});
  more.stretch();

  auto& posting = lines.options("", &q.posting, {.name = "?LOC:FSPISANO"});
  posting.radio("Все", "1", {.name = "?LOC:FSPISANO:1"});
  posting.radio("Проведенные", "2", {.name = "?LOC:FSPISANO:2"});
  posting.radio("Непроведенные", "3", {.name = "?LOC:FSPISANO:3"});
  auto& last = asked.row();
  auto& useNumber = last.check("№", &q.useNumber, {.name = "?LOC:FNOMER"});
  auto& numberFromPrompt = last.prompt("&c", {.name = "?PROMPT3"});
  auto& numberFrom = last.entry(&q.numberFrom, "n_10b", {.name = "?LOC:NOMER_S", .width = 44});
  auto& numberToPrompt = last.prompt("п&о", {.name = "?PROMPT4"});
  auto& numberTo = last.entry(&q.numberTo, "n_10b", {.name = "?LOC:NOMER_E", .width = 44});
  auto& useGoods = last.check("Товар", &q.useGoods, {.name = "?LOC:FTOVAR"});
  const DirectoryPicker goods =
      PickerOver(win, last, Directory::Goods, q.goods, goodsName, "?LOC:NTOVAR", 180, true);
  last.stretch();

  const std::vector<KeyPart> byDate{{FND::DATEX}, {FND::NOMER}};
  const auto ofType = [&w](Byte type) { return [&w, type] { return w.TYPE == type; }; };
  const ui::Join client2{.table = &clients, .key = CLI::BY_NUMBER, .links = {FND::POTREB}};
  const ui::Join enterprise2{.table = &own, .key = CL2::BY_NUMBER, .links = {FND::PAY}};
  const ui::Join kind2{.table = &vid, .key = VID::BY_NUMBER, .links = {FND::VID}};
  ui::BrowseListManager list(
      win, work, &workRelations,
      {{.title = "№", .field = FND::NOMER, .picture = "n_10b", .width = 40, .align = ui::Align::Right},
       {.title = "Дата", .field = FND::DATEX, .picture = "D6.b", .width = 52},
       {.title = "Дн", .width = 14, .text = [&] { return WeekDayName(w.DATEX, 1); }},
       {.title = "Вид", .width = 40, .text = [&] { return std::string(FoundKindName(w.TYPE)); }},
       {.title = "Сумма", .field = FND::SUMMA, .picture = "n22.2b", .width = 70, .align = ui::Align::Right},
       {.title = "Контрагент", .field = CLI::PAY, .picture = "s100", .width = 140, .join = client2},
       {.title = "Предприятие", .field = CL2::PAY, .picture = "s100", .width = 140, .join = enterprise2},
       {.title = "Вид деятельности", .field = VID::NAME, .picture = "s80", .width = 100, .join = kind2},
       {.title = "Примечание", .field = FND::REMARK, .picture = "s100", .width = 160}},
      {{.tab = "&1 Все", .key = -1, .fields = byDate},
       {.tab = "&2 Платежки", .key = -1, .filter = ofType(1), .fields = byDate},
       {.tab = "&3 Выписки", .key = -1, .filter = ofType(2), .fields = byDate},
       {.tab = "&4 Касса", .key = -1, .filter = ofType(3), .fields = byDate},
       {.tab = "&5 Долги", .key = -1, .filter = ofType(4), .fields = byDate},
       {.tab = "&6 Склад", .key = -1, .filter = ofType(5), .fields = byDate}},
      {.name = "?BROWSE:1"});
  list.watch(&reload);
  list.onRow([&](ui::Row& row) { PaintWeekend(row, kDayColumn); });
  ui::ControlResizer resizer(win);
  ui::HeaderSorter sorter(list, {.key = "Browse_Request"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Request"});

  win.text(&status, "s60", {.name = "?LOC:INDICATORS"});
  auto& buttons = win.row();
  auto& search =
      buttons.button("Поиск", {.name = "?SEARCH", .tip = "Выполнить поиск \nдокументов", .icon = "go-next"});
  auto& print = buttons.button("Документ", {.name = "?PRINTDOC",
                                            .tip = "Подготовить документ\nк печати",
                                            .icon = "document-print",
                                            .disabled = true});
  auto& registry = buttons.button("Реестр", {.name = "?REGISTER",
                                             .tip = "Поготовить реестр\nнайденных по запросу\nдокументов",
                                             .icon = "document-print",
                                             .disabled = true});
  auto& view = buttons.button(
      "Документ",
      {.name = "?VIEW", .tip = "Просмотр текущего\nдокумента", .icon = "document-open", .disabled = true});
  auto& viewClient = buttons.button(
      "Контрагент", {.name = "?VIEWCLIENT", .icon = "x-office-address-book", .disabled = true});
  buttons.stretch();
  auto& remove = buttons.button("Удалить", {.name = "?DELETE", .icon = "delete"});
  win.helpButton(buttons, {.name = "?HELP", .tip = "See this window help"});
  list.updateButtons(nullptr, nullptr, &remove, {.viewOnly = request == ui::request::View});

  list.popupSeparator();
  list.popupItem("Поиск", search);
  list.popupSeparator();
  list.popupItem("Документ", view);
  list.popupItem("Контрагент", viewClient);
  list.popupSeparator();
  list.popupItem("Реестр", registry);
  list.popupSeparator();
  list.popupItem("Документ", print);
  list.afterReload([&] {
    for (ui::Control* c : {&print, &registry, &view, &viewClient}) c->enable(!list.empty());
  });

  SearchHandlers handlers(win, list, work, w, q, status, reload, storageKind);

  // Each criterion's controls show while its box is checked.
  const std::vector<Criterion> criteria{
      {&useNumber, &q.useNumber, {&numberFromPrompt, &numberFrom, &numberToPrompt, &numberTo}},
      {&useEnterprise, &q.useEnterprise, {&enterprise}},
      {&useClient, &q.useClient, {&client.name, &client.button}},
      {&useKind, &q.useKind, {&kind}},
      {&useAmount, &q.useAmount, {&amountFromPrompt, &amountFrom, &amountToPrompt, &amountTo}},
      {&useGoods, &q.useGoods, {&goods.name, &goods.button}}};
  showCriteria(criteria);
  for (const Criterion& c : criteria) win.onAccepted(*c.box, [&] { showCriteria(criteria); });

  win.onAccepted(from, [&] { handlers.startChanged(); });
  win.onAccepted(to, [&] { handlers.endChanged(); });
  win.onAccepted(fromCalendar, [&] { handlers.pickStart(from); });
  win.onAccepted(toCalendar, [&] { handlers.pickEnd(to); });
  win.onAccepted(search, [&] { handlers.search(); });
  win.onAccepted(print, [&] { handlers.printDocument(); });
  win.onAccepted(registry, [&] { handlers.printRegister(); });
  win.onAccepted(view, [&] { handlers.viewDocument(); });
  win.onAccepted(viewClient, [&] { handlers.viewClient(); });
  win.run();
  LastResponse = ui::response::Cancelled;
}
