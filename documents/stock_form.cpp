#include "documents/stock_form.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/work_date.h"
#include "directories/counterparty_list.h"
#include "directories/persons.h"
#include "directories/rates.h"
#include "documents/activity_kind_items.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/stock_lines.h"
#include "documents/help_pages.h"
#include "platform/store/walk_end.h"
#include "shell/calendar.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture_text.h"
#include "platform/store/view_reader.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/record_form.h"
#include "platform/ui/table_items.h"

namespace {

constexpr const char* kPersonTip =
    "Нажмите кнопку Plus или\nправую кнопку мыши для\nвызова списка ответственных лиц";
constexpr const char* kBlackList = " Операции по контрагенту запрещены - он в черном списке !";
// What the document date's calendar button drags onto the other dates.
constexpr const char* kMinusDate = "MinusDate";

// The lines of stored document `number` whose VAT rate has no bucket of
// the books, as " по ставке 5 % (строка № 3)"; empty when every rate has
// one or the lines cannot be read (the list told of that).
std::string unbucketedRates(Long number) {
  auto& spisok = Spisok();
  const SpisokRecord kept = spisok.rec;
  std::vector<std::string> rates, lines;
  ViewReader view(spisok.file());
  spisok.clear();
  spisok.rec.NUMBER = number;
  view.order(SPI::BY_NUMBER).range(1);
  if (view.open() == Status::Ok)
    while (view.next()) {
      const Decimal rate = spisok.rec.NDS;
      if (VatRateHasBucket(rate)) continue;
      const std::string text = pictured(rate == rate.truncated(0) ? "n-7" : "n-7.2", rate) + " %";
      if (std::find(rates.begin(), rates.end(), text) == rates.end()) rates.push_back(text);
      lines.push_back(std::to_string(spisok.rec.NPP));
    }
  spisok.rec = kept;
  if (rates.empty()) return {};
  auto joined = [](const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
    return out;
  };
  return (rates.size() == 1 ? " по ставке " : " по ставкам ") + joined(rates) +
         (lines.size() == 1 ? " (строка № " : " (строки № ") + joined(lines) + ")";
}

std::string titleOf(int request, const ShetRecord& d) {
  const bool issue = d.ACTIONX == 1;
  switch (request) {
    case ui::request::View:
      return std::string("Просмотр ") + (issue ? "расходного" : "приходного") + " документа";
    case ui::request::Insert:
      return std::string("Добавить ") + (issue ? "расходный" : "приходный") + " документ  (New)";
    default:
      return std::string("Изменить ") + (issue ? "расходный" : "приходный") + " документ  (№ " +
             pictured("N_7b", Decimal(d.NOMER)) + " от " + pictured("D6.b", d.DATEX) + " г.)";
  }
}

// A fresh document starts from the settings: both parties the own
// enterprise, its persons, texts and flags, and the current rate.
void freshDefaults(ShetRecord& d) {
  const SetUpRecord& set = SetUp().rec;
  d.PAY = d.POTREB = set.PAY;
  d.S1 = Decimal(0);
  d.L0 = set.L0;
  d.L1 = set.L1;
  d.L3 = set.L3;
  d.DOPOLN = set.DOPOLN;
  d.F_SALE = set.F_SALE;
  d.F_SF = set.F_SF;
  d.VID = set.VID;
  GetCursUE();
  d.KURS_UE = Decimal(Cuue().rec.KURS_UE);
  d.PROC_UE = Decimal(Cuue().rec.PROC_UE);
  d.CASSATION = set.CASSATION;
  d.NOMER_N = d.NOMER_F = d.NOMER;
}

// What every new document gets, a copy too.
void newDocumentDates(ShetRecord& d) {
  d.DATEX = GetWorkDate();
  d.YEAR = d.DATEX.year();
  d.DATE_N = d.DATE_F = d.DATEX;
  d.SPISANO = 0;
  d.SOPLATA = Decimal(0);
}

// The cards of both parties as the document names them; a missing one
// shows blank.
void fetchParties(const ShetRecord& d) {
  auto& own = Clients2();
  own.clear();
  own.rec.NOMER = d.PAY;
  own.file().fetchOrClear(CL2::BY_NUMBER);
  auto& other = Clients();
  other.clear();
  other.rec.NOMER = d.POTREB;
  other.file().fetchOrClear(CLI::BY_NUMBER);
}

// The counterparty list as a picker; true with the choice in the Clients
// buffer.
bool pickClient(int mode, const std::string& text) {
  return ui::callProcedure([&] { Browse_Client({.mode = mode, .text = text}); }, ui::request::Select) ==
         ui::response::Completed;
}

// The first tab: the document, its waybill and its invoice.
struct DocumentTab {
  ui::Control& numberField;
  ui::Control& dateField;
  ui::Control& calendar;
  ui::Control& kindList;
  ui::Control& cash;
  ui::Control& waybillNumber;
  ui::Control& waybillDate;
  ui::Control& numberWaybill;
  ui::Control& through;
  ui::Control& proxyNumber;
  ui::Control& proxyDate;
  ui::Control& numberProxy;
  ui::Control& invoiceNumber;
  ui::Control& invoiceDate;
  ui::Control& numberInvoice;
  ui::Control& paymentNumber;
  ui::Control& paymentDate;
};

DocumentTab declareDocumentTab(ui::Sheet& sheet, ShetRecord& d, const std::vector<ui::Item>& kinds,
                               Decimal& rate, ui::Picker noPickerWhenViewing) {
  auto& tab1 = sheet.tab("&1. Документ", {.name = "?TAB1", .tip = "Заголовок документа"});
  auto& doc = tab1.group(" Документ (Счет) ").grid();
  auto& numberLine = doc.line("№");
  auto& numberField = numberLine.entry(&d.NOMER, "n_9b", {.name = "?SHE:NOMER", .width = 50});
  numberLine.prompt("от");
  auto& dateField = numberLine.entry(
      &d.DATEX, "d6.b",
      {.name = "?SHE:DATEX", .tip = "Дата счета", .picker = noPickerWhenViewing, .width = 60});
  auto& calendar = numberLine.button(
      "", {.name = "?BCALEND1",
           .tip = "Календарь\nПеретащите кнопку на другую дату,\nчтобы поставить дату счета",
           .icon = "x-office-calendar",
           .dragId = kMinusDate});
  numberLine.stretch();
  auto& direction = doc.options("Операция:", &d.ACTIONX, {.name = "?SHE:ACTIONX"});
  direction.radio(" Расход ", "1", {.tip = "Расходный кассовый ордер"});
  direction.radio(" Приход ", "2", {.tip = "Приходный кассовый ордер"});
  doc.check("Возврат", &d.FLAGBACK, {.name = "?SHE:FLAGBACK"});
  auto& kindList = doc.dropList("Вид  деятельности", &d.VID, kinds, {.name = "?LOC:PNAME"});
  doc.field("&Число мест ....................................", &d.CH_MEST, "s40",
            {.name = "?SHE:CH_MEST", .tip = "Число мест (для счета)"});
  doc.field("Допо&лнение:", &d.DOPOLN, "s120", {.name = "?SHE:DOPOLN", .tip = "Дополнение (для счета)"});
  auto& cash = doc.check("Наличный расчет", &d.CASSATION, {.name = "?SHE:CASSATION"});
  doc.field("Примечание:", &d.REMARK, "s120", {.name = "?SHE:REMARK"});
  auto& rateLine = doc.line("&Курс УЕ:");
  rateLine.entry(&d.KURS_UE, "n-9.2b", {.name = "?SHE:KURS_UE", .width = 50});
  rateLine.entry(&d.PROC_UE, "n-8.2~ %~b", {.name = "?SHE:PROC_UE", .width = 50});
  rateLine.text(&rate, "n18.2~ руб.~", {.name = "?LOC:IKURS"});
  rateLine.stretch();

  auto& waybill = tab1.group(" Накладная (Акт) ").grid();
  auto& waybillLine = waybill.line("№");
  auto& waybillNumber =
      waybillLine.entry(&d.NOMER_N, "n_9b", {.name = "?SHE:NOMER_N", .tip = "Номер накладной", .width = 50});
  waybillLine.prompt("от");
  auto& waybillDate = waybillLine.entry(&d.DATE_N, "d6.b",
                                        {.name = "?SHE:DATE_N",
                                         .tip = "Дата накладной",
                                         .picker = noPickerWhenViewing,
                                         .width = 60,
                                         .dropIds = {kMinusDate}});
  auto& numberWaybill = waybillLine.button(
      "", {.name = "?CALCNNAKL", .tip = "Установить порядковой\nномер накладной", .icon = "go-next"});
  waybillLine.stretch();
  auto& through = waybill.field("&Через кого", &d.CH_KOGO, "s120",
                                {.name = "?SHE:CH_KOGO", .tip = kPersonTip, .picker = ui::Picker::Lookup});
  auto& proxyLine = waybill.line("До&веренность");
  auto& proxyNumber =
      proxyLine.entry(&d.DOV_N, "n_9b", {.name = "?SHE:DOV_N", .tip = "Номер доверенности", .width = 50});
  proxyLine.prompt("о&т");
  auto& proxyDate = proxyLine.entry(&d.DOV_D, "d6.b",
                                    {.name = "?SHE:DOV_D",
                                     .tip = "Дата доверенности",
                                     .picker = noPickerWhenViewing,
                                     .width = 60,
                                     .dropIds = {kMinusDate}});
  proxyLine.prompt("г.");
  auto& numberProxy = proxyLine.button(
      "", {.name = "?CALCNDOV", .tip = "Установить порядковой\nномер доверенности", .icon = "go-next"});
  proxyLine.stretch();
  waybill.field("&Основание", &d.OSNOVA, "s120", {.name = "?SHE:OSNOVA"});

  auto& invoice = tab1.group(" Счет - фактура ").grid();
  auto& invoiceLine = invoice.line("№");
  auto& invoiceNumber = invoiceLine.entry(
      &d.NOMER_F, "n_9b", {.name = "?SHE:NOMER_F", .tip = "Номер счета - фактуры", .width = 50});
  invoiceLine.prompt("от");
  auto& invoiceDate = invoiceLine.entry(&d.DATE_F, "d6.b",
                                        {.name = "?SHE:DATE_F",
                                         .tip = "Дата счета - фактуры",
                                         .picker = noPickerWhenViewing,
                                         .width = 60,
                                         .dropIds = {kMinusDate}});
  auto& numberInvoice = invoiceLine.button(
      "", {.name = "?CALCNSF", .tip = "Установить порядковой\nномер счета-фактуры", .icon = "go-next"});
  invoiceLine.stretch();
  auto& payment = invoice.line("&К п/р док. №");
  auto& paymentNumber =
      payment.entry(&d.DOC_N, "n_9b", {.name = "?SHE:DOC_N", .tip = "Номер документа", .width = 50});
  payment.prompt("от");
  auto& paymentDate = payment.entry(&d.DOC_D, "d6.b",
                                    {.name = "?SHE:DOC_D",
                                     .tip = "Дата документа",
                                     .picker = noPickerWhenViewing,
                                     .width = 60,
                                     .dropIds = {kMinusDate}});
  payment.stretch();
  auto& paidLine = invoice.line("Дата оплата счета - фактуры");
  paidLine.entry(&d.SFOPLATA, "d6.b", {.name = "?SHE:SFOPLATA", .width = 60});
  paidLine.stretch();
  invoice.check(d.ACTIONX == 2 ? "Входит в книгу покупок" : "Входит в книгу продаж/покупок", &d.F_SALE,
                {.name = "?SHE:F_SALE"});
  invoice.check("Входит в журнал учета счетов - фактур", &d.F_SF, {.name = "?SHE:F_SF"});
  tab1.stretch();
  return {numberField,   dateField,     calendar,      kindList,      cash,       waybillNumber,
          waybillDate,   numberWaybill, through,       proxyNumber,   proxyDate,  numberProxy,
          invoiceNumber, invoiceDate,   numberInvoice, paymentNumber, paymentDate};
}

// The second tab: the counterparty and the own enterprise.
struct PartiesTab {
  ui::Control& partnerNumber;
  ui::Control& pickPartner;
  ui::Control& responsible;
  ui::Control& ownNumber;
  ui::Control& pickOwn;
  ui::Control& head;
  ui::Control& accountant;
  ui::Control& storekeeper;
  ui::Control& defaults;
};

PartiesTab declarePartiesTab(ui::Sheet& sheet, ShetRecord& d, ClientsRecord& other, ClientsRecord& own,
                             const std::vector<ui::Item>& people) {
  auto& tab2 = sheet.tab("&2. Предприятие и контрагент",
                         {.name = "?TAB2", .tip = "Реквизиты поставщика и получателя"});
  auto& partner = tab2.group(" Контрагент ").grid();
  auto& partnerLine = partner.line("");
  auto& partnerNumber = partnerLine.entry(&d.POTREB, "n10", {.name = "?SHE:POTREB", .width = 45});
  auto& pickPartner = partnerLine.button("", {.name = "?CALLLOOKUP",
                                              .tip = "Вызвать список контрагентов\nдля выбора",
                                              .icon = "x-office-address-book"});
  partnerLine.text(&other.PAY, "s250", {.name = "?CLI:PAY"});
  partnerLine.stretch();
  partner.value("Банк:", &other.BANK, "s120", {.name = "?CLI:BANK"});
  partner.value("Грузореквизиты:", &other.GRUZ, "s120", {.name = "?CLI:GRUZ"});
  auto& partnerCodes = partner.line("КПП:");
  partnerCodes.text(&other.KPP, "s30", {.name = "?CLI:KPP", .width = 80});
  partnerCodes.prompt("ИНН:");
  partnerCodes.text(&other.INN, "s30", {.name = "?CLI:INN", .width = 80});
  partnerCodes.stretch();
  partner.value("Адрес:", &other.ADRESS, "s120", {.name = "?CLI:ADRESS"});
  auto& responsible = partner.field("Ответственное лицо:", &d.L2S, "s40",
                                    {.name = "?SHE:L2S", .tip = kPersonTip, .picker = ui::Picker::Lookup});

  auto& enterprise = tab2.group(" Предприятие ").grid();
  auto& enterpriseLine = enterprise.line("");
  auto& ownNumber = enterpriseLine.entry(&d.PAY, "n10", {.name = "?SHE:PAY", .width = 45});
  auto& pickOwn = enterpriseLine.button("", {.name = "?CALLLOOKUP:2",
                                             .tip = "Вызвать список контрагентов\nдля выбора",
                                             .icon = "x-office-address-book"});
  enterpriseLine.text(&own.PAY, "s250", {.name = "?CL2:PAY"});
  enterpriseLine.stretch();
  auto& ownCodes = enterprise.line("КПП:");
  ownCodes.text(&own.KPP, "s30", {.name = "?CL2:KPP", .width = 80});
  ownCodes.prompt("ИНН:");
  ownCodes.text(&own.INN, "s30", {.name = "?CL2:INN", .width = 80});
  ownCodes.stretch();
  enterprise.value("Банк:", &own.BANK, "s120", {.name = "?CL2:BANK"});
  enterprise.value("Грузореквизиты:", &own.GRUZ, "s120", {.name = "?CL2:GRUZ"});
  enterprise.value("Адрес:", &own.ADRESS, "s120", {.name = "?CL2:ADRESS"});
  auto& head = enterprise.dropList("Руководитель:", &d.L0, people, {.name = "?LOC:L0"});
  auto& accountant = enterprise.dropList("Гл. бухгалтер:", &d.L1, people, {.name = "?LOC:L1"});
  auto& storekeeper = enterprise.dropList("Кладовщик:", &d.L3, people, {.name = "?LOC:L3"});
  auto& defaultsRow = tab2.row();
  defaultsRow.stretch();
  auto& defaults = defaultsRow.button(
      "&Установить по умолчанию",
      {.name = "?BUTTON5", .tip = "Установить предприятие\nпо умолчанию из настройки\nпрограммы"});
  tab2.stretch();
  return {partnerNumber, pickPartner, responsible, ownNumber, pickOwn,
          head,          accountant,  storekeeper, defaults};
}

}  // namespace

