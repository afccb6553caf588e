#include "documents/debt_list.h"

#include <string>
#include <utility>

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "directories/counterparty_form.h"
#include "documents/activity_kind_items.h"
#include "documents/debt_form.h"
#include "documents/document_icons.h"
#include "platform/runtime/picture.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/events.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "shell/calendar.h"
#include "shell/sum_bank.h"

namespace {

constexpr const char* kHelp = "BrowseFall.htm";
constexpr const char* kIcon = "task-past-due";
constexpr uint32_t kWeekend = 0x0000ff, kYellow = 0x00ffff, kGrey = 8421504;
constexpr int kNumberColumn = 0, kDayColumn = 2, kSumColumn = 4, kKindColumn = 5;
// A posting state no debt has: the totals that pass none over.
constexpr Byte kNone = 137;

void tell(const char* text) { ui::message(text, "Сообщение", ui::MessageIcon::Exclamation); }

// What the items of a tab's totals popup pass over: per item ("Все", then
// the two halves) the direction and the posting state.
struct Skips {
  Byte direction[3];
  Byte posting[3];
};
// Tabs 1 and 5: posted debts; 2: receipts; 3: expenses; 4: unposted debts.
constexpr Skips kPosted{{0, 1, 2}, {0, 0, 0}};
constexpr Skips kReceipts{{1, 1, 1}, {kNone, 0, 1}};
constexpr Skips kExpenses{{2, 2, 2}, {kNone, 0, 1}};
constexpr Skips kUnposted{{0, 1, 2}, {1, 1, 1}};

}  // namespace

