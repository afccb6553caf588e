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

constexpr const char* kHelp = "BrowseSclad.htm";
constexpr const char* kPersonTip =
    "Нажмите кнопку Plus или\nправую кнопку мыши для\nвызова списка ответственных лиц";
constexpr const char* kBlackList = " Операции по контрагенту запрещены - он в черном списке !";
// What the document date's calendar button drags onto the other dates.
constexpr const char* kMinusDate = "MinusDate";

bool ask(const char* text) {
  return ui::message(text, "Вопрос", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                     ui::button::No) == ui::button::Yes;
}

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
bool pickClient(const std::string& mode, const std::string& text) {
  return ui::callProcedure([&] { Browse_Client({.p1 = mode, .p2 = text}); }, ui::request::Select) ==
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
  if (!ask(question)) return;
  auto& other = Shet2();
  TableFile& f = other.file();
  other.clear();
  other.rec.YEAR = date.year();
  other.rec.ACTIONX = direction;
  f.setOrder(SH2::BY_YEAR);
  f.setRange(2);
  Long highest = 0;
  while (f.next() == Status::Ok) {
    const ShetRecord& r = other.rec;
    if (r.SPISANO == 0 || (kind == 2 && r.F_SF == 0)) continue;
    const Long n = kind == 1 ? r.NOMER_N : kind == 2 ? r.NOMER_F : r.DOV_N;
    if (n > highest) highest = n;
  }
  f.clearRange();
  number = highest + 1;
}