void NextDocumentNumber(Byte kind, Long& number, Date date, Byte direction) {
  const char* question = kind == 1 ? "Установить порядковый номер накладной ?"
                         : kind == 2 ? "Установить порядковый номер счета-фактуры ?"
                                     : "Установить порядковый номер доверенности ?";
  if (!Ask(question)) return;
  auto& other = Shet2();
  TableFile& f = other.file();
  other.clear();
  other.rec.YEAR = date.year();
  other.rec.ACTIONX = direction;
  f.setOrder(SH2::BY_YEAR);
  f.setRange(2);
  Long highest = 0;
  Status read;
  while ((read = f.next()) == Status::Ok) {
    const ShetRecord& r = other.rec;
    if (r.SPISANO == 0 || (kind == 2 && r.F_SF == 0)) continue;
    const Long n = kind == 1 ? r.NOMER_N : kind == 2 ? r.NOMER_F : r.DOV_N;
    if (n > highest) highest = n;
  }
  f.clearRange();
  // The highest of part of them would give a number taken already.
  if (!walkEnded(f, read)) return;
  number = highest + 1;
}

namespace {

// The form of a stock document: its header on the first tab, the parties
// on the second, its lines on the third, and what the form's buttons, keys
// and dates dragged about do.
class StockForm {
 public:
  StockForm(ui::RecordForm& form, Long& priceKind);
  StockForm(const StockForm&) = delete;
  StockForm& operator=(const StockForm&) = delete;

