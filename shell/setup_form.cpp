#include "shell/setup_form.h"

#include <functional>
#include <string>
#include <vector>

#include "core/pay_amount.h"
#include "core/program_state.h"
#include "core/setup_defaults.h"
#include "core/tables.h"
#include "platform/runtime/error_reporter.h"
#include "platform/store/view_reader.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

namespace {

constexpr const char* kHelp = "FormSetup.htm";

// The rows of a drop list: the records of a table in a key's order (within
// the range the buffer sets, when `fixed` is given), each as an item.
std::vector<ui::Item> itemsOf(TableObject& table, int key, int fixed,
                              const std::function<ui::Item()>& item) {
  std::vector<ui::Item> items;
  ViewReader view(table.file());
  view.order(key);
  if (fixed > 0) view.range(fixed);
  if (view.open() != Status::Ok) return items;
  while (view.next()) items.push_back(item());
  return items;
}

std::vector<ui::Item> ownEnterprises() {
  auto& own = Clients2();
  own.clear();
  own.rec.HOME = 1;  // own enterprises only
  return itemsOf(own, CL2::BY_HOME, 1, [&] {
    return ui::Item{.text = own.rec.PAY.str(), .value = std::to_string(own.rec.NOMER)};
  });
}

std::vector<ui::Item> activityKinds() {
  auto& vid = Vid();
  return itemsOf(vid, VID::BY_PRIORITET, 0, [&] {
    // A kind with an end date is marked: it is no longer in use.
    return ui::Item{.text = vid.rec.NAME.str(), .icon = vid.rec.DATE_E ? "emblem-unreadable" : "",
                    .value = std::to_string(vid.rec.NUMBER)};
  });
}

std::vector<ui::Item> paymentKinds() {
  auto& chem = Chem();
  return itemsOf(chem, CHE::BY_NAME, 0, [&] {
    return ui::Item{.text = chem.rec.NAME.str(), .value = std::to_string(chem.rec.NUMBER)};
  });
}

std::vector<ui::Item> persons() {
  auto& liza = Liza();
  return itemsOf(liza, LIZ::BY_NAME, 0, [&] {
    return ui::Item{.text = liza.rec.NAME.str(), .value = std::to_string(liza.rec.NUMBER)};
  });
}

// Two variants are the same when every field is.
bool sameVariant(const SetUpRecord& a, const SetUpRecord& b) {
  for (const FieldDesc& f : SetUpTable.fields) {
    if (f.type == FieldType::Text) {
      if (fieldText(&a, f) != fieldText(&b, f)) return false;
    } else if (fieldDecimal(&a, f) != fieldDecimal(&b, f)) {
      return false;
    }
  }
  return true;
}

// The amount each format's radio shows: 12 345 678 roubles 90 kopecks.
std::string formatSample(int code) {
  std::string text = FormatPayAmount(*Decimal::parse("12345678.90"), code);
  // The dash format writes "=" for a whole amount instead of the kopecks.
  if (code == 4) text += " (=)";
  return text;
}

class Form {
 public:
  explicit Form(SetUpRecord& setup) : s(setup) {}

  SetUpRecord& s;
  std::vector<ui::Control*> editableTexts;  // read-only when viewed
  std::vector<ui::Control*> lists;          // disabled when viewed
  ui::Control* defaultCaptions = nullptr;

  ui::DropList& listOf(ui::Container& c, const char* prompt, Long* field,
                       std::vector<ui::Item> items, const char* name) {
    auto& row = c.row();
    row.prompt(prompt);
    auto& list = row.dropList(field, std::move(items), {.name = name});
    lists.push_back(&list);
    return list;
  }

  ui::Control& textEntry(ui::Container& c, const char* prompt, ui::Use use, const char* picture,
                         const char* name) {
    auto& row = c.row();
    if (*prompt) row.prompt(prompt);
    auto& entry = row.entry(std::move(use), picture, {.name = name});
    editableTexts.push_back(&entry);
    return entry;
  }

