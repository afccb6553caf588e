#include "directories/counterparty_kinds.h"

#include "core/load_setup.h"
#include "core/tables.h"
#include "directories/in_place_list.h"

void Browse_CVid() {
  const int request = ui::takeRequest();
  auto& cvid = CVid();
  TableOpen cvidOpen(cvid);
  LoadSetUp();

  ui::WindowController w("Виды контрагентов", {.procedure = "Browse_CVid",
                                               .icon = "user-bookmarks",
                                               .help = "Browse_CVid.htm",
                                               .minSize = {200, 100}});
  InPlaceList list(
      w, cvid,
      {{.title = "Наименование",
        .field = CVI::NAME,
        .picture = "s40",
        .width = 140,
        .edit = {.on = true, .required = true}},
       {.title = "Приоритет",
        .field = CVI::PRIORITET,
        .picture = "n_10b",
        .width = 50,
        .align = ui::Align::Right,
        .edit = {.on = true, .spin = true, .picture = "n_6", .min = "1", .max = "999999", .required = true}},
       // The editor takes 40 characters of the 120 the remark holds; a
       // longer remark stays whole unless its cell is changed.
       {.title = "Примечание",
        .field = CVI::REMARK,
        .picture = "s120",
        .width = 160,
        .edit = {.on = true, .picture = "s40"}}},
      {.tab = "По &наименованию", .key = CVI::BY_NAME, .locator = CVI::NAME}, {.request = request});
  w.run();
  LastResponse = Byte(list.response());
}
