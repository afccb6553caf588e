// The engine's pages as display lists: pagination with the heading once and
// the closing block's totals, group breaks with group totals, wrapped texts
// that set a row's height, hidden controls, labels side by side.
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/report/engine.h"
#include "platform/report/text_metrics.h"
#include "report_fixture.h"
#include "tests/support/page_check.h"

using namespace report;

namespace {

// The margins and bands of the small register most tests print.
constexpr Mil kMargin = 250;
constexpr Mil kPageHeader = 200, kHeading = 600, kRow = 180, kClosing = 400;

struct Register {
  Long number = 0;
  std::string name;
  Decimal amount;
  std::string group;

  ReportLayout layout{{.paper = kA4,
                       .left = kMargin,
                       .top = kMargin,
                       .right = kMargin,
                       .bottom = kMargin,
                       .font = {.name = "Arial", .size = 10}}};
  int pageNo = 0, title = 0, rowNumber = 0, rowAmount = 0, closingSum = 0, closingCount = 0,
      closingAverage = 0, closingPage = 0;
  Band* row = nullptr;

  Register() {
    auto& ph = layout.pageHeader(kPageHeader);
    ph.text("Лист", {6000, 0, 800, 180});
    pageNo = ph.total(pageNumber(), "n_4", {6800, 0, 900, 180});
    auto& head = layout.heading(kHeading);
    title = head.text("Реестр документов", {0, 0, 7768, 300},
                      {.font = Font{.name = "Arial", .size = 14, .bold = true}, .align = Align::Center});
    head.text("№", {0, 400, 600, 180});
    head.text("Сумма", {5000, 400, 2000, 180}, {.align = Align::Right});
    row = &layout.detail(kRow);
    rowNumber = row->field(&number, "n_5", {0, 0, 600, 180});
    row->field(&name, "s40", {700, 0, 4000, 180});
    rowAmount = row->field(&amount, "n15.2", {5000, 0, 2000, 180});
    auto& end = layout.closing(kClosing);
    end.text("Итого", {0, 50, 1000, 180});
    closingSum = end.total(sum(&amount), "n18.2", {5000, 50, 2000, 180});
    closingCount = end.total(count(), "n_6", {1000, 50, 800, 180});
    closingAverage = end.total(average(&amount), "n15.2", {2000, 50, 1500, 180});
    closingPage = end.total(pageNumber(), "pЛист <<<#p", {3500, 200, 1400, 180});
  }
};

TEST_F(ReportTest, SixtyLinesPageWithTheHeadingOnceAndTheClosingTotals) {
  Register r;
  ReportEngine engine(r.layout);
  Decimal expected;
  for (int i = 1; i <= 60; ++i) {
    r.number = i;
    r.name = "Строка " + std::to_string(i);
    r.amount = Decimal::fromUnits(i * 10001 + 7, 2);  // i × 100.01 + 0.07
    expected += r.amount;
    engine.print(*r.row);
  }
  engine.finish();

  // Page 1: 11193 high less the page header and the heading leaves room for
  // 57 rows of 180; three rows and the closing block go to page 2.
  ASSERT_EQ(engine.pageCount(), 2);
  PageList pages = engine.pages();
  Page p1 = pages[0].load(), p2 = pages[1].load();
  EXPECT_EQ(p1.width, kA4.width);
  EXPECT_EQ(p1.height, kA4.height);

  EXPECT_EQ(countText(p1, "Реестр документов"), 1);
  EXPECT_EQ(countText(p2, "Реестр документов"), 0);
  EXPECT_EQ(countText(p1, "Лист"), 1);
  EXPECT_EQ(countText(p2, "Лист"), 1);
  EXPECT_NE(findText(p1, "1"), nullptr);

  // Every row once, in order, each 180 below the one before, none below the body.
  const Mil bodyBottom = kA4.height - kMargin;
  std::vector<std::string> seen;
  Mil lastY = 0;
  int page = 0;
  for (const Page* p : {&p1, &p2}) {
    ++page;
    lastY = 0;
    for (const Item& it : p->items) {
      if (it.control != r.rowNumber) continue;
      seen.push_back(it.text);
      if (lastY) {
        EXPECT_EQ(it.box.y - lastY, kRow) << it.text;
      }
      lastY = it.box.y;
      EXPECT_LE(it.box.y + kRow, bodyBottom) << "row " << it.text << " on page " << page;
    }
  }
  ASSERT_EQ(seen.size(), 60u);
  for (int i = 1; i <= 60; ++i) EXPECT_EQ(seen[size_t(i - 1)], std::to_string(i));
  const Item* firstRow = nullptr;
  for (const Item& it : p1.items)
    if (it.control == r.rowNumber) {
      firstRow = &it;
      break;
    }
  ASSERT_NE(firstRow, nullptr);
  EXPECT_EQ(firstRow->box.y, kMargin + kPageHeader + kHeading);
  const Item* row58 = nullptr;
  for (const Item& it : p2.items)
    if (it.control == r.rowNumber && it.text == "58") row58 = &it;
  ASSERT_NE(row58, nullptr);
  EXPECT_EQ(row58->box.y, kMargin + kPageHeader);

  // The closing block: on page 2 right under row 60, with the exact sums.
  EXPECT_EQ(expected, Decimal::fromUnits(18302250, 2));
  const Item* total = findText(p2, "183 022.50");
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->control, r.closingSum);
  EXPECT_EQ(total->box.y, kMargin + kPageHeader + 3 * kRow + 50);
  EXPECT_EQ(findText(p2, "60")->control, r.rowNumber);
  EXPECT_NE(findText(p2, "3 050.38"), nullptr);  // the average, 183022.50 / 60 rounded once
  EXPECT_NE(findText(p2, "Лист 2"), nullptr);    // the page the closing block landed on
  EXPECT_EQ(countText(p1, "Итого"), 0);
  // The count of the closing block beside its caption.
  bool countShown = false;
  for (const Item& it : p2.items) countShown |= it.control == r.closingCount && it.text == "60";
  EXPECT_TRUE(countShown);
}