  ui::Spin& spin(ui::Container& c, const char* prompt, ui::Use use, const char* min,
                 const char* max, const char* picture, const char* name) {
    auto& row = c.row();
    row.prompt(prompt);
    auto& spin = row.spin(std::move(use), {.min = min, .max = max}, picture, {.name = name});
    row.stretch();
    return spin;
  }

  void general(ui::Container& tab) {
    textEntry(tab, "&Наименование", &s.NAME, "s40", "?SET:NAME");
    listOf(tab, "&Предприятие", &s.PAY, ownEnterprises(), "?SET:PAY");
    listOf(tab, "&В/деятельности", &s.VID, activityKinds(), "?SET:VID");
    auto& columns = tab.row();
    auto& left = columns.column();
    auto& right = columns.column();
    auto& copies = left.options(" Кол-во копий отчетов задавать ", &s.TYPECOPY,
                                {.name = "?SET:TYPECOPY"});
    copies.radio("Командами принтера", "0");
    copies.radio("Копированием листов отчета", "1");
    auto& lines = left.options("Толщина линий в отчетах:", &s.LW, {.name = "?SET:LW"});
    lines.radio("Стандарт", "0");
    for (const char* width : {"5", "7", "10", "12", "15", "20"}) lines.radio(width, width);
    auto& totals = right.group(" Н&аименование итоговых полей счета и накладной ");
    auto& vat = totals.options({}, &s.PRINTNDS, {.name = "?SET:PRINTNDS"});
    vat.radio("Печать позиции с Н&ДС", "1");
    vat.radio("Печать позиций &без НДС", "2");
    textEntry(totals, "", &s.STR_11, "s40", "?SET:STR_11");
    textEntry(totals, "", &s.STR_12, "s40", "?SET:STR_12");
    textEntry(totals, "", &s.STR_13, "s40", "?SET:STR_13");
    textEntry(totals, "", &s.STR_21, "s40", "?SET:STR_21");
    textEntry(totals, "", &s.STR_22, "s40", "?SET:STR_22");
    textEntry(totals, "", &s.STR_23, "s40", "?SET:STR_23");
    defaultCaptions = &totals.button(
        "По умолчанию",
        {.name = "?DEFAULTCAPTIONS", .tip = "Установить наименования итоговых \nполей по умолчанию",
         .icon = "document-revert-symbolic"});
    right.stretch();
    // The period is a number of days back as well as a code, and codes
    // below zero reach forward: the picture takes a minus sign.
    spin(tab, "Период (91 год, 92 квартал, 93 месяц, 94 декада,95 неделя)", &s.PERIOD, "-4",
         "999", "n-_7~ дн.~", "?SET:PERIOD");
    auto& words = tab.row();
    words.prompt("Сумма прописью:");
    words.check("Не ставить точку", &s.ENDPOINT, {.name = "?SET:ENDPOINT"});
    words.check("Не печатать '00 копеек'", &s.NOTZERROPRINT, {.name = "?SET:NOTZERROPRINT"});
    words.stretch();
    tab.stretch();
  }

