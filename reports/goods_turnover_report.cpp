// The turnover registers: the lines of Browse_Move's selection
// (Report_Move), or of one goods item (Report_TMove), one printed row each,
// with their totals when one direction is printed.
#include <memory>
#include <string>
#include <vector>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "directories/counterparty_filters.h"
#include "directories/goods_filter.h"
#include "documents/activity_kind_items.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/value_text.h"
#include "platform/runtime/picture_text.h"
#include "platform/report/view_source.h"
#include "platform/ui/table_items.h"
#include "reports/goods_turnover.h"
#include "reports/goods_turnover_register.h"
#include "reports/register_grid.h"
#include "reports/report_lines.h"
#include "shell/register_page.h"
#include "shell/report_run.h"

using namespace report;

namespace {

const Font kBold{.name = "MS Sans Serif", .size = 8, .bold = true};
constexpr Mil kWidth = 10800, kLine = 190, kHeads = 300;

const char* returnsText(Byte returns) {
  return returns == 0 ? "(без возвратов) " : returns == 1 ? "(возвраты) " : "";
}

}  // namespace

TurnoverRegister::TurnoverRegister(bool oneItem, Byte act, Byte returns, Date start, Date end, Long goods)
    : layout(RegisterPage()),
      act(act),
      returns(returns),
      oneItem_(oneItem),
      start_(start),
      end_(end),
      goods_(goods),
      view_(std::make_unique<ViewReader>(Spisok().file())),
      source_(*view_) {
  auto& spisok = Spisok();
  SpisokRecord& l = spisok.rec;
  auto& shet = Shet();
  ShetRecord& d = shet.rec;
  const char* date = oneItem ? "d06.b" : "d6.b";

  auto& page = layout.pageHeader(260);
  page.text("Дата", {kWidth - 3300, 0, 400, kLine});
  page.field(&workDate_, date, {kWidth - 2900, 0, 900, kLine}, {.name = "LOC:DATE"});
  page.text("Время", {kWidth - 1950, 0, 500, kLine});
  page.field(&time_, "s8", {kWidth - 1450, 0, 600, kLine}, {.name = "LOC:TIME"});
  page.text("Лист", {kWidth - 800, 0, 400, kLine});
  page.total(pageNumber(), "n_5", {kWidth - 400, 0, 400, kLine}, {.name = "PAGE", .align = Align::Right});

  columns_ = oneItem ? std::vector<Column>{{"Проводка", 0, 800},       {"Вид", 800, 650},
                                           {"Количество", 1450, 1100}, {"Ед.", 2550, 400},
                                           {"Цена", 2950, 1100},       {"Сумма", 4050, 1200},
                                           {"Контрагент", 5250, 2750}, {"Предприятие", 8000, 2800}}
                     : std::vector<Column>{{"Наименование товара, услуги", 0, 3000},
                                           {"Проводка", 3000, 750},
                                           {"Вид", 3750, 650},
                                           {"Количество", 4400, 1000},
                                           {"Ед.", 5400, 400},
                                           {"Цена", 5800, 1100},
                                           {"Сумма", 6900, 1100},
                                           {"Контрагент", 8000, 2800}};
  // As high as the heading's grid, whose foot is the first row's top rule.
  auto& head = layout.heading(700 + kHeads);
  head.field(&title_, "s120", {0, 0, kWidth, 280},
             {.name = "LOC:TITLE",
              .font = Font{.name = "MS Sans Serif", .size = 11, .bold = true},
              .align = Align::Center});
  head.text("Вид деятельности:", {0, 400, 1500, kLine}, {.font = kBold});
  head.field(&activity_, "s80", {1550, 400, 5000, kLine}, {.name = "LOC:VD"});
  const Mil top = 700;
  head.box({0, top, kWidth, kHeads});
  for (const Column& c : columns_) {
    if (c.x > 0) head.line({c.x, top, 0, kHeads});
    head.text(c.head, {c.x + 20, top + 55, c.width - 40, kLine}, {.font = kBold, .align = Align::Center});
  }

  // The row: the name and the parties wrap, and the rules follow the
  // tallest of them.
  std::vector<Mil> widths;
  for (const Column& c : columns_) widths.push_back(c.width);
  grid_ = RegisterGrid(widths, RegisterGrid::Rows::ByLines);
  auto& row = layout.detail(0);
  int i = 0;
  if (!oneItem) grid_.wrap(row, i++, &l.NAME, "SPI:NAME");
  grid_.cell(row, i++, &l.D_MOVE, date, {"SPI:D_MOVE", 0, Align::Center});
  grid_.cell(row, i++, &operation_, "s6", {"LOC:OPERATION"});
  quantity_ = grid_.cell(row, i++, &l.KOLVO, "n-_15.3b", {"SPI:KOLVO"});
  grid_.cell(row, i++, &l.EDINIZA, "s3", {"SPI:EDINIZA"});
  price_ = grid_.cell(row, i++, &price, "n-_20.4b", {"LOC:PRICE"});
  grid_.cell(row, i++, &l.VSEGONDS, oneItem ? "n18.2b" : "n_14.2b", {"SPI:VSEGONDS"});
  grid_.wrap(row, i++, &Clients().rec.PAY, "CLI:PAY");
  if (oneItem) grid_.wrap(row, i++, &Clients2().rec.PAY, "CL2:PAY");
  grid_.rules(row, 0);
  row_ = row.id();

  auto& closing = layout.closing(kLine + 120);
  const Column& kind = columns_[oneItem ? 1 : 2];
  const Column& sumColumn = columns_[oneItem ? 5 : 6];
  const Column& priceColumn = columns_[oneItem ? 4 : 5];
  totals_.push_back(
      closing.text("ВСЕГО", {0, 60, kind.x - 60, kLine}, {.font = kBold, .align = Align::Right}));
  totals_.push_back(closing.total(sum(&l.KOLVO), "n-_15.3b", {kind.x + 30, 60, kind.width * 2 + 300, kLine},
                                  {.name = "TOTAL:KOLVO", .font = kBold, .align = Align::Right}));
  totalQuantity_ = totals_.back();
  totals_.push_back(
      closing.total(sum(&l.VSEGONDS), oneItem ? "n20.2b" : "n_18.2b",
                    {priceColumn.x + 30, 60, sumColumn.x + sumColumn.width - priceColumn.x - 60, kLine},
                    {.name = "TOTAL:VSEGONDS", .font = kBold, .align = Align::Right}));
  layout.continueTable(head.id(), top);

  auto& view = *view_;
  view.order(oneItem ? SPI::BY_TOVAR : SPI::BY_MOVE);
  if (!oneItem) view.join(Tovar().file(), TOV::BY_NUMBER, {SPI::TOVAR});
  view.join(shet.file(), SHE::BY_NUMBER, {SPI::NUMBER});
  view.join(Clients().file(), CLI::BY_NUMBER, {SHE::POTREB}, &shet.file());
  if (oneItem) view.join(Clients2().file(), CL2::BY_NUMBER, {SHE::PAY}, &shet.file());
  low_ = l;
  low_.TOVAR = goods_;
  low_.D_MOVE = start_;
  high_ = low_;
  high_.D_MOVE = end_;
  view.range(oneItem ? 1 : 0, &low_, &high_);
  view.filter([this, &d, &l] {
    if (!TurnoverPasses(d.ACTIONX, d.FLAGBACK, this->act, this->returns)) return false;
    if (byActivity != 0 && d.VID != activity) return false;
    if (oneItem_ || search_.empty()) return true;
    return upperRu(l.NAME.str()).find(search_) != std::string::npos;
  });
}

