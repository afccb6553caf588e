#include "directories/counterparty_form.h"

#include <string>
#include <utility>
#include <vector>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/tell.h"
#include "directories/persons.h"
#include "platform/runtime/codepage.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/record_form.h"
#include "platform/ui/table_items.h"

namespace {

// The registration reason code a taxpayer registered by default has: the
// first four characters of the taxpayer number, blanks included, and
// "01001".
std::string defaultKpp(const ClientsRecord& c) {
  return std::string(clipBlanks(fromCp1251(c.INN.bytes().substr(0, 4)) + "01001"));
}

// The bank's name and correspondent account from the bank directory by the
// counterparty's BIK, after the user agreed; every other way ends in a
// notice and leaves the record as it was.
void fillBank(ClientsRecord& c) {
  if (c.BIK1.isBlank()) return Tell(" У контрагента не указан БИК !");
  auto& banks = BIKCode();
  if (banks.useFile() != Status::Ok || banks.file().records() == 0)
    return Tell(
        " Необходимо загрузить информацию об БИК| (адрес сервера указан на заставке \"О Программе ...\")");
  if (!Ask("Считать информацию о банке по БИК ?")) return;
  banks.clear();
  banks.rec.NEWNUM = std::string(utf8Left(c.BIK1.str(), 9));
  // A read that failed is told as such, not as a BIK typed wrong.
  const Status found = banks.fetch(BIK::BY_BIK);
  if (found == Status::NotFound)
    return Tell(" Нет информации по указаному в карточке БИК| (Скорее всего БИК набран неверно !)");
  if (found != Status::Ok) return;
  // A revoked licence is told, and the requisites are still filled in.
  if (banks.rec.PZN == 100) Tell(" Внимание ! || У банка отозвана лицензия !");
  c.COUNT2 = banks.rec.KSNP.str();
  auto& towns = BIKTown();
  if (FetchByNumber(towns, banks.rec.TOWN) == Status::Ok)
    c.BANK = banks.rec.NAMEP.str() + ", г. " + towns.rec.NAME.str();
  else c.BANK = banks.rec.NAMEP.str();
}

}  // namespace

