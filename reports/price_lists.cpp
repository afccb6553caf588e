#include "reports/price_lists.h"

#include <iterator>

#include "core/load_setup.h"
#include "core/work_date.h"
#include "directories/rates.h"
#include "platform/runtime/codepage.h"
#include "reports/report_lines.h"
#include "shell/report_run.h"

using namespace report;

namespace {

constexpr Mil kWidth = 7400;    // the full lists' ruled width
constexpr Mil kHeadTop = 1500;  // where their column heads begin
constexpr Mil kHeadHeight = 260;
constexpr Mil kRow = 240;  // a row of one line

struct Column {
  Mil x, right;
  const char* head;
};

// The full list: №, name, unit, price, warranty, remark.
const Column kPriceColumns[] = {
    {0, 450, "№"},        {450, 3900, "Наименование"}, {3900, 4400, "Ед."},
    {4400, 5500, "Цена"}, {5500, 6400, "Гарантия"},    {6400, kWidth, "Примечание"}};
// The order form: №, name, article, quantity, unit, price, cost.
const Column kOrderColumns[] = {
    {0, 450, "№"},       {450, 3300, "Наименование"}, {3300, 4500, "Артикул"},    {4500, 5200, "Кол-во"},
    {5200, 5700, "Ед."}, {5700, 6550, "Цена"},        {6550, kWidth, "Стоимость"}};

// Column heads boxed at `y` (shifted by `dx`); the id of each head's text.
std::vector<int> heads(Band& band, const Column* columns, size_t n, Mil y, Mil dx = 0) {
  std::vector<int> out;
  for (size_t i = 0; i < n; ++i) {
    const Column& c = columns[i];
    band.box({dx + c.x, y, c.right - c.x, kHeadHeight});
    out.push_back(band.text(c.head, {dx + c.x + 20, y + 40, c.right - c.x - 40, 180},
                            {.font = FormFont(8, true), .align = Align::Center}));
  }
  return out;
}

Rect cell(const Column& c) { return {c.x + 30, kGridTop, c.right - c.x - 60, kGridLine}; }

}  // namespace

PriceList::PriceList(Kind kind, std::string par1, std::string par2)
    : layout({.paper = kA4, .left = 500, .top = 400, .right = 300, .bottom = 400, .font = FormFont(8)}),
      date(GetWorkDate()),
      kind_(kind),
      source_(std::move(par1), std::move(par2)),
      formula_(source_.selection().formula),
      nameUeText_(GetCursUE(kCursTextChars)) {
  TovarRecord& t = Tovar().rec;
  Band& head = layout.heading(kHeadTop + kHeadHeight);
  heading(head);

  group_.group = layout.group();
  group_.height = 280;
  Band& groupHead = layout.groupHeader(group_.group, group_.height);
  group_.header = groupHead.id();
  group_.name = groupHead.field(&breakName_, "s40", {0, 50, 5000, 200},
                                {.name = "LOC:BREAKNAME", .font = FormFont(9, true)});

  if (kind_ == kCompact) {
    // Two goods side by side: the row is half the page wide.
    const Mil half = layout.body().width / 2;
    Band& row = layout.detail(kRow, half);
    const Mil unit = half - 1250, price = half - 850;
    // The row keeps its height: a long name takes two lines in smaller type.
    row.wrap(&t.NAME, {30, 20, unit - 60, 210}, {.name = "TOV:NAME", .minPoints = 5});
    row.field(&Ediniza().rec.NAME, "s3", {unit + 30, 30, price - unit - 60, 180},
              {.name = "EDI:NAME", .align = Align::Center});
    price_ = row.field(&print_, GoodsPricePicture(), {price + 30, 30, half - price - 90, 180},
                       {.name = "LOC:PRINT"});
    for (Mil x : {Mil(0), unit, price, half - 30}) row.line({x, 0, 0, kRow});
    row.line({0, kRow, half - 30, 0});
    detail_ = row.id();
    layout.continueTable(head.id(), kHeadTop);
    return;
  }

  const Column* columns = kind_ == kFull ? kPriceColumns : kOrderColumns;
  const size_t n = kind_ == kFull ? std::size(kPriceColumns) : std::size(kOrderColumns);
  Band& row = layout.detail(kRow);
  row.total(count(), "n_5b", cell(columns[0]), {.name = "LOC:NUMBER", .align = Align::Center});
  const int name = row.wrap(&t.NAME, cell(columns[1]), {.name = "TOV:NAME"});
  if (kind_ == kFull) {
    row.field(&Ediniza().rec.NAME, "s3", cell(columns[2]), {.name = "EDI:NAME", .align = Align::Center});
    price_ = row.field(&print_, GoodsPricePicture(), cell(columns[3]), {.name = "LOC:PRINT"});
    row.field(&Garant().rec.NAME, "s12", cell(columns[4]), {.name = "GAR:NAME"});
    row.field(&remark_, "s255", cell(columns[5]), {.name = "LOC:REMARK"});
  } else {
    row.field(&t.ARTICUL, "s40", cell(columns[2]), {.name = "TOV:ARTICUL"});
    row.field(&Ediniza().rec.NAME, "s3", cell(columns[4]), {.name = "EDI:NAME", .align = Align::Center});
    price_ = row.field(&print_, GoodsPricePicture(), cell(columns[5]), {.name = "LOC:PRINT"});
  }
  std::vector<int> rules;
  for (size_t i = 0; i < n; ++i) rules.push_back(row.line({columns[i].x, 0, 0, kRow}));
  rules.push_back(row.line({kWidth, 0, 0, kRow}));
  grid_ = std::make_unique<LineGrid>(layout, row, name, rules, row.line({0, kRow, kWidth, 0}));
  detail_ = row.id();

  if (kind_ == kOrderForm) {
    // The buyer writes the order's total beside "ВСЕГО".
    Band& end = layout.closing(kRow);
    const Column& price = kOrderColumns[5];
    const Column& cost = kOrderColumns[6];
    end.text("ВСЕГО", cell(price), {.font = FormFont(8, true), .align = Align::Right});
    end.box({cost.x, 0, cost.right - cost.x, kRow});
  }
  layout.continueTable(head.id(), kHeadTop);
}

