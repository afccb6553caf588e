// Text measured as the renderer draws it: amounts, numbers and dates,
// which the measure adds up from their characters without shaping them,
// and the texts that end in figures after a blank ("Прих.орд. 12345"),
// come out as wide as Qt's shaping of the whole text, in the report fonts.
#include <QFontMetricsF>
#include <QString>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/report/text_metrics.h"
#include "tests/platform/report/report_fixture.h"

using namespace report;

namespace {

// Qt's width of the whole text, in mils as the measure rounds them.
Mil shapedWidth(const Font& f, const std::string& text) {
  return Mil(std::ceil(QFontMetricsF(qtFont(f)).horizontalAdvance(QString::fromStdString(text)) - 1e-6));
}

// Texts of the characters figures are written in: the amounts, numbers and
// dates of registers, and every pair of those characters in a few thousand
// texts made of them at random, alone and after a few heads.
std::vector<std::string> figureTexts() {
  std::vector<std::string> texts = {"0",          "1",          "11",           "1 234 567.89", "-0.01",
                                    "31.12.2006", "01/02/2007", "12:30:45",     "(100.00%)",    "-",
                                    " ",          "1 111 111",  "9 999 999.99", "7/7",          "10,5"};
  const std::string chars = "0123456789 .,-/:%()";
  uint64_t seed = 88172645463325252ull;
  for (int i = 0; i < 3000; ++i) {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    std::string t;
    for (int n = 1 + int(seed % 14); n > 0; --n) {
      seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
      t += chars[seed % chars.size()];
    }
    texts.push_back(t);
  }
  const std::vector<std::string> heads = {"Прих.орд. ", "Расх.орд. ", "№ ",     "Лист ",
                                          "Итого:  ",   "AV Ты ",     "ffi fl "};
  const size_t figures = texts.size();
  for (size_t i = 0; i < figures; i += 3) {
    const std::string& tail = texts[i];
    if (tail.find(' ') == std::string::npos) texts.push_back(heads[i % heads.size()] + tail);
  }
  return texts;
}

TEST_F(ReportTest, FiguresMeasureAsWideAsQtShapesThemInTheReportFonts) {
  const std::vector<Font> fonts = {
      {.name = "Times New Roman", .size = 6},
      {.name = "Times New Roman", .size = 7},
      {.name = "Times New Roman", .size = 8},
      {.name = "Times New Roman", .size = 8, .bold = true},
      {.name = "Times New Roman", .size = 12, .bold = true},
      {.name = "MS Sans Serif", .size = 7},
      {.name = "Arial", .size = 9, .italic = true},
      {.name = "Courier New", .size = 10},
  };
  const std::vector<std::string> texts = figureTexts();
  for (const Font& f : fonts) {
    SCOPED_TRACE(f.name + " " + std::to_string(f.size) + (f.bold ? " bold" : "") +
                 (f.italic ? " italic" : ""));
    int differ = 0;
    for (const std::string& t : texts)
      if (textWidth(f, t) != shapedWidth(f, t) && ++differ <= 5)
        ADD_FAILURE() << "\"" << t << "\": " << textWidth(f, t) << " where Qt gives " << shapedWidth(f, t);
    EXPECT_EQ(differ, 0);
  }
}

}  // namespace
