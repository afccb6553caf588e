#include "documents/debt_form.h"

#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "directories/counterparty_list.h"
#include "documents/activity_kind_items.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/messages.h"
#include "platform/ui/record_form.h"
#include "shell/calendar.h"

namespace {

constexpr const char* kHelp = "BrowseFall.htm";

void notice(const char* text) { ui::message(text, "Сообщение", ui::MessageIcon::Exclamation); }

std::string shown(const char* picture, const Decimal& v) {
  return std::string(stripBlanks(Picture(picture).format(v)));
}
std::string shown(const char* picture, Date d) { return std::string(stripBlanks(Picture(picture).format(d))); }

// The cards of both parties as the debt names them; a missing one shows
// blank.
void fetchParties(const FallRecord& f) {
  auto& own = Clients2();
  own.clear();
  own.rec.NOMER = f.PAY;
  if (own.tryFetch(CL2::BY_NUMBER) != Status::Ok) own.clear();
  auto& other = Clients();
  other.clear();
  other.rec.NOMER = f.POTREB;
  if (other.tryFetch(CLI::BY_NUMBER) != Status::Ok) other.clear();
}

// The counterparty list as a picker; true with the choice in the Clients
// buffer. The picker's response is not the form's.
bool pickClient(const std::string& mode, const std::string& text) {
  const bool chosen = ui::callProcedure([&] { Browse_Client({.p1 = mode, .p2 = text, .p3 = {}}); },
                                        ui::request::Select) == ui::response::Completed;
  LastResponse = ui::response::Cancelled;
  return chosen;
}

}  // namespace

void Form_Fall() {
  auto& fall = Fall();
  FallRecord& f = fall.rec;
  ui::RecordForm form(fall, &fall.relations(),
                      {.procedure = "Form_Fall", .icon = "task-past-due", .help = kHelp,
                       .dialog = true, .focusHighlighter = true});
  // A posted debt is only ever shown, until the list unposts it.
  if (f.PROVODKA != 0 && !form.viewing()) {
    if (form.deleting()) notice(" Нельзя удалять документ с проводкой !");
    form.setRequest(ui::request::View);
  }
  RelationsOpen clientsOpen(Clients().relations());
  TableOpen kindsOpen(Vid());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  const bool viewing = form.viewing();
  if (form.inserting()) {
    // The list leaves the year 0 for a plain insert, the copied one for a copy.
    if (f.YEAR == 0) {
      f.PAY = f.POTREB = set.PAY;
      f.DATEX = GetWorkDate();
      f.VID = set.VID;
      f.S1 = Decimal(0);
      f.YEAR = f.DATEX.year();
      f.ACTIONX = 2;
    } else {
      f.SHET = 0;
    }
    f.PROVODKA = 0;
  }
  form.setTitles({.insert = "Добавить долг ?  (New)",
                  .change = "Изменить долг ?  (№ " + shown("N_8b", Decimal(f.NOMER)) + " от " +
                            shown("D6.b", f.DATEX) + " г.)",
                  .view = "Просмотр долга"});
  fetchParties(f);

  const auto picker = viewing ? ui::Picker::None : ui::Picker::Auto;
  auto& tab = form.sheet({}, {.name = "?SHEET"}).tab("Содержание документа", {.tip = "Поля платежного документа"});
  auto& g = tab.grid();
  auto& numberLine = g.line("&№ документа:");
  auto& number = numberLine.entry(&f.NOMER, "n_9b", {.name = "?FAL:NOMER", .tip = "Номер документа", .width = 50});
  numberLine.prompt("от");
  auto& date = numberLine.entry(&f.DATEX, "d6.b",
                                {.name = "?FAL:DATEX", .tip = "Дата платежного документа", .picker = picker, .width = 60});
  auto& calendar = numberLine.button("", {.name = "?BCALEND1", .tip = "Календарь", .icon = "x-office-calendar"});
  numberLine.stretch();
  auto& direction = g.options("Операция:", &f.ACTIONX, {.name = "?FAL:ACTIONX"});
  auto& out = direction.radio(" Расход ", "1", {.tip = "Расходный кассовый ордер"});
  auto& in = direction.radio(" Приход ", "2", {.tip = "Приходный кассовый ордер"});
  auto& back = g.check("Возврат", &f.FLAGBACK, {.name = "?FAL:FLAGBACK"});
  auto& amount = g.field("&Сумма:", &f.S1, "N-15.2b",
                         {.name = "?FAL:S1", .tip = "Нажмите правую кнопку мыши \nдля вызова калькулятора",
                          .picker = picker, .width = 80});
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
  auto& defaults = enterpriseLine.button("", {.name = "?BUTTON7",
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
  form.onIdle([&] { fetchParties(f); });
  form.onAccepted(calendar, [&] {
    if (!viewing) Calendar(f.DATEX);
    date.focus();
  });

  // A counterparty in the blacklist never stays on a debt, however its
  // number came there.
  auto refuseBlacklisted = [&] {
    fetchParties(f);
    if (f.POTREB == 0 || other.BLACKLIS == 0) return;
    notice(" Операции по клиенту запрещены - он в черном списке !");
    f.POTREB = 0;
    fetchParties(f);
  };
  auto choosePartner = [&] {
    Clients().clear();
    other.NOMER = f.POTREB;
    const bool chosen = pickClient("2", "");
    if (chosen) f.POTREB = other.NOMER;
    refuseBlacklisted();
    return chosen;
  };
  auto chooseOwn = [&] {
    const std::string name = own.PAY.str();
    Clients().clear();
    other.PAY = name;
    other.NOMER = f.PAY;
    const bool chosen = pickClient("1", name);
    if (chosen) f.PAY = other.NOMER;
    fetchParties(f);
    return chosen;
  };
  form.onAccepted(pickPartner, [&] {
    choosePartner();
    pickPartner.focus();
  });
  form.onAccepted(pickOwn, [&] { chooseOwn(); });
  form.onAccepted(defaults, [&] {
    if (ui::message(" Установить предприятие по умолчанию из настройки программы ?", "Вопрос",
                    ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                    ui::button::No) != ui::button::Yes)
      return;
    f.PAY = set.PAY;
    fetchParties(f);
  });
  // A number typed in: one that is no counterparty's opens the list.
  auto typedParty = [&](Long& field, bool ownParty, ui::Control& entry) {
    if (field != 0) {
      auto& clients = Clients();
      clients.clear();
      clients.rec.NOMER = field;
      if (clients.tryFetch(CLI::BY_NUMBER) != Status::Ok &&
          !(ownParty ? chooseOwn() : choosePartner()))
        entry.focus();
    }
    if (!ownParty) refuseBlacklisted();
    fetchParties(f);
  };
  form.onAccepted(partnerNumber, [&] { typedParty(f.POTREB, false, partnerNumber); });
  form.onAccepted(ownNumber, [&] { typedParty(f.PAY, true, ownNumber); });

  form.onSave([&] {
    f.YEAR = f.DATEX.year();
    return true;
  });
  form.run();
}
