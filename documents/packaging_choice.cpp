#include "documents/packaging_choice.h"

#include "core/load_setup.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"
#include "platform/store/walk_end.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/header_sorter.h"

void Browse_Packaging(const Decimal& price) {
  const int request = ui::takeRequest();
  auto& packaging = Packaging();
  auto& goods = Tovar();
  RelationsOpen packagingOpen(packaging.relations());
  TableOpen linesOpen(Spisok()), goodsOpen(goods), setupOpen(SetUp());
  LoadSetUp();

  ui::WindowController w("Укажите фасовку", {.procedure = "Browse_Packaging",
                                             .icon = "package-x-generic",
                                             .help = "Browse_Tovar.htm",
                                             .dialog = true});
  const Picture sumPicture("n-21.2b");
  ui::BrowseListManager list(w, packaging, &packaging.relations(),
                             {{.title = "Единица",
                               .field = EDI::FULLNAME,
                               .picture = "s30",
                               .width = 90,
                               .join = {.table = &Ediniza(), .key = EDI::BY_NUMBER, .links = {PAC::EDINIZA}}},
                              {.title = "Коэффициент",
                               .field = PAC::COEFF,
                               .picture = "n_10.3b",
                               .width = 50,
                               .align = ui::Align::Right},
                              {.title = "Цена за фасовку",
                               .width = 70,
                               .align = ui::Align::Right,
                               .text =
                                   [&] {
                                     return std::string(stripBlanks(sumPicture.format(
                                         (price * Decimal(packaging.rec.COEFF)).rounded(2))));
                                   }}},
                             {{.tab = "По &коэффициенту",
                               .key = PAC::BY_TOVAR,
                               .fixed = 1,
                               .range = [&] { packaging.rec.TOVAR = goods.rec.NUMBER; }}},
                             {.name = "?BROWSE:1"});
  ui::HeaderSorter sorter(list, {.key = "Browse_Packaging"});
  ui::ColumnAutoSizer sizer(list);
  auto& buttons = w.row();
  buttons.stretch();
  auto& select = buttons.button("Выбрать", {.name = "?SELECT", .icon = "select", .isDefault = true});
  w.helpButton(buttons);
  list.updateButtons(nullptr, nullptr, nullptr, {.viewOnly = true});
  list.selectButton(select, request);
  list.afterReload([&] { select.enable(!list.empty()); });
  w.run();
  LastResponse = Byte(list.response());
}

std::optional<Decimal> TimesPackaging(Long goods, const Decimal& quantity, const Decimal& price) {
  auto& packaging = Packaging();
  TableFile& f = packaging.file();
  packaging.clear();
  packaging.rec.TOVAR = goods;
  f.setOrder(PAC::BY_TOVAR);
  f.setRange(1);
  int count = 0;
  Decimal coefficient;
  Status read;
  while ((read = f.next()) == Status::Ok) {
    ++count;
    coefficient = packaging.rec.COEFF;
  }
  f.clearRange();
  // One packaging read of several would pass for the item's only one.
  if (!walkEnded(f, read)) return std::nullopt;
  if (count != 1) {
    const int chosen = ui::callProcedure([&] { Browse_Packaging(price); }, ui::request::Select);
    LastResponse = ui::response::Cancelled;
    if (chosen != ui::response::Completed) return std::nullopt;
    coefficient = packaging.rec.COEFF;
  }
  return quantity.isZero() ? coefficient : quantity * coefficient;
}
