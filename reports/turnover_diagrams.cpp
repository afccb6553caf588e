#include "reports/turnover_diagrams.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "platform/runtime/value_text.h"
#include "platform/store/walk_end.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/procedure.h"
#include "platform/ui/window_controller.h"
#include "reports/chart_print.h"

namespace {

using Sums = std::map<int, std::pair<Decimal, Decimal>>;

struct Span {
  Date from, to;
};

Span spanOf(const TurnoverQuery& q, Long month, Long year) {
  if (q.byMonth) return {Date::fromYmd(int(year), 1, 1), Date::fromYmd(int(year), 12, 31)};
  return {Date::fromYmd(int(year), int(month), 1),
          Date::fromYmd(int(year), int(month), Date::daysInMonth(int(year), int(month)))};
}

void add(Sums& sums, const TurnoverQuery& q, Date date, const Decimal& amount, bool first) {
  auto& row = sums[q.byMonth ? date.month() : date.day()];
  (first ? row.first : row.second) += amount;
}

// Bank statements, cash orders and debts through their posting key: the
// posted ones from the period's first day; the first unposted one or one
// outside the period ends the walk. False when a record could not be read
// (told).
template <class R, class Amount>
bool walkPosted(TableFile& file, R& r, int key, Byte R::*posted, Amount R::*amount, const TurnoverQuery& q,
                const Span& span, bool first, Sums& sums) {
  file.clearBuffer();
  r.*posted = 1;
  r.DATEX = span.from;
  r.NOMER = std::numeric_limits<Long>::min();
  file.setOrder(key);
  file.positionAtBuffer();
  Status read;
  while ((read = file.next()) == Status::Ok) {
    if (r.*posted == 0 || r.DATEX < span.from || r.DATEX > span.to) break;
    if (r.ACTIONX != q.action || (q.noReturns && r.FLAGBACK != 0)) continue;
    add(sums, q, r.DATEX, (r.*amount).value(), first);
  }
  return walkEnded(file, read);
}

// Stock documents through their date key, which begins with the direction:
// only the posted ones count.
bool walkStock(const TurnoverQuery& q, const Span& span, bool first, Sums& sums) {
  auto& shet = Shet();
  ShetRecord& r = shet.rec;
  TableFile& file = shet.file();
  file.clearBuffer();
  r.ACTIONX = q.action;
  r.DATEX = span.from;
  r.NOMER = std::numeric_limits<Long>::min();
  file.setOrder(SHE::BY_DATE);
  file.positionAtBuffer();
  Status read;
  while ((read = file.next()) == Status::Ok) {
    if (r.ACTIONX != q.action || r.DATEX < span.from || r.DATEX > span.to) break;
    if (r.SPISANO == 0 || (q.noReturns && r.FLAGBACK != 0)) continue;
    add(sums, q, r.DATEX, r.S1.value(), first);
  }
  return walkEnded(file, read);
}

bool walkPeriod(const TurnoverQuery& q, Long month, Long year, bool first, Sums& sums) {
  const Span span = spanOf(q, month, year);
  if (q.bank && !walkPosted(Bank().file(), Bank().rec, BAN::BY_PROVODKA, &BankRecord::PROVODKA,
                            &BankRecord::S1, q, span, first, sums))
    return false;
  if (q.cash && !walkPosted(Kass().file(), Kass().rec, KAS::BY_SPISANO, &KassRecord::SPISANO,
                            &KassRecord::SUMMA, q, span, first, sums))
    return false;
  if (q.stock && !walkStock(q, span, first, sums)) return false;
  return !q.debts || walkPosted(Fall().file(), Fall().rec, FAL::BY_PROVODKA, &FallRecord::PROVODKA,
                                &FallRecord::S1, q, span, first, sums);
}

std::string yearText(Long year) { return displayText("n_4", ValueKind::Number, std::to_string(year)); }

std::string periodText(const TurnoverQuery& q, Long month, Long year) {
  return (q.byMonth ? "" : MonthName(month, 4) + " ") + yearText(year) + " г.";
}

std::string seriesName(const TurnoverQuery& q, Long month, Long year) {
  return (q.byMonth ? " - " : MonthName(month, 5) + " ") + yearText(year) + " г.";
}

}  // namespace