void PriceList::heading(Band& head) {
  if (kind_ == kOrderForm) {
    head.wrap(&enterprise_, {0, 0, kWidth, 190}, {.name = "LOC:CLINAME", .font = FormFont(9, true)});
    head.field(&orderLine_, "s80", {0, 450, kWidth, 300}, {.name = "LOC:DATE", .font = FormFont(12, true)});
    head.text("Покупатель:", {0, 850, 1100, 190}, {.font = FormFont(9)});
    head.line({1150, 1040, kWidth - 1150, 0});
    nameUe_ = head.field(&nameUeText_, "s60", {0, 1200, 5000, 190}, {.name = "LOC:NAMEUE"});
    heads(head, kOrderColumns, std::size(kOrderColumns), kHeadTop);
    return;
  }
  constexpr Mil left = 5300;
  // A long name or address takes more lines and moves what follows down.
  head.wrap(&enterprise_, {0, 0, left, 190}, {.name = "LOC:ENTERPRISE", .font = FormFont(8, true)});
  head.field(&title_, "s100", {0, 240, left, 300}, {.name = "LOC:TITLE", .font = FormFont(14, true)});
  head.wrap(&address_, {0, 600, left, 190}, {.name = "LOC:ADRESS"});
  head.field(&phone_, "s100", {0, 800, left, 190}, {.name = "LOC:PHONE"});
  head.field(&email_, "s60", {0, 1000, left, 190}, {.name = "LOC:EMAIL"});
  director_ = head.text("Директор", {left + 200, 240, kWidth - left - 200, 190}, {.font = FormFont(8, true)});
  head.field(&directorName_, "s40", {left + 200, 440, kWidth - left - 200, 190}, {.name = "LIZ:NAME"});
  nameUe_ = head.field(&nameUeText_, "s60", {0, 1220, left, 190}, {.name = "LOC:NAMEUE"});
  layout.flow(head.id());
  if (kind_ == kFull) {
    remarkHead_ = heads(head, kPriceColumns, std::size(kPriceColumns), kHeadTop).back();
    return;
  }
  // The compact list's heads stand over both of its columns.
  const Mil half = layout.body().width / 2;
  const Column compact[] = {
      {0, half - 1250, "Наименование"}, {half - 1250, half - 850, "Ед."}, {half - 850, half - 30, "Цена"}};
  heads(head, compact, std::size(compact), kHeadTop);
  heads(head, compact, std::size(compact), kHeadTop, half);
}

