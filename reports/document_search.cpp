#include "reports/document_search.h"

#include <cstdlib>
#include <limits>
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
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/messages.h"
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

// The fields of one payment table that a row and the criteria read.
struct Found {
  FoundKind kind;
  Long number, nomer;
  Date date;
  Long pay, potreb, vid;
  Decimal amount;
  bool posted;
  Byte action;
  std::string_view note;  // as stored (code page 1251), in the record just read
};

bool passes(const DocumentQuery& q, const Found& f) {
  if (q.useKind && f.vid != q.kind) return false;
  if (q.useEnterprise && f.pay != q.enterprise) return false;
  if (q.useClient && f.potreb != q.client) return false;
  if (q.useNumber && (f.nomer < q.numberFrom || f.nomer > q.numberTo)) return false;
  if (q.useAmount && (f.amount < q.amountFrom || f.amount > q.amountTo)) return false;
  if (q.posting == 2 && !f.posted) return false;
  if (q.posting == 3 && f.posted) return false;
  return true;
}

class RowWriter {
 public:
  RowWriter(TableFile& rows, const std::function<void(long)>& progress)
      : file_(rows), row_(*static_cast<FoundDocumentRecord*>(rows.record())), progress_(progress) {}

  void write(const Found& f) {
    row_ = FoundDocumentRecord{.TYPE = Byte(f.kind),
                               .NUMBER = f.number,
                               .NOMER = f.nomer,
                               .DATEX = f.date,
                               .PAY = f.pay,
                               .POTREB = f.potreb,
                               .VID = f.vid,
                               .SUMMA = f.amount,
                               .SPISANO = Byte(f.posted ? 1 : 0),
                               .ACTIONX = f.action};
    row_.REMARK.setBytes(f.note);
    // A row that could not be written ends the search: a list missing
    // documents must not pass for what the query found. Rows go several to
    // a statement.
    if (file_.queueAdd() != Status::Ok) {
      failed_ = true;
      return;
    }
    if (++rows_ % 100 == 0 && progress_) progress_(rows_);
  }
  // Writes the rows still queued.
  void finish() {
    if (!failed_ && file_.flushAdds() != Status::Ok) failed_ = true;
  }
  long rows() const { return rows_; }
  bool failed() const { return failed_; }

 private:
  TableFile& file_;
  FoundDocumentRecord& row_;
  const std::function<void(long)>& progress_;
  long rows_ = 0;
  bool failed_ = false;
};

// A file of the search read only in the fields a row and the criteria take,
// for as long as the search walks it: a document read whole costs several
// times the columns.
class FieldsRead {
 public:
  FieldsRead(TableFile& file, std::vector<int> fields) : file_(file) { file_.readFields(std::move(fields)); }
  ~FieldsRead() { file_.readFields({}); }
  FieldsRead(const FieldsRead&) = delete;
  FieldsRead& operator=(const FieldsRead&) = delete;

 private:
  TableFile& file_;
};

// Walks one payment table through its date key over the period.
template <class R>
void walkByDate(TableFile& file, R& r, int key, std::vector<int> fields, const DocumentQuery& q,
                RowWriter& out, const std::function<Found(const R&)>& found) {
  const FieldsRead only(file, std::move(fields));
  file.clearBuffer();
  r.DATEX = q.start;
  r.NOMER = std::numeric_limits<Long>::min();  // every document of the first day
  file.setOrder(key);
  file.positionAtBuffer();
  while (!out.failed() && file.next() == Status::Ok) {
    if (r.DATEX > q.end) break;
    const Found f = found(r);
    if (passes(q, f)) out.write(f);
  }
}

bool hasGoods(Long document, Long goods) {
  auto& lines = Spisok();
  SpisokRecord& s = lines.rec;
  TableFile& file = lines.file();
  file.clearBuffer();
  s.NUMBER = document;
  s.NPP = std::numeric_limits<decltype(s.NPP)>::min();
  file.setOrder(SPI::BY_NUMBER);
  file.positionAtBuffer();
  while (file.next() == Status::Ok && s.NUMBER == document)
    if (s.TOVAR != 0 && s.TOVAR == goods) return true;
  return false;
}

