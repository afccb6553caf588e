// Pictures of report pages for review: written beside the test program
// (screenshots/), each checked for its size only; people look at them.
#include <filesystem>

#include <QImage>

#include "platform/report/engine.h"
#include "platform/report/renderer.h"
#include "report_fixture.h"

using namespace report;

namespace {

// Lays out one register with page header, heading, grouped rows, subtotals and a closing, then
// saves its page as a PNG under a folder relative to the working directory. The fields are bound
// to local variables, so the loop fills those, fits the row's rules to the wrapped name, and only
// then prints. Creating the folder again when it is already there does no harm.
std::string screenshot(const std::string& name) {
  std::filesystem::create_directories("screenshots");
  return "screenshots/" + name + ".png";
}

TEST_F(ReportTest, ScreenshotOfARuledRegisterPage) {
  Long n = 0;
  std::string kind, name;
  Decimal amount;
  bool urgent = false;
  Byte urgentFlag = 0;
  ReportLayout layout({.font = {.name = "Arial", .size = 9}});
  auto& ph = layout.pageHeader(250);
  ph.total(pageNumber(), "n~Лист ~_4", {6500, 0, 1268, 180}, {.align = Align::Right});
  auto& head = layout.heading(1000);
  head.text("Реестр отгрузки за январь 2007 г.", {0, 0, 7768, 300},
            {.font = Font{.name = "Times New Roman", .size = 14, .bold = true}, .align = Align::Center});
  head.text("Предприятие: ООО «Ромашка», ИНН 7701234567", {0, 350, 7768, 200},
            {.font = Font{.name = "Arial", .size = 9, .italic = true}});
  head.box({0, 650, 7768, 350}, {.fill = 0xeeeeee});
  head.text("№", {50, 720, 400, 200});
  head.text("Наименование", {550, 720, 4000, 200});
  head.wrapText("Сумма\r\n(руб.)", {5500, 660, 2200, 340}, {.align = Align::Right});
  int g = layout.group(&kind);
  auto& gh = layout.groupHeader(g, 260);
  gh.field(&kind, "s40", {50, 40, 5000, 200}, {.font = Font{.name = "Arial", .size = 9, .bold = true}});
  auto& row = layout.detail(180);
  // The ids of the wrapped name and of the rules are kept because the loop measures and resizes
  // them for each row.
  int nameBox = row.wrap(&name, {550, 10, 4300, 170});
  row.field(&n, "n_5", {50, 10, 400, 170});
  row.field(&amount, "n-15.2", {5500, 10, 2200, 170});
  int l1 = row.line({500, 0, 0, 180}), l2 = row.line({5000, 0, 0, 180});
  int l0 = row.line({0, 0, 0, 180}), l3 = row.line({7768, 0, 0, 180});
  int under = row.line({0, 180, 7768, 0});
  row.check("срочно", &urgentFlag, {5050, 10, 420, 170}, {.font = Font{.name = "Arial", .size = 6}});
  auto& gf = layout.groupFooter(g, 260);
  gf.text("Итого по виду", {550, 40, 3000, 200}, {.font = Font{.name = "Arial", .size = 9, .bold = true}});
  // With the group given, the sum covers one kind; the one in the closing band has no group and
  // runs over the whole report.
  gf.total(sum(&amount, g), "n-15.2", {5500, 40, 2200, 200},
           {.font = Font{.name = "Arial", .size = 9, .bold = true}});
  auto& end = layout.closing(900);
  end.text("ВСЕГО", {550, 100, 3000, 220}, {.font = Font{.name = "Arial", .size = 11, .bold = true}});
  end.total(sum(&amount), "n-18.2", {5000, 100, 2700, 220},
            {.font = Font{.name = "Arial", .size = 11, .bold = true}});
  end.text("Главный бухгалтер ____________________", {550, 500, 5000, 200});
  end.ellipse({6500, 400, 700, 450}, {.color = 0x0000c0, .lineWidth = 12});
  end.text("М.П.", {6650, 550, 500, 200}, {.align = Align::Center});

  layout.applyReportFont("Arial", 0x402000, 0);
  ReportEngine engine(layout);
  const char* kinds[] = {"Бумага", "Канцтовары", "Мебель"};
  for (n = 1; n <= 22; ++n) {
    // Integer division gives rows 1 to 8, 9 to 16 and 17 to 22 one kind each. Rows of a kind must
    // follow one another, since a change of value is what breaks the group.
    kind = kinds[(n - 1) / 8];
    // Every fifth row has a name long enough to wrap, rows 7, 14 and 21 have explicit line breaks,
    // and the rest fit one line.
    name = n % 5 == 0   ? "Стол письменный двухтумбовый с выдвижными ящиками, цвет «орех», "
                          "размеры 1400 × 700 × 750 мм"
           : n % 7 == 0 ? "Набор:\r\nручка, карандаш,\r\nластик"
                        : "Бумага А4 «Снегурочка»";
    // Row 1 gives 1234.57. Row 9 gives 1111113 - 5000000 = -3888887, printed as -38888.87, so the
    // page shows one negative amount.
    amount = Decimal::fromUnits(n * 123457 % 10000000 - (n == 9 ? 5000000 : 0), 2);
    urgent = n % 3 == 0;
    urgentFlag = urgent;
    // Counted after the name is set, because the count depends on the text now in the buffer.
    int lines = layout.lineCount(nameBox);
    Mil h = std::max<Mil>(180, lines * layout.lineHeight(nameBox) + 20);
    // Sizes stay as the previous row left them, so they are set for every row, short ones
    // included, and before print places them. The uprights take the full height and the rule below
    // moves to the row's foot.
    for (int id : {l0, l1, l2, l3}) layout.resize(id, 0, h);
    layout.move(under, 0, h);
    engine.print(row);
  }
  engine.finish();
  ASSERT_EQ(engine.pageCount(), 1);
  std::string path = screenshot("ruled_register");
  ASSERT_TRUE(savePng(engine.pages()[0].load(), path, 96));
  // At 96 dots per inch the width of 8268 comes to 793.7, rounded to 794.
  EXPECT_EQ(QImage(QString::fromStdString(path)).width(), 794);
}

}  // namespace