  void paymentOrders(ui::Container& tab) {
    auto& columns = tab.row();
    auto& left = columns.column();
    auto& right = columns.column();
    auto& dates = left.options(" Формат печати даты платежки ", &s.FORMATDATE,
                               {.name = "?SET:FORMATDATE"});
    int code = 0;
    for (const char* sample : {"9.05.2004", "09.05.2004", "9 МАЯ 2004 г.", "9.05.2004 года",
                               "09.05.2004 года", "9 МАЯ 2004 года", "09 МАЯ 2004 г.",
                               "09 МАЯ 2004"})
      dates.radio(sample, std::to_string(++code));
    auto& options = left.group(" Параметры и настройки платежных документов в банк ");
    options.check("Проверять реквизиты", &s.CHECKBANK, {.name = "?SET:CHECKBANK"});
    options.check("Установить срок платежа", &s.FLAGSROK, {.name = "?SET:FLAGSROK"});
    spin(options, "Изменять дату на", &s.INCRIMENT_DATE, "-30", "30", "n-7~ дн.~b",
         "?SET:INCRIMENT_DATE");
    spin(options, "Очередность", &s.QU, "0", "99", "n2b", "?SET:QU");
    spin(options, "Кол-во экземпляров", &s.KE, "0", "99", "n_2b", "?SET:KE");
    auto& kind = options.row();
    kind.check("Без вида платежа", &s.NOPRINTVP,
               {.name = "?SET:NOPRINTVP", .tip = "Печатать / не печатать\nвид платежа"});
    auto& payment = kind.dropList(&s.CHEM_VID, paymentKinds(), {.name = "?SET:CHEM_VID"});
    lists.push_back(&payment);
    auto& numbers = left.options("Формат № платежного поручения:", &s.FORMATNOMERPP,
                                 {.name = "?SET:FORMATNOMERPP"});
    numbers.radio("12", "1");
    numbers.radio("012", "2");
    numbers.radio("0012", "3");
    spin(left, "Статус", &s.STATUS, "0", "99", "n02b", "?SET:STATUS");
    left.stretch();
    auto& amounts = right.options(
        " &Формат печати суммы платежного поручения и кассового ордера (12345678.90)",
        &s.FORMATS, {.name = "?SET:FORMATS"});
    for (int format = 1; format <= 18; ++format)
      amounts.radio(formatSample(format), std::to_string(format));
    right.stretch();
  }

  void stock(ui::Container& tab) {
    tab.check("При списании товаров требовать их наличие на складе", &s.REQOST,
              {.name = "?SET:REQOST"});
    auto& precision = tab.row();
    auto& prices = precision.options(" Точность округления цены ", &s.SETPRICE,
                                     {.name = "?SET:SETPRICE"});
    prices.radio("0.01", "1");
    prices.radio("0.001", "2");
    prices.radio("0.0001", "3");
    auto& quantities = precision.options(" Точность округления количества ", &s.SETKOLVO,
                                         {.name = "?SET:SETKOLVO"});
    quantities.radio("1", "1");
    quantities.radio("0.1", "2");
    quantities.radio("0.01", "3");
    quantities.radio("0.001", "4");
    auto& books = tab.group(" Журналы и книги учета ");
    books.check("Входит в книгу продаж", &s.F_SALE, {.name = "?SET:F_SALE"});
    books.check("Входит в журнал учета с/фактур", &s.F_SF, {.name = "?SET:F_SF"});
    auto& signatures = tab.group(" Подписи ответственных лиц предприятия ");
    const std::vector<ui::Item> people = persons();
    listOf(signatures, "Руководитель", &s.L0, people, "?SET:L0");
    listOf(signatures, "Гл. бухгалтер", &s.L1, people, "?SET:L1");
    listOf(signatures, "Кладовщик", &s.L3, people, "?SET:L3");
    listOf(signatures, "Кассир", &s.L_KA, people, "?SET:L_KA");
    listOf(signatures, "Не печатать", &s.LNOPRINT, people, "?SET:LNOPRINT");
    auto& taxes = tab.options(" Выполнять расчет налогов ? ", &s.CALC, {.name = "?SET:CALC"});
    taxes.radio(" Нет", "1");
    taxes.radio(" НДС от цены", "2");
    taxes.radio(" НДС в т.ч. в цене", "3");
    taxes.radio(" НДС в т.ч. в сумме", "4");
    textEntry(tab, "&Дополнение:", &s.DOPOLN, "s120", "?SET:DOPOLN");
    textEntry(tab, "&Основание:", &s.OSNOVA, "s120", "?SET:OSNOVA");
    spin(tab, "Ставка НДС:", &s.NDS, "0", "99", "n_5~ %~b", "?SET:NDS");
    tab.check("Наличный расчет (для оплаты)", &s.CASSATION, {.name = "?SET:CASSATION"});
    tab.stretch();
  }

  void more(ui::Container& tab) {
    auto& second = tab.options("Сообщение в платежке при отсутствии второй подписи ", &s.VPLAT,
                               {.name = "?SET:VPLAT"});
    second.radio("Вторая подпись не предусмотрена", "0");
    second.radio("С правом одной подписи", "1");
    second.radio("Без второй подписи", "2");
    tab.stretch();
  }

