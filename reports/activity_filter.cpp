#include "reports/activity_filter.h"

#include "core/fetch_by_number.h"
#include "core/tables.h"
#include "platform/ui/table_items.h"

std::string ActivityFilter::heading() const {
  if (on == 0) return "ВСЕ";
  auto& vid = Vid();
  const VidRecord kept = vid.rec;
  std::string name = FetchByNumber(vid, kind) == Status::Ok ? vid.rec.NAME.str() : "???";
  vid.rec = kept;
  return name;
}

void ActivityFilter::declare(ui::WindowController& window, ui::Container& where) {
  auto& vid = Vid();
  auto& line = where.row();
  auto& box = line.check("В/Д", &on, {.name = "?LOC:FVD"});
  auto& kinds = line.dropList(
      &kind,
      ui::tableItems(vid, {.key = VID::BY_PRIORITET,
                           .text = VID::NAME,
                           .value = VID::NUMBER,
                           .icon = [&vid] { return vid.rec.DATE_E.isNull() ? "" : "emblem-unreadable"; }}),
      {.name = "?LOC:NVD", .hidden = on == 0, .width = 160});
  window.onAccepted(box, [this, &kinds] { kinds.show(on != 0); });
}
