#include "reports/stock_balance.h"

#include "core/load_setup.h"
#include "core/work_date.h"
#include "directories/rates.h"
#include "documents/rules/quantity_text.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/value_text.h"
#include "reports/report_lines.h"
#include "shell/report_run.h"

using namespace report;

namespace {

struct Column {
  Mil x, right;
  const char* head;
};
constexpr Mil kWidth = 10950, kHeadTop = 700, kHeadHeight = 420, kRow = 240;
const Column kColumns[] = {{0, 500, "№ п/п"},           {500, 3450, "Наименование товара"},
                           {3450, 4550, "Остаток"},     {4550, 5650, "В т.ч. резерв"},
                           {5650, 6150, "Ед."},         {6150, 7250, "Цена в УЕ"},
                           {7250, 8550, "Стоим. в УЕ"}, {8550, 9650, "Цена"},
                           {9650, kWidth, "Стоимость"}};
enum { kNumber, kName, kStock, kReserve, kUnit, kPriceUe, kSumUe, kPrice, kSum };

Rect cell(int c, Mil y = kGridTop, Mil height = kGridLine) {
  return {kColumns[c].x + 30, y, kColumns[c].right - kColumns[c].x - 60, height};
}

std::string quantityPicture() {
  switch (SetUp().rec.SETKOLVO) {
    case 1: return "@n-15b";
    case 2: return "@n-15.1b";
    case 3: return "@n-15.2b";
    default: return "@n-15.3b";
  }
}

}  // namespace

StockBalance::StockBalance(std::string par1, std::string par2)
    : layout({.paper = kA4,
              .landscape = true,
              .left = 400,
              .top = 400,
              .right = 300,
              .bottom = 400,
              .font = FormFont(8)}),
      source_(std::move(par1), std::move(par2)),
      formula_(source_.selection().formula),
      priceKind_(source_.selection().priceKind),
      nameUeText_(GetCursUE(kCursTextChars)) {
  title_ =
      "Остаток товаров на складе на " + DateText(GetWorkDate()) + " г. (" +
      std::string(stripBlanks(displayText("t4b", ValueKind::Time, std::to_string(Time::now().value())))) +
      ")";
  TovarRecord& t = Tovar().rec;
  const Font bold = FormFont(8, true);
  source_.reads = PriceFields();
  source_.reads.insert(source_.reads.end(), {TOV::NAME, TOV::ED});

  Band& head = layout.heading(kHeadTop + kHeadHeight);
  head.field(&title_, "s120", {0, 0, kWidth, 300}, {.name = "ZAGOLOVOK", .font = FormFont(12, true)});
  head.field(&nameUeText_, "s60", {0, 420, 5000, 190}, {.name = "LOC:NAMEUE"});
  head.field(&priceKindName_, "s80", {5500, 420, kWidth - 5500, 190},
             {.name = "LOC:VPNAME", .align = Align::Right});
  for (const Column& c : kColumns) {
    head.box({c.x, kHeadTop, c.right - c.x, kHeadHeight});
    head.wrapText(c.head, {c.x + 20, kHeadTop + 40, c.right - c.x - 40, 180},
                  {.font = bold, .align = Align::Center});
  }

  group_.group = layout.group();
  group_.height = 280;
  Band& groupHead = layout.groupHeader(group_.group, group_.height);
  group_.header = groupHead.id();
  group_.name = groupHead.field(&breakName_, "s40", {0, 50, 5000, 200},
                                {.name = "LOC:BREAKNAME", .font = FormFont(9, true)});

  Band& row = layout.detail(kRow);
  row.total(count(), "n_5b", cell(kNumber), {.name = "LOC:NUMBER", .align = Align::Center});
  const int name = row.wrap(&t.NAME, cell(kName), {.name = "TOV:NAME"});
  row.field(&kolvo_, "s30", cell(kStock), {.name = "LOC:KOLVO", .align = Align::Right});
  row.field(&rezerv_, "s30", cell(kReserve), {.name = "LOC:REZERV", .align = Align::Right});
  row.field(&Ediniza().rec.NAME, "s3", cell(kUnit), {.name = "EDI:NAME", .align = Align::Center});
  priceUe_ = row.field(&priceUeValue_, GoodsPricePicture(), cell(kPriceUe), {.name = "LOC:PRICEUE"});
  row.field(&sumUe_, "n_17.2b", cell(kSumUe), {.name = "LOC:SUMMA_UE"});
  price_ = row.field(&priceValue_, GoodsPricePicture(), cell(kPrice), {.name = "LOC:PRICE"});
  row.field(&sum_, "n_17.2b", cell(kSum), {.name = "LOC:SUMMA"});
  std::vector<int> rules;
  for (const Column& c : kColumns) rules.push_back(row.line({c.x, 0, 0, kRow}));
  rules.push_back(row.line({kWidth, 0, 0, kRow}));
  grid_ = std::make_unique<LineGrid>(layout, row, name, rules, row.line({0, kRow, kWidth, 0}));
  detail_ = row.id();

  // The four totals of a group and of the report.
  auto totals = [&](Band& band, const char* caption, int reset) {
    std::vector<int> ids;
    ids.push_back(band.text(caption, cell(kName, 40, 180), {.font = bold, .align = Align::Right}));
    const int stock = band.total(sum(&t.KOLVO, reset), "n-18.3", cell(kStock, 40, 180), {.font = bold});
    const int reserve = band.total(sum(&t.REZERV, reset), "n-18.3", cell(kReserve, 40, 180), {.font = bold});
    quantityTotals_.push_back(stock);
    quantityTotals_.push_back(reserve);
    ids.push_back(stock);
    ids.push_back(reserve);
    ids.push_back(band.total(sum(&sumUe_, reset), "n22.2b", cell(kSumUe, 40, 180), {.font = bold}));
    ids.push_back(band.total(sum(&sum_, reset), "n22.2b", cell(kSum, 40, 180), {.font = bold}));
    for (const Column& c : kColumns) ids.push_back(band.line({c.x, 0, 0, kRow + 40}));
    ids.push_back(band.line({kWidth, 0, 0, kRow + 40}));
    ids.push_back(band.line({0, kRow + 40, kWidth, 0}));
    return ids;
  };
  Band& footer = layout.groupFooter(group_.group, kRow + 40);
  footer_ = footer.id();
  footerControls_ = totals(footer, "Итого", group_.group);
  totals(layout.closing(kRow + 40), "ВСЕГО", 0);
  layout.continueTable(head.id(), kHeadTop);
}