TEST_F(ReportTest, FiguresAlignRightAndTextsLeftWithinTheirControls) {
  Register r;
  ReportEngine engine(r.layout);
  r.number = 7;
  r.name = "Товар";
  r.amount = Decimal::fromUnits(123405, 2);
  engine.print(*r.row);
  engine.finish();
  Page p = engine.pages()[0].load();
  const Item* amount = findText(p, "1 234.05");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->textX + amount->textWidth, kMargin + 5000 + 2000);
  EXPECT_EQ(amount->textWidth, textWidth(Font{.name = "Arial", .size = 10}, "1 234.05"));
  const Item* name = findText(p, "Товар");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->textX, kMargin + 700);
  const Item* title = findText(p, "Реестр документов");
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(title->textX + title->textWidth / 2, kMargin + 7768 / 2, 1);
  EXPECT_EQ(title->baseline - title->box.y, fontMetrics(p.fontOf(*title)).ascent);
}

TEST_F(ReportTest, AnEmptyReportPrintsItsHeadingAndClosingOnce) {
  Register r;
  ReportEngine engine(r.layout);
  engine.finish();
  ASSERT_EQ(engine.pageCount(), 1);
  Page p = engine.pages()[0].load();
  EXPECT_EQ(countText(p, "Реестр документов"), 1);
  EXPECT_EQ(countText(p, "Итого"), 1);
  EXPECT_NE(findText(p, "0.00"), nullptr);  // the sum of nothing, not a blank

  ReportLayout quiet({.printWhenEmpty = false});
  quiet.heading(300).text("Заголовок", {0, 0, 2000, 200});
  ReportEngine none(quiet);
  none.finish();
  EXPECT_EQ(none.pageCount(), 0);
}

// ---- groups ---------------------------------------------------------------

struct Sale {
  const char* kind;
  const char* item;
  const char* amount;
};

TEST_F(ReportTest, GroupBreaksPrintFootersWithGroupTotalsThenNewHeaders) {
  std::string kind, item;
  Decimal amount;
  ReportLayout layout({.font = {.name = "Arial", .size = 10}});
  int g = layout.group();  // the break is chosen when the report runs
  auto& gh = layout.groupHeader(g, 200);
  int ghName = gh.field(&kind, "s40", {0, 0, 3000, 180});
  auto& row = layout.detail(180);
  row.field(&item, "s40", {300, 0, 3000, 180});
  row.field(&amount, "n12.2", {4000, 0, 1500, 180});
  int rowNo = row.total(count(g), "n_4", {0, 0, 250, 180});
  auto& gf = layout.groupFooter(g, 250);
  gf.text("Итого по виду", {300, 0, 2500, 180});
  int gSum = gf.total(sum(&amount, g), "n12.2", {4000, 0, 1500, 180});
  int gCount = gf.total(count(g), "n_4", {3000, 0, 500, 180});
  auto& end = layout.closing(250);
  int allSum = end.total(sum(&amount), "n12.2", {4000, 0, 1500, 180});
  int allCount = end.total(count(), "n_4", {3000, 0, 500, 180});
  layout.setBreak(g, &kind);

  const std::vector<Sale> sales = {
      {"Бумага", "А4", "250.10"},  {"Бумага", "А3", "0.05"},      {"Бумага", "А5", "100.00"},
      {"Ручки", "Синяя", "12.34"}, {"Тетради", "48 л.", "33.33"}, {"Тетради", "96 л.", "66.67"},
  };
  ReportEngine engine(layout);
  for (const Sale& s : sales) {
    kind = s.kind;
    item = s.item;
    amount = *Decimal::parse(s.amount);
    engine.print(row);
  }
  engine.finish();
  ASSERT_EQ(engine.pageCount(), 1);
  Page p = engine.pages()[0].load();

  // The order of group headers, rows and footers down the page.
  std::vector<std::string> order;
  for (const Item& it : p.items) {
    if (it.control == ghName) order.push_back("[" + it.text + "]");
    else if (it.control == gSum) order.push_back("=" + it.text);
    else if (it.control == gCount) order.push_back("#" + it.text);
    else if (it.control == rowNo) order.push_back(it.text);
    else if (it.control == allSum) order.push_back("ВСЕГО " + it.text);
    else if (it.control == allCount) order.push_back("ВСЕГО #" + it.text);
  }
  const std::vector<std::string> expected = {
      "[Бумага]", "1",         "2", "3", "=350.15", "#3", "[Ручки]",      "1",       "=12.34",
      "#1",       "[Тетради]", "1", "2", "=100.00", "#2", "ВСЕГО 462.49", "ВСЕГО #6"};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(countText(p, "Итого по виду"), 3);
}

