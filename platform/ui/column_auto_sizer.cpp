#include "platform/ui/column_auto_sizer.h"

#include <algorithm>

#include "platform/runtime/codepage.h"
#include "platform/runtime/picture.h"

namespace ui {
namespace {

// Dialog units: an average character is 4 wide; a cell has a margin on each
// side, and room for its icon when it has one.
constexpr int kCharWidth = 4, kMargin = 6, kIcon = 10;

}  // namespace

ColumnAutoSizer::ColumnAutoSizer(BrowseListManager& list) : list_(list) {
  list_.popupEntries([this] {
    return std::vector<PopupEntry>{{.text = "-"},
                                   {.text = "Подогнать ширину колонок", .act = [this] { fit(); }}};
  });
}

void ColumnAutoSizer::fit(int column) {
  const ControlSpec& spec = list_.list().spec();
  std::vector<ColumnState> layout = list_.list().layout();
  for (ColumnState& state : layout) {
    if (column && state.column != column) continue;
    size_t at = size_t(state.column - 1);
    const Column& c = spec.columns[at];
    int chars = int(utf8Length(c.title));
    bool icon = false;
    for (const Row& r : spec.page.rows) {
      if (at >= r.cells.size()) continue;
      chars = std::max(chars, int(utf8Length(r.cells[at].text)));
      icon = icon || !r.cells[at].icon.empty();
    }
    int most = c.picture.empty() ? 0 : Picture(c.picture).width();
    if (most > 0) chars = std::min(chars, std::max(most, int(utf8Length(c.title))));
    state.width = chars * kCharWidth + kMargin + (icon ? kIcon : 0);
  }
  list_.list().setLayout(layout);
}

}  // namespace ui