bool StockBalance::prepare() {
  source_.grouping = grouping;
  priceKindName_.clear();
  if (valuation == 2) {
    auto& kinds = VidPrice();
    kinds.clear();
    kinds.rec.PRIORITET = priceKind_;
    if (kinds.tryFetch(VPR::BY_PRIORITET) == Status::Ok) priceKindName_ = "Вид цены: " + kinds.rec.NAME.str();
  }
  group_.apply(layout, grouping);
  // Without groups no "Итого" line at all.
  const bool grouped = grouping != kNoGrouping;
  layout.setBandHeight(footer_, grouped ? kRow + 40 : 0);
  for (int id : footerControls_) layout.show(id, grouped);
  layout.setPicture(priceUe_, GoodsPricePicture());
  layout.setPicture(price_, GoodsPricePicture());
  for (int id : quantityTotals_) {
    layout.setPicture(id, quantityPicture());
    if (!quantityTotals) layout.hide(id);
  }
  return true;
}

void StockBalance::compute() {
  breakName_ = GoodsGroupName(grouping);
  const TovarRecord& t = Tovar().rec;
  kolvo_ = FormatKolvo(1, t.KOLVO);
  rezerv_ = FormatKolvo(1, t.REZERV);
  // The price kind's formula only where its price is shown.
  const KindPrice p = valuation == 2 ? CalcPriceVid(formula_, true) : CalcStockPrices(true);
  priceValue_ = valuation == 2 ? p.kind : p.price;
  priceUeValue_ = valuation == 2 ? p.kindUe : p.priceUe;
  // Goods overdrawn or out of stock are worth nothing here.
  const Decimal stock = t.KOLVO;
  sumUe_ = stock.sign() > 0 ? (priceUeValue_ * stock).rounded(2) : Decimal::fromUnits(0, 2);
  sum_ = stock.sign() > 0 ? (priceValue_ * stock).rounded(2) : Decimal::fromUnits(0, 2);
}

bool StockBalance::record(ReportEngine& engine) {
  compute();
  grid_->fit();
  engine.print(detail_);
  return true;
}

void Report_TAll(const GoodsSelection& selection) {
  ReportRun report({.title = "Остаток склада", .procedure = "Report_TAll"});
  if (report.cancelled()) return;
  GoodsReportTables tables;
  LoadSetUp();
  StockBalance balance(BuildPar1(selection, kPar1Long), BuildPar2(selection));
  report.run(
      balance.layout, balance.source(), [&](ReportEngine& e) { return balance.record(e); },
      {.controls =
           [&](ReportRunWindow& w) {
             GroupingChoice(w, balance.grouping);
             auto& valuation =
                 w.options(" Оценка стоимости товарных остатков ", &balance.valuation, {.name = "?LOC:FP"});
             valuation.radio("По ценам на складе", "1");
             valuation.radio("По цене реализации (виду цен)", "2");
             w.check("Показать итог по количеству товаров", &balance.quantityTotals, {.name = "?LOC:FK"});
           },
       .prepare = [&](ReportRunWindow&) { return balance.prepare(); }});
}
