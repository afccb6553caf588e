#include "reports/price_tags.h"

#include <algorithm>
#include <iterator>

#include "core/load_setup.h"
#include "core/requisites_line.h"
#include "core/work_date.h"
#include "directories/rates.h"
#include "platform/report/text_metrics.h"
#include "platform/ui/messages.h"
#include "platform/ui/table_items.h"
#include "printing/stock_form.h"
#include "reports/report_lines.h"
#include "shell/report_run.h"

using namespace report;

PriceTags::PriceTags(int perSheet, std::string par1, std::string par2)
    : layout({.paper = kA4,
              .landscape = perSheet == 4,
              .left = 300,
              .top = 300,
              .right = 300,
              .bottom = 300,
              .font = FormFont(8)}),
      enterprise(SetUp().rec.PAY),
      date(GetWorkDate()),
      perSheet_(perSheet),
      sizes_{18, 24, 32, 36},
      source_(std::move(par1), std::move(par2)),
      formula_(source_.selection().formula) {
  if (perSheet_ != 4) {
    const int small[] = {10, 12, 14, 18};
    std::copy(std::begin(small), std::end(small), sizes_);
    fontSize = 3;
  }
  // Two tags across; two or four down.
  const Rect body = layout.body();
  const Mil w = body.width / 2, h = body.height / (perSheet_ == 4 ? 2 : 4) - 1;
  const double k = perSheet_ == 4 ? 1.0 : 0.72;  // the small tag is the large one scaled
  auto m = [k](Mil v) { return Mil(v * k); };
  const int figures = perSheet_ == 4 ? 36 : 26;
  TovarRecord& t = Tovar().rec;

  Band& tag = layout.detail(h, w);
  const Mil left = m(220), inner = w - 2 * left;
  frame_ = tag.box({m(100), m(100), w - m(200), h - m(200)}, {.name = "FRAME"});
  tag.wrap(&enterprise_, {left, m(180), inner, m(180)},
           {.name = "LOC:ENTERPRISES", .font = FormFont(perSheet_ == 4 ? 9 : 7)});
  tag.line({left, m(640), inner, 0});
  tag.field(&date_, "s25", {w - left - m(1500), m(450), m(1500), m(180)},
            {.name = "LOC:DATE", .font = FormFont(perSheet_ == 4 ? 8 : 6), .align = Align::Right});
  tag.text("Наименование товара", {left, m(680), inner, m(170)}, {.font = FormFont(perSheet_ == 4 ? 7 : 6)});
  name_ = tag.wrap(&t.NAME, {left, m(880), inner, m(500)},
                   {.name = "TOV:NAME",
                    .font = FormFont(sizes_[2], true),
                    .align = Align::Center,
                    .minPoints = perSheet_ == 4 ? 8 : 6});  // a long name in smaller type, whole in its box
  const Mil low = h - m(1450);
  country_ = tag.field(&t.COUNTRY, "s40", {left, low - m(420), inner, m(190)}, {.name = "TOV:COUNTRY"});
  articleLabel_ = tag.text("Артикул:", {left, low - m(220), m(800), m(190)});
  article_ = tag.field(&t.ARTICUL, "s40", {left + m(820), low - m(220), inner - m(820), m(190)},
                       {.name = "TOV:ARTICUL"});
  // The price: roubles and kopecks in large underlined figures, the row
  // narrowed to the tag's inside where the small tag's scale leaves it wider.
  Font big = FormFont(figures, true);
  big.underline = true;
  const double rowScale = std::min(k, double(inner) / 5150);
  auto x = [rowScale](Mil v) { return Mil(v * rowScale); };
  tag.field(&unit_, "s20", {left, low + m(330), x(1500), m(200)}, {.name = "LOC:ENAME"});
  // Every figure of the roubles: more than seven in smaller figures, whole
  // in their box.
  tag.field(&roubles_, "n_20", {left + x(1500), low, x(1700), m(650)},
            {.name = "LOC:R", .font = big, .align = Align::Right, .minPoints = 10});
  tag.text("руб.", {left + x(3250), low + m(330), x(450), m(200)});
  kopecks_ =
      tag.field(&fraction_, "@n02", {left + x(3700), low, x(1000), m(650)}, {.name = "LOC:K", .font = big});
  kopecksFont_ = big;
  kopecksWidth_ = x(1000);
  tag.text("коп.", {left + x(4700), low + m(330), x(450), m(200)});
  director_ = tag.text("Директор", {left, h - m(430), m(900), m(190)});
  tag.field(&directorName_, "s40", {left + m(950), h - m(430), inner - m(950), m(190)}, {.name = "LIZ:NAME"});
  tag_ = tag.id();
}