  void run();

 private:
  void lockWhenViewing();
  void bindHandlers();

  void showRate();
  void focusFirst();
  void followChange();
  void takeYear() { d_.YEAR = d_.DATEX.year(); }
  void pickDate();
  void dropDate(ui::Control& field, Date& date, const Event& e);
  void clearNegativeNumbers();
  void proposeNumber(Byte kind, Long& number, const Date& date, ui::Control& field);
  void refuseBlacklisted();
  bool choosePartner();
  bool chooseOwn();
  void takeTypedParty(Long& field, bool own, ui::Control& entry);
  void takeDefaultEnterprise();
  template <class Field>
  void choosePerson(ui::Control& field, Field& text);
  bool maySave();

  ui::RecordForm& form_;
  ShetRecord& d_ = Shet().rec;
  ClientsRecord& other_ = Clients().rec;
  ClientsRecord& own_ = Clients2().rec;
  const bool viewing_;
  const bool inserting_;
  // The paid sum was counted in the direction the document opened with.
  const Byte openingDirection_ = d_.ACTIONX;
  const Decimal openingPaid_ = d_.SOPLATA;
  const Long number_ = d_.NUMBER;
  // The conventional unit's rate with its percent.
  Decimal rate_;

  ui::Sheet& sheet_;
  const DocumentTab doc_;
  const PartiesTab parties_;
  DocumentLines lines_;
  ui::ControlResizer resizer_;
};

StockForm::StockForm(ui::RecordForm& form, Long& priceKind)
    : form_(form),
      viewing_(form.viewing()),
      inserting_(form.inserting()),
      sheet_(form.sheet({}, {.name = "?SHEET1"})),
      doc_(declareDocumentTab(sheet_, d_, ActivityKindItems(), rate_,
                              viewing_ ? ui::Picker::None : ui::Picker::Auto)),
      parties_(declarePartiesTab(
          sheet_, d_, other_, own_,
          ui::tableItems(Liza(), {.key = LIZ::BY_NAME, .text = LIZ::NAME, .value = LIZ::NUMBER}))),
      lines_(form, sheet_.tab("&3. Содержание", {.name = "?TAB3", .tip = "Содержание документа"}), priceKind,
             viewing_),
      resizer_(form) {
  form_.setTitle(titleOf(form_.request(), d_));
  fetchParties(d_);
  showRate();
  form_.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  if (viewing_) lockWhenViewing();
  bindHandlers();
}

void StockForm::lockWhenViewing() {
  for (ui::Control* c : std::initializer_list<ui::Control*>{
           &doc_.calendar, &doc_.kindList, &doc_.cash, &doc_.numberWaybill, &doc_.numberProxy,
           &doc_.numberInvoice, &parties_.pickPartner, &parties_.responsible, &parties_.pickOwn,
           &parties_.head, &parties_.accountant, &parties_.storekeeper, &parties_.defaults})
    form_.lockWhenViewing(*c);
}

void StockForm::bindHandlers() {
  const DocumentTab& doc = doc_;
  const PartiesTab& parties = parties_;
  form_.onOpen([this] { focusFirst(); });
  form_.onIdle([this] { followChange(); });
  form_.onAccepted(doc.dateField, [this] { takeYear(); });
  form_.onAccepted(doc.calendar, [this] { pickDate(); });
  // The document's date dragged onto one of its other dates.
  const std::pair<ui::Control*, Date*> dropDates[] = {{&doc.waybillDate, &d_.DATE_N},
                                                      {&doc.proxyDate, &d_.DOV_D},
                                                      {&doc.invoiceDate, &d_.DATE_F},
                                                      {&doc.paymentDate, &d_.DOC_D}};
  for (const auto& [field, date] : dropDates)
    form_.onFieldEvent(*field, event::Drop,
                       [this, field, date](const Event& e) { dropDate(*field, *date, e); });
  for (ui::Control* c : {&doc.proxyNumber, &doc.paymentNumber})
    form_.onAccepted(*c, [this] { clearNegativeNumbers(); });
  form_.onAccepted(doc.numberWaybill,
                   [this] { proposeNumber(1, d_.NOMER_N, d_.DATE_N, doc_.waybillNumber); });
  form_.onAccepted(doc.numberInvoice,
                   [this] { proposeNumber(2, d_.NOMER_F, d_.DATE_F, doc_.invoiceNumber); });
  // The power of attorney is numbered within the document's year.
  form_.onAccepted(doc.numberProxy, [this] { proposeNumber(3, d_.DOV_N, d_.DATEX, doc_.proxyNumber); });
  form_.onAccepted(parties.pickPartner, [this] { choosePartner(); });
  form_.onAccepted(parties.pickOwn, [this] { chooseOwn(); });
  form_.onAccepted(parties.partnerNumber,
                   [this] { takeTypedParty(d_.POTREB, false, parties_.partnerNumber); });
  form_.onAccepted(parties.ownNumber, [this] { takeTypedParty(d_.PAY, true, parties_.ownNumber); });
  form_.onAccepted(parties.defaults, [this] { takeDefaultEnterprise(); });
  // The persons' list, opened at the name the field holds.
  form_.onFieldEvent(parties.responsible, event::AlertKey, [this](const Event& e) {
    if (!viewing_ && (e.param == key::KeypadPlus || e.param == key::MouseRight))
      choosePerson(parties_.responsible, d_.L2S);
  });
  form_.onFieldEvent(doc.through, event::AlertKey, [this](const Event& e) {
    if (!viewing_ && (e.param == key::KeypadPlus || e.param == key::MouseRight))
      choosePerson(doc_.through, d_.CH_KOGO);
  });
  form_.onSave([this] { return maySave(); });
}

// What the line commands wrote is not given up with the header: a new
// document cancelled goes with its lines, a change cancelled leaves the
// stored totals counted from the stored lines.
void StockForm::run() {
  const int response = form_.run();
  if (response == ui::response::Completed || viewing_) return;
  if (inserting_) RemoveDocumentWithLines(number_);
  else if (lines_.wrote()) RecountStoredTotals(number_);
}

void StockForm::showRate() {
  rate_ =
      (Decimal(d_.KURS_UE) * Decimal(d_.PROC_UE) * Decimal::fromUnits(1, 2) + Decimal(d_.KURS_UE)).rounded(2);
}

void StockForm::focusFirst() {
  if (viewing_) {
    sheet_.select(3);
    lines_.focus();
  } else {
    doc_.numberField.focus();
  }
}

// The cards of the parties and the rate follow every change.
void StockForm::followChange() {
  fetchParties(d_);
  showRate();
}

void StockForm::pickDate() {
  if (Calendar(d_.DATEX)) takeYear();
  doc_.dateField.focus();
}

void StockForm::dropDate(ui::Control& field, Date& date, const Event& e) {
  if (viewing_ || e.value != kMinusDate) return;
  date = d_.DATEX;
  field.focus();
}

void StockForm::clearNegativeNumbers() {
  if (d_.DOV_N < 0) d_.DOV_N = 0;
  if (d_.DOC_N < 0) d_.DOC_N = 0;
}

void StockForm::proposeNumber(Byte kind, Long& number, const Date& date, ui::Control& field) {
  NextDocumentNumber(kind, number, date, d_.ACTIONX);
  field.focus();
}

// A counterparty in the blacklist never stays on a document, however it
// came there.
void StockForm::refuseBlacklisted() {
  fetchParties(d_);
  if (d_.POTREB == 0 || other_.BLACKLIS == 0) return;
  Tell(kBlackList);
  d_.POTREB = 0;
  fetchParties(d_);
}

bool StockForm::choosePartner() {
  Clients().clear();
  other_.NOMER = d_.POTREB;
  const bool chosen = pickClient(2, "");
  if (chosen) {
    if (d_.L2S.isBlank()) d_.L2S = other_.L2.str();
    d_.POTREB = other_.NOMER;
  }
  refuseBlacklisted();
  LastResponse = ui::response::Cancelled;
  return chosen;
}

// The own enterprise, with its head and chief accountant.
bool StockForm::chooseOwn() {
  const std::string name = own_.PAY.str();
  Clients().clear();
  other_.PAY = name;
  other_.NOMER = d_.PAY;
  const bool chosen = pickClient(1, name);
  if (chosen) {
    d_.PAY = other_.NOMER;
    fetchParties(d_);
    d_.L0 = own_.L0;
    d_.L1 = own_.L1;
  }
  fetchParties(d_);
  LastResponse = ui::response::Cancelled;
  return chosen;
}

// A number typed in: a missing counterparty opens the list.
void StockForm::takeTypedParty(Long& field, bool own, ui::Control& entry) {
  if (field != 0) {
    auto& clients = Clients();
    clients.clear();
    clients.rec.NOMER = field;
    if (!clients.file().fetchOrClear(CLI::BY_NUMBER) && !(own ? chooseOwn() : choosePartner())) entry.focus();
  }
  if (!own) refuseBlacklisted();
  fetchParties(d_);
}

void StockForm::takeDefaultEnterprise() {
  if (!Ask(" Установить предприятие по умолчанию из настройки программы ?")) return;
  auto& enterprises = Clients2();
  if (FetchByNumber(enterprises, SetUp().rec.PAY) == Status::Ok) {
    d_.PAY = own_.NOMER;
    d_.L0 = own_.L0;
    d_.L1 = own_.L1;
  }
  fetchParties(d_);
  parties_.pickOwn.focus();
}

template <class Field>
void StockForm::choosePerson(ui::Control& field, Field& text) {
  auto& liza = Liza();
  liza.clear();
  liza.rec.NAME = std::string(utf8Left(text.str(), 40));
  if (ui::callProcedure(Browse_Liza, ui::request::Select) == ui::response::Completed)
    text = liza.rec.NAME.str();
  LastResponse = ui::response::Cancelled;
  field.focus();
}

bool StockForm::maySave() {
  if (auto o = TotalsOverflow(d_)) {
    Tell(OverflowText(*o));
    return false;
  }
  // A rate no column of the books takes is never left out of them unseen.
  const std::string unbucketed = unbucketedRates(d_.NUMBER);
  if (!unbucketed.empty() && !Ask((" НДС" + unbucketed +
                                   " не войдет ни в одну графу книги продаж и книги покупок, только в итог "
                                   "документа.|Сохранить документ ?")
                                      .c_str()))
    return false;
  takeYear();
  // The paid sum was counted in the other direction.
  d_.SOPLATA = d_.ACTIONX != openingDirection_ ? -openingPaid_ : openingPaid_;
  return true;
}

}  // namespace