bool PriceList::prepare() {
  source_.grouping = grouping;
  source_.also = [unitsOnly = basis == kInUnits, belowOnly = belowOn != 0, threshold = below] {
    if (unitsOnly && !PricedInUnits()) return false;
    return !belowOnly || Tovar().rec.KOLVO.value() < threshold;
  };
  group_.apply(layout, grouping);
  layout.setPicture(price_, GoodsPricePicture());
  layout.show(nameUe_, basis != kInRoubles);
  if (kind_ == kOrderForm) {
    layout.show(price_, showPrices != 0);
    enterprise_ = FetchEnterpriseHeading(SetUp().rec.PAY, 2).requisites;
    orderLine_ = "Заказ № _______ от " + DateText(GetWorkDate()) + " г.";
    return true;
  }
  if (kind_ == kFull) layout.setText(remarkHead_, article ? "Артикул" : "Примечание");
  title_ = "Прайс - лист от " + DateText(date) + " г.";
  const EnterpriseHeading h = FetchEnterpriseHeading(SetUp().rec.PAY, 2);
  enterprise_ = h.requisites;
  email_ = h.email;
  address_ = h.address;
  phone_ = h.phone;
  directorName_ = h.director;
  layout.show(director_, h.directorShown);
  return true;
}

bool PriceList::record(ReportEngine& engine) {
  breakName_ = GoodsGroupName(grouping);
  print_ = BasisPrice(CalcPriceVid(formula_, basis == kAllInUnits), basis);
  if (kind_ == kFull) {
    const TovarRecord& t = Tovar().rec;
    remark_ = article ? t.ARTICUL.str() : std::string(utf8Left(t.REMARK.str(), 40));
  }
  if (grid_) grid_->fit();
  engine.print(detail_);
  return true;
}

namespace {

struct PriceListRun {
  PriceList::Kind kind;
  const char* title;       // the parameter dialog's
  const char* shortTitle;  // the progress window's line and the HTML page's name
  const char* procedure;
};

void runPriceList(const PriceListRun& run, const GoodsSelection& selection) {
  ReportRun report({.title = run.title, .shortTitle = run.shortTitle, .procedure = run.procedure});
  if (report.cancelled()) return;
  GoodsReportTables tables;
  LoadSetUp();
  PriceList list(run.kind, BuildPar1(selection, kPar1Long), BuildPar2(selection));
  report.run(
      list.layout, list.source(), [&](ReportEngine& e) { return list.record(e); },
      {.controls =
           [&](ReportRunWindow& w) {
             if (run.kind == PriceList::kOrderForm) {
               w.check("Показывать цены", &list.showPrices, {.name = "?LOC:FNP"});
               PriceBasisChoice(w, "", list.basis);
               auto& line = w.row();
               auto& below = line.check("С остатком меньше, чем:", &list.belowOn, {.name = "?LOC:FK"});
               auto& threshold = line.entry(&list.below, "n-18.3b", {.name = "?LOC:SK", .disabled = true});
               line.stretch();
               w.onAccepted(below, [&] { threshold.enable(list.belowOn != 0); });
             } else {
               DateChoice(w, "Прайс-лист от:", list.date);
               PriceBasisChoice(w, "Показывать цены", list.basis);
             }
             GroupingChoice(w, list.grouping);
             if (run.kind == PriceList::kFull)
               w.check("Печатать вместо примечания артикул ", &list.article, {.name = "?LOC:FARTICUL"});
           },
       .prepare = [&](ReportRunWindow&) { return list.prepare(); }});
}

}  // namespace

void Report_Price(const GoodsSelection& selection) {
  runPriceList({PriceList::kFull, "Прайс-лист", "Прайс - лист", "Report_Price"}, selection);
}

void Report_PriceS(const GoodsSelection& selection) {
  runPriceList({PriceList::kCompact, "Компактный прайс-лист", "Компактный прайс-лист", "Report_PriceS"},
               selection);
}

void Report_BlankZ(const GoodsSelection& selection) {
  runPriceList({PriceList::kOrderForm, "Бланк заказа", "Бланк заказа", "Report_BlankZ"}, selection);
}
