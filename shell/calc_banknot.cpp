#include <array>

#include "core/load_setup.h"
#include "core/tables.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "shell/banknote_counter.h"
#include "shell/banknotes.h"

namespace {

// The names of the count and sum variables, in the order of the denominations.
const char* const kCountNames[kDenominations] = {
    "?LOC:B1000", "?LOC:B500", "?LOC:B100", "?LOC:B50",  "?LOC:B10",  "?LOC:B5",  "?LOC:M10",
    "?LOC:M5",    "?LOC:M2",   "?LOC:M1",   "?LOC:M_50", "?LOC:M_10", "?LOC:M_5", "?LOC:M_1"};
const char* const kSumNames[kDenominations] = {
    "?LOC:SB1000", "?LOC:SB500", "?LOC:SB100", "?LOC:SB50",  "?LOC:SB10",  "?LOC:SB5",  "?LOC:SM10",
    "?LOC:SM5",    "?LOC:SM2",   "?LOC:SM1",   "?LOC:SM_50", "?LOC:SM_10", "?LOC:SM_5", "?LOC:SM_1"};

}  // namespace

void Calc_Banknot() {
  TableOpen setUpOpen(SetUp());
  LoadSetUp();

  BanknoteCount count;
  std::array<Decimal, kDenominations> sums;
  Decimal total;
  auto recompute = [&] {
    for (int i = 0; i < kDenominations; ++i) sums[size_t(i)] = count.sum(i);
    total = count.total();
  };
  recompute();

  ui::WindowController w("Счетчик банкнот", {.procedure = "Calc_Banknot",
                                             .icon = "input-dialpad",
                                             .help = "BanknotInfo.htm",
                                             .focusHighlighter = true});
  auto& sheet = w.sheet();
  auto& tab = sheet.tab("&Расчет суммы выручки");
  auto& notes = tab.group(" Банкноты ");
  auto& coins = tab.group(" Монеты ");
  std::array<ui::Control*, kDenominations> fields{};
  for (int i = 0; i < kDenominations; ++i) {
    const Denomination& d = Denominations()[size_t(i)];
    // Captions and sums of one width keep the counts of both groups in a column.
    auto& row = (d.coin ? coins : notes).row();
    row.prompt(d.caption, {.width = 52});
    fields[size_t(i)] = &row.entry(&count.counts[size_t(i)], "n_6b", {.name = kCountNames[i], .width = 40});
    row.text(&sums[size_t(i)], "n-22.2~ руб.~b",
             {.name = kSumNames[i], .align = ui::Align::Right, .width = 64});
  }
  auto& all = tab.group(" Всего ");
  all.text(&total, "n-30.2~ руб.~b", {.name = "?LOC:SUMMA", .align = ui::Align::Right});
  auto& buttons = w.row();
  auto& reset = buttons.button("Сбросить", {.name = "?RESET"});
  auto& print =
      buttons.button("Печать", {.name = "?PRINT", .tip = "Подготовить расчет к печати", .icon = "print"});
  auto& close = buttons.button("Закрыть", {.name = "?CLOSE", .tip = "Закрыть окно", .isCancel = true});
  w.helpButton(buttons);

  for (ui::Control* f : fields) {
    w.onAccepted(*f, recompute);
    w.onNewSelection(*f, recompute);
  }
  w.onAccepted(reset, [&] {
    count.counts.fill(0);
    recompute();
    fields.front()->focus();
  });
  w.onAccepted(print, [&] {
    startThread([count] { Report_Banknot(count); }, kProcedureStack);
    fields.back()->focus();
  });
  w.onAccepted(close, [&] { w.close(); });
  w.run();
}