void TurnoverRegister::prepare() {
  const SetUpRecord& set = SetUp().rec;
  const char* word = act == 1 ? "Движение" : act == 2 ? "Приход" : "Расход";
  if (oneItem_) {
    const std::string name(utf8Left(Tovar().rec.NAME.str(), 34));
    title_ = std::string(word) + " '" + name + "' " + returnsText(returns) + "c " + PeriodRange(start_, end_);
  } else {
    title_ = std::string(word) + " товаров и услуг " + returnsText(returns) + "за период с " +
             pictured("d6.b", start_) + " г. по " + pictured("d6.b", end_) + " г.";
  }
  // The name is looked for without its leading blanks; inner ones count.
  search_ = upperRu(stripBlanks(nameText.str()));
  const std::string quantity = TurnoverQuantityPicture(set.SETKOLVO, true);
  layout.setPicture(quantity_, quantity);
  layout.setPicture(totalQuantity_, quantity);
  layout.setPicture(price_, TurnoverPricePicture(set.SETPRICE));
  for (int c : totals_) layout.show(c, act != 1);
  if (byActivity != 0) {
    auto& vid = Vid();
    activity_ = FetchByNumber(vid, activity) == Status::Ok ? vid.rec.NAME.str() : "???";
  } else {
    activity_ = "ВСЕ";
  }
  workDate_ = GetWorkDate();
  time_ = displayText("t4", ValueKind::Time, std::to_string(Time::now().value()));
}

