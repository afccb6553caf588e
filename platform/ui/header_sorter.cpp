#include "platform/ui/header_sorter.h"

#include <charconv>

#include "platform/runtime/settings_store.h"

namespace ui {

HeaderSorter::HeaderSorter(BrowseListManager& list, HeaderSortOptions options)
    : list_(list), options_(std::move(options)) {
  list_.headerSort(true);
  if (options_.key.empty()) return;
  // A value that names no column of the list (another version of the
  // program, a hand-edited file) leaves the tab's order.
  std::string kept = AppSettingsStore().get(options_.key, valueName());
  int column = 0;
  auto [end, error] = std::from_chars(kept.data(), kept.data() + kept.size(), column);
  if (error == std::errc() && end == kept.data() + kept.size() && column != 0)
    list_.setHeaderSort(column < 0 ? -column : column, column < 0);
  list_.window().onClosed([this] { save(); });
}

std::string HeaderSorter::valueName() const { return "SortHeader_" + std::to_string(options_.list); }

void HeaderSorter::save() const {
  if (options_.key.empty()) return;
  int column = list_.sortColumn();
  AppSettingsStore().setNumber(options_.key, valueName(), list_.sortDescending() ? -column : column);
}

}  // namespace ui
