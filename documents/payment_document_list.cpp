#include "documents/payment_document_list.h"

#include <utility>

#include "core/fetch_by_number.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "directories/counterparty_form.h"
#include "documents/activity_kind_items.h"
#include "documents/document_icons.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/period_fields.h"
#include "platform/ui/popup.h"

namespace {

constexpr uint32_t kWeekend = 0x0000ff, kWeekendSelected = 0x00ffff;  // red, yellow on the selection
const ui::Range kAnyDay = {};

}  // namespace

PeriodBar::PeriodBar(ui::WindowController& w, Date& start, Date& end, const PeriodNames& names)
    : w_(w), start_(start), end_(end) {
  auto& top = w.row();
  auto& fromHalf = top.row();
  auto& toHalf = top.row();
  top.stretch();
  // A spin box takes the width of its longest date beside its arrows.
  const int width = names.spin ? 0 : names.width;
  const ui::PeriodControls p =
      ui::periodFields(fromHalf, toHalf,
                       {.date = &start,
                        .prompt = "Период с",
                        .promptOptions = {.name = names.fromPrompt},
                        .entry = {.name = names.from, .tip = "Дата начала периода", .width = width},
                        .calendar = {.name = "?BCALEND1", .tip = "Календарь", .icon = names.calendarIcon}},
                       {.date = &end,
                        .prompt = "по",
                        .promptOptions = {.name = names.toPrompt},
                        .entry = {.name = names.to, .tip = "Дата завершения периода", .width = width},
                        .calendar = {.name = "?BCALEND2", .tip = "Календарь", .icon = names.calendarIcon}},
                       names.spin ? (names.days ? names.days : &kAnyDay) : nullptr);
  fromPrompt_ = p.startPrompt;
  from_ = p.start;
  fromCalendar_ = p.startCalendar;
  toPrompt_ = p.endPrompt;
  to_ = p.end;
  toCalendar_ = p.endCalendar;
}

// The focus stays where the user took it: a date is accepted as the user
// leaves it, for the other date as often as not, and typing goes on there.
void PeriodBar::changed(bool start) {
  if (end_ < start_) (start ? start_ : end_) = start ? end_ : start_;
  list_->reload();
}

void PeriodBar::follow(ui::BrowseListManager& list, int amountTab, std::function<bool(Date&)> pick) {
  list_ = &list;
  // The window opens in its list, where Insert, Enter and the arrows work;
  // the period is a Shift+Tab away.
  w_.onOpen([this] { list_->list().focus(); });
  w_.onAccepted(*from_, [this] { changed(true); });
  w_.onAccepted(*to_, [this] { changed(false); });
  w_.onAccepted(*fromCalendar_, [this, pick] {
    if (pick(start_)) changed(true);
  });
  w_.onAccepted(*toCalendar_, [this, pick] {
    if (pick(end_)) changed(false);
  });
  w_.onNewSelection(*list.sheet(), [this, amountTab] {
    const bool dated = list_->sheet()->selected() != amountTab;
    for (ui::Control* c : {fromPrompt_, from_, fromCalendar_, toPrompt_, to_, toCalendar_}) c->show(dated);
    list_->list().focus();
  });
}

ui::Control& AmountLocator(ui::BrowseListManager& list, int tab, Decimal& sought, const char* promptName,
                           const char* name) {
  auto& line = list.tab(tab).row();
  line.prompt("&Сумма документа", {.name = promptName});
  auto& entry = line.entry(&sought, "n21.2~ руб.~b", {.name = name, .width = 90});
  line.stretch();
  list.window().onAccepted(entry, [&list, &sought] {
    list.locateText(sought.toString());
    list.list().focus();
  });
  return entry;
}

void PaintWeekend(ui::Row& row, int dayColumn) {
  ui::Cell& day = row.cells[dayColumn];
  if (day.text != "Сб" && day.text != "Вс") return;
  day.color = kWeekend;
  day.selectedColor = kWeekendSelected;
}

ui::Control& TotalsBox(ui::Group& line, Byte& flag, Decimal& total, const char* boxName, const char* sumName,
                       const char* tip) {
  line.stretch();
  auto& box = line.check("Итого", &flag, {.name = boxName, .tip = tip});
  if (sumName) line.text(&total, "n-24.2~ руб.~b", {.name = sumName, .width = 90});
  return box;
}

