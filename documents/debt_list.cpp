#include "documents/debt_list.h"

#include <string>

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "documents/debt_form.h"
#include "documents/document_icons.h"
#include "documents/payment_document_list.h"
#include "documents/help_pages.h"
#include "platform/runtime/picture.h"
#include "platform/ui/colours.h"
#include "platform/ui/events.h"
#include "platform/ui/popup.h"
#include "shell/calendar.h"
#include "shell/sum_bank.h"

namespace {

constexpr const char* kIcon = "task-past-due";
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

  const ui::Join client{.table = &clients, .key = CLI::BY_NUMBER, .links = {FAL::POTREB}};
  const ui::Join kind{.table = &vid, .key = VID::BY_NUMBER, .links = {FAL::VID}};
  PaymentListFrame frame(
      {.title = "Долги",
       .window = {.procedure = "Browse_Fall", .icon = kIcon, .help = kDebtHelp, .minSize = {360, 100}},
       .start = date1,
       .end = date2,
       .period = {.fromPrompt = "?PROMPT5",
                  .from = "?LOC:DATE_1",
                  .toPrompt = "?STRING5",
                  .to = "?LOC:DATE_2",
                  .width = 50},
       .table = fall,
       .relations = &fall.relations(),
       .number = f.NUMBER,
       .columns =
           {{.title = "№", .field = FAL::NOMER, .picture = "n_10b", .width = 40, .align = ui::Align::Right},
            {.title = "Дата", .field = FAL::DATEX, .picture = "d6.b", .width = 52},
            {.title = "Дн", .width = 14, .text = [&] { return WeekDayName(f.DATEX, 1); }},
            {.title = "Контрагент", .field = CLI::PAY, .picture = "s250", .width = 160, .join = client},
            {.title = "Сумма", .field = FAL::S1, .picture = "n17.2b", .width = 70, .align = ui::Align::Right},
            {.title = "Вид  деятельности", .field = VID::NAME, .picture = "s40", .width = 100, .join = kind}},
       .tabs = PostedKindTabs(
           f, {FAL::BY_DATE, FAL::BY_ACTION, FAL::BY_PROVODKA, FAL::BY_VID, FAL::BY_SUMMA, FAL::S1}, date1,
           date2, chosenKind),
       .list = {.name = "?BROWSE:1"}});
  ui::WindowController& w = frame.w;
  ui::BrowseListManager& list = frame.list;
  DocumentCommands& commands = frame.commands;
  list.onRow([&](ui::Row& row) {
    PaintPayment(row, {kNumberColumn, kDayColumn, kSumColumn}, f.MARK, f.PROVODKA, f.FLAGBACK, f.ACTIONX);
    if (!vid.rec.DATE_E.isNull()) row.cells[kKindColumn].color = ui::kGrey;
  });

  // Each tab's totals: tabs 1 to 4 show theirs, tab 5 tells its kind's;
  // they add up the period.
  const TotalWalk periodTotal = [&](Byte direction, Byte posting, Decimal& sum) {
    SumFall(date1, date2, direction, posting, 0, 1, sum);
  };
  const TotalWalk kindTotal = [&](Byte direction, Byte posting, Decimal& sum) {
    SumFall(date1, date2, direction, posting, chosenKind, 2, sum);
  };
  frame.tabLines(PostedKindLines(periodTotal, kindTotal, chosenKind));
  frame.amountLocator(6, "?PROMPT:S1", "?FAL:S1");

  auto& buttons = w.row();
  auto& view = buttons.button("Документ", {.name = "?VIEW", .icon = "document-open", .disabled = true});
  auto& viewClient = buttons.button(
      "Контрагент", {.name = "?VIEWCLIENT", .icon = "x-office-address-book", .disabled = true});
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

  frame.newDocuments(PostedKindNewDocuments(fall, Form_Fall));
  frame.popup({.postingText = "Проводка [F12]",
               .posting = mark,
               .copy = copy,
               .label = label,
               .viewText = "Документ",
               .view = &view});
  list.popupItem("Контрагент", viewClient);
  list.afterReload([&] {
    for (ui::Control* c : {&view, &viewClient, &mark, &label}) c->enable(!list.empty());
    copy.enable(!list.empty() && !viewOnly);
  });

  // The period is taken again even when the calendar was closed unchosen.
  frame.periodBar.follow(list, 6, [](Date& d) {
    Calendar(d);
    return true;
  });

  // Posting a debt moves no money: it flips the flag, as marking does.
  commands.markOn(mark, f.PROVODKA);
  commands.markOn(label, f.MARK);
  commands.copyOn(copy);
  frame.viewOn(view, Form_Fall, /*focus=*/false);
  commands.cardOn(viewClient, f.POTREB);
  commands.postingKey(mark);
  w.run();
  LastResponse = ui::response::Cancelled;
}
