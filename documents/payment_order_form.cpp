#include "documents/payment_order_form.h"

#include <optional>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/work_date.h"
#include "directories/budget_codes.h"
#include "documents/activity_kind_items.h"
#include "documents/payment_document_form.h"
#include "documents/rules/payment_order_rules.h"
#include "documents/tax_period.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/ui/events.h"
#include "platform/ui/hooks.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "platform/ui/record_form.h"
#include "platform/ui/table_items.h"

namespace {

constexpr const char* kIcon = "document-send";

// The code chosen from a popup of "code - meaning" items, the last of which
// cancels; nothing when it was cancelled.
struct CodeItem {
  const char* code;
  const char* text;
};

const CodeItem kBases[] = {
    {"ТП", "ТП - платежи текущего года"},
    {"ЗД", "ЗД - добровольное погашение задолженности по истекшим периодам"},
    {"ТР", "ТР - погашение задолженности по требованию от налогового органа"},
    {"РС", "РС - погашение рассроченной задолженности"},
    {"ОТ", "ОТ - погашение отсроченной задолженности"},
    {"РТ", "РТ - погашение реструктурируемой задолженности"},
    {"ВУ", "ВУ - погашение отсроченной задолженности с введением ВУ"},
    {"ПР", "ПР - погашение задолженности, приостановленной к взысканию"},
    {"АП", "АП - погашение задолженности по акту проверки"},
    {"АР", "АР - погашение задолженности по исполнительному документу"},
    {"0", "0   - на усмотрение налоговых органов"},
};
const CodeItem kPaymentTypes[] = {
    {"НС", "НС - уплата налога или сбора"},
    {"АВ", "АВ - уплата аванса или предоплата (в т.ч. декадные платежи)"},
    {"ПЕ", "ПЕ - уплата пени"},
    {"ПЦ", "ПЦ - уплата процентов"},
    {"СА", "СА - налоговые санкции, установленные Налоговым кодексом РФ"},
    {"АШ", "АШ - административные штрафы"},
    {"ИШ", "ИШ - иные штрафы, установленные законодательством"},
    {"0", "0   - на усмотрение налоговых органов"},
};

// The last item but one (the code left to the tax office) stands between
// separators, the cancel item after them.
template <size_t N>
std::optional<std::string> chooseCode(const CodeItem (&items)[N]) {
  std::string menu;
  for (size_t i = 0; i < N; ++i) {
    if (i == N - 1) menu += "-|";
    menu += std::string("[select]") + items[i].text + "|";
  }
  menu += "-|[cancel]&Отменить";
  const int chosen = ui::popup(menu);
  if (chosen < 1 || chosen > int(N)) return std::nullopt;
  return items[chosen - 1].code;
}

// The keypad plus or the right mouse button on a field with a list of its
// values.
bool lookupKey(const Event& e) { return e.param == key::KeypadPlus || e.param == key::MouseRight; }

ui::ControlOptions plain(const char* name, int width = 0) {
  return ui::ControlOptions{.name = name, .picker = ui::Picker::None, .width = width};
}

// The order in the Plat buffer in its form: the document with its
// counterparty, purpose and tax indicators, then the payer and the note;
// what its buttons and lookup keys do. Its tables are open, the settings
// loaded and a new order primed before it is made.
class PaymentOrderForm {
 public:
  PaymentOrderForm(ui::RecordForm& form, Byte kind);
  void run() { form_.run(); }

 private:
  // The tax indicators by their place on the tab.
  enum Indicator { kBudgetCode, kOkato, kBasis, kPeriod, kDocumentNumber, kDocumentDate, kPaymentType };

  void declareDocument(ui::Sheet& sheet);
  void declareIndicators(ui::Container& doc);
  void declarePayer(ui::Sheet& sheet);
  // A button disabled while viewing.
  ui::Control& button(ui::Container& where, const char* text, ui::ControlOptions o);
  // Chooses the value of `field` by its lookup key, unless viewing.
  void lookupOn(ui::Control& field, void (PaymentOrderForm::*choose)());

  Long purposeLength() const { return Long(utf8Length(clipBlanks(p_.NP.str()))); }
  void chooseRecipient();
  void pickDate();
  bool amountFits();
  void clearPurpose();
  void addVatToPurpose();
  void chooseBudgetCode();
  void choosePeriod();
  void chooseBasis();
  void choosePaymentType();
  // Kept in the record as they change, so that leaving the form knows of them.
  void packIndicators() { PackTaxIndicators(t_, p_.CODNU); }
  bool save();

