#include "directories/list_start.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/store/walk_end.h"
#include "platform/ui/events.h"

namespace {

// The program's own event that stands the list once the tab's order is in.
constexpr int kStandAtWanted = event::User + 1;

}  // namespace

void ChooseListTab(ui::BrowseListManager& list, int tab) {
  ui::Sheet* sheet = list.sheet();
  if (!sheet || tab == sheet->selected()) return;
  sheet->select(tab);
  Event e;
  e.code = event::NewSelection;
  e.control = sheet->id();
  e.value = std::to_string(tab);
  e.data = ui::WindowTag{list.window().id()};
  post(currentThread(), std::move(e));
}

void OpenListAt(ui::BrowseListManager& list, TableAccessBase& table, int tab, int key, int fixed) {
  // The buffer as the caller left it: the list's first page overwrites it.
  auto wanted =
      std::make_shared<std::vector<char>>(static_cast<const char*>(table.record()),
                                          static_cast<const char*>(table.record()) + table.desc().structSize);
  ui::WindowController& w = list.window();
  w.onOpen([&list, &w, tab] {
    if (tab > 0) ChooseListTab(list, tab);
    w.post(kStandAtWanted);
  });
  w.onEvent(kStandAtWanted, [&list, &table, key, fixed, wanted](const Event&) {
    std::memcpy(table.record(), wanted->data(), wanted->size());
    TableFile& file = table.file();
    file.setOrder(key);
    if (fixed > 0) file.setRange(fixed);
    file.positionAtBuffer();
    const Status read = file.next();
    file.clearRange();
    // A read that failed is told: the list at its top is not the record asked for.
    walkEnded(file, read);
    const bool found = read == Status::Ok;
    list.reload(/*atBuffer=*/found);
  });
}
