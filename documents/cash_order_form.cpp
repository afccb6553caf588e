#include "documents/cash_order_form.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/work_date.h"
#include "documents/activity_kind_items.h"
#include "documents/payment_document_form.h"
#include "documents/rules/payment_order_rules.h"
#include "documents/rules/payment_vat.h"
#include "documents/help_pages.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/runtime/picture_text.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/messages.h"
#include "platform/ui/record_form.h"
#include "platform/ui/table_items.h"
#include "shell/calendar.h"

namespace {

// The stock document the order pays, while it exists.
std::optional<ShetRecord> paidDocument(Long number) {
  if (number == 0) return std::nullopt;
  auto& shet = Shet();
  if (FetchByNumber(shet, number) != Status::Ok) return std::nullopt;
  return shet.rec;
}

// The caption of the tab of an order that pays a stock document.
std::string paidDocumentCaption(const ShetRecord& d) {
  return std::string("По ") + (d.ACTIONX == 1 ? "расходной" : "приходной") + " накладной (акту) № " +
         pictured("N_5b", Decimal(d.NOMER_N)) + " от " + pictured("D6.b", d.DATE_N) + " г. на сумму " +
         pictured("n_17.2~ руб.~b", Decimal(d.S1));
}

}  // namespace

void Form_Kass() {
  auto& kass = Kass();
  KassRecord& k = kass.rec;
  ui::RecordForm form(kass, &kass.relations(),
                      {.procedure = "Form_Kass",
                       .icon = "x-office-document",
                       .help = kCashHelp,
                       // wide enough for the caption of the stock document paid
                       .minSize = {400, 0},
                       .dialog = true,
                       .focusHighlighter = true});
  ShowPostedOnly(form, k.SPISANO != 0);
  RelationsOpen clientsOpen(Clients().relations());
  TableOpen shetOpen(Shet()), lizaOpen(Liza()), kindsOpen(Vid());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  const bool viewing = form.viewing();
  if (form.inserting() && k.YEAR == 0) {
    k.DATEX = GetWorkDate();
    k.YEAR = k.DATEX.year();
    k.PAY = set.PAY;
    k.CHIF = set.L0;
    k.L_GB = set.L1;
    k.L_KA = set.L_KA;
    k.LIZ = set.LNOPRINT;
    k.VID = set.VID;
    k.CALCNDS = set.NDS.value().isZero() ? 0 : 1;
    k.SHET = 0;
  }
  const std::string number =
      "  (№ " + pictured("N_8b", Decimal(k.NOMER)) + " от " + pictured("D6.b", k.DATEX) + " г.)";
  form.setTitles({.insert = "Добавить кассовый ордер ?  (New)",
                  .change = "Изменить кассовый ордер ?" + number,
                  .view = "Просмотр кассового ордера"});
  // Another enterprise brings the head and the chief accountant of its
  // card; a card that cannot be read leaves the order as it was.
  DocumentParties parties(k.PAY, k.POTREB,
                          {.blacklisted = " Операции по контрагенту запрещены - он в черном списке !",
                           .locked = viewing,
                           .ownChosen = [&](Long number) {
                             auto& cards = Clients2();
                             if (FetchByNumber(cards, number) != Status::Ok) return;
                             k.PAY = number;
                             k.CHIF = cards.rec.L0;
                             k.L_GB = cards.rec.L1;
                           }});
  parties.fetch();
  const Decimal rate = set.NDS.value();
  const std::optional<ShetRecord> paid = paidDocument(k.SHET);
  // Lines that could not be read (told) count as no VAT, which the order
  // then shows.
  const DocumentVat paidVat = paid ? ReadDocumentVat(paid->NUMBER).value_or(DocumentVat()) : DocumentVat();
  // The VAT contained in the amount, to the kopeck: of an order paying a
  // stock document, that document's VAT in the share the order pays, else
  // the settings' rate. An order only shown keeps what it holds.
  auto containedVat = [&] {
    if (viewing || k.CALCNDS != 1) return;
    k.SUMMANDS = paid ? VatOfPayment(paidVat, paid->S1, k.SUMMA).vat
                      : Decimal::divide(Decimal(k.SUMMA) * rate, Decimal(100) + rate, 2);
  };
  containedVat();

  const auto picker = viewing ? ui::Picker::None : ui::Picker::Auto;
  auto people = [] {
    return ui::tableItems(Liza(), {.key = LIZ::BY_NAME, .text = LIZ::NAME, .value = LIZ::NUMBER});
  };
  const std::string caption = paid ? paidDocumentCaption(*paid) : "Содержание документа";
  auto& tab = form.sheet({}, {.name = "?SHEET"}).tab(caption, {.name = "?TAB1"});
  auto& g = tab.grid();
  auto& head = g.line("№");
  head.entry(&k.NOMER, "n_9b", {.name = "?KAS:NOMER", .tip = "Номер ордера", .width = 50});
  head.prompt("о&т");
  auto& date = head.entry(&k.DATEX, "d6.b",
                          {.name = "?KAS:DATEX", .tip = "Дата ордера", .picker = picker, .width = 60});
  auto& calendar = head.button(
      "", {.name = "?BCALEND1", .tip = "Календарь", .icon = "x-office-calendar", .hidden = viewing});
  head.stretch();
  auto& operation = g.line("Операция:");
  auto& direction = operation.options("", &k.ACTIONX, {.name = "?KAS:ACTIONX"});
  direction.radio(" Расход ", "1", {.tip = "Расходный кассовый ордер"});
  direction.radio(" Приход ", "2", {.tip = "Приходный кассовый ордер"});
  operation.check("Возврат", &k.FLAGBACK, {.name = "?KAS:FLAGBACK"});
  operation.stretch();
  auto& sums = g.line("&Сумма:");
  const char* calculatorTip = "Нажмите правую кнопку мыши для вызова калькулятора";
  auto& amount = sums.entry(&k.SUMMA, "N15.2b",
                            {.name = "?KAS:SUMMA", .tip = calculatorTip, .picker = picker, .width = 80});
  auto& vatBox = sums.check(
      " НДС ", &k.CALCNDS,
      {.name = "?KAS:CALCNDS", .tip = "При печати выделять НДС в том числе от суммы кассового ордера"});
  auto& vat = sums.entry(&k.SUMMANDS, "N22.2~ руб.~B",
                         {.name = "?KAS:SUMMANDS", .tip = calculatorTip, .picker = picker, .width = 90});
  sums.stretch();
  g.field("Шифр ан/учета", &k.SHIFRAN, "s40", {.name = "?KAS:SHIFRAN"});
  g.field("Шифр цел/назн.", &k.SHIFRZN, "s40", {.name = "?KAS:SHIFRZN"});
  auto& kind = g.dropList("Вид  деятельности", &k.VID, ActivityKindItems(), {.name = "?LOC:NPROJECT"});
  auto& head1 = g.dropList("Руководитель", &k.CHIF, people(), {.name = "?LOC:CHIF"});
  auto& head2 = g.dropList("Гл. бухгалтер", &k.L_GB, people(), {.name = "?LOC:GLBUH"});
  auto& cashier = g.dropList("Кассир", &k.L_KA, people(), {.name = "?LOC:KASSIR"});
  g.field("Примечание", &k.REMARK, "s120", {.name = "?KAS:REMARK"});
  g.field("Счет:", &k.KS, "s40", {.name = "?KAS:KS"});
  g.field("Основание", &k.OSNOVA_1, "s120", {.name = "?KAS:OSNOVA_1"});
  g.field("Приложение", &k.PRIL_1, "s120", {.name = "?KAS:PRIL_1"});

  ClientsRecord& other = Clients().rec;
  ClientsRecord& own = Clients2().rec;
  auto& partner = tab.group(" Контрагент ").grid();
  auto& partnerLine = partner.line("");
  partnerLine.text(&other.PAY, "s250", {.name = "?CLI:PAY"});
  partnerLine.stretch();
  auto& pickPartner = partnerLine.button("", {.name = "?CALLLOOKUP",
                                              .tip = "Вызвать список контрагентов для выбора",
                                              .icon = "x-office-address-book"});
  auto& clearPartner = partnerLine.button(
      "", {.name = "?CLEAR2", .tip = "Удалить реквизиты контрагента", .icon = "edit-clear"});
  auto& partnerTax = partner.line("ИНН");
  partnerTax.text(&other.INN, "s30", {.name = "?CLI:INN"});
  partnerTax.prompt("№");
  auto& partnerNumber = partnerTax.entry(&k.POTREB, "n_10b", {.name = "?KAS:POTREB", .width = 45});
  partnerTax.stretch();
  auto& payer = partner.dropList("Лицо", &k.LIZ, people(), {.name = "?LOC:LIZ"});

  auto& enterprise = tab.group(" Предприятие ").grid();
  auto& enterpriseLine = enterprise.line("");
  enterpriseLine.text(&own.PAY, "s250", {.name = "?CL2:PAY"});
  enterpriseLine.stretch();
  auto& pickOwn = enterpriseLine.button(
      "", {.name = "?CALLLOOKUP:2", .tip = "Вызвать список контрагентов для выбора", .icon = "go-home"});
  auto& defaults = enterpriseLine.button("&По умолчанию",
                                         {.name = "?DEFAULT1",
                                          .tip = "Установить предприятие по умолчанию из настройки программы",
                                          .icon = "document-revert"});
  auto& clearOwn = enterpriseLine.button(
      "", {.name = "?CLEAR1", .tip = "Удалить реквизиты предприятия", .icon = "edit-clear"});
  auto& ownTax = enterprise.line("ИНН");
  ownTax.text(&own.INN, "s30", {.name = "?CL2:INN"});
  ownTax.prompt("№");
  auto& ownNumber = ownTax.entry(&k.PAY, "n_10b", {.name = "?KAS:PAY", .width = 45});
  ownTax.stretch();
  tab.stretch();
  form.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  ui::ControlResizer resizer(form);

  for (ui::Control* c :
       std::initializer_list<ui::Control*>{&vatBox, &kind, &head1, &head2, &cashier, &payer, &pickPartner,
                                           &clearPartner, &pickOwn, &defaults, &clearOwn})
    form.lockWhenViewing(*c);
  // The VAT is typed only when it is not worked out.
  vat.enable(k.CALCNDS == 0);

  // The VAT follows the amount, and the parties' cards their numbers.
  form.onIdle([&] {
    containedVat();
    parties.fetch();
  });
  form.onAccepted(vatBox, [&] {
    vat.enable(k.CALCNDS == 0);
    if (k.CALCNDS == 0) k.SUMMANDS = Decimal(0);
    containedVat();
  });
  form.onAccepted(calendar, [&] {
    if (!viewing) Calendar(k.DATEX);
    date.focus();
  });

  form.onAccepted(pickPartner, [&] {
    parties.choosePartner();
    pickPartner.focus();
  });
  form.onAccepted(pickOwn, [&] { parties.chooseOwn(); });
  form.onAccepted(clearPartner, [&] {
    if (!Ask("Удалить реквизиты контрагента ?")) return;
    k.POTREB = 0;
    parties.fetch();
  });
  form.onAccepted(clearOwn, [&] {
    if (!Ask("Удалить реквизиты предприятия ?")) return;
    k.PAY = 0;
    parties.fetch();
  });
  form.onAccepted(defaults, [&] {
    parties.takeDefaultOwn(set.PAY);
    pickOwn.focus();
  });
  form.onAccepted(partnerNumber, [&] { parties.typed(false, partnerNumber); });
  form.onAccepted(ownNumber, [&] { parties.typed(true, ownNumber); });

  // Amounts beyond their fields are refused, never cut.
  auto fits = [&](const Decimal& value, ui::Control& entry) {
    if (AmountFitsOrder(value)) return true;
    Tell(" Сумма документа не может превышать 99 999 999 999.99 руб. !");
    entry.focus();
    return false;
  };
  form.onAccepted(amount, [&] {
    if (fits(Decimal(k.SUMMA), amount)) containedVat();
  });
  form.onAccepted(vat, [&] { fits(Decimal(k.SUMMANDS), vat); });
  form.onSave([&] {
    if (!fits(Decimal(k.SUMMA), amount) || !fits(Decimal(k.SUMMANDS), vat)) return false;
    containedVat();
    k.YEAR = k.DATEX.year();
    return true;
  });
  form.run();
}