std::vector<TurnoverRow> CalcTurnover(const TurnoverQuery& q) {
  Sums sums;
  // A chart of part of the documents would pass for their turnover.
  if (!walkPeriod(q, q.month1, q.year1, true, sums)) return {};
  if (q.second && !walkPeriod(q, q.month2, q.year2, false, sums)) return {};
  if (!sums.empty()) {
    int n = 12;
    if (!q.byMonth) {
      n = Date::daysInMonth(int(q.year1), int(q.month1));
      if (q.second) n = std::max(n, Date::daysInMonth(int(q.year2), int(q.month2)));
    }
    for (int i = 1; i <= n; ++i) sums[i];  // a zero column pair for a day without documents
  }
  std::vector<TurnoverRow> rows;
  for (const auto& [position, sum] : sums) rows.push_back({position, sum.first, sum.second});
  return rows;
}

ui::Chart TurnoverChart(const TurnoverQuery& q, const std::vector<TurnoverRow>& rows) {
  ui::Chart chart;
  chart.xTitle = q.byMonth ? "Месяц" : "Дни месяца";
  chart.yTitle = "Сумма";
  chart.signature = "Tallix";
  chart.font = {.family = "Times New Roman", .size = 12, .bold = true};
  chart.axisFont = {.family = "Times New Roman", .size = 10};
  ui::ChartSeries first{.name = seriesName(q, q.month1, q.year1), .color = q.byMonth ? 65280u : 255u};
  ui::ChartSeries second{.name = q.second ? seriesName(q, q.month2, q.year2) : std::string(),
                         .color = q.byMonth ? 65535u : 16711680u};
  for (const TurnoverRow& r : rows) {
    chart.positions.push_back(std::to_string(r.position));
    first.values.push_back(r.first);
    second.values.push_back(r.second);
  }
  chart.series = {std::move(first), std::move(second)};
  return chart;
}

