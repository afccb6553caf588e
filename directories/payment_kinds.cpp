#include "directories/payment_kinds.h"

#include "core/load_setup.h"
#include "core/tables.h"
#include "directories/in_place_list.h"

void Browse_Chem() {
  const int request = ui::takeRequest();
  auto& chem = Chem();
  TableOpen chemOpen(chem);
  LoadSetUp();

  ui::WindowController w("Виды платежей", {.procedure = "Browse_Chem",
                                           .icon = "document-properties",
                                           .help = "BrowseChem.htm",
                                           .minSize = {200, 74}});
  InPlaceList list(w, chem,
                   {{.title = "Наименование",
                     .field = CHE::NAME,
                     .picture = "s40",
                     .width = 600,
                     .edit = {.on = true, .required = true}}},
                   {.tab = "По &наименованию", .key = CHE::BY_NAME, .locator = CHE::NAME},
                   {.request = request, .copyNeedsRows = true});
  w.run();
  LastResponse = Byte(list.response());
}