// Stock documents are numbered by year: walked by the years of the period,
// so that one filed under a year outside it is not found.
void walkStock(const DocumentQuery& q, RowWriter& out) {
  auto& shet = Shet();
  ShetRecord& s = shet.rec;
  TableFile& file = shet.file();
  const FieldsRead only(file, {SHE::NUMBER, SHE::NOMER, SHE::DATEX, SHE::YEAR, SHE::PAY, SHE::POTREB,
                               SHE::VID, SHE::S1, SHE::SPISANO, SHE::ACTIONX, SHE::OSNOVA});
  file.clearBuffer();
  s.YEAR = q.start.year();
  s.NOMER = std::numeric_limits<Long>::min();
  file.setOrder(SHE::BY_YEAR);
  file.positionAtBuffer();
  const int lastYear = q.end.year();
  while (!out.failed() && file.next() == Status::Ok) {
    if (s.YEAR > lastYear) break;
    if (s.DATEX < q.start || s.DATEX > q.end) continue;
    const Found f{FoundKind::Stock, s.NUMBER,       s.NOMER,   s.DATEX,         s.PAY, s.POTREB, s.VID,
                  s.S1.value(),     s.SPISANO != 0, s.ACTIONX, s.OSNOVA.bytes()};
    if (!passes(q, f)) continue;
    if (q.useGoods && (q.goods == 0 || !hasGoods(s.NUMBER, q.goods))) continue;
    out.write(f);
  }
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
  // Without one transaction for them all every row commits on its own, each
  // checked below: slower, never a row short.
  (void)work.stream();
  RowWriter out(work, progress);
  if (!q.useGoods) {
    auto& plat = Plat();
    walkByDate<PlatRecord>(
        plat.file(), plat.rec, PLA::BY_DATE,
        {PLA::NUMBER, PLA::NOMER, PLA::DATEX, PLA::PAY, PLA::POTREB, PLA::VID, PLA::S1, PLA::D_BANK, PLA::NP},
        q, out, [](const PlatRecord& p) {
          // An order is done once it has passed through the bank.
          return Found{
              FoundKind::PaymentOrder, p.NUMBER, p.NOMER,     p.DATEX, p.PAY, p.POTREB, p.VID, p.S1.value(),
              !p.D_BANK.isNull(),      1,        p.NP.bytes()};
        });
    auto& bank = Bank();
    walkByDate<BankRecord>(
        bank.file(), bank.rec, BAN::BY_DATE,
        {BAN::NUMBER, BAN::NOMER, BAN::DATEX, BAN::PAY, BAN::POTREB, BAN::VID, BAN::S1, BAN::PROVODKA,
         BAN::ACTIONX, BAN::REMARK},
        q, out, [](const BankRecord& b) {
          return Found{
              FoundKind::Statement, b.NUMBER,        b.NOMER,   b.DATEX,         b.PAY, b.POTREB, b.VID,
              b.S1.value(),         b.PROVODKA != 0, b.ACTIONX, b.REMARK.bytes()};
        });
    auto& kass = Kass();
    walkByDate<KassRecord>(
        kass.file(), kass.rec, KAS::BY_DATE,
        {KAS::NUMBER, KAS::NOMER, KAS::DATEX, KAS::PAY, KAS::POTREB, KAS::VID, KAS::SUMMA, KAS::SPISANO,
         KAS::ACTIONX, KAS::OSNOVA_1},
        q, out, [](const KassRecord& k) {
          return Found{
              FoundKind::CashOrder, k.NUMBER,       k.NOMER,   k.DATEX,           k.PAY, k.POTREB, k.VID,
              k.SUMMA.value(),      k.SPISANO != 0, k.ACTIONX, k.OSNOVA_1.bytes()};
        });
    auto& fall = Fall();
    walkByDate<FallRecord>(fall.file(), fall.rec, FAL::BY_DATE,
                           {FAL::NUMBER, FAL::NOMER, FAL::DATEX, FAL::PAY, FAL::POTREB, FAL::VID, FAL::S1,
                            FAL::PROVODKA, FAL::ACTIONX, FAL::REMARK},
                           q, out, [](const FallRecord& d) {
                             return Found{FoundKind::Debt, d.NUMBER,  d.NOMER,         d.DATEX,
                                          d.PAY,           d.POTREB,  d.VID,           d.S1.value(),
                                          d.PROVODKA != 0, d.ACTIONX, d.REMARK.bytes()};
                           });
  }
  walkStock(q, out);
  out.finish();
  if (work.flush() != Status::Ok || out.failed()) {
    qCWarning(logProgram, "Browse_Request: %s", work.errorText().c_str());
    work.dropAdds();
    // The caller says that the search failed; should the emptying fail too,
    // what the list shows stands under that message.
    (void)work.empty();
    return -1;
  }
  return out.rows();
}