namespace {

const char* kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                         "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

std::vector<ui::Item> monthItems() {
  std::vector<ui::Item> items;
  for (int m = 1; m <= 12; ++m) items.push_back({.text = kMonths[m - 1], .value = std::to_string(m)});
  return items;
}

void runDiagram(bool byMonth) {
  ui::takeRequest();
  const char* procedure = byMonth ? "Diagramm2" : "Diagramm1";
  RelationsOpen bankOpen(Bank().relations());
  TableOpen shet(Shet()), kass(Kass()), fall(Fall()), setUp(SetUp());
  LoadSetUp();
  const Date today = GetWorkDate();
  TurnoverQuery q{.byMonth = byMonth};
  q.month1 = q.month2 = today.month();
  q.year1 = q.year2 = today.year();
  if (byMonth) q.year2 = today.year() - 1;

  ui::WindowController w(byMonth ? "Обороты по документам за год" : "Обороты по документам за месяц",
                         {.procedure = procedure,
                          .icon = "x-office-presentation",
                          .help = std::string(procedure) + ".htm",
                          .minSize = {160, 0}});
  // The periods and the direction on one line, the tables to walk on the
  // next: one line of them all is wider than the frame of a small screen.
  auto& top = w.row();
  auto& period1 = top.group(" 1 Период ", {.name = "?GROUP11"});
  auto& line1 = period1.row();
  if (!byMonth) line1.dropList(&q.month1, monthItems(), {.name = "?LOC:MONTH1", .tip = "Месяц", .width = 60});
  line1.spin(&q.year1, {.min = "1997", .max = "2050"}, "n_4b",
             {.name = "?LOC:YEAR1", .tip = "Год", .width = 36});
  auto& period2 = top.group(" 2 Период ", {.name = "?GROUP1"});
  auto& line2 = period2.row();
  auto& second = line2.check("Расчет", &q.second,
                             {.name = "?LOC:P2", .tip = "Выполнять расчет оборотов\nпо второму периоду"});
  ui::Control* month2 = nullptr;
  if (!byMonth)
    month2 = &line2.dropList(&q.month2, monthItems(), {.name = "?LOC:MONTH2", .tip = "Месяц", .width = 60});
  auto& year2 = line2.spin(&q.year2, {.min = "1997", .max = "2050"}, "n_4b",
                           {.name = "?LOC:YEAR2", .tip = "Год", .width = 36});
  auto& direction = top.options("", &q.action, {.name = "?LOC:ACTION"});
  direction.radio("Расход", "1", {.name = "?LOC:ACTION:1"});
  direction.radio("Приход", "2", {.name = "?LOC:ACTION:2"});
  top.stretch();
  auto& walks = w.row();
  auto& documents = walks.group(" Документы ", {.name = "?GROUP2"});
  auto& boxes = documents.row();
  std::vector<ui::Control*> tables{
      &boxes.check("Банк", &q.bank, {.name = "?LOC:F1", .tip = "Производить расчет по\nвыпискам из банка"}),
      &boxes.check("Касса", &q.cash, {.name = "?LOC:F2", .tip = "Производить расчет по\nкассовым ордерам"}),
      &boxes.check("Склад", &q.stock, {.name = "?LOC:F3", .tip = "Производить расчет по\nдокументам склада"}),
      &boxes.check("Долги", &q.debts,
                   {.name = "?LOC:F4", .tip = "Производить расчет \nдокументам на переоценку\nдолгов"})};
  if (byMonth) {
    auto& returns = walks.column();
    returns.check("Без учета", &q.noReturns, {.name = "?LOC:FR"});
    returns.prompt("возвратов", {.name = "?PROMPT1"});
  }
  walks.stretch();
  auto& graph = w.chart({.name = "?GRAPH", .hidden = true, .width = 400, .height = 200});
  auto& buttons = w.row();
  buttons.stretch();
  auto& calc = buttons.button(
      "Расчет", {.name = "?CALC",
                 .tip = "Выполнить расчет оборотов\nпо документам и показать\nрезультат в виде графика",
                 .icon = "go-next"});
  auto& print = buttons.button(
      "Печать", {.name = "?PRINTGRAPH", .tip = "Печать графика", .icon = "document-print", .disabled = true});
  w.helpButton(buttons, {.name = "?HELP"});
  ui::ControlResizer resizer(w);

  const auto secondShown = [&] {
    year2.enable(q.second != 0);
    if (month2) month2->enable(q.second != 0);
  };
  secondShown();
  w.onAccepted(second, secondShown);
  for (ui::Control* box : tables)
    w.onAccepted(*box, [&] { calc.enable(q.bank || q.cash || q.stock || q.debts); });

  // A double click on the graph or the window's own room zooms the window
  // in and out, the graph filling the room it gets; on a field, a box or a
  // button it is that control's own.
  w.alertKey(key::MouseDouble);
  w.onAlertKey(key::MouseDouble, [&] {
    const ui::Control* on = w.control(w.event().control);
    const ui::ControlKind kind = on ? on->spec().kind : ui::ControlKind::Group;
    if (kind == ui::ControlKind::Chart || kind == ui::ControlKind::Group || kind == ui::ControlKind::Row ||
        kind == ui::ControlKind::Column)
      w.toggleMaximized();
  });

  ui::Chart chart;
  w.onAccepted(calc, [&] {
    ui::WaitCursor busy;
    // The same period twice is drawn once.
    if (q.second && q.year2 == q.year1 && (byMonth || q.month2 == q.month1)) {
      q.second = 0;
      secondShown();
    }
    const std::vector<TurnoverRow> rows = CalcTurnover(q);
    std::string caption =
        std::string(q.action == 1 ? "Расход" : "Приход") + " за " + periodText(q, q.month1, q.year1);
    if (q.second) caption += " и " + periodText(q, q.month2, q.year2);
    w.setTitle(caption);
    chart = TurnoverChart(q, rows);
    graph.setChart(chart);
    graph.show(!rows.empty());
    print.enable(!rows.empty());
  });
  w.onAccepted(
      print, [&] { startThread([chart, title = w.title()] { PrintChart(chart, title); }, kProcedureStack); });
  w.run();
}

}  // namespace

void Diagramm1() { runDiagram(false); }
void Diagramm2() { runDiagram(true); }