bool PriceTags::prepare() {
  source_.only = onlyCurrent ? currentItem() : 0;
  // No goods to tag is told, where the run would end without a page.
  const bool any = source_.open() && source_.next();
  source_.close();
  if (!any) {
    ui::message(" Нет товаров для печати ценников !", "Сообщение", ui::MessageIcon::Information);
    return false;
  }
  const int places = PricePlaces(SetUp().rec.SETPRICE);
  layout.setPicture(kopecks_, "@n0" + std::to_string(places));
  // Three or four places of kopecks in smaller figures, so that they stay
  // whole in their box.
  Font kopecks = kopecksFont_;
  while (kopecks.size > 6 && textWidth(kopecks, std::string(size_t(places), '8')) > kopecksWidth_)
    --kopecks.size;
  layout.setFontSize(kopecks_, kopecks.size);
  date_ = DateText(date) + " г.";
  layout.setFontSize(name_, sizes_[fontSize >= 1 && fontSize <= 3 ? fontSize - 1 : 3]);
  for (int id : {articleLabel_, article_}) layout.show(id, article != 0);
  layout.show(country_, country != 0);
  const EnterpriseHeading h = FetchEnterpriseHeading(fromList ? enterprise : SetUp().rec.PAY, inn ? 3 : 1);
  enterprise_ = h.requisites;
  directorName_ = h.director;
  layout.show(director_, h.directorShown);
  return true;
}

bool PriceTags::record(ReportEngine& engine) {
  // The report font's line width is for the rules, not the tag's frame.
  layout.setLineWidth(frame_, 0);
  const Decimal price = CalcPriceVid(formula_, false).kind;
  // An item without a unit is priced without one, not "Цена за" and nothing.
  const std::string unit = Ediniza().rec.NAME.str();
  unit_ = unit.empty() ? "Цена" : "Цена за " + unit;
  const Decimal whole = price.truncated(0);
  roubles_ = whole;
  // The kopecks to as many places as the settings price to, so that the
  // figures always fill the picture chosen for them.
  long long scale = 1;
  for (int i = PricePlaces(SetUp().rec.SETPRICE); i > 0; --i) scale *= 10;
  fraction_ = Long(((price - whole) * Decimal(scale)).truncated(0).toInt());
  const int copies = fullSheet ? perSheet_ : 1;
  for (int i = 0; i < copies; ++i) engine.print(tag_);
  return true;
}

namespace {

void runPriceTags(int perSheet, const GoodsSelection& selection) {
  const std::string title = "Ценники на товар (" + std::to_string(perSheet) + " шт. на листе A4)";
  const std::string procedure = "Report_Zennik" + std::to_string(perSheet);
  ReportRun report({.title = title,
                    .shortTitle = "Ценники (" + std::to_string(perSheet) + " шт. на листе A4)",
                    .documentName = perSheet == 8 ? "Ценник (8 шт. на A4)" : "",
                    .procedure = procedure});
  if (report.cancelled()) return;
  GoodsReportTables tables;
  LoadSetUp();
  GetCursUE(0);
  PriceTags tags(perSheet, BuildPar1(selection, kPar1Long), BuildPar2(selection));
  auto& own = Clients2();
  own.clear();
  own.rec.HOME = 1;
  const auto enterprises =
      ui::tableItems(own, {.key = CL2::BY_HOME, .fixed = 1, .text = CL2::PAY, .value = CL2::NOMER});
  report.run(tags.layout, tags.source(), [&](ReportEngine& e) { return tags.record(e); },
             {.controls =
                  [&](ReportRunWindow& w) {
                    auto& choose = w.check("Предприятие", &tags.fromList, {.name = "?LOC:FP"});
                    auto& list = w.dropList(&tags.enterprise, enterprises,
                                            {.name = "?LOC:NP", .disabled = true, .width = 250});
                    w.onAccepted(choose, [&] { list.enable(tags.fromList != 0); });
                    w.check("Печатать только текущий товар", &tags.onlyCurrent,
                            {.name = "?LOC:ONLYTOVAR", .disabled = tags.currentItem() == 0});
                    w.check("Полный лист A4 на 1 товар (" + std::to_string(perSheet) + " шт.)",
                            &tags.fullSheet, {.name = "?LOC:LISTTOVAR"});
                    w.check("Печатать артикул (код) товара", &tags.article, {.name = "?LOC:FARTICUL"});
                    w.check("Печатать страну происхождения", &tags.country, {.name = "?LOC:FCOUNTRY"});
                    w.check("Печатать ИНН предприятия", &tags.inn, {.name = "?LOC:FE"});
                    auto& size = w.row();
                    size.prompt("Размер шрифта:");
                    auto& sizes = size.options("", &tags.fontSize, {.name = "?LOC:FONTSIZE"});
                    for (int i = 0; i < 4; ++i)
                      sizes.radio(std::to_string(tags.sizes()[i]), std::to_string(i + 1));
                    size.stretch();
                    DateChoice(w, "Дата на ценнике:", tags.date);
                  },
              .prepare = [&](ReportRunWindow&) { return tags.prepare(); }});
}

}  // namespace

void Report_Zennik4(const GoodsSelection& selection) { runPriceTags(4, selection); }
void Report_Zennik8(const GoodsSelection& selection) { runPriceTags(8, selection); }