void Browse_Request(const ThreadParams& params) {
  const int request = ui::takeRequest();
  Byte storageKind = Byte(std::atoi(params.p1.c_str()));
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
  DocumentQuery searched;  // of the list shown: the register's period
  q.start = PeriodStartDate(SetUp().rec.PERIOD);
  q.end = GetWorkDate();
  q.enterprise = SetUp().rec.PAY;
  std::string status;
  Byte reload = 0;
  Long formArgument = 0;

  ui::WindowController win(
      "Запрос на поиск документов",
      {.procedure = "Browse_Request", .icon = "system-search", .help = kHelp, .minSize = {0, 142}});
  // The criteria in short lines, the posting state beside them: in one line
  // or under one another they would not fit the frame of a small screen.
  auto& query = win.group(" &Запрос ", {.name = "?GROUP1"});
  auto& lines = query.row();
  auto& asked = lines.column();
  // Tab goes from the start to the end and only then to the calendars, each
  // calendar beside its date (declared in that order, each into its half).
  auto& period = asked.row();
  auto& fromHalf = period.row();
  auto& toHalf = period.row();
  fromHalf.prompt("Период с", {.name = "?PROMPT1"});
  auto& from =
      fromHalf.entry(&q.start, "d6.b", {.name = "?LOC:DATE_S", .tip = "Дата начала периода", .width = 50});
  toHalf.prompt("по", {.name = "?PROMPT2"});
  auto& to =
      toHalf.entry(&q.end, "d6.b", {.name = "?LOC:DATE_E", .tip = "Дата завершения периода", .width = 50});
  auto& fromCalendar =
      fromHalf.button("", {.name = "?BCALEND1", .tip = "Календарь", .icon = "x-office-calendar"});
  auto& toCalendar =
      toHalf.button("", {.name = "?BCALEND2", .tip = "Календарь", .icon = "x-office-calendar"});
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

  // Each criterion's controls show while its box is checked.
  struct Criterion {
    ui::Control* box;
    const Byte* on;
    std::vector<ui::Control*> controls;
  };
  const std::vector<Criterion> criteria{
      {&useNumber, &q.useNumber, {&numberFromPrompt, &numberFrom, &numberToPrompt, &numberTo}},
      {&useEnterprise, &q.useEnterprise, {&enterprise}},
      {&useClient, &q.useClient, {&client.name, &client.button}},
      {&useKind, &q.useKind, {&kind}},
      {&useAmount, &q.useAmount, {&amountFromPrompt, &amountFrom, &amountToPrompt, &amountTo}},
      {&useGoods, &q.useGoods, {&goods.name, &goods.button}}};
  const auto showCriteria = [&] {
    for (const Criterion& c : criteria)
      for (ui::Control* control : c.controls) control->show(*c.on != 0);
  };
  showCriteria();
  for (const Criterion& c : criteria) win.onAccepted(*c.box, showCriteria);

  // A start after the end is pulled back to it, an end before the start up.
  const auto startChanged = [&] {
    if (q.start > q.end) q.start = q.end;
  };
  const auto endChanged = [&] {
    if (q.end < q.start) q.end = q.start;
  };
  win.onAccepted(from, startChanged);
  win.onAccepted(to, endChanged);
  win.onAccepted(fromCalendar, [&] {
    if (Calendar(q.start)) startChanged();
    from.focus();
  });
  win.onAccepted(toCalendar, [&] {
    if (Calendar(q.end)) endChanged();
    to.focus();
  });

  win.onAccepted(search, [&] {
    ui::WaitCursor busy;
    status.clear();
    if (work.file().records() > 0) {
      status = "Подготовка файла для записи ...";
      win.flush();
    }
    status = "Расчет по документам -> 0";
    win.flush();
    searched = q;
    const long written = SearchDocuments(work.file(), q, [&](long rows) {
      status = "Расчет по документам -> " + displayText("n_8b", ValueKind::Number, std::to_string(rows));
      win.flush();
    });
    if (written < 0)
      ui::message(" Не удалось записать найденные документы в рабочий файл !", "Ошибка",
                  ui::MessageIcon::Exclamation);
    const int64_t found = work.file().records();
    win.setTitle(found > 0 ? "Количество отобранных по запросу документов -> " +
                                 displayText("N_8b", ValueKind::Number, std::to_string(found))
                           : "Нет документов по запросу");
    ToggleFlag(reload);
    status.clear();
    list.list().focus();
  });

  // The current row's document, fetched by its kind's unique key; false
  // when it has been deleted meanwhile.
  const auto fetchDocument = [&]() -> bool {
    if (list.empty()) return false;
    switch (FoundKind(w.TYPE)) {
      case FoundKind::PaymentOrder: return FetchByNumber(Plat(), w.NUMBER) == Status::Ok;
      case FoundKind::Statement: return FetchByNumber(Bank(), w.NUMBER) == Status::Ok;
      case FoundKind::CashOrder: return FetchByNumber(Kass(), w.NUMBER) == Status::Ok;
      case FoundKind::Debt: return FetchByNumber(Fall(), w.NUMBER) == Status::Ok;
      case FoundKind::Stock: return FetchByNumber(Shet(), w.NUMBER) == Status::Ok;
    }
    return false;
  };
  const auto startReport = [](PrintedForm form, std::string p1, std::string p2 = {}, std::string p3 = {}) {
    const auto& reports = Later().reports;
    if (auto r = reports.find(form); r != reports.end()) startThread(r->second, kProcedureStack, p1, p2, p3);
  };
  win.onAccepted(print, [&] {
    const Byte type = w.TYPE;
    if (type != Byte(FoundKind::Debt) && fetchDocument()) {
      switch (FoundKind(type)) {
        case FoundKind::PaymentOrder:
          startReport(PrintedForm::Plat, std::to_string(Plat().rec.NUMBER), "");
          break;
        case FoundKind::Statement: startReport(PrintedForm::PD4, std::to_string(Bank().rec.NUMBER)); break;
        case FoundKind::CashOrder:
          if (Later().PrintCashOrder) Later().PrintCashOrder(Kass().rec.ACTIONX, Kass().rec.NUMBER, 0, 0);
          break;
        case FoundKind::Stock:
          startReport(PrintedForm::Nakl, std::to_string(Shet().rec.NUMBER), "1", "0");
          break;
        case FoundKind::Debt: break;
      }
    }
    win.display();
    list.list().focus();
  });
  win.onAccepted(registry, [&] {
    const std::string tab = std::to_string(list.sheet() ? list.sheet()->selected() : 1);
    const auto day = [](Date d) {
      std::string text = std::to_string(d.number());
      text.resize(10, ' ');
      return text;
    };
    const std::string snapshot = SnapshotWorkFile(FoundDocumentTable);
    if (!snapshot.empty())
      startThread(Report_Request, kProcedureStack, tab, snapshot, day(searched.start) + day(searched.end));
    list.list().focus();
  });
  win.onAccepted(view, [&] {
    const Byte type = w.TYPE;
    if (fetchDocument()) {
      switch (FoundKind(type)) {
        case FoundKind::PaymentOrder:
          ui::callProcedure([&] { Form_Plat(storageKind); }, ui::request::View);
          break;
        case FoundKind::Statement: ui::callProcedure(Form_Bank, ui::request::View); break;
        case FoundKind::CashOrder: ui::callProcedure(Form_Kass, ui::request::View); break;
        case FoundKind::Debt: ui::callProcedure(Form_Fall, ui::request::View); break;
        case FoundKind::Stock: ui::callProcedure([&] { Form_Sclad(formArgument); }, ui::request::View); break;
      }
    }
    list.reload();
    list.list().focus();
  });
  win.onAccepted(viewClient, [&] {
    if (!list.empty()) {
      if (FetchByNumber(clients, w.POTREB) == Status::Ok) {
        ui::callProcedure(Form_Client, ui::request::View);
        list.reload();
      }
    }
    list.list().focus();
  });
  win.run();
  LastResponse = ui::response::Cancelled;
}