void OnTotals(ui::BrowseListManager& list, ui::Control& box, Byte& flag, Decimal& total,
              const TotalSkips& skips, TotalWalk walk, std::function<void(Decimal& total)> balance) {
  list.window().onAccepted(box, [&list, &flag, &total, skips, walk, balance] {
    const bool byDirection = skips.direction[0] == 0;
    std::string menu = std::string("[select]Все|[select]") + (byDirection ? "Приход" : "Проведенные") +
                       "|[select]" + (byDirection ? "Расход" : "Без проводки") + "|-|";
    if (balance) menu += "[select]Остаток|-|";
    menu += "[cancel]Отменить";
    const int choice = ui::popup(menu);
    if (choice >= 1 && choice <= 3) walk(skips.direction[choice - 1], skips.posting[choice - 1], total);
    else if (balance && choice == 4) balance(total);
    else if (choice == (balance ? 5 : 4)) total = 0;
    flag = 0;
    list.reload();
    list.list().focus();
  });
}

void ToggleStored(TableAccessBase& table, Byte& flag, Byte& refresh) {
  ToggleFlag(flag);
  if (table.update() == Status::Ok) ToggleFlag(refresh);
  else ToggleFlag(flag);
}

CardResult OpenCounterpartyCard(Long number) {
  if (number == 0) {
    Tell(" Для документа не указан контрагент !");
    return CardResult::NotOpened;
  }
  auto& clients = Clients();
  if (FetchByNumber(clients, number) != Status::Ok) {
    Tell(" Нет доступа к карточке контрагента !");
    return CardResult::NotOpened;
  }
  return ui::callProcedure(Form_Client, ui::request::Change) == ui::response::Completed
             ? CardResult::Changed
             : CardResult::Unchanged;
}

void DocumentCommands::refreshed() {
  list_.reload();
  list_.list().focus();
}

void DocumentCommands::reloadOn(ui::Control& choice) {
  list_.window().onAccepted(choice, [this] { refreshed(); });
}

void DocumentCommands::markOn(ui::Control& label, Byte& mark) {
  list_.window().onAccepted(label, [this, &mark] {
    if (!selected()) return;
    ToggleStored(table_, mark, refresh_);
    list_.list().focus();
  });
}

void DocumentCommands::copyOn(ui::Control& copy) {
  list_.window().onAccepted(copy, [this] {
    list_.insert(/*keepBuffer=*/selected());
    list_.list().focus();
  });
}

void DocumentCommands::postingKey(ui::Control& posting) {
  list_.window().onAlertKey(key::F12, [this, &posting] {
    if (!selected()) return Tell(" В текущем списке нет документов !");
    list_.window().post(event::Accepted, posting.id());
  });
}

void DocumentCommands::cardOn(ui::Control& viewClient, const Long& counterparty) {
  list_.window().onAccepted(viewClient, [this, &counterparty] {
    if (!selected()) return;
    const CardResult card = OpenCounterpartyCard(counterparty);
    if (card == CardResult::NotOpened) return;
    if (card == CardResult::Changed) ToggleFlag(refresh_);
    refreshed();
  });
}

void DocumentCommands::stockDocumentOn(ui::Control& view, const Long& link, bool focus) {
  list_.window().onAccepted(view, [this, &link, focus] {
    const LaterProcedures& later = Later();
    if (!selected() || link == 0 || !later.Form_Sclad) return;
    if (FetchByNumber(Shet(), link) != Status::Ok) return;
    Long priceKind = 0;
    ui::callProcedure([&] { later.Form_Sclad(priceKind, false); }, ui::request::View);
    if (focus) refreshed();
    else list_.reload();
  });
}

void DocumentCommands::printOn(ui::Control& print, PrintedForm form) {
  list_.window().onAccepted(print, [this, form] {
    const PrintedForms& reports = Later().reports;
    auto report = reports.find(form);
    if (!selected() || report == reports.end()) return;
    StartPrintedForm(report->second, {.number = number_});
    refreshed();
  });
}

void PaintPayment(ui::Row& row, PaymentColumns columns, Byte mark, Byte posted, Byte back, Byte action) {
  if (mark != 0) row.cells[size_t(columns.number)].icon = kMarkedIcon;
  PaintWeekend(row, columns.day);
  row.cells[size_t(columns.amount)].icon = MovementIcon(posted != 0, back != 0, action);
}

