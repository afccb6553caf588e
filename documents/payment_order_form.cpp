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

bool ask(const std::string& text) {
  return ui::message(text, "Вопрос", ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                     ui::button::No) == ui::button::Yes;
}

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

}  // namespace

void Form_Plat(Byte kind) {
  auto& plat = Plat();
  PlatRecord& p = plat.rec;
  auto& clients = Clients();
  auto& own = Clients2();
  ClientsRecord& c = clients.rec;
  ClientsRecord& c2 = own.rec;
  ui::RecordForm form(plat, &plat.relations(),
                      {.procedure = "Form_Plat",
                       .icon = kIcon,
                       .help = "Browse_Plat.htm",
                       .dialog = true,
                       .focusHighlighter = true});
  // An order the bank has passed is history.
  ShowPostedOnly(form, bool(p.D_BANK), " Нельзя удалять документ с проводкой по банку !");
  TableOpen chemOpen(Chem()), kbkOpen(CodKBK()), setUpOpen(SetUp()), vidOpen(Vid());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  if (form.inserting()) PrimeNewOrder(p, set, GetWorkDate());
  const bool viewing = form.viewing();
  form.setTitles({.insert = "Добавить платежку ?  (New)",
                  .change = "Изменить платежку ?  (№ " +
                            std::string(stripBlanks(format(Decimal(p.NOMER), "n_8b"))) + " от " +
                            OrderDateText(p.DATEX) + " г.)",
                  .view = "Просмотр платежки"});

  Text<40> bankPassage = p.D_BANK ? "Выписка от " + OrderDateText(p.D_BANK) + " г." : "Нет выписки из банка";
  Dec<7, 2> rate = set.NDS.value();
  auto purposeLength = [&] { return Long(utf8Length(clipBlanks(p.NP.str()))); };
  Long length = purposeLength();
  TaxIndicators t = UnpackTaxIndicators(p.CODNU);
  auto packIndicators = [&] { PackTaxIndicators(t, p.CODNU); };

  DocumentParties parties(p.PAY, p.POTREB,
                          {.blacklisted = " Операции по клиенту запрещены - он в черном списке !"});
  parties.fetch();

  std::vector<ui::Control*> buttons;  // disabled while viewing
  auto button = [&](ui::Container& where, const char* text, ui::ControlOptions o) -> ui::Control& {
    auto& b = where.button(text, std::move(o));
    buttons.push_back(&b);
    return b;
  };
  auto plain = [](const char* name, int width = 0) {
    return ui::ControlOptions{.name = name, .picker = ui::Picker::None, .width = width};
  };

  auto& sheet = form.sheet({}, {.name = "?SHEET"});
  // ---- 1. the document ----
  auto& doc = sheet.tab("&1. Документ", {.tip = "Поля платежного документа"});
  auto& head = doc.row();
  head.prompt("&Номер");
  head.entry(&p.NOMER, "n_8b", plain("?PLA:NOMER", 40));
  head.prompt("от &даты");
  auto& dateEntry = head.entry(&p.DATEX, "d6.b", {.name = "?PLA:DATEX", .width = 60});
  auto& calendar = button(head, "", {.name = "?BCALEND1", .tip = "Календарь", .icon = "calendar"});
  head.stretch();
  head.text(&bankPassage, "s40", {.name = "?BANK_V", .font = {.bold = true}});

  auto& party = doc.group(" Контрагент ");
  auto& partyName = party.row();
  partyName.text(&c.PAY, "s250", {.name = "?CLI:PAY"});
  partyName.stretch();
  auto& recipientLookup = button(
      partyName, "",
      {.name = "?CALLLOOKUP", .tip = "Вызвать список контрагентов\nдля выбора получателя", .icon = "find"});
  auto& pg = party.grid();
  pg.value("Банк", &c.BANK, "s120", {.name = "?CLI:BANK"});
  auto& bik = pg.line("БИК");
  bik.text(&c.BIK1, "s20", {.name = "?CLI:BIK1"});
  bik.text(&c.BIK2, "s20", {.name = "?CLI:BIK2"});
  bik.stretch();
  auto& accounts = pg.line("Счета");
  accounts.text(&c.COUNT1, "s30", {.name = "?CLI:COUNT1"});
  accounts.text(&c.COUNT2, "s30", {.name = "?CLI:COUNT2"});
  accounts.stretch();
  auto& taxes = pg.line("ИНН");
  taxes.text(&c.INN, "s30", {.name = "?CLI:INN"});
  taxes.prompt("КПП");
  taxes.text(&c.KPP, "s30", {.name = "?CLI:KPP"});
  taxes.stretch();

  auto& g = doc.grid();
  auto& amountEntry = g.field("&Сумма", &p.S1, "n-22.2b", {.name = "?PLA:S1", .width = 90});
  g.dropList("В/деятельности", &p.VID, ActivityKindItems(), {.name = "?LOC:PNAME", .width = 200});
  auto& kindLine = g.line("Статус");
  kindLine.entry(&p.STATUS, "n02b", plain("?PLA:STATUS", 20));
  auto& noKind = kindLine.check("Без вида платежа", &p.NOCHEM,
                                {.name = "?PLA:NOCHEM", .tip = "Печатать / не печатать\nвид платежа"});
  kindLine.prompt("Вид платежа");
  auto& paymentKind = kindLine.dropList(
      &p.CHEM_VID, ui::tableItems(Chem(), {.key = CHE::BY_NAME, .text = CHE::NAME, .value = CHE::NUMBER}),
      {.name = "?LOC:CHEMNAME", .width = 90});
  kindLine.stretch();
  auto& terms = g.line("&Очередность");
  terms.entry(&p.QU1, "n2b", plain("?PLA:QU1", 20));
  terms.prompt("С&рок платежа");
  terms.entry(&p.SR1, "d6.b", {.name = "?PLA:SR1", .width = 60});
  terms.prompt("&Код");
  terms.entry(&p.CODPLAT, "s20", {.name = "?PLA:CODPLAT", .width = 70});
  terms.prompt("&Кол-во экземпляров");
  terms.entry(&p.KE, "n2b", plain("?PLA:KE", 20));
  terms.stretch();

  auto& purpose = doc.group(" Н&азначение платежа ");
  auto& purposeBox = purpose.textBox(&p.NP, {.name = "?PLA:NP", .height = 40});
  auto& purposeTools = purpose.row();
  purposeTools.text(&length, "n_5b", {.name = "?LOC:CR", .tip = "Знаков в назначении платежа (из 250)"});
  auto& clearPurpose =
      button(purposeTools, "",
             {.name = "?CLEARREMARK", .tip = "Очистить (удалить) поле\nназначения платежа", .icon = "clear"});
  purposeTools.stretch();
  auto& plusVat = button(purposeTools, "Добавить в т. ч. НДС от суммы:", {.name = "?PLUSNDS"});
  purposeTools.entry(&rate, "n_7.2~ %~", plain("?LOC:NDS", 45));

  auto& budget = doc.row();
  auto& kbkButton =
      button(budget, "",
             {.name = "?KBK", .tip = "Выбор кода бюджетной \nклассификации (КБК) из списка", .icon = "find"});
  // Each indicator under the number of its field on the printed order.
  auto indicator = [&](Use use, const char* picture, const char* name, const char* tip, int width,
                       bool lookup) -> ui::Control& {
    auto& slot = budget.column();
    slot.prompt(std::string("(") + (name + 6) + ")", {.align = ui::Align::Center});
    return slot.entry(
        use, picture,
        {.name = name, .tip = tip, .picker = lookup ? ui::Picker::Lookup : ui::Picker::None, .width = width});
  };
  std::vector<ui::Control*> indicators = {
      &indicator(&t.budgetCode, "s40", "?LOC:P104", "Показатель кода бюджетной\nклассификации (КБК)", 95,
                 true),
      &indicator(&t.okato, "s40", "?LOC:P105", "Значение кода ОКАТО \nмуниципального образования", 55, false),
      &indicator(&t.basis, "s10", "?LOC:P106", "Показатель основания \nплатежа (2 знака)", 22, true),
      &indicator(&t.period, "s20", "?LOC:P107", "Показатель налогового\nпериода (10 знаков)", 50, true),
      &indicator(&t.documentNumber, "s30", "?LOC:P108", "Показатель номера \nдокумента", 45, false),
      &indicator(&t.documentDate, "s20", "?LOC:P109", "Показатель даты \nдокумента (10 знаков)", 50, false),
      &indicator(&t.paymentType, "s10", "?LOC:P110", "Показатель типа\nплатежа (2 знака)", 22, true)};
  auto& taxButton =
      button(budget, "",
             {.name = "?BNK", .tip = "Формирование налоговых \nкодов и показателей", .icon = "calendar"});
  budget.stretch();
  doc.stretch();

  // ---- 2. the payer and the note ----
  auto& payer = sheet.tab("&2. Плательщик и примечание");
  auto& enterprise = payer.group(" Предприятие ");
  auto& ownName = enterprise.row();
  ownName.text(&c2.PAY, "s250", {.name = "?CL2:PAY"});
  ownName.stretch();
  auto& payerLookup = button(ownName, "",
                             {.name = "?CALLLOOKUP:3",
                              .tip = "Вызвать список контрагентов\nдля выбора плательщика",
                              .icon = "find"});
  auto& defaultPayer = button(ownName, "",
                              {.name = "?BUTTON7",
                               .tip = "Установить предприятие\nпо умолчанию из настройки\nпрограммы",
                               .icon = "go-home"});
  auto& og = enterprise.grid();
  og.value("Банк", &c2.BANK, "s120", {.name = "?CL2:BANK"});
  auto& ownBik = og.line("БИК");
  ownBik.text(&c2.BIK1, "s20", {.name = "?CL2:BIK1"});
  ownBik.text(&c2.BIK2, "s20", {.name = "?CL2:BIK2"});
  ownBik.stretch();
  auto& ownAccounts = og.line("Счета");
  ownAccounts.text(&c2.COUNT1, "s30", {.name = "?CL2:COUNT1"});
  ownAccounts.text(&c2.COUNT2, "s30", {.name = "?CL2:COUNT2"});
  ownAccounts.stretch();
  auto& ownTaxes = og.line("ИНН");
  ownTaxes.text(&c2.INN, "s30", {.name = "?CL2:INN"});
  ownTaxes.prompt("КПП");
  ownTaxes.text(&c2.KPP, "s30", {.name = "?CL2:KPP"});
  ownTaxes.stretch();
  og.value("Адрес", &c2.ADRESS, "s120", {.name = "?CL2:ADRESS"});
  og.value("Примечание:", &c2.REMARK, "s120", {.name = "?CL2:REMARK"});
  auto& pn = payer.grid();
  pn.field("Примечание", &p.REMARK, "s120", {.name = "?PLA:REMARK"});
  auto& numbers = pn.line("Получатель №");
  auto& recipientEntry = numbers.entry(&p.POTREB, "n_5b", plain("?PLA:POTREB", 40));
  numbers.prompt("Плательщик №");
  auto& payerEntry = numbers.entry(&p.PAY, "n_5b", plain("?PLA:PAY", 40));
  numbers.stretch();
  payer.stretch();

  form.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  for (ui::Control* b : buttons) form.lockWhenViewing(*b);
  noKind.enable(!viewing);
  paymentKind.show(p.NOCHEM == 0);

  // ---- the parties ----
  form.onAccepted(recipientLookup, [&] {
    parties.choosePartner();
    recipientLookup.focus();
  });
  form.onAccepted(payerLookup, [&] { parties.chooseOwn(); });
  form.onAccepted(defaultPayer, [&] { parties.takeDefaultOwn(set.PAY); });
  form.onAccepted(recipientEntry, [&] { parties.typed(false, recipientEntry); });
  form.onAccepted(payerEntry, [&] { parties.typed(true, payerEntry); });

  // ---- dates and amount ----
  form.onAccepted(calendar, [&] {
    auto pickDate = ui::datePicker();
    if (pickDate && pickDate(p.DATEX)) dateEntry.focus();
  });
  auto amountFits = [&] {
    if (AmountFitsOrder(p.S1.value())) return true;
    Tell(" Сумма документа не может превышать 99 999 999 999.99 руб. !");
    amountEntry.focus();
    return false;
  };
  form.onAccepted(amountEntry, [&] { amountFits(); });
  form.onAccepted(noKind, [&] { paymentKind.show(p.NOCHEM == 0); });

  // ---- the purpose ----
  form.onAccepted(purposeBox, [&] { length = purposeLength(); });
  form.onAccepted(clearPurpose, [&] {
    if (!ask(" Удалить назначение платежа ?")) return;
    p.NP = "";
    length = 0;
    purposeBox.focus();
  });
  form.onAccepted(plusVat, [&] {
    if (p.S1.isZero()) return Tell(" Для расчета НДС необходимо указать сумму документа !");
    const std::string sentence = VatSentence(p.S1.value(), rate.value(), set.FORMATS);
    if (!ask(" Добавить в назначение платежа строку:| " + sentence)) return;
    std::optional<std::string> joined = AppendToPurpose(p.NP.str(), sentence);
    if (!joined)
      return Tell(
          " Строка не помещается в назначение платежа (не более 250 знаков) !| Назначение платежа "
          "оставлено как было.");
    p.NP = *joined;
    length = purposeLength();
    purposeBox.focus();
  });

  // ---- the tax indicators ----
  auto chooseBudgetCode = [&] {
    auto& kbk = CodKBK();
    kbk.clear();
    kbk.rec.NUMBER = t.budgetCode.str();
    if (ui::callProcedure(
            [&] {
              Browse_KBK({std::to_string(kind), {}, {}});
            },
            ui::request::Select) == ui::response::Completed)
      t.budgetCode = kbk.rec.NUMBER.str();
    LastResponse = ui::response::Cancelled;
    indicators[0]->focus();
  };
  auto choosePeriod = [&] {
    std::string period = t.period.str();
    AskPNS(p.DATEX, 20, period);
    t.period = period;
    indicators[3]->focus();
  };
  auto lookupKey = [](const Event& e) { return e.param == key::KeypadPlus || e.param == key::MouseRight; };
  form.onAccepted(kbkButton, chooseBudgetCode);
  form.onAccepted(taxButton, choosePeriod);
  form.onFieldEvent(*indicators[0], event::AlertKey, [&](const Event& e) {
    if (!viewing && lookupKey(e)) chooseBudgetCode();
  });
  form.onFieldEvent(*indicators[2], event::AlertKey, [&](const Event& e) {
    if (viewing || !lookupKey(e)) return;
    if (auto code = chooseCode(kBases)) t.basis = *code;
    indicators[2]->focus();
  });
  form.onFieldEvent(*indicators[3], event::AlertKey, [&](const Event& e) {
    if (!viewing && lookupKey(e)) choosePeriod();
  });
  form.onFieldEvent(*indicators[6], event::AlertKey, [&](const Event& e) {
    if (viewing || !lookupKey(e)) return;
    if (auto code = chooseCode(kPaymentTypes)) t.paymentType = *code;
    indicators[6]->focus();
  });
  // Kept in the record as they change, so that leaving the form knows of them.
  form.onIdle(packIndicators);

  form.onSave([&] {
    if (!amountFits()) return false;
    p.YEAR = p.DATEX.year();
    packIndicators();
    return true;
  });
  form.run();
}
