/*
 * Shows the form in which one variant of the program's settings is added, changed, viewed or
 * deleted. Form_Setup settles the request first, primes a new record, and then has one function
 * build each of the four tabs. The controls are bound straight to the fields of the SetUp table's
 * buffer, so the tabs, the title and the saved record all work on the same data. The drop lists
 * are read from other tables while the tabs are built, which is why those tables must be open by
 * then.
 */
#include "shell/setup_form.h"

#include <string>
#include <vector>

#include "core/pay_amount.h"
#include "core/program_state.h"
#include "core/setup_defaults.h"
#include "core/tables.h"
#include "platform/ui/messages.h"
#include "platform/ui/record_form.h"
#include "platform/ui/table_items.h"

namespace {

using ui::Container;

// Lists the enterprises marked as the user's own. The buffer is cleared and HOME set to 1 before
// the call, because the first field of the key is held fixed at what the buffer contains; this
// overwrites whatever record Clients2 held.
std::vector<ui::Item> ownEnterprises() {
  auto& own = Clients2();
  own.clear();
  own.rec.HOME = 1;
  return ui::tableItems(own, {.key = CL2::BY_HOME, .fixed = 1, .text = CL2::PAY, .value = CL2::NOMER});
}

std::vector<ui::Item> activityKinds() {
  auto& vid = Vid();
  // A kind with an end date is marked: it is no longer in use.
  return ui::tableItems(vid, {.key = VID::BY_PRIORITET, .text = VID::NAME, .value = VID::NUMBER, .icon = [&] {
                                // Takes no argument and looks at the table's buffer, so it judges
                                // the record that is being read at that moment.
                                return vid.rec.DATE_E ? "emblem-unreadable" : "";
                              }});
}

// The amount each format's radio shows: 12 345 678 roubles 90 kopecks.
std::string formatSample(int code) {
  // The text is a constant that parses, so the result is used without a check. Running it through
  // FormatPayAmount shows the user what that code really prints.
  std::string text = FormatPayAmount(*Decimal::parse("12345678.90"), code);
  // The dash format writes "=" for a whole amount instead of the kopecks.
  if (code == 4) text += " (=)";
  return text;
}

// The first of each pair is the caption and the second the value that stands for it in the bound
// field. Captions may be reworded freely, but changing a value changes the meaning of records
// already stored.
void radios(ui::Options& group, std::vector<std::pair<const char*, const char*>> items) {
  for (auto [text, value] : items) group.radio(text, value);
}

void general(Container& tab, SetUpRecord& s, ui::RecordForm& form) {
  auto& fields = tab.grid();
  fields.field("&Наименование", &s.NAME, "s40", {.name = "?SET:NAME"});
  fields.dropList("&Предприятие", &s.PAY, ownEnterprises(), {.name = "?SET:PAY"});
  fields.dropList("&В/деятельности", &s.VID, activityKinds(), {.name = "?SET:VID"});
  auto& columns = tab.row();
  auto& left = columns.column();
  auto& right = columns.column();
  radios(left.options(" Кол-во копий отчетов задавать ", &s.TYPECOPY, {.name = "?SET:TYPECOPY"}),
         {{"Командами принтера", "0"}, {"Копированием листов отчета", "1"}});
  // The width chosen here is the one ApplyReportFont reads: 0, the standard, leaves each layout
  // its own lines, and the others replace them. The caption of those radios is also their value.
  auto& lines = left.options("Толщина линий в отчетах:", &s.LW, {.name = "?SET:LW"});
  lines.radio("Стандарт", "0");
  for (const char* width : {"5", "7", "10", "12", "15", "20"}) lines.radio(width, width);
  auto& totals = right.group(" Н&аименование итоговых полей счета и накладной ");
  radios(totals.options({}, &s.PRINTNDS, {.name = "?SET:PRINTNDS"}),
         {{"Печать позиции с Н&ДС", "1"}, {"Печать позиций &без НДС", "2"}});
  // Two sets of three captions, STR_11 to STR_13 and STR_21 to STR_23, go into one column in that
  // order.
  for (auto [caption, name] : {std::pair{&s.STR_11, "?SET:STR_11"},
                               {&s.STR_12, "?SET:STR_12"},
                               {&s.STR_13, "?SET:STR_13"},
                               {&s.STR_21, "?SET:STR_21"},
                               {&s.STR_22, "?SET:STR_22"},
                               {&s.STR_23, "?SET:STR_23"}})
    totals.entry(caption, "s40", {.name = name});
  auto& defaults =
      totals.button("По умолчанию", {.name = "?DEFAULTCAPTIONS",
                                     .tip = "Установить наименования итоговых \nполей по умолчанию",
                                     .icon = "document-revert"});
  // The button is bound to no field, so it is locked separately when the record is only viewed.
  form.lockWhenViewing(defaults);
  // The question is answered "No" by default, since a "Yes" overwrites captions the user may have
  // typed. The record is captured by reference and is the table's own buffer, so it outlives this
  // function.
  form.onAccepted(defaults, [&s] {
    if (ui::message("Установить наименования по умолчанию ?", "Вопрос", ui::MessageIcon::Question,
                    ui::button::Yes | ui::button::No, ui::button::No) == ui::button::Yes)
      SetDefaultTotalCaptions(s);
  });
  right.stretch();
  // The period is a number of days back as well as a code, and codes
  // below zero reach forward: the picture takes a minus sign.
  auto& more = tab.grid();
  // One field carries both meanings: 30 is thirty days back, but 93 is a month and not 93 days, so
  // the numbers 91 to 95 cannot be used as plain day counts.
  more.spin("Период (91 год, 92 квартал, 93 месяц, 94 декада,95 неделя)", &s.PERIOD,
            {.min = "-4", .max = "999"}, "n-_7~ дн.~", {.name = "?SET:PERIOD"});
  auto& words = tab.row();
  words.prompt("Сумма прописью:");
  words.check("Не ставить точку", &s.ENDPOINT, {.name = "?SET:ENDPOINT"});
  words.check("Не печатать '00 копеек'", &s.NOTZERROPRINT, {.name = "?SET:NOTZERROPRINT"});
  words.stretch();
  tab.stretch();
}

// The tabs are laid out to need about the room of the first one, so that
// the form keeps one size whichever tab is shown and stays within the frame.
void paymentOrders(Container& tab, SetUpRecord& s) {
  auto& columns = tab.row();
  auto& left = columns.column();
  auto& right = columns.column();
  auto& formats = left.row();
  auto& dates = formats.options(" Формат печати даты платежки ", &s.FORMATDATE, {.name = "?SET:FORMATDATE"});
  // The code stored is the sample's place in the list, counted from 1: "9.05.2004" is 1, "9 МАЯ
  // 2004 г." is 3 and "09 МАЯ 2004" is 8. A new sample belongs at the end, as one put in between
  // would shift the codes after it.
  int code = 0;
  for (const char* sample : {"9.05.2004", "09.05.2004", "9 МАЯ 2004 г.", "9.05.2004 года", "09.05.2004 года",
                             "9 МАЯ 2004 года", "09 МАЯ 2004 г.", "09 МАЯ 2004"})
    dates.radio(sample, std::to_string(++code));
  auto& numbers = formats.column();
  radios(numbers.options("Формат № платежного поручения:", &s.FORMATNOMERPP, {.name = "?SET:FORMATNOMERPP"}),
         {{"12", "1"}, {"012", "2"}, {"0012", "3"}});
  numbers.grid().spin("Статус", &s.STATUS, {.min = "0", .max = "99"}, "n02b", {.name = "?SET:STATUS"});
  numbers.stretch();
  auto& options = left.group(" Параметры и настройки платежных документов в банк ").grid();
  options.check("Проверять реквизиты", &s.CHECKBANK, {.name = "?SET:CHECKBANK"});
  options.check("Установить срок платежа", &s.FLAGSROK, {.name = "?SET:FLAGSROK"});
  // The shift may go either way, up to 30 days back or forward.
  options.spin("Изменять дату на", &s.INCRIMENT_DATE, {.min = "-30", .max = "30"}, "n-7~ дн.~b",
               {.name = "?SET:INCRIMENT_DATE"});
  options.spin("Очередность", &s.QU, {.min = "0", .max = "99"}, "n2b", {.name = "?SET:QU"});
  options.spin("Кол-во экземпляров", &s.KE, {.min = "0", .max = "99"}, "n_2b", {.name = "?SET:KE"});
  auto& kind = options.row();
  kind.check("Без вида платежа", &s.NOPRINTVP,
             {.name = "?SET:NOPRINTVP", .tip = "Печатать / не печатать\nвид платежа"});
  kind.dropList(&s.CHEM_VID,
                ui::tableItems(Chem(), {.key = CHE::BY_NAME, .text = CHE::NAME, .value = CHE::NUMBER}),
                {.name = "?SET:CHEM_VID"});
  left.stretch();
  // The group's long caption, over three lines above it, keeps the tab narrow.
  right.prompt(" &Формат печати суммы платежного\n поручения и кассового ордера\n (12345678.90)");
  auto& amounts = right.options({}, &s.FORMATS, {.name = "?SET:FORMATS"});
  // Each radio stores the format's number, 1 to 18, and shows the same amount written in that
  // format; only number 4 has an addition to its sample.
  for (int format = 1; format <= 18; ++format) amounts.radio(formatSample(format), std::to_string(format));
  right.stretch();
}

void stock(Container& tab, SetUpRecord& s) {
  tab.check("При списании товаров требовать их наличие на складе", &s.REQOST, {.name = "?SET:REQOST"});
  auto& choices = tab.row();
  // These codes count differently for prices and quantities. A price code of 3 means four
  // decimals, 0.0001, while a quantity code of 3 means two, 0.01, because quantities begin with
  // whole units.
  radios(choices.options(" Точность округления цены ", &s.SETPRICE, {.name = "?SET:SETPRICE"}),
         {{"0.01", "1"}, {"0.001", "2"}, {"0.0001", "3"}});
  radios(choices.options(" Точность округления количества ", &s.SETKOLVO, {.name = "?SET:SETKOLVO"}),
         {{"1", "1"}, {"0.1", "2"}, {"0.01", "3"}, {"0.001", "4"}});
  radios(choices.options(" Выполнять расчет налогов ? ", &s.CALC, {.name = "?SET:CALC"}),
         {{" Нет", "1"}, {" НДС от цены", "2"}, {" НДС в т.ч. в цене", "3"}, {" НДС в т.ч. в сумме", "4"}});
  auto& people = tab.row();
  auto& signatures = people.group(" Подписи ответственных лиц предприятия ").grid();
  // Read once and given to all five lists below, each of which stores the number of the chosen
  // person.
  const std::vector<ui::Item> persons =
      ui::tableItems(Liza(), {.key = LIZ::BY_NAME, .text = LIZ::NAME, .value = LIZ::NUMBER});
  signatures.dropList("Руководитель", &s.L0, persons, {.name = "?SET:L0"});
  signatures.dropList("Гл. бухгалтер", &s.L1, persons, {.name = "?SET:L1"});
  signatures.dropList("Кладовщик", &s.L3, persons, {.name = "?SET:L3"});
  signatures.dropList("Кассир", &s.L_KA, persons, {.name = "?SET:L_KA"});
  signatures.dropList("Не печатать", &s.LNOPRINT, persons, {.name = "?SET:LNOPRINT"});
  auto& side = people.column();
  auto& books = side.group(" Журналы и книги учета ");
  books.check("Входит в книгу продаж", &s.F_SALE, {.name = "?SET:F_SALE"});
  books.check("Входит в журнал учета с/фактур", &s.F_SF, {.name = "?SET:F_SF"});
  side.check("Наличный расчет (для оплаты)", &s.CASSATION, {.name = "?SET:CASSATION"});
  side.stretch();
  auto& texts = tab.grid();
  texts.field("&Дополнение:", &s.DOPOLN, "s120", {.name = "?SET:DOPOLN"});
  texts.field("&Основание:", &s.OSNOVA, "s120", {.name = "?SET:OSNOVA"});
  texts.spin("Ставка НДС:", &s.NDS, {.min = "0", .max = "99"}, "n_5~ %~b", {.name = "?SET:NDS"});
  tab.stretch();
}

void more(Container& tab, SetUpRecord& s) {
  // The values start at 0 here, unlike the numbered formats of the other tabs.
  radios(tab.options("Сообщение в платежке при отсутствии второй подписи ", &s.VPLAT, {.name = "?SET:VPLAT"}),
         {{"Вторая подпись не предусмотрена", "0"},
          {"С правом одной подписи", "1"},
          {"Без второй подписи", "2"}});
  tab.stretch();
}

// Whether the variant in the buffer is the current one, as the file has it:
// another window may have made it current since the list read it.
bool isCurrent(Table<SetUpRecord>& setup) {
  // The fetch goes by the key value in the buffer. When it fails, the copy is put back, so the
  // answer rests on the record as the list read it; when it succeeds, the buffer stays refreshed
  // and the form shows the file's present state.
  SetUpRecord held = setup.rec;
  if (setup.tryFetch(SET::BY_AUTO) != Status::Ok) setup.rec = held;
  return setup.rec.CURRENTX != 0;
}

}  // namespace

