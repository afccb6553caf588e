#include "directories/packaging_form.h"

#include "core/load_setup.h"
#include "core/tables.h"
#include "platform/ui/record_form.h"
#include "platform/ui/table_items.h"

void Form_Packaging() {
  auto& pac = Packaging();
  ui::RecordForm form(
      pac, &pac.relations(),
      {.procedure = "Form_Packaging", .help = "Browse_Tovar.htm", .dialog = true, .focusHighlighter = true});
  RelationsOpen unitsOpen(Ediniza().relations());
  TableOpen setUpOpen(SetUp());
  LoadSetUp();
  if (form.inserting()) pac.rec.COEFF = Decimal(1);
  // The units by their priority; a packaging without a unit of the list
  // takes the first.
  std::vector<ui::Item> units =
      ui::tableItems(Ediniza(), {.key = EDI::BY_PRIORITET, .text = EDI::FULLNAME, .value = EDI::NUMBER});
  bool known = false;
  for (const ui::Item& u : units) known = known || u.value == std::to_string(pac.rec.EDINIZA);
  if (!known && !units.empty() && !form.viewing()) pac.rec.EDINIZA = std::stoi(units.front().value);

  form.setTitles(
      {.insert = "Добавить новую фасовку ?", .change = "Изменить фасовку ?", .view = "Просмотр фасовки"});
  auto& fields = form.sheet().tab("Общие").grid();
  fields.dropList("&Единица", &pac.rec.EDINIZA, std::move(units), {.name = "?LOC:NAME_ED"});
  fields.spin("&Коэффициент", &pac.rec.COEFF, {.min = "0", .max = "999999"}, "n_10.3b",
              {.name = "?PAC:COEFF"});
  form.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  form.run();
}
