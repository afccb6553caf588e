// The banknote counter: the sums in exact kopecks, the window's figures, and
// its report "Покупюрка" through the parameter dialog, the run and the
// preview to a PDF and to pictures.
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "printing/preview/page_pictures.h"
#include "platform/runtime/picture.h"
#include "shell/banknote_counter.h"
#include "shell/banknotes.h"
#include "tests/support/shared_value.h"
#include "tests/shell/report_shell_fixture.h"
#include "tests/printing/preview/whole_preview.h"

namespace {

struct CountCase {
  const char* name;
  std::vector<std::pair<int, Long>> counts;  // row, count
  const char* total;
  Long notes, coins;
  friend std::ostream& operator<<(std::ostream& os, const CountCase& c) { return os << c.name; }
};

class BanknoteSums : public ::testing::TestWithParam<CountCase> {};

TEST_P(BanknoteSums, AreExactToTheKopeck) {
  const CountCase& c = GetParam();
  BanknoteCount b;
  for (auto [row, n] : c.counts) b.counts[size_t(row)] = n;
  EXPECT_EQ(b.total(), *Decimal::parse(c.total));
  EXPECT_EQ(b.total().scale(), 2);
  EXPECT_EQ(b.notes(), c.notes);
  EXPECT_EQ(b.coins(), c.coins);
  EXPECT_EQ(b.notesTotal() + b.coinsTotal(), b.total());
}

INSTANTIATE_TEST_SUITE_P(
    Counts, BanknoteSums,
    ::testing::Values(CountCase{"ThreeThousandAndSevenKopecks", {{0, 3}, {13, 7}}, "3000.07", 3, 7},
                      CountCase{"Nothing", {}, "0.00", 0, 0},
                      CountCase{"EveryCoinOnce",
                                {{6, 1}, {7, 1}, {8, 1}, {9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}},
                                "18.66",
                                0,
                                8},
                      CountCase{"AMillionKopecks", {{13, 999999}}, "9999.99", 0, 999999},
                      CountCase{
                          "FullDrawer", {{0, 999999}, {1, 999999}, {10, 3}}, "1499998501.50", 1999998, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BanknoteTotalLine, IsTheCaptionAndTheAmountLeftAligned) {
  EXPECT_EQ(BanknoteTotalLine(Decimal::fromUnits(300007, 2)), "Всего  3 000.07 руб.");
  EXPECT_EQ(BanknoteTotalLine(Decimal::fromUnits(149999850150, 2)), "Всего  1 499 998 501.50 руб.");
  EXPECT_EQ(BanknoteTotalLine(Decimal(0)), "Всего") << "the picture blanks a zero amount";
}

class Banknotes : public ReportShellTest {
 protected:
  const WholePreviews wholePreviews_;
  // Prints "Покупюрка" for 3 × 1000 roubles and 7 kopecks from the counter
  // window up to the open preview; returns the preview's window.
  int printFromTheCounter() {
    counter_ = startThread([] { Calc_Banknot(); });
    int w = driver.waitWindow("Счетчик банкнот");
    driver.set(w, "?LOC:B1000", "3");
    driver.set(w, "?LOC:M_1", "7");
    driver.waitText(w, "?LOC:SUMMA", "3 000.07 руб.");
    driver.press(w, "?PRINT");
    int ask = driver.waitWindow("Создать отчет ?");
    EXPECT_TRUE(driver.control(ask, "?PERIOD").hidden);
    driver.press(ask, "?OK");
    counterWindow_ = w;
    return driver.waitWindow("Предварительный просмотр -> (Покупюрка)");
  }
  void closeCounter() {
    driver.press(counterWindow_, "?CLOSE");
    ASSERT_TRUE(ended(counter_));
  }
  int counter_ = 0, counterWindow_ = 0;
};

TEST_F(Banknotes, TheCounterShowsEveryLineAndTheTotalAndResets) {
  addSetUp(93);
  int t = startThread([] { Calc_Banknot(); });
  int w = driver.waitWindow("Счетчик банкнот");
  EXPECT_EQ(driver.text(w, "?LOC:B1000"), "") << "a count of 0 shows blank";
  EXPECT_EQ(driver.text(w, "?LOC:SUMMA"), "");
  driver.set(w, "?LOC:B1000", "3");
  driver.set(w, "?LOC:M_50", "3");
  driver.set(w, "?LOC:M_1", "7");
  driver.waitText(w, "?LOC:SUMMA", "3 001.57 руб.");
  EXPECT_EQ(driver.text(w, "?LOC:SB1000"), "3 000.00 руб.");
  EXPECT_EQ(driver.text(w, "?LOC:SM_50"), "1.50 руб.");
  EXPECT_EQ(driver.text(w, "?LOC:SM_1"), "0.07 руб.");
  EXPECT_EQ(driver.text(w, "?LOC:SB500"), "");
  driver.press(w, "?RESET");
  driver.waitText(w, "?LOC:SUMMA", "");
  EXPECT_EQ(driver.value(w, "?LOC:B1000"), "0");
  EXPECT_EQ(driver.text(w, "?LOC:SM_1"), "");
  driver.press(w, "?CLOSE");
  ASSERT_TRUE(ended(t));
}

TEST_F(Banknotes, TheReportPrintsTheCountInExactKopecksAndInWords) {
  addSetUp(93);
  int preview = printFromTheCounter();
  EXPECT_EQ(driver.text(preview, "?STATUS2"), "Лист 1 из 1");
  // Saved as a PDF through the preview's export.
  driver.press(preview, "?SAVEAS");
  int chooser = driver.waitWindow("Сохранение отчета");
  driver.chooseItem(chooser, "?TARGET", 1);  // PDF
  driver.press(chooser, "?OK");
  std::string pdf = (folder / "pokupyurka.pdf").string();
  driver.answerFile(driver.waitFileDialog(), pdf);
  // The file is there from its first page on; the preview answers again
  // once the saving window has gone.
  ASSERT_TRUE(driver.waitUntil([&] {
    for (const ui::WindowSpec& w : backend.screen().windows())
      if (w.title == "Сохранение отчета ...") return false;
    return std::filesystem::exists(pdf);
  }));
  driver.press(preview, "?EXIT");
  closeCounter();

  std::string text = PdfText(pdf);
  for (const char* expected :
       {"Покупюрка", "Банкноты", "Монеты", "Достоинство", "1000 рублей", "1 копейка", "3 000.00", "0.07",
        "Всего", "3 000.07 руб.", "Три тысячи рублей 07 копеек", "Дата", "Подпись"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(text.find("500 рублей               0"), std::string::npos) << "zero counts print blank";
}

TEST_F(Banknotes, TheReportPrintsWithoutACurrentSettingsVariant) {
  addSetUp(93, 0, /*current=*/false);
  SharedValue<std::string> opened;  // written on the report's thread
  report::setDocumentOpener([&](const std::string& html) {
    opened = html;
    return true;
  });
  int preview = printFromTheCounter();
  EXPECT_EQ(driver.text(preview, "?STATUS2"), "Лист 1 из 1");
  driver.press(preview, "?EXP");  // pictures in HTML, for review as well
  ASSERT_TRUE(driver.waitUntil([&] { return !opened.get().empty(); }));
  driver.press(preview, "?EXIT");
  closeCounter();
  report::setDocumentOpener(nullptr);
  const std::string shown = opened.get();

  std::string picture = shown.substr(0, shown.size() - 4) + "_1.png";
  ASSERT_TRUE(std::filesystem::exists(picture));
  std::filesystem::path review = startFolder / "screenshots";
  std::filesystem::create_directories(review);
  std::filesystem::copy_file(picture, review / "banknote_report.png",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(picture);
  std::filesystem::remove(shown);
}

}  // namespace