void Form_Setup() {
  auto& setup = SetUp();
  SetUpRecord& s = setup.rec;
  ui::RecordForm form(setup, &setup.relations(),
                      {.procedure = "Form_Setup",
                       .icon = "preferences-system",
                       .help = "FormSetup.htm",
                       .dialog = true,
                       .focusHighlighter = true});
  // The file is read again only for a deletion. Deleting the current variant is refused by turning
  // the request into a view, so the user still sees the record; this has to happen before the
  // steps below ask what the request is.
  if (form.deleting() && isCurrent(setup)) {
    ui::message(" Нельзя удалять текущую настройку программы !", "Сообщение", ui::MessageIcon::Exclamation,
                ui::button::Cancel);
    form.setRequest(ui::request::View);
  }
  // The payment tab lists the records of Chem, so it is opened before the tabs are built and stays
  // open until the form has closed.
  RelationsOpen chemOpen(Chem().relations());
  // A new record gets its starting values before any control is made, so that the tabs open
  // showing them.
  if (form.inserting()) PrimeNewSetUp(s);
  // The name is copied into the title here, so typing another name in the form does not alter the
  // title.
  form.setTitles({.insert = "Добавить настройку ?  (New)",
                  .change = "Изменить настройку ?  (" + s.NAME.str() + ")",
                  .view = "Просмотр настройки"});
  auto& sheet = form.sheet({}, {.name = "?SHEET"});
  general(sheet.tab("&1. Общие"), s, form);
  paymentOrders(sheet.tab("&2. Платежные документы"), s);
  stock(sheet.tab("&3. Товарооборот и документы склада"), s);
  more(sheet.tab("&4. Дополнительно"), s);
  form.buttons({.saveTip = "Сохранить настройку"});
  // The variant may name another enterprise, whose name the frame shows.
  if (form.run() == ui::response::Completed) RetitleFrame();
}
