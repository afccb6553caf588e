#include "documents/debt_list.h"

#include <string>
#include <utility>

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "documents/activity_kind_items.h"
#include "documents/debt_form.h"
#include "documents/document_icons.h"
#include "documents/payment_document_list.h"
#include "platform/runtime/picture.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/events.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/popup.h"
#include "shell/calendar.h"
#include "shell/sum_bank.h"

namespace {

constexpr const char* kHelp = "BrowseFall.htm";
constexpr const char* kIcon = "task-past-due";
constexpr uint32_t kGrey = 8421504;
constexpr int kNumberColumn = 0, kDayColumn = 2, kSumColumn = 4, kKindColumn = 5;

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
  PeriodBar periodBar(w, date1, date2,
                      {.fromPrompt = "?PROMPT5", .from = "?LOC:DATE_1", .toPrompt = "?STRING5", .to = "?LOC:DATE_2",
                       .width = 50});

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
    PaintWeekend(row, kDayColumn);
    row.cells[kSumColumn].icon = MovementIcon(f.PROVODKA != 0, f.FLAGBACK != 0, f.ACTIONX);
    if (!vid.rec.DATE_E.isNull()) row.cells[kKindColumn].color = kGrey;
  });
  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = "Browse_Fall"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Fall"});

  // Each tab's totals: tabs 1 to 4 show theirs, tab 5 tells its kind's.
  auto& totalBox = TotalsBox(list.tab(1).row(), calcb, total, "?LOC:CALCB", "?LOC:ISUMMA");
  auto& inBox = TotalsBox(list.tab(2).row(), calcb2, totalIn, "?LOC:CALCB2", "?LOC:ISUMMA2");
  auto& outBox = TotalsBox(list.tab(3).row(), calcb1, totalOut, "?LOC:CALCB1", "?LOC:ISUMMA1");
  auto& unpostedBox = TotalsBox(list.tab(4).row(), calcb3, totalUnposted, "?LOC:CALCB3", "?LOC:ISUMMA3");
  auto& kindLine = list.tab(5).row();
  auto& kindList = kindLine.dropList(&chosenKind, ActivityKindItems(), {.name = "?LOC:NVID", .width = 160});
  auto& kindBox = TotalsBox(kindLine, calcb5, kindTotal, "?LOC:CALCB5", nullptr,
                            "Расчет суммы проведенных\nдокументов по выбранному \nвиду деятельности");
  AmountLocator(list, 6, sought, "?PROMPT:S1", "?FAL:S1");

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

  // The period is taken again even when the calendar was closed unchosen.
  periodBar.follow(list, 6, [](Date& d) {
    Calendar(d);
    return true;
  });

  // The totals add up the period; the kind's total is told in a notice.
  const TotalWalk periodTotal = [&](Byte direction, Byte posting, Decimal& sum) {
    SumFall(date1, date2, direction, posting, 0, 1, sum);
  };
  OnTotals(list, totalBox, calcb, total, kPostedTotals, periodTotal);
  OnTotals(list, inBox, calcb2, totalIn, kReceiptTotals, periodTotal);
  OnTotals(list, outBox, calcb1, totalOut, kExpenseTotals, periodTotal);
  OnTotals(list, unpostedBox, calcb3, totalUnposted, kUnpostedTotals, periodTotal);
  OnTotals(list, kindBox, calcb5, kindTotal, kPostedTotals, [&](Byte direction, Byte posting, Decimal& sum) {
    SumFall(date1, date2, direction, posting, chosenKind, 2, sum);
  });

  DocumentCommands commands(list, fall, f.NUMBER, reload);
  commands.reloadOn(kindList);
  auto selected = [&] { return commands.selected(); };
  // Posting a debt moves no money: it flips the flag, as marking does.
  commands.markOn(mark, f.PROVODKA);
  commands.markOn(label, f.MARK);
  commands.copyOn(copy);
  w.onAccepted(view, [&] {
    if (!selected()) return;
    ui::callProcedure(Form_Fall, ui::request::View);
    list.reload();
  });
  // A card left unchanged leaves the list as it was.
  w.onAccepted(viewClient, [&] {
    if (!selected()) return;
    const CardResult card = OpenCounterpartyCard(f.POTREB);
    if (card == CardResult::Changed) commands.refreshed();
    if (card != CardResult::NotOpened) list.list().focus();
  });
  commands.postingKey(mark);
  w.run();
  LastResponse = ui::response::Cancelled;
}