  void viewOnly() {
    for (ui::Control* c : editableTexts) c->setReadOnly();
    for (ui::Control* c : lists) c->disable();
    defaultCaptions->disable();
  }
};

std::string titleOf(int request, const SetUpRecord& s) {
  switch (request) {
    case ui::request::Insert: return "Добавить настройку ?  (New)";
    case ui::request::Change: return "Изменить настройку ?  (" + s.NAME.str() + ")";
    default: return "Просмотр настройки";
  }
}

}  // namespace

void Form_Setup() {
  int request = TakeRequest();
  LastResponse = ui::response::Cancelled;
  auto& setup = SetUp();

  if (request == ui::request::Delete) {
    // Whether it is current is asked of the file, not of the list's copy:
    // another window may have made it current since.
    SetUpRecord held = setup.rec;
    if (setup.tryFetch(SET::BY_AUTO) != Status::Ok) setup.rec = held;
    if (setup.rec.CURRENTX != 0) {
      ui::message(" Нельзя удалять текущую настройку программы !", "Сообщение",
                  ui::MessageIcon::Exclamation, ui::button::Cancel);
      request = ui::request::View;
    } else {
      if (setup.deleteWithRelations() == TableRelationsBase::Outcome::Done)
        LastResponse = ui::response::Completed;
      return;
    }
  }

  auto& chem = Chem();
  chem.relations().setForceOpen(true);
  chem.relations().open();
  if (request == ui::request::Insert) PrimeNewSetUp(setup.rec);
  // The buffer as the form found it: a cancelled form leaves it so.
  const SetUpRecord original = setup.rec;

  ui::WindowController w(titleOf(request, setup.rec),
                         {.procedure = "Form_Setup", .icon = "preferences-system-symbolic",
                          .help = kHelp, .dialog = true, .focusHighlighter = true});
  Form form(setup.rec);
  auto& sheet = w.sheet({}, {.name = "?SHEET"});
  form.general(sheet.tab("&1. Общие"));
  form.paymentOrders(sheet.tab("&2. Платежные документы"));
  form.stock(sheet.tab("&3. Товарооборот и документы склада"));
  form.more(sheet.tab("&4. Дополнительно"));
  auto& buttons = w.row();
  buttons.stretch();
  auto& yes = buttons.button("Да", {.name = "?OK", .tip = "Сохранить настройку", .icon = "ok",
                                    .isDefault = true});
  auto& no = buttons.button("Нет", {.name = "?CANCEL", .tip = "Отменить изменения",
                                    .icon = "cancel", .isCancel = true});
  auto& help = buttons.button("Справка", {.name = "?HELP", .icon = "help"});
  const bool viewing = request == ui::request::View;
  if (viewing) form.viewOnly();

  w.onAccepted(*form.defaultCaptions, [&] {
    int answer = ui::message("Установить наименования по умолчанию ?", "Вопрос",
                             ui::MessageIcon::Question, ui::button::Yes | ui::button::No,
                             ui::button::No);
    if (answer == ui::button::Yes) SetDefaultTotalCaptions(setup.rec);
  });
  w.onAccepted(yes, [&] {
    if (viewing) {
      w.close();
      return;
    }
    // A failed write is told by the access object; the form stays open.
    Status saved = request == ui::request::Insert ? setup.insert() : setup.update();
    if (saved != Status::Ok) return;
    LastResponse = ui::response::Completed;
    w.close();
  });
  // Giving up changes asks first; a viewed variant has nothing to lose.
  auto mayCancel = [&] {
    if (viewing || w.closingDown() || sameVariant(setup.rec, original)) return true;
    return AppErrorReporter().show(FrameworkMessage::ConfirmCancel) == ErrorReporter::Yes;
  };
  w.onAccepted(no, [&] {
    if (mayCancel()) w.close();
  });
  w.onCloseRequest(mayCancel);
  w.onAccepted(help, [&] { ui::showHelp(kHelp); });
  w.onAlertKey(key::F1, [&] { ui::showHelp(kHelp); });
  w.run();

  if (LastResponse != ui::response::Completed) setup.rec = original;
  chem.relations().close();
}
