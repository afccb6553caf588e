#include "directories/payment_kinds.h"

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"

void Browse_Chem() {
  const int request = ui::takeRequest();
  auto& chem = Chem();
  TableOpen chemOpen(chem);
  LoadSetUp();

  ui::WindowController w("Виды платежей", {.procedure = "Browse_Chem", .icon = "payment-kinds",
                                           .help = "BrowseChem.htm", .minSize = {200, 74}});
  ui::BrowseListManager list(
      w, chem, &chem.relations(),
      {{.title = "Наименование", .field = CHE::NAME, .picture = "s40", .width = 600,
        .edit = {.on = true, .required = true}}},
      {{.tab = "По &наименованию", .key = CHE::BY_NAME, .locator = CHE::NAME}});
  auto& copy = ui::addListButtons(list, {.viewOnly = request == ui::request::View}).copy;
  list.popupSeparator();
  list.popupItem("Копия", copy);
  ui::ColumnAutoSizer sizer(list);
  list.afterReload([&] { copy.enable(!list.empty()); });
  // A copy starts as the selected kind: the buffer is kept when it is primed.
  w.onAccepted(copy, [&] { list.insert(/*keepBuffer=*/true); });
  w.run();
  LastResponse = Byte(list.response());
}