TEST_F(ReportTest, AnOuterBreakClosesTheInnerGroupToo) {
  std::string year, month;
  Decimal amount;
  ReportLayout layout;
  int outer = layout.group(&year);
  int inner = layout.group(&month);
  auto& row = layout.detail(150);
  row.field(&amount, "n10.2", {0, 0, 1500, 150});
  auto& innerFoot = layout.groupFooter(inner, 150);
  int monthSum = innerFoot.total(sum(&amount, inner), "n10.2", {2000, 0, 1500, 150});
  auto& outerFoot = layout.groupFooter(outer, 150);
  int yearSum = outerFoot.total(sum(&amount, outer), "n10.2", {4000, 0, 1500, 150});

  ReportEngine engine(layout);
  // The month "12" stays the same across the change of the year.
  for (auto [y, m, a] : std::vector<std::tuple<const char*, const char*, int>>{
           {"2006", "11", 1}, {"2006", "12", 2}, {"2007", "12", 4}, {"2007", "12", 8}}) {
    year = y;
    month = m;
    amount = a;
    engine.print(row);
  }
  engine.finish();
  Page p = engine.pages()[0].load();
  std::vector<std::string> sums;
  for (const Item& it : p.items)
    if (it.control == monthSum) sums.push_back("m" + it.text);
    else if (it.control == yearSum) sums.push_back("y" + it.text);
  EXPECT_EQ(sums, (std::vector<std::string>{"m1.00", "m2.00", "y3.00", "m12.00", "y12.00"}));
}

// ---- wrapped texts and row heights ------------------------------------------

struct WrapCase {
  const char* name;
  std::string text;
  const char* widest;  // the box is as wide as this text; 2500 when null
  int lines;
  friend std::ostream& operator<<(std::ostream& os, const WrapCase& c) { return os << c.name; }
};

class WrappedRow : public ReportTest, public ::testing::WithParamInterface<WrapCase> {};