std::vector<TabLine> PostedKindLines(TotalWalk periodTotal, TotalWalk kindTotal, Long& chosen,
                                     std::function<void(Decimal& total)> balance) {
  return {
      {.tab = 1,
       .box = "?LOC:CALCB",
       .sum = "?LOC:ISUMMA",
       .walk = periodTotal,
       .balance = std::move(balance)},
      {.tab = 2, .box = "?LOC:CALCB2", .sum = "?LOC:ISUMMA2", .skips = kReceiptTotals, .walk = periodTotal},
      {.tab = 3, .box = "?LOC:CALCB1", .sum = "?LOC:ISUMMA1", .skips = kExpenseTotals, .walk = periodTotal},
      {.tab = 4, .box = "?LOC:CALCB3", .sum = "?LOC:ISUMMA3", .skips = kUnpostedTotals, .walk = periodTotal},
      {.tab = 5,
       .chosen = &chosen,
       .items = ActivityKindItems(),
       .choiceName = "?LOC:NVID",
       .box = "?LOC:CALCB5",
       .tip = "Расчет суммы проведенных\nдокументов по выбранному \nвиду деятельности",
       .walk = std::move(kindTotal)}};
}

PaymentListFrame::PaymentListFrame(PaymentListDescription d)
    : w(d.title, d.window),
      periodBar(w, d.start, d.end, d.period),
      list(w, d.table, d.relations, std::move(d.columns), std::move(d.tabs), std::move(d.list)),
      commands(list, d.table, d.number, refresh),
      resizer_(w),
      sorter_(list, {.key = d.window.procedure}) {
  list.watch(&refresh);
  if (d.autoSize) sizer_.emplace(list);
  layouts_.emplace(list, ui::ColumnLayoutOptions{.procedure = d.window.procedure});
}

std::vector<ui::DropList*> PaymentListFrame::tabLines(std::vector<TabLine> lines) {
  std::vector<ui::DropList*> choices;
  for (TabLine& l : lines) {
    auto& line = list.tab(l.tab).row();
    ui::DropList* choice = nullptr;
    if (l.chosen) {
      choice = &line.dropList(l.chosen, std::move(l.items), {.name = l.choiceName, .width = l.choiceWidth});
      commands.reloadOn(*choice);
    }
    choices.push_back(choice);
    if (!l.box) {
      line.stretch();
      continue;
    }
    Byte& flag = flags_.emplace_back(0);
    Decimal& total = totals_.emplace_back(0);
    auto& box = TotalsBox(line, flag, total, l.box, l.sum, l.tip);
    OnTotals(list, box, flag, total, l.skips, std::move(l.walk), std::move(l.balance));
  }
  return choices;
}

void PaymentListFrame::amountLocator(int tab, const char* promptName, const char* name) {
  AmountLocator(list, tab, sought_, promptName, name);
}

void PaymentListFrame::newDocuments(NewDocument rules) {
  rules_ = std::move(rules);
  list.onPrime([this](bool keep) {
    copy_ = keep;
    rules_.prime(keep);
  });
  list.setForm([this](int request) {
    if (request == ui::request::Insert) rules_.toForm(std::exchange(copy_, false));
    return ui::callProcedure(rules_.form, request);
  });
}

void PaymentListFrame::popup(PopupCommands c) {
  list.popupSeparator();
  list.popupItem(c.postingText, c.posting);
  if (c.copyWhileViewing || !list.viewOnly()) list.popupItem("Копия", c.copy);
  list.popupItem("Отметить", c.label);
  list.popupSeparator();
  if (c.print) {
    list.popupItem(c.printText, *c.print);
    list.popupSeparator();
  }
  if (c.view) list.popupItem(c.viewText, *c.view);
  if (c.more) list.popupEntries(std::move(c.more));
}

ui::PopupEntry PaymentListFrame::pressing(const char* text, ui::Control& button) {
  return {.text = text, .enabled = button.enabled(), .act = [this, &button] {
            w.post(event::Accepted, button.id());
          }};
}

void PaymentListFrame::viewOn(ui::Control& view, std::function<void()> form, bool focus) {
  w.onAccepted(view, [this, form = std::move(form), focus] {
    if (!commands.selected()) return;
    ui::callProcedure(form, ui::request::View);
    if (focus) commands.refreshed();
    else list.reload();
  });
}
