/*
 * Lets the user put together a tax period indicator in a dialog and hands it back as text.
 * ReadTaxPeriod splits the field's present text into kind, month, quarter, half-year and year;
 * these go into locals that the controls edit in place, and after a change rebuild runs
 * TaxPeriodText over them to refresh the preview. The caller's field is touched only when OK is
 * accepted, and it is filled from the preview text itself.
 */
#include "documents/tax_period.h"

#include <vector>

#include "core/work_date.h"
#include "documents/rules/payment_order_rules.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/ui/window_controller.h"

namespace {

// The position is the kind number less one: radio k shows kKinds[k - 1] and stands for k. Kinds 1
// to 4 go with a month, 5 with a quarter, 6 with a half-year and 7 with the year alone, so a new
// order here must be matched in rebuild.
const char* const kKinds[] = {"Платеж за первую декаду месяца",
                              "Платеж за вторую декаду месяца",
                              "Платеж за третью декаду месяца",
                              "Месячные платежи",
                              "Квартальные платежи",
                              "Полугодовые платежи",
                              "Годовые платежи"};
const char* const kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                               "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

// The value of an entry is its number, so February is "2". When given, names replaces suffix and
// must hold at least count entries, since it is read unchecked up to names[count - 1].
std::vector<ui::Item> numbered(int count, const char* suffix, const char* const* names = nullptr) {
  std::vector<ui::Item> items;
  for (int i = 1; i <= count; ++i)
    items.push_back({.text = " " + format(Decimal(i), "n02") +
                             (names ? std::string(" - ") + names[i - 1] : std::string(" ") + suffix),
                     .value = std::to_string(i)});
  return items;
}

}  // namespace

void AskPNS(Date date, int length, std::string& field) {
  const TaxPeriod opened = ReadTaxPeriod(field, date, GetWorkDate());
  // The controls are given pointers to these locals and the handlers capture them by reference, so
  // they must stay alive until run() returns.
  Byte kind = Byte(opened.kind), month = Byte(opened.month), quarter = Byte(opened.quarter),
       half = Byte(opened.half);
  Long year = opened.year;
  Text<20> result;

  ui::WindowController w("Показатель налогового периода", {.procedure = "AskPNS",
                                                           .icon = "x-office-calendar",
                                                           .help = "Browse_Plat.htm",
                                                           .dialog = true,
                                                           .resizable = false});
  auto& kinds = w.options(" Укажите налоговый период ", &kind, {.name = "?LOC:PERIOD"});
  for (int k = 1; k <= 7; ++k)
    kinds.radio(kKinds[k - 1], std::to_string(k), {.name = "?LOC:PERIOD:" + std::to_string(k)});
  auto& g = w.grid();
  auto& months = g.dropList("Месяц", &month, numbered(12, "", kMonths), {.name = "?LOC:MONTH"});
  auto& quarters = g.dropList("Квартал", &quarter, numbered(4, "квартал"), {.name = "?LOC:KV"});
  auto& halves = g.dropList("Полугодие", &half, numbered(2, "полугодие"), {.name = "?LOC:PG"});
  auto& yearLine = g.line("Год");
  auto& yearEntry = yearLine.entry(&year, "n_4b", {.name = "?LOC:YEAR", .width = 30});
  yearLine.prompt("г.");
  yearLine.stretch();
  auto& shown = w.group(" Результат ");
  shown.text(&result, "s20", {.name = "?LOC:S", .font = {.size = 12, .bold = true}});
  auto& buttons = w.row();
  buttons.stretch();
  auto& ok =
      buttons.button("Да", {.name = "?OK", .tip = "Выполнить операцию", .icon = "ok", .isDefault = true});
  auto& cancel = buttons.button(
      "Нет",
      {.name = "?CANCEL", .tip = "Отказаться от выполнения\nоперации", .icon = "cancel", .isCancel = true});
  w.helpButton(buttons);

  // A list that does not apply is disabled but keeps its number, which still goes to TaxPeriodText
  // with the kind.
  auto rebuild = [&] {
    months.enable(kind >= 1 && kind <= 4);
    quarters.enable(kind == 5);
    halves.enable(kind == 6);
    result = TaxPeriodText({.kind = kind, .month = month, .quarter = quarter, .half = half, .year = year});
  };
  // Run once by hand so that the lists and the preview match the opened values before any event
  // arrives.
  rebuild();
  for (ui::Control* c : std::vector<ui::Control*>{&kinds, &months, &quarters, &halves, &yearEntry}) {
    w.onAccepted(*c, rebuild);
    w.onNewSelection(*c, rebuild);
  }
  w.onAccepted(ok, [&] {
    field = utf8Padded(clipBlanks(result.str()), size_t(length));
    w.close();
  });
  w.onAccepted(cancel, [&] { w.close(); });
  w.run();
}