void Form_Sclad(Long& priceKind, bool copy) {
  auto& shet = Shet();
  ShetRecord& d = shet.rec;
  ui::RecordForm form(shet, &shet.relations(),
                      {.procedure = "Form_Sclad",
                       .icon = "x-office-document",
                       .help = kStockHelp,
                       .dialog = true,
                       .focusHighlighter = true});
  // A posted document is only ever shown.
  if (d.SPISANO != 0 && !form.inserting()) {
    if (form.deleting()) Tell(" Нельзя удалять документ с проводкой по складу !");
    if (form.request() == ui::request::Change) Tell(" Нельзя изменять документ с проводкой по складу !");
    form.setRequest(ui::request::View);
  }
  RelationsOpen clientsOpen(Clients().relations());
  RelationsOpen ratesOpen(Cuue().relations());
  RelationsOpen shet2Open(Shet2().relations());
  RelationsOpen kindsOpen(VidPrice().relations());
  TableOpen shetOpen(shet), setupOpen(SetUp()), goodsOpen(Tovar()), packagingOpen(Packaging()),
      linesOpen(Spisok());
  if (form.deleting()) {
    form.run();
    return;
  }
  LoadSetUp();
  GetCursUE();
  if (form.inserting()) {
    if (!copy) freshDefaults(d);
    newDocumentDates(d);
  }
  StockForm(form, priceKind).run();
}
