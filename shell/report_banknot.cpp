/*
 * Prints a one-page tally of banknotes and coins: two ruled tables, the total in figures and in
 * words, and places for date and signature. Report_Banknot asks the parameters first, then copies
 * the count, works out the sums and loads the settings, and only then lays out the page, using
 * addTable for both tables. The layout holds pointers to these locals, so they must stay alive and
 * in place until the run ends.
 */
#include <array>

#include "core/amount_in_words.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "shell/banknote_counter.h"
#include "shell/banknotes.h"
#include "shell/report_run.h"

using namespace report;

namespace {

// One table of the page: a caption, a ruled grid of denominations with their
// counts and sums, and its "Итого" row; returns the y under it.
Mil addTable(Band& band, const char* caption, Mil y, int first, int last,
             std::array<Long, kDenominations>& counts, std::array<Decimal, kDenominations>& sums,
             Long& totalCount, Decimal& totalSum) {
  // The column rules stand at 584, 3084, 4584 and 6584, and a text keeps 60 from both edges of its
  // cell, so the first column's text is 3084 - 584 - 120 = 2380 wide. A table takes 300 + 250 ×
  // (rows + 2) in height, the two extra rows being the heads and the total.
  constexpr Mil left = 584, c1 = 3084, c2 = 4584, right = 6584, row = 250;
  const Font bold{.name = "MS Sans Serif", .size = 10, .bold = true};
  band.text(caption, {left, y, 3000, 230}, {.font = Font{.name = "MS Sans Serif", .size = 11, .bold = true}});
  y += 300;
  const Mil top = y;
  band.box({left, y, right - left, row}, {.fill = 0xeeeeee});  // under the heads
  band.text("Достоинство", {left + 60, y + 35, c1 - left - 120, 200}, {.font = bold});
  band.text("Кол-во", {c1 + 60, y + 35, c2 - c1 - 120, 200}, {.font = bold, .align = Align::Center});
  band.text("Сумма", {c2 + 60, y + 35, right - c2 - 120, 200}, {.font = bold, .align = Align::Center});
  y += row;
  // Both ends are included, and the index is that of the whole denomination list, so the coins
  // start at kNotes and not at 0.
  for (int i = first; i <= last; ++i) {
    band.text(Denominations()[size_t(i)].caption, {left + 60, y + 35, c1 - left - 120, 200});
    band.field(&counts[size_t(i)], "n_10b", {c1 + 60, y + 35, c2 - c1 - 120, 200});
    band.field(&sums[size_t(i)], "n-18.2b", {c2 + 60, y + 35, right - c2 - 120, 200});
    band.line({left, y + row, right - left, 0});
    y += row;
  }
  band.text("Итого", {left + 60, y + 35, c1 - left - 120, 200}, {.font = bold});
  band.field(&totalCount, "n_10b", {c1 + 60, y + 35, c2 - c1 - 120, 200}, {.font = bold});
  band.field(&totalSum, "n-18.2b", {c2 + 60, y + 35, right - c2 - 120, 200}, {.font = bold});
  y += row;
  // The frame and the column rules wait until y is under the total row, since only then is the
  // height y - top known.
  band.box({left, top, right - left, y - top});
  band.line({c1, top, 0, y - top});
  band.line({c2, top, 0, y - top});
  band.line({left, y - row, right - left, 0});
  return y;
}

}  // namespace

void Report_Banknot(const BanknoteCount& asked) {
  ReportRun report({.title = "Покупюрка", .procedure = "Report_Banknot"});
  if (report.cancelled()) return;

  BanknoteCount count = asked;  // the layout's fields point into it
  std::array<Decimal, kDenominations> sums;
  for (int i = 0; i < kDenominations; ++i) sums[size_t(i)] = count.sum(i);
  Long notes = count.notes(), coins = count.coins();
  Decimal notesTotal = count.notesTotal(), coinsTotal = count.coinsTotal();
  Decimal total = notesTotal + coinsTotal;

  // The record loaded here serves twice: its flags shape the amount in words below, and
  // ApplyReportFont takes the line width from it when the run starts.
  TableOpen setUpOpen(SetUp());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  std::string totalLine = BanknoteTotalLine(total);
  std::string inWords;
  Decimal words = total;
  AmountInWords(words, inWords, 200,
                {.omitZeroKopecks = set.NOTZERROPRINT != 0, .noFinalPoint = set.ENDPOINT != 0});

  ReportLayout layout({.paper = kA4,
                       .left = 600,
                       .top = 500,
                       .right = 500,
                       .bottom = 500,
                       .font = {.name = "MS Sans Serif", .size = 10}});
  // The height is fixed while the tables grow with the denominations: everything down to the
  // signature, which ends 1650 under the coins table, has to fit into 7700.
  auto& page = layout.detail(7700);
  page.text("Покупюрка", {0, 0, 7168, 350},
            {.font = Font{.name = "MS Sans Serif", .size = 16, .bold = true}, .align = Align::Center});
  Mil y = addTable(page, "Банкноты", 450, 0, kNotes - 1, count.counts, sums, notes, notesTotal);
  y = addTable(page, "Монеты", y + 150, kNotes, kDenominations - 1, count.counts, sums, coins, coinsTotal);
  page.field(&totalLine, "s60", {584, y + 250, 6000, 300},
             {.name = "LOC:ISTRING", .font = Font{.name = "MS Sans Serif", .size = 12, .bold = true}});
  page.wrap(&inWords, {584, y + 650, 6000, 250}, {.name = "LOC:PROPIS"});
  const Mil sign = y + 1450;
  page.text("Дата", {584, sign, 600, 200});
  page.line({1284, sign + 190, 2000, 0});
  page.text("Подпись", {3884, sign, 900, 200});
  page.line({4884, sign + 190, 1700, 0});

  // The page prints once, whether or not a settings variant is marked current.
  bool printed = false;
  // The first call sets the flag and answers true, the second answers false, so the source yields
  // exactly one record.
  FunctionSource source([&] { return !printed && (printed = true); }, 1);
  report.run(layout, source, [&](ReportEngine& e) {
    e.print(page);
    return true;
  });
}