  ui::RecordForm& form_;
  const Byte kind_;  // the storage kind the budget codes' list is opened with
  PlatRecord& p_ = Plat().rec;
  ClientsRecord& c_ = Clients().rec;
  ClientsRecord& c2_ = Clients2().rec;
  const SetUpRecord& set_ = SetUp().rec;
  const bool viewing_ = form_.viewing();
  Text<40> bankPassage_ =
      p_.D_BANK ? "Выписка от " + OrderDateText(p_.D_BANK) + " г." : "Нет выписки из банка";
  Dec<7, 2> rate_ = set_.NDS.value();
  Long length_ = purposeLength();
  TaxIndicators t_ = UnpackTaxIndicators(p_.CODNU);
  DocumentParties parties_{
      p_.PAY, p_.POTREB, {.blacklisted = " Операции по клиенту запрещены - он в черном списке !"}};
  std::vector<ui::Control*> buttons_;  // disabled while viewing

  // The document.
  ui::Control* dateEntry_ = nullptr;
  ui::Control* calendar_ = nullptr;
  ui::Control* recipientLookup_ = nullptr;
  ui::Control* amountEntry_ = nullptr;
  ui::Control* noKind_ = nullptr;
  ui::DropList* paymentKind_ = nullptr;
  ui::Control* purposeBox_ = nullptr;
  ui::Control* clearPurpose_ = nullptr;
  ui::Control* plusVat_ = nullptr;
  ui::Control* kbkButton_ = nullptr;
  ui::Control* indicators_[7] = {};
  ui::Control* taxButton_ = nullptr;
  // The payer and the note.
  ui::Control* payerLookup_ = nullptr;
  ui::Control* defaultPayer_ = nullptr;
  ui::Control* recipientEntry_ = nullptr;
  ui::Control* payerEntry_ = nullptr;
};

PaymentOrderForm::PaymentOrderForm(ui::RecordForm& form, Byte kind) : form_(form), kind_(kind) {
  form_.setTitles({.insert = "Добавить платежку ?  (New)",
                   .change = "Изменить платежку ?  (№ " +
                             std::string(stripBlanks(format(Decimal(p_.NOMER), "n_8b"))) + " от " +
                             OrderDateText(p_.DATEX) + " г.)",
                   .view = "Просмотр платежки"});
  parties_.fetch();
  auto& sheet = form_.sheet({}, {.name = "?SHEET"});
  declareDocument(sheet);
  declarePayer(sheet);
  form_.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  for (ui::Control* b : buttons_) form_.lockWhenViewing(*b);
  noKind_->enable(!viewing_);
  paymentKind_->show(p_.NOCHEM == 0);

  // ---- the parties ----
  form_.onAccepted(*recipientLookup_, [this] { chooseRecipient(); });
  form_.onAccepted(*payerLookup_, [this] { parties_.chooseOwn(); });
  form_.onAccepted(*defaultPayer_, [this] { parties_.takeDefaultOwn(set_.PAY); });
  form_.onAccepted(*recipientEntry_, [this] { parties_.typed(false, *recipientEntry_); });
  form_.onAccepted(*payerEntry_, [this] { parties_.typed(true, *payerEntry_); });

  // ---- dates and amount ----
  form_.onAccepted(*calendar_, [this] { pickDate(); });
  form_.onAccepted(*amountEntry_, [this] { amountFits(); });
  form_.onAccepted(*noKind_, [this] { paymentKind_->show(p_.NOCHEM == 0); });

  // ---- the purpose ----
  form_.onAccepted(*purposeBox_, [this] { length_ = purposeLength(); });
  form_.onAccepted(*clearPurpose_, [this] { clearPurpose(); });
  form_.onAccepted(*plusVat_, [this] { addVatToPurpose(); });

  // ---- the tax indicators ----
  form_.onAccepted(*kbkButton_, [this] { chooseBudgetCode(); });
  form_.onAccepted(*taxButton_, [this] { choosePeriod(); });
  lookupOn(*indicators_[kBudgetCode], &PaymentOrderForm::chooseBudgetCode);
  lookupOn(*indicators_[kBasis], &PaymentOrderForm::chooseBasis);
  lookupOn(*indicators_[kPeriod], &PaymentOrderForm::choosePeriod);
  lookupOn(*indicators_[kPaymentType], &PaymentOrderForm::choosePaymentType);
  form_.onIdle([this] { packIndicators(); });

  form_.onSave([this] { return save(); });
}

ui::Control& PaymentOrderForm::button(ui::Container& where, const char* text, ui::ControlOptions o) {
  auto& b = where.button(text, std::move(o));
  buttons_.push_back(&b);
  return b;
}

void PaymentOrderForm::lookupOn(ui::Control& field, void (PaymentOrderForm::*choose)()) {
  form_.onFieldEvent(field, event::AlertKey, [this, choose](const Event& e) {
    if (!viewing_ && lookupKey(e)) (this->*choose)();
  });
}

void PaymentOrderForm::declareDocument(ui::Sheet& sheet) {
  auto& doc = sheet.tab("&1. Документ", {.tip = "Поля платежного документа"});
  auto& head = doc.row();
  head.prompt("&Номер");
  head.entry(&p_.NOMER, "n_8b", plain("?PLA:NOMER", 40));
  head.prompt("от &даты");
  dateEntry_ = &head.entry(&p_.DATEX, "d6.b", {.name = "?PLA:DATEX", .width = 60});
  calendar_ = &button(head, "", {.name = "?BCALEND1", .tip = "Календарь", .icon = "calendar"});
  head.stretch();
  head.text(&bankPassage_, "s40", {.name = "?BANK_V", .font = {.bold = true}});

  auto& party = doc.group(" Контрагент ");
  auto& partyName = party.row();
  partyName.text(&c_.PAY, "s250", {.name = "?CLI:PAY"});
  partyName.stretch();
  recipientLookup_ = &button(
      partyName, "",
      {.name = "?CALLLOOKUP", .tip = "Вызвать список контрагентов\nдля выбора получателя", .icon = "find"});
  auto& pg = party.grid();
  pg.value("Банк", &c_.BANK, "s120", {.name = "?CLI:BANK"});
  auto& bik = pg.line("БИК");
  bik.text(&c_.BIK1, "s20", {.name = "?CLI:BIK1"});
  bik.text(&c_.BIK2, "s20", {.name = "?CLI:BIK2"});
  bik.stretch();
  auto& accounts = pg.line("Счета");
  accounts.text(&c_.COUNT1, "s30", {.name = "?CLI:COUNT1"});
  accounts.text(&c_.COUNT2, "s30", {.name = "?CLI:COUNT2"});
  accounts.stretch();
  auto& taxes = pg.line("ИНН");
  taxes.text(&c_.INN, "s30", {.name = "?CLI:INN"});
  taxes.prompt("КПП");
  taxes.text(&c_.KPP, "s30", {.name = "?CLI:KPP"});
  taxes.stretch();

  auto& g = doc.grid();
  amountEntry_ = &g.field("&Сумма", &p_.S1, "n-22.2b", {.name = "?PLA:S1", .width = 90});
  g.dropList("В/деятельности", &p_.VID, ActivityKindItems(), {.name = "?LOC:PNAME", .width = 200});
  auto& kindLine = g.line("Статус");
  kindLine.entry(&p_.STATUS, "n02b", plain("?PLA:STATUS", 20));
  noKind_ = &kindLine.check("Без вида платежа", &p_.NOCHEM,
                            {.name = "?PLA:NOCHEM", .tip = "Печатать / не печатать\nвид платежа"});
  kindLine.prompt("Вид платежа");
  paymentKind_ = &kindLine.dropList(
      &p_.CHEM_VID, ui::tableItems(Chem(), {.key = CHE::BY_NAME, .text = CHE::NAME, .value = CHE::NUMBER}),
      {.name = "?LOC:CHEMNAME", .width = 90});
  kindLine.stretch();
  auto& terms = g.line("&Очередность");
  terms.entry(&p_.QU1, "n2b", plain("?PLA:QU1", 20));
  terms.prompt("С&рок платежа");
  terms.entry(&p_.SR1, "d6.b", {.name = "?PLA:SR1", .width = 60});
  terms.prompt("&Код");
  terms.entry(&p_.CODPLAT, "s20", {.name = "?PLA:CODPLAT", .width = 70});
  terms.prompt("&Кол-во экземпляров");
  terms.entry(&p_.KE, "n2b", plain("?PLA:KE", 20));
  terms.stretch();

  auto& purpose = doc.group(" Н&азначение платежа ");
  purposeBox_ = &purpose.textBox(&p_.NP, {.name = "?PLA:NP", .height = 40});
  auto& purposeTools = purpose.row();
  purposeTools.text(&length_, "n_5b", {.name = "?LOC:CR", .tip = "Знаков в назначении платежа (из 250)"});
  clearPurpose_ = &button(
      purposeTools, "",
      {.name = "?CLEARREMARK", .tip = "Очистить (удалить) поле\nназначения платежа", .icon = "clear"});
  purposeTools.stretch();
  plusVat_ = &button(purposeTools, "Добавить в т. ч. НДС от суммы:", {.name = "?PLUSNDS"});
  purposeTools.entry(&rate_, "n_7.2~ %~", plain("?LOC:NDS", 45));

  declareIndicators(doc);
  doc.stretch();
}

// Each indicator under the number of its field on the printed order.
void PaymentOrderForm::declareIndicators(ui::Container& doc) {
  auto& budget = doc.row();
  kbkButton_ = &button(
      budget, "",
      {.name = "?KBK", .tip = "Выбор кода бюджетной \nклассификации (КБК) из списка", .icon = "find"});
  auto indicator = [&](Use use, const char* picture, const char* name, const char* tip, int width,
                       bool lookup) {
    auto& slot = budget.column();
    slot.prompt(std::string("(") + (name + 6) + ")", {.align = ui::Align::Center});
    return &slot.entry(
        use, picture,
        {.name = name, .tip = tip, .picker = lookup ? ui::Picker::Lookup : ui::Picker::None, .width = width});
  };
  indicators_[kBudgetCode] = indicator(&t_.budgetCode, "s40", "?LOC:P104",
                                       "Показатель кода бюджетной\nклассификации (КБК)", 95, true);
  indicators_[kOkato] =
      indicator(&t_.okato, "s40", "?LOC:P105", "Значение кода ОКАТО \nмуниципального образования", 55, false);
  indicators_[kBasis] =
      indicator(&t_.basis, "s10", "?LOC:P106", "Показатель основания \nплатежа (2 знака)", 22, true);
  indicators_[kPeriod] =
      indicator(&t_.period, "s20", "?LOC:P107", "Показатель налогового\nпериода (10 знаков)", 50, true);
  indicators_[kDocumentNumber] =
      indicator(&t_.documentNumber, "s30", "?LOC:P108", "Показатель номера \nдокумента", 45, false);
  indicators_[kDocumentDate] =
      indicator(&t_.documentDate, "s20", "?LOC:P109", "Показатель даты \nдокумента (10 знаков)", 50, false);
  indicators_[kPaymentType] =
      indicator(&t_.paymentType, "s10", "?LOC:P110", "Показатель типа\nплатежа (2 знака)", 22, true);
  taxButton_ =
      &button(budget, "",
              {.name = "?BNK", .tip = "Формирование налоговых \nкодов и показателей", .icon = "calendar"});
  budget.stretch();
}

void PaymentOrderForm::declarePayer(ui::Sheet& sheet) {
  auto& payer = sheet.tab("&2. Плательщик и примечание");
  auto& enterprise = payer.group(" Предприятие ");
  auto& ownName = enterprise.row();
  ownName.text(&c2_.PAY, "s250", {.name = "?CL2:PAY"});
  ownName.stretch();
  payerLookup_ = &button(ownName, "",
                         {.name = "?CALLLOOKUP:3",
                          .tip = "Вызвать список контрагентов\nдля выбора плательщика",
                          .icon = "find"});
  defaultPayer_ = &button(ownName, "",
                          {.name = "?BUTTON7",
                           .tip = "Установить предприятие\nпо умолчанию из настройки\nпрограммы",
                           .icon = "go-home"});
  auto& og = enterprise.grid();
  og.value("Банк", &c2_.BANK, "s120", {.name = "?CL2:BANK"});
  auto& ownBik = og.line("БИК");
  ownBik.text(&c2_.BIK1, "s20", {.name = "?CL2:BIK1"});
  ownBik.text(&c2_.BIK2, "s20", {.name = "?CL2:BIK2"});
  ownBik.stretch();
  auto& ownAccounts = og.line("Счета");
  ownAccounts.text(&c2_.COUNT1, "s30", {.name = "?CL2:COUNT1"});
  ownAccounts.text(&c2_.COUNT2, "s30", {.name = "?CL2:COUNT2"});
  ownAccounts.stretch();
  auto& ownTaxes = og.line("ИНН");
  ownTaxes.text(&c2_.INN, "s30", {.name = "?CL2:INN"});
  ownTaxes.prompt("КПП");
  ownTaxes.text(&c2_.KPP, "s30", {.name = "?CL2:KPP"});
  ownTaxes.stretch();
  og.value("Адрес", &c2_.ADRESS, "s120", {.name = "?CL2:ADRESS"});
  og.value("Примечание:", &c2_.REMARK, "s120", {.name = "?CL2:REMARK"});
  auto& pn = payer.grid();
  pn.field("Примечание", &p_.REMARK, "s120", {.name = "?PLA:REMARK"});
  auto& numbers = pn.line("Получатель №");
  recipientEntry_ = &numbers.entry(&p_.POTREB, "n_5b", plain("?PLA:POTREB", 40));
  numbers.prompt("Плательщик №");
  payerEntry_ = &numbers.entry(&p_.PAY, "n_5b", plain("?PLA:PAY", 40));
  numbers.stretch();
  payer.stretch();
}

void PaymentOrderForm::chooseRecipient() {
  parties_.choosePartner();
  recipientLookup_->focus();
}

void PaymentOrderForm::pickDate() {
  auto pickDate = ui::datePicker();
  if (pickDate && pickDate(p_.DATEX)) dateEntry_->focus();
}

bool PaymentOrderForm::amountFits() {
  if (AmountFitsOrder(p_.S1.value())) return true;
  Tell(" Сумма документа не может превышать 99 999 999 999.99 руб. !");
  amountEntry_->focus();
  return false;
}

void PaymentOrderForm::clearPurpose() {
  if (!Ask(" Удалить назначение платежа ?")) return;
  p_.NP = "";
  length_ = 0;
  purposeBox_->focus();
}

// "В том числе НДС …" at the rate asked, on a line of its own; never cut
// to fit.
void PaymentOrderForm::addVatToPurpose() {
  if (p_.S1.isZero()) return Tell(" Для расчета НДС необходимо указать сумму документа !");
  const std::string sentence = VatSentence(p_.S1.value(), rate_.value(), set_.FORMATS);
  if (!Ask(" Добавить в назначение платежа строку:| " + sentence)) return;
  std::optional<std::string> joined = AppendToPurpose(p_.NP.str(), sentence);
  if (!joined)
    return Tell(
        " Строка не помещается в назначение платежа (не более 250 знаков) !| Назначение платежа "
        "оставлено как было.");
  p_.NP = *joined;
  length_ = purposeLength();
  purposeBox_->focus();
}

void PaymentOrderForm::chooseBudgetCode() {
  auto& kbk = CodKBK();
  kbk.clear();
  kbk.rec.NUMBER = t_.budgetCode.str();
  if (ui::callProcedure([this] { Browse_KBK(); }, ui::request::Select) == ui::response::Completed)
    t_.budgetCode = kbk.rec.NUMBER.str();
  LastResponse = ui::response::Cancelled;
  indicators_[kBudgetCode]->focus();
}

void PaymentOrderForm::choosePeriod() {
  std::string period = t_.period.str();
  AskPNS(p_.DATEX, 20, period);
  t_.period = period;
  indicators_[kPeriod]->focus();
}

void PaymentOrderForm::chooseBasis() {
  if (auto code = chooseCode(kBases)) t_.basis = *code;
  indicators_[kBasis]->focus();
}

void PaymentOrderForm::choosePaymentType() {
  if (auto code = chooseCode(kPaymentTypes)) t_.paymentType = *code;
  indicators_[kPaymentType]->focus();
}

// The year numbers the order; the indicators go into their field.
bool PaymentOrderForm::save() {
  if (!amountFits()) return false;
  p_.YEAR = p_.DATEX.year();
  packIndicators();
  return true;
}

}  // namespace

void Form_Plat(Byte kind) {
  auto& plat = Plat();
  ui::RecordForm form(plat, &plat.relations(),
                      {.procedure = "Form_Plat",
                       .icon = kIcon,
                       .help = "Browse_Plat.htm",
                       .dialog = true,
                       .focusHighlighter = true});
  // An order the bank has passed is history.
  ShowPostedOnly(form, bool(plat.rec.D_BANK), " Нельзя удалять документ с проводкой по банку !");
  TableOpen chemOpen(Chem()), kbkOpen(CodKBK()), setUpOpen(SetUp()), vidOpen(Vid());
  LoadSetUp();
  if (form.inserting()) PrimeNewOrder(plat.rec, SetUp().rec, GetWorkDate());
  PaymentOrderForm(form, kind).run();
}