bool TurnoverRegister::compute() {
  const SpisokRecord& l = Spisok().rec;
  if (!oneItem_) {
    const TovarRecord& t = Tovar().rec;
    // A line without a goods record fails every goods filter.
    if ((kinds.on || attributes.on || makers.on || sets.on) && t.NUMBER == 0) return false;
    if ((kinds.on && t.TVID != kinds.chosen) || (attributes.on && t.SCLAD != attributes.chosen) ||
        (makers.on && t.MADE != makers.chosen))
      return false;
    if (sets.on && !FilterPR(sets.chosen)) return false;
  }
  price = TurnoverPrice(l.VSEGONDS, l.KOLVO, SetUp().rec.SETPRICE);
  operation_ = Shet().rec.ACTIONX == 1 ? "Расход" : "Приход";
  return true;
}

bool TurnoverRegister::record(ReportEngine& engine) {
  if (!compute()) return false;
  grid_.fit(layout);
  engine.print(row_);
  return true;
}

namespace {

// The progress window's choices the two registers share: the activity
// kind and the two options.
void commonControls(ReportRunWindow& w, TurnoverRegister& r, std::vector<ui::Control*>& locked) {
  auto& line = w.row();
  auto& box = line.check("", &r.byActivity, {.name = "?LOC:FVD"});
  auto& kinds =
      line.dropList(&r.activity, ActivityKindItems(OpeningDay::Hidden), {.name = "?LOC:CVD", .width = 160});
  line.prompt("Вид  деятельности");
  kinds.show(r.byActivity != 0);
  w.onAccepted(box, [&] { kinds.show(r.byActivity != 0); });
  auto& options = w.row();
  auto& act = options.options(" Операции ", &r.act, {.name = "?LOC:ACT"});
  act.radio("Все", "1");
  act.radio("Только приход", "2");
  act.radio("Только расход", "3");
  auto& returns = options.options(" Вид операций ", &r.returns, {.name = "?LOC:S"});
  returns.radio("Все", "2");
  returns.radio("Без возвратов", "0");
  returns.radio("Возвраты", "1");
  locked.insert(locked.end(), {&box, &kinds, &act, &returns});
}

struct Packed {
  Byte act = 1, returns = 2;
  Date start, end;
};

// Runs a register once Ask_Report has let it.
void runRegister(ReportRun& report, TurnoverRegister& r, const char* userText, bool goodsFilters) {
  auto& tvid = TVid();
  auto& sclad = Sclad();
  auto& made = Made();
  auto& sets = NamePrice();
  std::vector<ui::Control*> locked;
  report.run(
      r.layout, r.source(), [&](ReportEngine& e) { return r.record(e); },
      {.controls =
           [&](ReportRunWindow& w) {
             w.setUserText(userText);
             commonControls(w, r, locked);
             if (!goodsFilters) return;
             auto& group = w.group(" Фильтр по товарам ");
             struct Filter {
               const char* text;
               const char* name;
               GoodsSwitch& sw;
               std::vector<ui::Item> items;
             };
             std::vector<Filter> filters = {
                 {"Вид товаров", "?LOC:FTVID", r.kinds,
                  ui::tableItems(tvid, {.key = TVI::BY_NAME, .text = TVI::NAME, .value = TVI::NUMBER})},
                 {"Склад", "?LOC:FSCLAD", r.attributes,
                  ui::tableItems(sclad, {.key = SCL::BY_NAME, .text = SCL::NAME, .value = SCL::NUMBER})},
                 {"Производитель", "?LOC:FMADE", r.makers,
                  ui::tableItems(made, {.key = MAD::BY_NAME, .text = MAD::NAME, .value = MAD::NUMBER})},
                 {"Набор", "?LOC:FNABOR", r.sets,
                  ui::tableItems(sets, {.key = NPR::BY_NAME, .text = NPR::NAME, .value = NPR::NUMBER})}};
             for (Filter& f : filters) {
               auto& line = group.row();
               auto& box = line.check(f.text, &f.sw.on, {.name = f.name});
               auto& list =
                   line.dropList(&f.sw.chosen, f.items,
                                 {.name = std::string(f.name) + "LIST", .hidden = true, .width = 160});
               line.stretch();
               GoodsSwitch* sw = &f.sw;
               w.onAccepted(box, [&list, sw] { list.show(sw->on != 0); });
               locked.insert(locked.end(), {&box, &list});
             }
             auto& line = group.row();
             line.prompt("Наименование:");
             locked.push_back(&line.entry(&r.nameText, "s30", {.name = "?LOC:F", .width = 160}));
           },
       .prepare =
           [&](ReportRunWindow&) {
             for (ui::Control* c : locked) c->disable();
             r.prepare();
             return true;
           }});
}

}  // namespace