void Form_Client() {
  auto& clients = Clients();
  ClientsRecord& c = clients.rec;
  ui::RecordForm form(clients, &clients.relations(),
                      {.procedure = "Form_Client",
                       .icon = "x-office-address-book",
                       .help = "FormClient.htm",
                       .dialog = true,
                       .focusHighlighter = true});
  RelationsOpen banksOpen(BIKCode().relations());
  RelationsOpen kindsOpen(CVid().relations());
  LoadSetUp();
  const bool viewing = form.viewing();
  if (form.inserting()) {
    // Director and chief accountant print blank until chosen; a copy too.
    c.L0 = SetUp().rec.LNOPRINT;
    c.L1 = SetUp().rec.LNOPRINT;
    c.PROCENT = Decimal(0);
  }
  form.setTitles({.insert = "Добавить нового контрагента ?  (New)",
                  .change = "Изменить данные о контрагенте ?  (" + c.PAY.str() + ")",
                  .view = "Просмотр контрагента"});

  const std::vector<ui::Item> kinds =
      ui::tableItems(CVid(), {.key = CVI::BY_PRIORITET, .text = CVI::NAME, .value = CVI::NUMBER});
  const std::vector<ui::Item> people =
      ui::tableItems(Liza(), {.key = LIZ::BY_NAME, .text = LIZ::NAME, .value = LIZ::NUMBER});

  std::vector<ui::Control*> fillButtons;
  auto fill = [&](ui::Group& line, const char* name, const char* tip, const char* icon) -> ui::Control& {
    auto& b = line.button("", {.name = name, .tip = tip, .icon = icon});
    fillButtons.push_back(&b);
    return b;
  };

  auto& tab = form.sheet({}, {.name = "?SHEET"}).tab("&Общие");
  auto& g = tab.grid();
  g.field("&Наименование", &c.PAY, "s250", {.name = "?CLI:PAY"});
  g.field("Кратко:", &c.NAME, "s40", {.name = "?CLI:NAME"});
  auto& taxes = g.line("&ИНН");
  taxes.entry(&c.INN, "s30", {.name = "?CLI:INN", .width = 90});
  auto& kppButton = fill(taxes, "?BKPP", "Заполнить поле КПП \nна основании ИНН", "go-down");
  taxes.prompt("КПП");
  auto& kppField = taxes.entry(&c.KPP, "s30", {.name = "?CLI:KPP", .width = 90});
  taxes.stretch();
  auto& legal = g.line("&Юрид. / адрес");
  legal.entry(&c.ADRESS, "s120", {.name = "?CLI:ADRESS"});
  auto& actual = g.line("&Факт. / адрес");
  auto& actualField = actual.entry(&c.FADRESS, "s120", {.name = "?CLI:FADRESS"});
  auto& copyLegal =
      fill(actual, "?BCA:2", "Копировать юридический адрес в \nполе фактического адреса", "go-down");
  auto& cargo = g.line("Г&р./реквизиты:");
  auto& cargoField = cargo.entry(&c.GRUZ, "s120", {.name = "?CLI:GRUZ"});
  auto& copyActual = fill(cargo, "?BCA", "Копировать фактический адрес в \nполе грузореквизитов", "go-down");
  auto& codes = g.line("ОКВ&ЭД");
  codes.entry(&c.OKONH, "s40", {.name = "?CLI:OKONH", .width = 90});
  codes.prompt("ОК&ПО");
  codes.entry(&c.OKPO, "s40", {.name = "?CLI:OKPO", .width = 90});
  codes.stretch();
  g.field("Бан&к", &c.BANK, "s120", {.name = "?CLI:BANK"});
  auto& bik = g.line("&БИК");
  bik.entry(&c.BIK1, "s20", {.name = "?CLI:BIK1", .width = 70});
  auto& bankButton = fill(bik, "?BUTTON10", "Считать наименование банка\nи его корр. счет по БИК", "find");
  bik.entry(&c.BIK2, "s20", {.name = "?CLI:BIK2", .width = 70});
  bik.stretch();
  auto& settlement = g.line("&Расчетн. счет");
  settlement.entry(&c.COUNT1, "s30", {.name = "?CLI:COUNT1", .width = 120});
  settlement.stretch();
  auto& correspondent = g.line("&Корресп. счет");
  auto& correspondentField = correspondent.entry(&c.COUNT2, "s30", {.name = "?CLI:COUNT2", .width = 120});
  auto& swapButton =
      fill(correspondent, "?BUTTON11", "Поменять местами расчетный и \nкорреспондентский счета", "refresh");
  correspondent.stretch();
  auto& group = g.line("&Группа");
  group.dropList(&c.CVID, kinds, {.name = "?LOC:NCVID", .width = 130});
  group.prompt("Скидка:");
  group.entry(&c.PROCENT, "n-_12.2~ %~b", {.name = "?CLI:PROCENT", .width = 50});
  auto& black =
      group.check("  В \"&черном списке\"", &c.BLACKLIS,
                  {.name = "?CLI:BLACKLIS", .tip = "Запретить подстановку контрагента\nв новые документы"});
  group.stretch();
  auto& heads = g.line("Р&уководитель:");
  heads.dropList(&c.L0, people, {.name = "?LOC:L0_NAME", .width = 130});
  heads.prompt("Г&л/бухгалтер:");
  heads.dropList(&c.L1, people, {.name = "?LOC:L1_NAME", .width = 130});
  heads.stretch();
  g.field("Документ:", &c.PASPORT, "s120", {.name = "?CLI:PASPORT"});
  g.field("Сооб&щение:", &c.MESSAGEX, "s80", {.name = "?CLI:MESSAGEX"});
  g.field("Примечание:", &c.REMARK, "s120", {.name = "?CLI:REMARK"});
  auto& responsible = g.line("Ответств. лицо:");
  auto& personField =
      responsible.entry(&c.L2, "s40",
                        {.name = "?CLI:L2",
                         .tip = "Выбор из списка ответственных лиц:\nправая кнопка мыши или \"+\"",
                         .picker = ui::Picker::Lookup,
                         .width = 110});
  responsible.stretch();
  auto& flags = tab.row();
  auto& home = flags.check("Предприятие", &c.HOME,
                           {.name = "?CLI:HOME", .tip = "Признак предприятия\n(своих реквизитов)"});
  auto& noStamp =
      flags.check("Без печати", &c.NOSTAMP,
                  {.name = "?CLI:NOSTAMP", .tip = "Предприятие работает без печати -\nдля платежек в банк"});
  auto& noSecond = flags.check(
      "Без второй подписи", &c.NO2SEAL,
      {.name = "?CLI:NO2SEAL", .tip = "Предприятие работает без 2-ой подписи -\nдля платежек в банк"});
  auto& natural = flags.check("Физическое лицо", &c.FIZIK, {.name = "?CLI:FIZIK"});
  flags.stretch();
  auto& contacts = tab.grid().line("Телефон:");
  contacts.entry(&c.PHONE_1, "s40", {.name = "?CLI:PHONE_1", .width = 80});
  contacts.prompt("Факс:");
  contacts.entry(&c.PHONE_2, "s40", {.name = "?CLI:PHONE_2", .width = 80});
  contacts.prompt("EMail:");
  contacts.entry(&c.EMAIL_1, "s40", {.name = "?CLI:EMAIL_1", .width = 100});
  contacts.stretch();
  tab.stretch();
  form.buttons({.saveTip = "Выполнить операцию"});

  for (ui::Control* box : {&black, &home, &noStamp, &noSecond, &natural}) form.lockWhenViewing(*box);
  if (viewing)
    for (ui::Control* b : fillButtons) b->hide();

  // The own enterprise's flags for payment orders mean nothing for anyone else.
  auto ownEnterpriseFlags = [&] {
    if (c.HOME == 0) {
      c.NOSTAMP = 0;
      c.NO2SEAL = 0;
    }
    noStamp.enable(c.HOME != 0 && !viewing);
    noSecond.enable(c.HOME != 0 && !viewing);
  };
  ownEnterpriseFlags();
  form.onAccepted(home, ownEnterpriseFlags);

  form.onAccepted(kppButton, [&] {
    if (c.INN.isBlank()) return Tell(" У контрагента не указан ИНН !");
    if (!Ask(" Выполнить расчет КПП на основании ИНН ? || Внимание !| Расчет КПП производится на "
             "основании данных о регистрации| контрагента по умолчанию и его обязательно необходимо "
             "проверить !|"))
      return;
    c.KPP = defaultKpp(c);
    kppField.focus();
  });
  form.onAccepted(copyLegal, [&] {
    if (!Ask(" Копировать юридический адрес в поле фактического адреса ?")) return;
    c.FADRESS = c.ADRESS;
    actualField.focus();
  });
  form.onAccepted(copyActual, [&] {
    if (!Ask(" Копировать фактический адрес в поле грузореквизитов контрагента ?")) return;
    c.GRUZ = c.FADRESS;
    cargoField.focus();
  });
  form.onAccepted(bankButton, [&] { fillBank(c); });
  form.onAccepted(swapButton, [&] {
    if (!Ask(" Поменять местами расчетный и корреспондентский счета ?")) return;
    std::swap(c.COUNT1, c.COUNT2);
    correspondentField.focus();
  });
  // The responsible person from the list of persons, opened at the name
  // the field holds.
  form.onFieldEvent(personField, event::AlertKey, [&](const Event& e) {
    if (viewing || (e.param != key::KeypadPlus && e.param != key::MouseRight)) return;
    auto& liza = Liza();
    liza.clear();
    liza.rec.NAME = c.L2.str();
    if (ui::callProcedure(Browse_Liza, ui::request::Select) == ui::response::Completed) {
      c.L2 = liza.rec.NAME.str();
      personField.focus();
    }
    // The lookup leaves no completed response behind for the form's caller.
    LastResponse = ui::response::Cancelled;
  });

  form.onSave([&] {
    if (c.NAME.isBlank()) c.NAME = std::string(utf8Left(c.PAY.str(), 40));
    // A 12-digit (or "F" and 12-digit) number is a natural person's.
    if (form.inserting() && utf8Length(c.INN.str()) > 11) c.FIZIK = 1;
    return true;
  });
  // The card may be the own enterprise's, whose name the frame shows.
  if (form.run() == ui::response::Completed) RetitleFrame();
}
