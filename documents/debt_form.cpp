#include "documents/debt_form.h"

#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "documents/activity_kind_items.h"
#include "documents/payment_document_form.h"
#include "documents/help_pages.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture_text.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/record_form.h"
#include "shell/calendar.h"

void Form_Fall() {
  auto& fall = Fall();
  FallRecord& f = fall.rec;
  ui::RecordForm form(fall, &fall.relations(),
                      {.procedure = "Form_Fall",
                       .icon = "task-past-due",
                       .help = kDebtHelp,
                       .dialog = true,
                       .focusHighlighter = true});
  ShowPostedOnly(form, f.PROVODKA != 0);
  RelationsOpen clientsOpen(Clients().relations());
  TableOpen kindsOpen(Vid());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  const bool viewing = form.viewing();
  if (form.inserting()) PrimeInsertedDocument(f, set, GetWorkDate());
  form.setTitles({.insert = "Добавить долг ?  (New)",
                  .change = "Изменить долг ?  (№ " + pictured("N_8b", Decimal(f.NOMER)) + " от " +
                            pictured("D6.b", f.DATEX) + " г.)",
                  .view = "Просмотр долга"});
  DocumentParties parties(f.PAY, f.POTREB,
                          {.blacklisted = " Операции по клиенту запрещены - он в черном списке !"});
  parties.fetch();

  const auto picker = viewing ? ui::Picker::None : ui::Picker::Auto;
  auto& tab =
      form.sheet({}, {.name = "?SHEET"}).tab("Содержание документа", {.tip = "Поля платежного документа"});
  auto& g = tab.grid();
  auto& numberLine = g.line("&№ документа:");
  auto& number =
      numberLine.entry(&f.NOMER, "n_9b", {.name = "?FAL:NOMER", .tip = "Номер документа", .width = 50});
  numberLine.prompt("от");
  auto& date = numberLine.entry(
      &f.DATEX, "d6.b",
      {.name = "?FAL:DATEX", .tip = "Дата платежного документа", .picker = picker, .width = 60});
  auto& calendar =
      numberLine.button("", {.name = "?BCALEND1", .tip = "Календарь", .icon = "x-office-calendar"});
  numberLine.stretch();
  auto& direction = g.options("Операция:", &f.ACTIONX, {.name = "?FAL:ACTIONX"});
  auto& out = direction.radio(" Расход ", "1", {.tip = "Расходный кассовый ордер"});
  auto& in = direction.radio(" Приход ", "2", {.tip = "Приходный кассовый ордер"});
  auto& back = g.check("Возврат", &f.FLAGBACK, {.name = "?FAL:FLAGBACK"});
  auto& amount = g.field("&Сумма:", &f.S1, "N-15.2b",
                         {.name = "?FAL:S1",
                          .tip = "Нажмите правую кнопку мыши \nдля вызова калькулятора",
                          .picker = picker,
                          .width = 80});
  auto& kind = g.dropList("В&ид  деятельности", &f.VID, ActivityKindItems(), {.name = "?LOC:PNAME"});

  ClientsRecord& other = Clients().rec;
  ClientsRecord& own = Clients2().rec;
  auto& partner = tab.group(" Контрагент ").grid();
  auto& partnerLine = partner.line("");
  partnerLine.text(&other.PAY, "s250", {.name = "?CLI:PAY"});
  auto& pickPartner = partnerLine.button("", {.name = "?CALLLOOKUP",
                                              .tip = "Вызвать список контрагентов\nдля выбора получателя",
                                              .icon = "x-office-address-book"});
  auto& partnerNumber = partnerLine.entry(&f.POTREB, "n_10b", {.name = "?FAL:POTREB", .width = 45});
  partnerLine.stretch();
  partner.value("ИНН:", &other.INN, "s30", {.name = "?CLI:INN"});
  partner.value("Банк", &other.BANK, "s120", {.name = "?CLI:BANK"});
  partner.value("Адрес", &other.ADRESS, "s120", {.name = "?CLI:ADRESS"});
  partner.value("Примечание:", &other.REMARK, "s120", {.name = "?CLI:REMARK"});

  auto& enterprise = tab.group(" Предприятие ").grid();
  auto& enterpriseLine = enterprise.line("");
  enterpriseLine.text(&own.PAY, "s250", {.name = "?CL2:PAY"});
  auto& pickOwn = enterpriseLine.button("", {.name = "?CALLLOOKUP:3",
                                             .tip = "Вызвать список контрагентов\nдля выбора плательщика",
                                             .icon = "x-office-address-book"});
  auto& defaults =
      enterpriseLine.button("", {.name = "?BUTTON7",
                                 .tip = "Установить предприятие\nпо умолчанию из настройки\nпрограммы",
                                 .icon = "go-home"});
  auto& ownNumber = enterpriseLine.entry(&f.PAY, "n_10b", {.name = "?FAL:PAY", .width = 45});
  enterpriseLine.stretch();
  enterprise.value("ИНН:", &own.INN, "s30", {.name = "?CL2:INN"});
  enterprise.value("Банк", &own.BANK, "s120", {.name = "?CL2:BANK"});
  enterprise.value("Адрес", &own.ADRESS, "s120", {.name = "?CL2:ADRESS"});
  enterprise.value("Примечание:", &own.REMARK, "s120", {.name = "?CL2:REMARK"});
  auto& remark = tab.grid().field("Примечание:", &f.REMARK, "s120", {.name = "?FAL:REMARK"});
  tab.stretch();
  form.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  ui::ControlResizer resizer(form);

  if (viewing) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&number, &date, &direction, &out, &in, &back,
                                                              &amount, &kind, &remark})
      form.lockWhenViewing(*c);
    for (ui::Control* c : {&calendar, &pickPartner, &pickOwn, &defaults}) c->hide();
  }

  // The parties' cards follow every change of their numbers.
  form.onIdle([&] { parties.fetch(); });
  form.onAccepted(calendar, [&] {
    if (!viewing) Calendar(f.DATEX);
    date.focus();
  });

  form.onAccepted(pickPartner, [&] {
    parties.choosePartner();
    pickPartner.focus();
  });
  form.onAccepted(pickOwn, [&] { parties.chooseOwn(); });
  form.onAccepted(defaults, [&] { parties.takeDefaultOwn(set.PAY); });
  form.onAccepted(partnerNumber, [&] { parties.typed(false, partnerNumber); });
  form.onAccepted(ownNumber, [&] { parties.typed(true, ownNumber); });

  form.onSave([&] {
    f.YEAR = f.DATEX.year();
    return true;
  });
  form.run();
}