void Form_Sclad(Long& priceKind, bool copy) {
  auto& shet = Shet();
  ShetRecord& d = shet.rec;
  ui::RecordForm form(shet, &shet.relations(),
                      {.procedure = "Form_Sclad",
                       .icon = "x-office-document",
                       .help = kHelp,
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
  const bool viewing = form.viewing();
  LoadSetUp();
  GetCursUE();
  if (form.inserting()) {
    if (!copy) freshDefaults(d);
    newDocumentDates(d);
  }
  const Byte openingDirection = d.ACTIONX;
  const Decimal openingPaid = d.SOPLATA;
  const Long number = d.NUMBER;
  const bool inserting = form.inserting();
  form.setTitle(titleOf(form.request(), d));
  fetchParties(d);
  Decimal rate;
  auto showRate = [&] {
    rate =
        (Decimal(d.KURS_UE) * Decimal(d.PROC_UE) * Decimal::fromUnits(1, 2) + Decimal(d.KURS_UE)).rounded(2);
  };
  showRate();

  const auto noPickerWhenViewing = viewing ? ui::Picker::None : ui::Picker::Auto;
  const std::vector<ui::Item> people =
      ui::tableItems(Liza(), {.key = LIZ::BY_NAME, .text = LIZ::NAME, .value = LIZ::NUMBER});
  const std::vector<ui::Item> kinds = ActivityKindItems();

  auto& sheet = form.sheet({}, {.name = "?SHEET1"});
  // ---- 1. The document ----
  const DocumentTab doc = declareDocumentTab(sheet, d, kinds, rate, noPickerWhenViewing);

  // ---- 2. The parties ----
  ClientsRecord& other = Clients().rec;
  ClientsRecord& own = Clients2().rec;
  const PartiesTab parties = declarePartiesTab(sheet, d, other, own, people);

  // ---- 3. The lines ----
  auto& tab3 = sheet.tab("&3. Содержание", {.name = "?TAB3", .tip = "Содержание документа"});
  DocumentLines lines(form, tab3, priceKind, viewing);

  auto buttons = form.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  (void)buttons;
  ui::ControlResizer resizer(form);

  if (viewing) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             &doc.calendar, &doc.kindList, &doc.cash, &doc.numberWaybill, &doc.numberProxy,
             &doc.numberInvoice, &parties.pickPartner, &parties.responsible, &parties.pickOwn, &parties.head,
             &parties.accountant, &parties.storekeeper, &parties.defaults})
      form.lockWhenViewing(*c);
  }

  form.onOpen([&] {
    if (viewing) {
      sheet.select(3);
      lines.focus();
    } else {
      doc.numberField.focus();
    }
  });
  // The cards of the parties and the rate follow every change.
  form.onIdle([&] {
    fetchParties(d);
    showRate();
  });
  form.onAccepted(doc.dateField, [&] { d.YEAR = d.DATEX.year(); });
  form.onAccepted(doc.calendar, [&] {
    if (Calendar(d.DATEX)) d.YEAR = d.DATEX.year();
    doc.dateField.focus();
  });
  // The document's date dragged onto one of its other dates.
  const std::pair<ui::Control*, Date*> dropDates[] = {{&doc.waybillDate, &d.DATE_N},
                                                      {&doc.proxyDate, &d.DOV_D},
                                                      {&doc.invoiceDate, &d.DATE_F},
                                                      {&doc.paymentDate, &d.DOC_D}};
  for (const auto& [field, date] : dropDates) {
    form.onFieldEvent(*field, event::Drop, [&, field, date](const Event& e) {
      if (viewing || e.value != kMinusDate) return;
      *date = d.DATEX;
      field->focus();
    });
  }
  for (ui::Control* c : {&doc.proxyNumber, &doc.paymentNumber}) {
    form.onAccepted(*c, [&] {
      if (d.DOV_N < 0) d.DOV_N = 0;
      if (d.DOC_N < 0) d.DOC_N = 0;
    });
  }
  form.onAccepted(doc.numberWaybill, [&] {
    NextDocumentNumber(1, d.NOMER_N, d.DATE_N, d.ACTIONX);
    doc.waybillNumber.focus();
  });
  form.onAccepted(doc.numberInvoice, [&] {
    NextDocumentNumber(2, d.NOMER_F, d.DATE_F, d.ACTIONX);
    doc.invoiceNumber.focus();
  });
  // The power of attorney is numbered within the document's year.
  form.onAccepted(doc.numberProxy, [&] {
    NextDocumentNumber(3, d.DOV_N, d.DATEX, d.ACTIONX);
    doc.proxyNumber.focus();
  });

  // A counterparty in the blacklist never stays on a document, however it
  // came there.
  auto refuseBlacklisted = [&] {
    fetchParties(d);
    if (d.POTREB == 0 || other.BLACKLIS == 0) return;
    Tell(kBlackList);
    d.POTREB = 0;
    fetchParties(d);
  };
  auto choosePartner = [&] {
    Clients().clear();
    other.NOMER = d.POTREB;
    const bool chosen = pickClient("2", "");
    if (chosen) {
      if (d.L2S.isBlank()) d.L2S = other.L2.str();
      d.POTREB = other.NOMER;
    }
    refuseBlacklisted();
    LastResponse = ui::response::Cancelled;
    return chosen;
  };
  auto chooseOwn = [&] {
    const std::string name = own.PAY.str();
    Clients().clear();
    other.PAY = name;
    other.NOMER = d.PAY;
    const bool chosen = pickClient("1", name);
    if (chosen) {
      d.PAY = other.NOMER;
      fetchParties(d);
      d.L0 = own.L0;
      d.L1 = own.L1;
    }
    fetchParties(d);
    LastResponse = ui::response::Cancelled;
    return chosen;
  };
  form.onAccepted(parties.pickPartner, [&] { choosePartner(); });
  form.onAccepted(parties.pickOwn, [&] { chooseOwn(); });
  // A number typed in: a missing counterparty opens the list.
  auto typedParty = [&](Long& field, bool own, ui::Control& entry) {
    if (field != 0) {
      auto& clients = Clients();
      clients.clear();
      clients.rec.NOMER = field;
      if (!clients.file().fetchOrClear(CLI::BY_NUMBER) && !(own ? chooseOwn() : choosePartner()))
        entry.focus();
    }
    if (!own) refuseBlacklisted();
    fetchParties(d);
  };
  form.onAccepted(parties.partnerNumber, [&] { typedParty(d.POTREB, false, parties.partnerNumber); });
  form.onAccepted(parties.ownNumber, [&] { typedParty(d.PAY, true, parties.ownNumber); });
  form.onAccepted(parties.defaults, [&] {
    if (!ask(" Установить предприятие по умолчанию из настройки программы ?")) return;
    auto& enterprises = Clients2();
    if (FetchByNumber(enterprises, SetUp().rec.PAY) == Status::Ok) {
      d.PAY = own.NOMER;
      d.L0 = own.L0;
      d.L1 = own.L1;
    }
    fetchParties(d);
    parties.pickOwn.focus();
  });

  // The persons' list, opened at the name the field holds.
  auto personPicker = [&](ui::Control& field, auto& text) {
    form.onFieldEvent(field, event::AlertKey, [&](const Event& e) {
      if (viewing || (e.param != key::KeypadPlus && e.param != key::MouseRight)) return;
      auto& liza = Liza();
      liza.clear();
      liza.rec.NAME = std::string(utf8Left(text.str(), 40));
      if (ui::callProcedure(Browse_Liza, ui::request::Select) == ui::response::Completed)
        text = liza.rec.NAME.str();
      LastResponse = ui::response::Cancelled;
      field.focus();
    });
  };
  personPicker(parties.responsible, d.L2S);
  personPicker(doc.through, d.CH_KOGO);

  form.onSave([&] {
    if (auto o = TotalsOverflow(d)) {
      Tell(OverflowText(*o));
      return false;
    }
    // A rate no column of the books takes is never left out of them unseen.
    const std::string unbucketed = unbucketedRates(d.NUMBER);
    if (!unbucketed.empty() && !ask((" НДС" + unbucketed +
                                     " не войдет ни в одну графу книги продаж и книги покупок, только в итог "
                                     "документа.|Сохранить документ ?")
                                        .c_str()))
      return false;
    d.YEAR = d.DATEX.year();
    // The paid sum was counted in the other direction.
    d.SOPLATA = d.ACTIONX != openingDirection ? -openingPaid : openingPaid;
    return true;
  });

  const int response = form.run();
  if (response == ui::response::Completed || viewing) return;
  // What the line commands wrote is not given up with the header.
  if (inserting) RemoveDocumentWithLines(number);
  else if (lines.wrote()) RecountStoredTotals(number);
}