void Browse_Fall() {
  const int request = ui::takeRequest();
  auto& fall = Fall();
  FallRecord& f = fall.rec;
  auto& clients = Clients();
  auto& vid = Vid();
  RelationsOpen clientsOpen(clients.relations());
  TableOpen kindsOpen(vid);
  TableOpen fallOpen(fall);
  LoadSetUp();
  Date date1 = PeriodStartDate(SetUp().rec.PERIOD), date2 = GetWorkDate();
  Long chosenKind = SetUp().rec.VID;
  Decimal total = 0, totalIn = 0, totalOut = 0, totalUnposted = 0, kindTotal = 0;
  Byte calcb = 0, calcb2 = 0, calcb1 = 0, calcb3 = 0, calcb5 = 0;
  Byte reload = 0;
  bool plainInsert = false;  // a new debt primed without the copy flag
  // The amount tab's locator: never the record's own amount, which a post
  // or a mark would write back.
  Decimal sought = Decimal::fromUnits(0, 2);

  ui::WindowController w("Долги", {.procedure = "Browse_Fall", .icon = kIcon, .help = kHelp,
                                   .minSize = {360, 100}});
  auto& top = w.row();
  auto& periodPrompt = top.prompt("Период с", {.name = "?PROMPT5"});
  auto& from = top.entry(&date1, "d6.b", {.name = "?LOC:DATE_1", .tip = "Дата начала периода", .width = 50});
  auto& calendar1 = top.button("", {.name = "?BCALEND1", .tip = "Календарь", .icon = "x-office-calendar"});
  auto& toPrompt = top.prompt("по", {.name = "?STRING5"});
  auto& to = top.entry(&date2, "d6.b", {.name = "?LOC:DATE_2", .tip = "Дата завершения периода", .width = 50});
  auto& calendar2 = top.button("", {.name = "?BCALEND2", .tip = "Календарь", .icon = "x-office-calendar"});
  top.stretch();

  const auto period = [&](void* low, void* high) {
    static_cast<FallRecord*>(low)->DATEX = date1;
    static_cast<FallRecord*>(high)->DATEX = date2;
  };
  const ui::Join client{.table = &clients, .key = CLI::BY_NUMBER, .links = {FAL::POTREB}};
  const ui::Join kind{.table = &vid, .key = VID::BY_NUMBER, .links = {FAL::VID}};
  ui::BrowseListManager list(
      w, fall, &fall.relations(),
      {{.title = "№", .field = FAL::NOMER, .picture = "n_10b", .width = 40, .align = ui::Align::Right},
       {.title = "Дата", .field = FAL::DATEX, .picture = "d6.b", .width = 52},
       {.title = "Дн", .width = 14, .text = [&] { return WeekDayName(f.DATEX, 1); }},
       {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 160, .join = client},
       {.title = "Сумма", .field = FAL::S1, .picture = "n17.2b", .width = 70, .align = ui::Align::Right},
       {.title = "Вид  деятельности", .field = VID::NAME, .picture = "s40", .width = 100, .join = kind}},
      {{.tab = "&1. За период", .key = FAL::BY_DATE, .between = period},
       {.tab = "&2. Приход", .key = FAL::BY_ACTION, .fixed = 1, .range = [&] { f.ACTIONX = 2; },
        .between = period},
       {.tab = "&3. Расход", .key = FAL::BY_ACTION, .fixed = 1, .range = [&] { f.ACTIONX = 1; },
        .between = period},
       {.tab = "&4. Без проводки", .key = FAL::BY_PROVODKA, .fixed = 1, .range = [&] { f.PROVODKA = 0; },
        .between = period},
       {.tab = "&5. По виду деятельности", .key = FAL::BY_VID, .fixed = 1, .range = [&] { f.VID = chosenKind; },
        .between = period},
       {.tab = "&6. По сумме", .key = FAL::BY_SUMMA, .locator = FAL::S1}},
      {.name = "?BROWSE:1"});
  list.watch(&reload);
  list.onRow([&](ui::Row& row) {
    if (f.MARK != 0) row.cells[kNumberColumn].icon = kMarkedIcon;
    ui::Cell& day = row.cells[kDayColumn];
    if (day.text == "Сб" || day.text == "Вс") {
      day.color = kWeekend;
      day.selectedColor = kYellow;
    }
    row.cells[kSumColumn].icon = MovementIcon(f.PROVODKA != 0, f.FLAGBACK != 0, f.ACTIONX);
    if (!vid.rec.DATE_E.isNull()) row.cells[kKindColumn].color = kGrey;
  });
  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = "Browse_Fall"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Fall"});

  // Each tab's totals: a check box "Итого" and the total beside it.
  struct Totals {
    ui::Control* box;
    Byte* flag;
    Decimal* total;
    Skips skips;
  };
  auto totalsOn = [&](int tab, Byte& box, Decimal& sum, const char* boxName, const char* sumName,
                      Skips skips) -> Totals {
    auto& line = list.tab(tab).row();
    line.stretch();
    auto& check = line.check("Итого", &box, {.name = boxName});
    line.text(&sum, "n-24.2~ руб.~b", {.name = sumName, .width = 90});
    return {&check, &box, &sum, skips};
  };
  const Totals totals[] = {
      totalsOn(1, calcb, total, "?LOC:CALCB", "?LOC:ISUMMA", kPosted),
      totalsOn(2, calcb2, totalIn, "?LOC:CALCB2", "?LOC:ISUMMA2", kReceipts),
      totalsOn(3, calcb1, totalOut, "?LOC:CALCB1", "?LOC:ISUMMA1", kExpenses),
      totalsOn(4, calcb3, totalUnposted, "?LOC:CALCB3", "?LOC:ISUMMA3", kUnposted),
  };
  auto& kindLine = list.tab(5).row();
  auto& kindList = kindLine.dropList(
      &chosenKind, ActivityKindItems(), {.name = "?LOC:NVID", .width = 160});
  kindLine.stretch();
  auto& kindBox = kindLine.check("Итого", &calcb5,
                                 {.name = "?LOC:CALCB5",
                                  .tip = "Расчет суммы проведенных\nдокументов по выбранному \nвиду деятельности"});
  auto& sumLine = list.tab(6).row();
  sumLine.prompt("&Сумма документа", {.name = "?PROMPT:S1"});
  auto& sumEntry = sumLine.entry(&sought, "n21.2~ руб.~b", {.name = "?FAL:S1", .width = 90});
  sumLine.stretch();

  auto& buttons = w.row();
  auto& view = buttons.button("Документ", {.name = "?VIEW", .icon = "document-open", .disabled = true});
  auto& viewClient = buttons.button("Контрагент", {.name = "?VIEWCLIENT", .icon = "x-office-address-book",
                                                   .disabled = true});
  auto& mark = buttons.button("Проводка [F12]", {.name = "?MARK", .disabled = true});
  auto& label = buttons.button("Отметить", {.name = "?LABEL", .icon = kMarkedIcon, .disabled = true});
  w.helpButton(buttons, {.name = "?HELP"});
  buttons.stretch();
  auto& copy = buttons.button("Копия", {.name = "?COPY", .icon = "copy", .disabled = true});
  auto& insert = buttons.button("Добавить", {.name = "?INSERT", .icon = "insert"});
  auto& change = buttons.button("Изменить", {.name = "?CHANGE", .icon = "change"});
  auto& remove = buttons.button("Удалить", {.name = "?DELETE", .icon = "delete"});
  list.updateButtons(&insert, &change, &remove, {.viewOnly = request == ui::request::View});
  const bool viewOnly = list.viewOnly();

  // A plain insert hands the form a year of 0, so that it fills in a new
  // debt; the year was the working date's only for numbering it.
  list.setForm([&](int req) {
    if (req == ui::request::Insert && std::exchange(plainInsert, false)) f.YEAR = 0;
    return ui::callProcedure(Form_Fall, req);
  });
  list.onPrime([&](bool keep) {
    if (!keep) fall.clear();
    plainInsert = !keep;
    f.PROVODKA = 0;
    f.MARK = 0;
    f.YEAR = GetWorkDate().year();
  });
  list.popupSeparator();
  list.popupItem("Проводка [F12]", mark);
  if (!viewOnly) list.popupItem("Копия", copy);
  list.popupItem("Отметить", label);
  list.popupSeparator();
  list.popupItem("Документ", view);
  list.popupItem("Контрагент", viewClient);
  list.afterReload([&] {
    for (ui::Control* c : {&view, &viewClient, &mark, &label}) c->enable(!list.empty());
    copy.enable(!list.empty() && !viewOnly);
  });

  // The period: a start after the end is pulled back to it, an end before
  // the start pushed up to it.
  auto periodChanged = [&](bool start) {
    if (date2 < date1) (start ? date1 : date2) = start ? date2 : date1;
    list.reload();
    list.list().focus();
  };
  w.onAccepted(from, [&] { periodChanged(true); });
  w.onAccepted(to, [&] { periodChanged(false); });
  w.onAccepted(calendar1, [&] {
    Calendar(date1);
    periodChanged(true);
  });
  w.onAccepted(calendar2, [&] {
    Calendar(date2);
    periodChanged(false);
  });
  w.onNewSelection(*list.sheet(), [&] {
    const bool dated = list.sheet()->selected() != 6;
    for (ui::Control* c : {&periodPrompt, &from, &toPrompt, &to, &calendar1, &calendar2}) c->show(dated);
    list.list().focus();
  });
  w.onAccepted(kindList, [&] {
    list.reload();
    list.list().focus();
  });
  w.onAccepted(sumEntry, [&] {
    list.locateText(sought.toString());
    list.list().focus();
  });

  // A totals popup: "Все" and the tab's two halves add up the period,
  // "Отменить" clears the total.
  auto ask = [&](const char* first, const char* second) {
    return ui::popup(std::string("[select]Все|[select]") + first + "|[select]" + second +
                     "|-|[cancel]Отменить");
  };
  auto finishTotal = [&](Byte& flag) {
    flag = 0;
    list.reload();
    list.list().focus();
  };
  for (const Totals& t : totals) {
    w.onAccepted(*t.box, [&, t] {
      const bool byDirection = t.skips.direction[0] == 0;
      const int choice = byDirection ? ask("Приход", "Расход") : ask("Проведенные", "Без проводки");
      if (choice >= 1 && choice <= 3)
        SumFall(date1, date2, t.skips.direction[choice - 1], t.skips.posting[choice - 1], 0, 1, *t.total);
      else if (choice == 4)
        *t.total = 0;
      finishTotal(*t.flag);
    });
  }
  // The posted debts of the chosen kind, told in a notice.
  w.onAccepted(kindBox, [&] {
    const int choice = ask("Приход", "Расход");
    if (choice >= 1 && choice <= 3)
      SumFall(date1, date2, kPosted.direction[choice - 1], kPosted.posting[choice - 1], chosenKind, 2,
              kindTotal);
    else if (choice == 4)
      kindTotal = 0;
    finishTotal(calcb5);
  });

  auto selected = [&] { return !list.empty() && f.NUMBER != 0; };
  auto afterCall = [&] {
    list.reload();
    list.list().focus();
  };
  // Posting a debt moves no money: it flips the flag, and so does marking.
  auto flip = [&](Byte FallRecord::*flag) {
    if (!selected()) return;
    ToggleFlag(f.*flag);
    if (fall.update() == Status::Ok)
      ToggleFlag(reload);
    else
      ToggleFlag(f.*flag);
    list.list().focus();
  };
  w.onAccepted(mark, [&] { flip(&FallRecord::PROVODKA); });
  w.onAccepted(label, [&] { flip(&FallRecord::MARK); });
  w.onAccepted(copy, [&] {
    list.insert(/*keepBuffer=*/selected());
    list.list().focus();
  });
  w.onAccepted(view, [&] {
    if (!selected()) return;
    ui::callProcedure(Form_Fall, ui::request::View);
    list.reload();
  });
  w.onAccepted(viewClient, [&] {
    if (!selected()) return;
    if (f.POTREB == 0) return tell(" Для документа не указан контрагент !");
    clients.clear();
    clients.rec.NOMER = f.POTREB;
    if (clients.tryFetch(CLI::BY_NUMBER) != Status::Ok) return tell(" Нет доступа к карточке контрагента !");
    if (ui::callProcedure(Form_Client, ui::request::Change) == ui::response::Completed) afterCall();
    list.list().focus();
  });
  w.onAlertKey(key::F12, [&] {
    if (!selected()) return tell(" В текущем списке нет документов !");
    w.post(event::Accepted, mark.id());
  });
  w.run();
  LastResponse = ui::response::Cancelled;
}