void Report_Move(const GoodsTurnoverChoice& c) {
  const Packed p{.act = Byte(c.act), .returns = Byte(c.returns), .start = c.start, .end = c.end};
  ReportRun report({.title = "Оборот товаров и услуг за период",
                    .shortTitle = "Движение товаров за период",
                    .procedure = "Report_Move",
                    .askPeriod = true,
                    .start = p.start,
                    .end = p.end});
  if (report.cancelled()) return;
  TableOpen linesOpen(Spisok()), documentsOpen(Shet()), clientsOpen(Clients()), goodsOpen(Tovar()),
      kindsOpen(Vid()), goodsKindsOpen(TVid()), attributesOpen(Sclad()), makersOpen(Made()),
      setsOpen(NamePrice()), membersOpen(TovarPrice()), setUpOpen(SetUp());
  LoadSetUp();
  TurnoverRegister r(false, p.act, p.returns, report.parameters().start, report.parameters().end, 0);
  runRegister(report, r, "Оборот товаров и услуг за период", true);
}

void Report_TMove(const ItemTurnoverRequest& asked) {
  const Long goods = asked.goods;
  const GoodsTurnoverChoice& c = asked.choice;
  const Packed p{.act = Byte(c.act), .returns = Byte(c.returns), .start = c.start, .end = c.end};
  ReportRun report({.title = "Движение товара за период",
                    .shortTitle = "Движение товара",
                    .procedure = "Report_TMove",
                    .askPeriod = true,
                    .start = p.start,
                    .end = p.end});
  if (report.cancelled()) return;
  auto& tovar = Tovar();
  TableOpen linesOpen(Spisok()), documentsOpen(Shet()), clientsOpen(Clients()), ownOpen(Clients2()),
      goodsOpen(tovar), kindsOpen(Vid()), setUpOpen(SetUp());
  LoadSetUp();
  if (FetchByNumber(tovar, goods) != Status::Ok) tovar.clear();
  TurnoverRegister r(true, p.act, p.returns, report.parameters().start, report.parameters().end, goods);
  runRegister(report, r, "Движение товара", false);
}