// The row-height rule of the ruled registers: the name's line count and line
// height, measured before the band is placed, set every rule of the row.
TEST_P(WrappedRow, TheLineCountSetsTheRowHeightAndTheRules) {
  const WrapCase& c = GetParam();
  const Font font{.name = "Times New Roman", .size = 10};
  const Mil width = c.widest ? textWidth(font, c.widest) + 1 : 2500;
  std::string name, after = "следующая";
  ReportLayout layout({.font = font});
  auto& row = layout.detail(165);
  int nameBox = row.wrap(&name, {100, 0, width, 160});
  int left = row.line({0, 0, 0, 165});
  int right = row.line({width + 200, 0, 0, 165});
  int under = row.line({0, 165, width + 200, 0});
  auto& next = layout.detail(165);
  int nextText = next.field(&after, "s20", {100, 0, 2000, 160});

  ReportEngine engine(layout);
  name = c.text;
  const int lines = layout.lineCount(nameBox);
  const Mil lh = layout.lineHeight(nameBox);
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(lh, fontMetrics(font).lineHeight);
  const Mil h = lines * lh + 6 + (lines < 3 ? 10 : 6 * lines);
  layout.resize(left, 0, h);
  layout.resize(right, 0, h);
  layout.move(under, 0, h);
  engine.print(row);
  engine.print(next);
  engine.finish();

  Page p = engine.pages()[0].load();
  const Mil top = layout.body().y;
  std::vector<std::pair<Mil, std::string>> placed;
  for (const Item& it : p.items) {
    if (it.control == nameBox) {
      placed.emplace_back(it.box.y, it.text);
      EXPECT_LE(it.textWidth, width) << it.text;
    }
    if (it.control == left || it.control == right) {
      EXPECT_EQ(it.box.height, h);
    }
    if (it.control == under) {
      EXPECT_EQ(it.box.y, top + h);
    }
    if (it.control == nextText) {
      EXPECT_EQ(it.box.y, top + h) << "the next band starts under the row";
    }
  }
  std::vector<std::pair<Mil, std::string>> expected;
  std::vector<std::string> wrapped = layout.lines(nameBox);
  for (size_t i = 0; i < wrapped.size(); ++i)
    if (!wrapped[i].empty()) expected.emplace_back(top + Mil(i) * lh, wrapped[i]);
  EXPECT_EQ(placed, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, WrappedRow,
    ::testing::Values(WrapCase{"OneLine", "Бумага офисная", nullptr, 1},
                      WrapCase{"CrLfBreaks", "Первая строка\r\nВторая строка\r\nТретья", nullptr, 3},
                      WrapCase{"LoneLineFeed", "Верх\nНиз", nullptr, 2},
                      WrapCase{"WrapsAtBlanks", "слово слово слово слово слово", "слово слово", 3},
                      WrapCase{"BreaksAWordWiderThanTheBox", std::string(25, 'W'), "WWWWWWWWWW", 3},
                      WrapCase{"TrailingBlanksOfAFieldDoNotWrap", "слово слово          ", "слово слово", 1},
                      WrapCase{"EmptyIsOneLine", "", nullptr, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportTest, AWrappingTextGrowsItsBandWithoutRules) {
  std::string text = "один\r\nдва\r\nтри\r\nчетыре";
  ReportLayout layout;
  auto& row = layout.detail(100);
  int box = row.wrap(&text, {0, 50, 3000, 100});
  ReportEngine engine(layout);
  EXPECT_EQ(engine.printedHeight(row), 50 + 4 * layout.lineHeight(box));
  text = "один";
  EXPECT_EQ(engine.printedHeight(row), std::max<Mil>(100, 50 + layout.lineHeight(box)));
}

// ---- run-time changes ---------------------------------------------------------

TEST_F(ReportTest, HiddenControlsAndBandsOfHeightZeroLeaveNothingOnThePage) {
  std::string article = "АРТ-1", country = "Россия", group = "Канцтовары";
  ReportLayout layout;
  int g = layout.group(&group);
  auto& gh = layout.groupHeader(g, 200);
  int groupName = gh.field(&group, "s40", {0, 0, 3000, 180});
  auto& row = layout.detail(200);
  int articleCaption = row.text("Артикул:", {0, 0, 1000, 180});
  int articleField = row.field(&article, "s40", {1000, 0, 2000, 180});
  int countryField = row.field(&country, "s40", {3000, 0, 2000, 180}, {.hidden = true});
  int frame = row.box({0, 0, 5000, 200});

  ReportEngine engine(layout);
  engine.print(row);  // as declared: the country hidden
  layout.hide(articleCaption);
  layout.hide(articleField);
  layout.show(countryField);
  layout.hide(frame);
  engine.print(row);
  engine.finish();

  // The grouping switched off the way the price lists do it: header height 0
  // and its name hidden.
  ReportLayout flat;
  int fg = flat.group();
  auto& fgh = flat.groupHeader(fg, 200);
  fgh.field(&group, "s40", {0, 0, 3000, 180});
  auto& frow = flat.detail(200);
  int fArticle = frow.field(&article, "s40", {0, 0, 2000, 180});
  flat.setBandHeight(fgh.id(), 0);
  ReportEngine flatEngine(flat);
  flatEngine.print(frow);
  flatEngine.finish();

  Page p = engine.pages()[0].load();
  std::map<int, int> seen;
  for (const Item& it : p.items) ++seen[it.control];
  EXPECT_EQ(seen[groupName], 1);
  EXPECT_EQ(seen[articleCaption], 1);
  EXPECT_EQ(seen[articleField], 1);
  EXPECT_EQ(seen[countryField], 1);
  EXPECT_EQ(seen[frame], 1);
  const Item* c = findText(p, "Россия");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->box.y, layout.body().y + 200 + 200);  // on the second row

  Page fp = flatEngine.pages()[0].load();
  ASSERT_EQ(fp.items.size(), 1u);
  EXPECT_EQ(fp.items[0].control, fArticle);
  EXPECT_EQ(fp.items[0].box.y, flat.body().y);
}

TEST_F(ReportTest, TheReportFontReplacesTextFontsAndRuleColoursAndWidths) {
  std::string value = "значение";
  ReportLayout layout;
  auto& row = layout.detail(400);
  int caption = row.text("Подпись", {0, 0, 1500, 180},
                         {.font = Font{.name = "MS Sans Serif", .size = 14, .bold = true}});
  int field = row.field(&value, "s20", {1500, 0, 1500, 180});
  int rule = row.line({0, 200, 3000, 0}, {.lineWidth = 5});
  int frame = row.box({0, 0, 3000, 400});
  int picture = row.image("logo.png", {3100, 0, 500, 400}, {.color = 0x112233});
  layout.applyReportFont("Times New Roman", 0x0000ff, 3);

  EXPECT_EQ(layout.control(caption).font,
            (Font{.name = "Times New Roman", .size = 14, .bold = true, .color = 0x0000ff}));
  EXPECT_EQ(layout.control(field).font.name, "Times New Roman");
  EXPECT_EQ(layout.control(field).font.color, 0x0000ffu);
  EXPECT_EQ(layout.control(rule).color, 0x0000ffu);
  EXPECT_EQ(layout.control(rule).lineWidth, 3);
  EXPECT_EQ(layout.control(frame).lineWidth, 3);
  EXPECT_EQ(layout.control(picture).color, 0x112233u);

  layout.applyReportFont("Arial", 0x00ff00, 0);  // no width: widths stay
  EXPECT_EQ(layout.control(rule).lineWidth, 3);
  layout.applyReportFont("", 0xff0000, 6);  // no font chosen: the layout stays
  EXPECT_EQ(layout.control(rule).color, 0x00ff00u);
}

TEST_F(ReportTest, ALandscapePageIsWiderThanHigh) {
  std::string s = "x";
  ReportLayout layout({.paper = kA4, .landscape = true});
  auto& row = layout.detail(200);
  row.field(&s, "s1", {0, 0, 500, 180});
  EXPECT_EQ(layout.body().width, kA4.height - 500);
  ReportEngine engine(layout);
  engine.print(row);
  engine.finish();
  Page p = engine.pages()[0].load();
  EXPECT_TRUE(p.landscape());
  EXPECT_EQ(p.width, kA4.height);
  EXPECT_EQ(p.height, kA4.width);
}

// ---- labels -------------------------------------------------------------------

TEST_F(ReportTest, LabelsGoTwoAcrossLeftThenRightThenDown) {
  Long tag = 0;
  // A4 landscape with margins of 250: a body of 11193 × 7768 takes two tags
  // of 5500 × 3800 across and two down.
  ReportLayout layout({.paper = kA4, .landscape = true});
  auto& head = layout.heading(150);
  head.text("Ценники", {0, 0, 2000, 140});
  auto& label = layout.detail(3800, 5500);
  int number = label.field(&tag, "n_3", {100, 100, 500, 180});
  label.box({0, 0, 5500, 3800});
  ReportEngine engine(layout);
  for (tag = 1; tag <= 5; ++tag) engine.print(label);
  engine.finish();

  ASSERT_EQ(engine.pageCount(), 2);
  const Rect body = layout.body();
  std::map<std::string, std::pair<int, Rect>> at;  // tag → page, its text box
  PageList pages = engine.pages();
  for (int i = 0; i < 2; ++i)
    for (const Item& it : pages[size_t(i)].load().items)
      if (it.control == number) at[it.text] = {i + 1, it.box};
  const Mil left = body.x + 100, right = body.x + 5500 + 100;
  const Mil row1 = body.y + 150 + 100, row2 = row1 + 3800;
  EXPECT_EQ(at["1"], (std::pair<int, Rect>{1, {left, row1, 500, 180}}));
  EXPECT_EQ(at["2"], (std::pair<int, Rect>{1, {right, row1, 500, 180}}));
  EXPECT_EQ(at["3"], (std::pair<int, Rect>{1, {left, row2, 500, 180}}));
  EXPECT_EQ(at["4"], (std::pair<int, Rect>{1, {right, row2, 500, 180}}));
  EXPECT_EQ(at["5"], (std::pair<int, Rect>{2, {left, body.y + 100, 500, 180}}));
}

TEST_F(ReportTest, AFullWidthBandAfterLabelsStartsUnderTheLastRow) {
  Long tag = 0;
  ReportLayout layout;
  auto& label = layout.detail(1000, 3000);
  label.field(&tag, "n_3", {0, 0, 500, 180});
  auto& wide = layout.detail(200);
  int wideText = wide.text("Итог", {0, 0, 1000, 180});
  ReportEngine engine(layout);
  for (tag = 1; tag <= 3; ++tag) engine.print(label);  // two in the first row, one in the second
  engine.print(wide);
  engine.finish();
  Page p = engine.pages()[0].load();
  const Item* t = findText(p, "Итог");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->control, wideText);
  EXPECT_EQ(t->box.y, layout.body().y + 2000);
}

// ---- pagination ---------------------------------------------------------------

TEST_F(ReportTest, ABandThatDoesNotFitMovesToTheNextPageUnderTheFooterLine) {
  Long n = 0;
  ReportLayout layout({.paper = {3000, 3000}, .left = 100, .top = 100, .right = 100, .bottom = 100});
  auto& footer = layout.pageFooter(300);
  int footerNo = footer.total(pageNumber(), "n~стр. ~_3", {0, 100, 1000, 180});
  auto& row = layout.detail(1000);
  int rowNo = row.field(&n, "n_3", {0, 0, 500, 180});
  ReportEngine engine(layout);
  for (n = 1; n <= 5; ++n) engine.print(row);
  engine.finish();
  // 2800 high less a footer of 300 leaves 2500: two rows of 1000 a page.
  ASSERT_EQ(engine.pageCount(), 3);
  for (int i = 0; i < 3; ++i) {
    Page p = engine.pages()[size_t(i)].load();
    int rows = 0;
    for (const Item& it : p.items) {
      if (it.control == rowNo) {
        ++rows;
        EXPECT_LE(it.box.y + 1000, 2900 - 300);
      }
      if (it.control == footerNo) {
        EXPECT_EQ(it.text, "стр. " + std::to_string(i + 1));
        EXPECT_EQ(it.box.y, 2900 - 300 + 100);
      }
    }
    EXPECT_EQ(rows, i < 2 ? 2 : 1);
  }
}

TEST_F(ReportTest, SpooledPagesComeBackAsTheyWereLaidOut) {
  Register r;
  ReportEngine engine(r.layout);
  for (int i = 1; i <= 70; ++i) {
    r.number = i;
    r.name = "Позиция «" + std::to_string(i) + "» — ёЁ";
    r.amount = i;
    engine.print(*r.row);
  }
  engine.finish();
  PageList pages = engine.pages();
  ASSERT_EQ(pages.size(), 2u);
  for (const PageRef& ref : pages) {
    Page p = ref.load();
    EXPECT_EQ(deserializePage(serializePage(p)), p);
    EXPECT_EQ(ref.size(), (PaperSize{p.width, p.height}));
  }
  EXPECT_NE(findText(pages[0].load(), "Позиция «1» — ёЁ"), nullptr);
  EXPECT_THROW(deserializePage(serializePage(pages[0].load()).substr(0, 100)), std::runtime_error);
}

TEST_F(ReportTest, TheSpoolFileGoesWithItsLastPage) {
  std::string path;
  PageRef kept;
  {
    Register r;
    ReportEngine engine(r.layout);
    engine.print(*r.row);
    engine.finish();
    path = engine.spool()->path();
    kept = engine.pages()[0];
  }
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_NE(findText(kept.load(), "Реестр документов"), nullptr);
  kept = PageRef();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A table's totals row never stands on a page of its own: when it does not
// fit it takes the last row along, and every page after the first opens
// with the table's column numbers.
TEST_F(ReportTest, ABandKeptWithTheLastRowTakesItAlongUnderTheContinuedHeader) {
  Long n = 0;
  ReportLayout layout({.paper = {3000, 3000}, .left = 100, .top = 100, .right = 100, .bottom = 100});
  auto& numbers = layout.continued(200);
  const int columns = numbers.text("1 2 3", {0, 0, 1000, 180});
  auto& row = layout.detail(500);
  const int rowNo = row.field(&n, "n_3", {0, 0, 500, 180});
  const int rowRule = row.line({0, 500, 2800, 0});
  auto& totals = layout.closing(600);
  const int total = totals.text("Всего", {0, 0, 1000, 180});
  layout.keepWithPrevious(totals.id());
  ReportEngine engine(layout);
  // 2800 high: five rows of 500 fill 2500, and the totals of 600 fit
  // nowhere after them.
  for (n = 1; n <= 5; ++n) engine.print(row);
  engine.finish();
  ASSERT_EQ(engine.pageCount(), 2);
  const Page first = engine.pages()[0].load(), second = engine.pages()[1].load();
  auto controls = [](const Page& p, int control) {
    std::vector<const Item*> out;
    for (const Item& it : p.items)
      if (it.control == control) out.push_back(&it);
    return out;
  };
  EXPECT_TRUE(controls(first, columns).empty()) << "the first page has the heading's own";
  EXPECT_EQ(controls(first, rowNo).size(), 4u);
  ASSERT_EQ(controls(second, columns).size(), 1u);
  ASSERT_EQ(controls(second, rowNo).size(), 1u);
  EXPECT_EQ(controls(second, rowNo)[0]->text, "5");
  EXPECT_EQ(controls(second, rowNo)[0]->box.y, 100 + 200);
  EXPECT_EQ(controls(second, rowRule)[0]->box.y, 100 + 200 + 500);
  ASSERT_EQ(controls(second, total).size(), 1u);
  EXPECT_EQ(controls(second, total)[0]->box.y, 100 + 200 + 500);
}

// A table's heading never ends a page without a row under it: the one row
// under a tall heading stays there, and what the closing block cannot fit
// beside it goes on. The closing block's totals (kept with the rows) and its
// signatures are bands of their own; a page that holds only what follows
// the table repeats no column numbers.
TEST_F(ReportTest, ATableHeadingKeepsItsFirstRowAndTheClosingBlockGoesOnInItsBands) {
  struct Case {
    const char* name;
    Mil totalsHeight;
    int totalsPage, signaturesPage;
    bool numbersOnPageTwo;
  };
  const Case cases[] = {
      {"the totals fit under the row, the signatures do not", 300, 1, 2, false},
      {"not even the totals fit under the row", 600, 2, 2, true},
  };
  for (const Case& c : cases) {
    ReportLayout layout({.paper = {3000, 3000}, .left = 100, .top = 100, .right = 100, .bottom = 100});
    auto& heading = layout.heading(1800);
    heading.text("Шапка", {0, 0, 1000, 180});
    const int headingNumbers = heading.text("1 2 3", {0, 1600, 1000, 180});
    auto& numbers = layout.continued(200);
    const int continuedNumbers = numbers.text("1 2 3", {0, 0, 1000, 180});
    Long n = 1;
    auto& row = layout.detail(500);
    const int rowNo = row.field(&n, "n_3", {0, 0, 500, 180});
    auto& totals = layout.closing(c.totalsHeight);
    const int total = totals.text("Всего", {0, 0, 1000, 180});
    layout.keepWithPrevious(totals.id());
    auto& signatures = layout.closing(600);
    const int signed_ = signatures.text("Подписи", {0, 0, 1000, 180});
    ReportEngine engine(layout);
    engine.print(row);
    engine.finish();
    ASSERT_EQ(engine.pageCount(), 2) << c.name;
    const Page pages[] = {engine.pages()[0].load(), engine.pages()[1].load()};
    auto pageOf = [&](int control) {
      for (int p = 0; p < 2; ++p)
        for (const Item& it : pages[p].items)
          if (it.control == control) return p + 1;
      return 0;
    };
    EXPECT_EQ(pageOf(headingNumbers), 1) << c.name;
    EXPECT_EQ(pageOf(rowNo), 1) << c.name << ": the heading's only row left it";
    EXPECT_EQ(pageOf(total), c.totalsPage) << c.name;
    EXPECT_EQ(pageOf(signed_), c.signaturesPage) << c.name;
    EXPECT_EQ(pageOf(continuedNumbers) == 2, c.numbersOnPageTwo) << c.name;
  }
}

// A long value keeps to its one line in smaller type, down to its smallest
// size; a short one keeps the type it was given, whatever the last value took.
TEST_F(ReportTest, AValueGivenASmallestSizeShrinksOnlyWhatWouldBeCut) {
  std::string value;
  ReportLayout layout;
  const int field = layout.detail(200).field(
      &value, "s120", {0, 0, 1500, 180}, {.font = Font{.name = "MS Sans Serif", .size = 9}, .minPoints = 6});
  struct Case {
    std::string text;
    bool smaller;
  };
  const Case cases[] = {{"ИП Иванов", false},
                        {"Общество с ограниченной ответственностью \"Ромашка\"", true},
                        {"Иванов", false},
                        {std::string(120, 'W'), true}};
  for (const Case& c : cases) {
    value = c.text;
    const Font font = layout.fittedFont(field);
    EXPECT_EQ(font.size < 9, c.smaller) << c.text;
    EXPECT_GE(font.size, 6) << c.text;
    if (font.size > 6) {
      EXPECT_LE(textWidth(font, c.text), 1500) << c.text;
    }
  }
}

// In a flowing band a name that wraps past its box pushes what stands under
// it down, and the box around it grows with it; what stands beside it stays.
TEST_F(ReportTest, AWrappedTextPushesDownWhatStandsUnderIt) {
  std::string name =
      "Общество с ограниченной ответственностью «Научно-производственное объединение "
      "«Уралтрансмашстройкомплект»» (филиал в городе Екатеринбурге)";
  ReportLayout layout;
  auto& band = layout.heading(600);
  layout.flow(band.id());
  const int frame = band.box({0, 0, 2000, 400});
  const int wrapped = band.wrap(&name, {50, 50, 1900, 200});
  const int beside = band.text("ОКПО", {2100, 50, 800, 200});
  const int under = band.text("Адрес", {50, 400, 1900, 200});
  ReportEngine engine(layout);
  engine.finish();
  const Page page = engine.pages()[0].load();
  const Mil grown = Mil(layout.lineCount(wrapped)) * layout.lineHeight(wrapped) - 200;
  ASSERT_GT(grown, 0);
  auto first = [&](int control) {
    for (const Item& it : page.items)
      if (it.control == control) return it.box;
    return Rect{};
  };
  const Mil top = layout.body().y;
  EXPECT_EQ(first(beside).y, top + 50);
  EXPECT_EQ(first(under).y, top + 400 + grown);
  EXPECT_EQ(first(frame).height, 400 + grown);
  EXPECT_EQ(engine.printedHeight(band), 600 + grown);
}

// A dashed rule beside a text that grows runs on in dashes of its own
// length and spacing; one under it moves down whole.
TEST_F(ReportTest, ADashedRuleGrowsInDashesOfItsOwn) {
  std::string name =
      "Общество с ограниченной ответственностью «Научно-производственное объединение "
      "«Уралтрансмашстройкомплект»» (филиал в городе Екатеринбурге)";
  ReportLayout layout;
  auto& band = layout.heading(1200);
  layout.flow(band.id());
  const int wrapped = band.wrap(&name, {50, 50, 1900, 200});
  const Dash dash{120, 80};
  const int down = band.line({2500, 0, 0, 1000}, {.dash = dash});
  const int across = band.line({0, 1000, 1000, 0}, {.dash = dash});
  ReportEngine engine(layout);
  engine.finish();
  const Page page = engine.pages()[0].load();
  const Mil grown = Mil(layout.lineCount(wrapped)) * layout.lineHeight(wrapped) - 200;
  ASSERT_GT(grown, 0);
  const Rect body = layout.body();
  // Each rule's dashes: along its length from its start, 120 long every
  // 200, the last one cut at the rule's end.
  auto expectDashes = [&](int control, Rect rule) {
    const bool vertical = rule.width == 0;
    const Mil length = vertical ? rule.height : rule.width;
    std::vector<Rect> expected;
    for (Mil at = 0; at < length; at += 200) {
      const Mil piece = std::min<Mil>(120, length - at);
      expected.push_back(vertical ? Rect{rule.x, rule.y + at, 0, piece}
                                  : Rect{rule.x + at, rule.y, piece, 0});
    }
    std::vector<Rect> drawn;
    for (const Item& it : page.items)
      if (it.control == control) drawn.push_back(it.box);
    EXPECT_EQ(drawn, expected) << control;
  };
  expectDashes(down, {body.x + 2500, body.y, 0, 1000 + grown});
  expectDashes(across, {body.x, body.y + 1000 + grown, 1000, 0});
}

}  // namespace

namespace {

// A ruled register over pages: a title, the table's heading grid under it,
// rows in groups with their totals, the report's totals and signatures.
struct GoingOn {
  Long number = 0;
  std::string group;
  Decimal amount;
  ReportLayout layout{
      {.paper = {4000, 3000}, .landscape = true, .left = 100, .top = 100, .right = 100, .bottom = 100}};
  int title = 0, columns = 0, gridFoot = 0, rowNo = 0, groupTotal = 0, total = 0, signatures = 0, sheet = 0;
  Band* row = nullptr;
  static constexpr Mil kTop = 400, kGrid = 300;  // where the grid stands in the heading, how high

  explicit GoingOn(bool continued) {
    auto& head = layout.heading(kTop + kGrid);
    title = head.text("Реестр", {0, 0, 2000, 180});
    head.box({0, kTop, 3800, kGrid});
    columns = head.text("Номер", {20, kTop + 60, 1000, 180});
    gridFoot = head.line({1000, kTop, 0, kGrid});
    const int g = layout.group(&group);
    layout.groupHeader(g, 200).text("Группа", {0, 0, 1000, 180});
    row = &layout.detail(300);
    rowNo = row->field(&number, "n_3", {20, 60, 500, 180});
    row->line({0, 0, 0, 300});
    row->line({0, 300, 3800, 0});
    groupTotal = layout.groupFooter(g, 300).total(sum(&amount, g), "n12.2", {2000, 60, 1500, 180});
    auto& totals = layout.closing(300);
    total = totals.total(sum(&amount), "n12.2", {2000, 60, 1500, 180});
    signatures = layout.closing(500).text("Подписи", {0, 60, 1000, 180});
    auto& later = layout.laterPageHeader(200);
    sheet = later.total(pageNumber(), "n~Лист ~_3", {2000, 0, 1500, 180});
    if (continued) layout.continueTable(head.id(), kTop);
  }
};

std::vector<const Item*> itemsOf(const Page& p, int control) {
  std::vector<const Item*> out;
  for (const Item& it : p.items)
    if (it.control == control) out.push_back(&it);
  return out;
}

}  // namespace

// Every page a table goes on to repeats its heading's grid (not the title
// over it) and its rows start right under that grid; the later pages name
// their sheet; a group's totals and the report's never stand on a page
// without a row above them: a totals band that does not fit takes the last
// row, with the group's totals kept with it, to the next page.
TEST_F(ReportTest, ATableGoesOnUnderItsHeadingsGridAndItsTotalsKeepTheirRows) {
  struct Case {
    const char* name;
    int rows;
  };
  // 2800 high: the heading and 7 rows fill page 1 (100 + 700 + 200 + 7 × 300
  // = 3100 > 2900), so 6 rows; the later pages hold their sheet's header, the
  // grid and 7 rows. 20 rows: the group's totals end page 3 and the
  // report's take the row and the group's totals along.
  const Case cases[] = {{"one page and a bit", 8}, {"the totals do not fit under the last row", 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GoingOn r(true);
    ReportEngine engine(r.layout);
    for (r.number = 1; r.number <= c.rows; ++r.number) {
      r.amount = Decimal(r.number);
      engine.print(*r.row);
    }
    engine.finish();
    std::vector<Page> pages;
    for (const PageRef& p : engine.pages()) pages.push_back(p.load());
    ASSERT_GE(pages.size(), 2u);
    // The small test paper is printed to its margins.
    const std::vector<std::string> found = CheckPages(pages, {.printableMargin = 100});
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    for (const Page& p : pages) {
      const bool first = p.number == 1;
      EXPECT_EQ(itemsOf(p, r.title).size(), first ? 1u : 0u) << "page " << p.number;
      EXPECT_EQ(itemsOf(p, r.sheet).size(), first ? 0u : 1u) << "page " << p.number;
      if (!first) {
        EXPECT_EQ(itemsOf(p, r.sheet)[0]->text, "Лист " + std::to_string(p.number));
      }
      const auto rows = itemsOf(p, r.rowNo);
      const auto total = itemsOf(p, r.total);
      if (!rows.empty() && !first) {
        ASSERT_EQ(itemsOf(p, r.columns).size(), 1u) << "page " << p.number;
        // The grid under the sheet's header, the first row (under its
        // group's header, when one opens the page) right under the grid.
        const Item* grid = itemsOf(p, r.gridFoot)[0];
        EXPECT_EQ(grid->box.y, 100 + 200);
        const Mil firstRow = rows[0]->box.y - 60;
        EXPECT_TRUE(firstRow == grid->box.bottom() || firstRow == grid->box.bottom() + 200) << firstRow;
      }
      if (!total.empty()) {
        ASSERT_FALSE(rows.empty()) << "the report's totals alone on page " << p.number;
        EXPECT_EQ(rows.back()->text, std::to_string(c.rows));
        EXPECT_LT(rows.back()->box.y, total[0]->box.y);
      }
    }
  }
}

// Without the table declared going on, the check the registers go through
// finds its bare later pages.
TEST_F(ReportTest, ThePageCheckFindsATableThatGoesOnWithoutItsHeading) {
  GoingOn r(false);
  ReportEngine engine(r.layout);
  for (r.number = 1; r.number <= 12; ++r.number) engine.print(*r.row);
  engine.finish();
  std::vector<Page> pages;
  for (const PageRef& p : engine.pages()) pages.push_back(p.load());
  const std::vector<std::string> found = CheckPages(pages, {.printableMargin = 100});
  ASSERT_FALSE(found.empty());
  EXPECT_NE(found[0].find("page 2: the table goes on without its heading"), std::string::npos) << found[0];
}

// A word too wide for a line of its own breaks after a hyphen or a slash
// (the last that leaves a line that fits), and only a word with neither
// between its letters; blanks come first, so a name that fits a line keeps
// its hyphens.
TEST_F(ReportTest, AWordTooWideForItsLineBreaksAfterAHyphenOrSlashBeforeBetweenLetters) {
  const Font font{.name = "MS Sans Serif", .size = 8};
  auto width = [&](const char* s) { return textWidth(font, s); };
  struct Case {
    std::string text;
    Mil width;
    std::vector<std::string> lines;
    bool brokeWord;
  };
  const Case cases[] = {
      {"Семёнов-Тянь-Шанский", width("Семёнов-Тянь-Шанский") - 10, {"Семёнов-Тянь-", "Шанский"}, false},
      {"ГОСТ31996-2012", width("ГОСТ31996-20"), {"ГОСТ31996-", "2012"}, false},
      {"Москва/Санкт-Петербург", width("Москва/Санкт-Петер"), {"Москва/Санкт-", "Петербург"}, false},
      {"20/12", width("20/1"), {"20/", "12"}, false},
      {"Иван Семёнов-Тянь-Шанский",
       width("Семёнов-Тянь-Шанский") + 10,
       {"Иван", "Семёнов-Тянь-Шанский"},
       false},
      {"Уралтрансмашстройкомплект", width("Уралтрансмаш") + 5, {"Уралтрансмаш", "стройкомплект"}, true},
  };
  for (const Case& c : cases) {
    bool broke = false;
    const std::vector<std::string> lines = wrapText(font, c.text, c.width, &broke);
    ASSERT_GE(lines.size(), 2u) << c.text;
    EXPECT_EQ(lines[0], c.lines[0]) << c.text;
    EXPECT_EQ(lines[1].substr(0, c.lines[1].size()), c.lines[1]) << c.text;
    EXPECT_EQ(broke, c.brokeWord) << c.text;
  }
}

// A wrapping text takes smaller type (two points, or down to its smallest
// size) before it breaks a word between its letters; a word that breaks
// even so keeps the text's own type.
TEST_F(ReportTest, AWrappingTextTakesSmallerTypeToKeepAWordWhole) {
  std::string value;
  ReportLayout layout;
  const Font nine{.name = "MS Sans Serif", .size = 9}, seven{.name = "MS Sans Serif", .size = 7};
  const std::string word = "Уралтрансмашстройкомплект";
  const Mil box = (textWidth(nine, word) + textWidth(seven, word)) / 2;
  auto& band = layout.detail(400);
  const int plain = band.wrap(&value, {0, 0, box, 180}, {.font = nine});
  // Room for two lines: only a broken word makes this one smaller.
  const int smallest = band.wrap(&value, {0, 200, box, 400}, {.font = nine, .minPoints = 6});
  struct Case {
    std::string text;
    bool whole;  // the word kept whole in smaller type
  };
  const Case cases[] = {{"ООО " + word, true}, {"Иванов Иван", false}, {word + word, false}};
  for (const Case& c : cases) {
    value = c.text;
    for (int id : {plain, smallest}) {
      const int points = layout.fittedFont(id).size;
      if (c.whole) {
        EXPECT_LT(points, 9) << c.text;
        EXPECT_GE(points, 7) << c.text;
        EXPECT_EQ(layout.lines(id).back(), word) << c.text;
      } else {
        // The broken word takes its smallest type only where lines overflow.
        EXPECT_EQ(points, id == smallest && c.text != "Иванов Иван" ? 6 : 9) << c.text;
      }
    }
  }
}
