#include "documents/bank_form.h"

#include <initializer_list>
#include <string>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/work_date.h"
#include "documents/activity_kind_items.h"
#include "documents/payment_document_form.h"
#include "documents/rules/exchange_format.h"
#include "documents/help_pages.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture_text.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/record_form.h"
#include "shell/calendar.h"

namespace {

constexpr const char* kBlacklisted = " Операции по контрагенту запрещены - он в черном списке !";

// The caption of the form's tab: the stock document the statement pays,
// while it exists.
std::string contentCaption(Long link) {
  if (link == 0) return "Содержание документа";
  auto& shet = Shet();
  if (FetchByNumber(shet, link) != Status::Ok) return "Содержание документа";
  const ShetRecord& s = shet.rec;
  return std::string("По ") + (s.ACTIONX == 1 ? "расходному" : "приходному") + " документу № " +
         pictured("N_5b", Decimal(s.NOMER)) + " от " + pictured("D6.b", s.DATEX) + " г. на сумму " +
         pictured("n_17.2~ руб.~b", s.S1);
}

}  // namespace

void Form_Bank() {
  auto& bank = Bank();
  BankRecord& b = bank.rec;
  ui::RecordForm form(bank, &bank.relations(),
                      {.procedure = "Form_Bank",
                       .icon = "mail-send-receive",
                       .help = kBankHelp,
                       .dialog = true,
                       .focusHighlighter = true});
  ShowPostedOnly(form, b.PROVODKA != 0);
  RelationsOpen clientsOpen(Clients().relations());
  TableOpen kindsOpen(Vid()), shetOpen(Shet());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  const bool viewing = form.viewing();
  if (form.inserting()) PrimeInsertedDocument(b, set, GetWorkDate());
  form.setTitles({.insert = "Добавить выписку ?  (New)",
                  .change = "Изменить выписку ?  (№ " + pictured("N_8b", Decimal(b.NOMER)) + " от " +
                            pictured("D6.b", b.DATEX) + " г.)",
                  .view = "Просмотр выписки"});
  DocumentParties parties(b.PAY, b.POTREB, {.blacklisted = kBlacklisted});
  parties.fetch();

  const auto picker = viewing ? ui::Picker::None : ui::Picker::Auto;
  auto& tab = form.sheet({}, {.name = "?SHEET"})
                  .tab(contentCaption(b.SHET), {.name = "?TAB1", .tip = "Поля платежного документа"});
  auto& g = tab.grid();
  auto& numberLine = g.line("№ документа:");
  auto& number = numberLine.entry(&b.NOMER, "n_9b",
                                  {.name = "?BAN:NOMER", .tip = "Номер платежного документа", .width = 50});
  numberLine.prompt("от");
  auto& date = numberLine.entry(
      &b.DATEX, "d6.b",
      {.name = "?BAN:DATEX", .tip = "Дата платежного документа", .picker = picker, .width = 60});
  auto& calendar =
      numberLine.button("", {.name = "?BCALEND1", .tip = "Календарь", .icon = "x-office-calendar"});
  numberLine.stretch();
  auto& direction = g.options("Операция:", &b.ACTIONX, {.name = "?BAN:ACTIONX"});
  auto& out = direction.radio(" Расход ", "1");
  auto& in = direction.radio(" Приход ", "2");
  auto& back = g.check("Возврат", &b.FLAGBACK, {.name = "?BAN:FLAGBACK"});
  auto& amount = g.field("&Сумма", &b.S1, "N-15.2b",
                         {.name = "?BAN:S1",
                          .tip = "Нажмите правую кнопку мыши \nдля вызова калькулятора",
                          .picker = picker,
                          .width = 80});
  auto& kind = g.dropList("В&ид  деятельности", &b.VID, ActivityKindItems(), {.name = "?LOC:PNAME"});

  ClientsRecord& other = Clients().rec;
  ClientsRecord& own = Clients2().rec;
  // A party's group: its name with the buttons that choose it, its
  // requisites read-only, and its number.
  auto partyGroup = [&](const char* caption, ClientsRecord& c, const char* prefix) -> ui::Grid& {
    auto& grid = tab.group(caption).grid();
    const std::string p = prefix;
    grid.value("", &c.PAY, "s250", {.name = "?" + p + ":PAY"});
    auto& taxes = grid.line("ИНН:");
    taxes.text(&c.INN, "s30", {.name = "?" + p + ":INN"});
    taxes.prompt("БИК:");
    taxes.text(&c.BIK1, "s20", {.name = "?" + p + ":BIK1"});
    taxes.stretch();
    grid.value("Банк", &c.BANK, "s120", {.name = "?" + p + ":BANK"});
    auto& accounts = grid.line("Счета");
    accounts.text(&c.COUNT1, "s30", {.name = "?" + p + ":COUNT1"});
    accounts.text(&c.COUNT2, "s30", {.name = "?" + p + ":COUNT2"});
    accounts.stretch();
    return grid;
  };
  auto& partner = partyGroup(" Контрагент ", other, "CLI");
  auto& partnerLine = partner.line("Номер:");
  auto& partnerNumber = partnerLine.entry(&b.POTREB, "n_8b", {.name = "?BAN:POTREB", .width = 45});
  auto& pickPartner = partnerLine.button("", {.name = "?CALLLOOKUP",
                                              .tip = "Вызвать список контрагентов\nдля выбора получателя",
                                              .icon = "x-office-address-book"});
  partnerLine.stretch();
  auto& enterprise = partyGroup(" Предприятие ", own, "CL2");
  auto& enterpriseLine = enterprise.line("Номер:");
  auto& ownNumber = enterpriseLine.entry(&b.PAY, "n_8b", {.name = "?BAN:PAY", .width = 45});
  auto& pickOwn = enterpriseLine.button("", {.name = "?CALLLOOKUP:3",
                                             .tip = "Вызвать список контрагентов\nдля выбора плательщика",
                                             .icon = "x-office-address-book"});
  auto& defaults =
      enterpriseLine.button("", {.name = "?BUTTON7",
                                 .tip = "Установить предприятие\nпо умолчанию из настройки\nпрограммы",
                                 .icon = "go-home"});
  enterpriseLine.stretch();

  auto& receipt = tab.group("Для платежа по квитанции ПД-4 ").grid();
  auto& payer = receipt.field("Плательщик:", &b.RS2, "s40", {.name = "?BAN:RS2"});
  auto& purpose = receipt.field("Наименование:", &b.NP, "s120", {.name = "?BAN:NP"});
  auto& account = receipt.field("Счет:", &b.RS1, "s40", {.name = "?BAN:RS1"});
  auto& remark = tab.grid().field("Примечание:", &b.REMARK, "s120", {.name = "?BAN:REMARK"});
  tab.stretch();
  form.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  ui::ControlResizer resizer(form);

  if (viewing) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&number, &date, &direction, &out, &in, &back,
                                                              &amount, &kind, &defaults})
      form.lockWhenViewing(*c);
    for (ui::Control* c : {&calendar, &pickPartner, &pickOwn}) c->hide();
    for (ui::Control* c : {&payer, &purpose, &account, &remark, &partnerNumber, &ownNumber}) c->setReadOnly();
  }

  // The parties' cards follow every change of their numbers.
  form.onIdle([&] { parties.fetch(); });
  form.onAccepted(calendar, [&] {
    if (!viewing) Calendar(b.DATEX);
    date.focus();
  });

  form.onAccepted(pickPartner, [&] {
    if (viewing) return;
    parties.choosePartner();
    pickPartner.focus();
  });
  form.onAccepted(pickOwn, [&] {
    if (!viewing) parties.chooseOwn();
  });
  form.onAccepted(defaults, [&] { parties.takeDefaultOwn(set.PAY); });
  form.onAccepted(partnerNumber, [&] {
    if (!viewing) parties.typed(false, partnerNumber);
  });
  form.onAccepted(ownNumber, [&] {
    if (!viewing) parties.typed(true, ownNumber);
  });

  // An amount beyond its field is never stored cut.
  auto amountFits = [&] {
    if (exchange::DecimalsFit(&b, BankTable)) return true;
    Tell(" Сумма документа не может превышать 9 999 999 999 999.99 руб. !");
    amount.focus();
    return false;
  };
  form.onAccepted(amount, [&] { amountFits(); });
  form.onSave([&] {
    if (!amountFits()) return false;
    b.YEAR = b.DATEX.year();
    return true;
  });
  form.run();
}
