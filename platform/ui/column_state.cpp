/*
 * Writes a column arrangement as text and reads it back strictly: one bad part makes the whole
 * result empty, never a partial layout.
 */
#include "platform/ui/column_state.h"

#include <charconv>

namespace ui {

std::string layoutText(const std::vector<ColumnState>& layout) {
  std::string out;
  for (const ColumnState& c : layout) {
    if (!out.empty()) out += ',';
    out += std::to_string(c.column) + ':' + std::to_string(c.width);
    if (c.hidden) out += 'h';
  }
  return out;
}

std::vector<ColumnState> parseLayout(std::string_view text, int columns) {
  std::vector<ColumnState> out;
  std::vector<bool> seen(size_t(columns > 0 ? columns : 0), false);
  while (!text.empty()) {
    size_t end = text.find(',');
    std::string_view part = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ColumnState c;
    const char* p = part.data();
    const char* last = p + part.size();
    auto [afterColumn, e1] = std::from_chars(p, last, c.column);
    if (e1 != std::errc() || afterColumn == last || *afterColumn != ':') return {};
    auto [afterWidth, e2] = std::from_chars(afterColumn + 1, last, c.width);
    if (e2 != std::errc() || c.width < 0) return {};
    if (afterWidth != last) {
      // After the width only a single h may follow: "2:50h" passes, "2:50hx" does not.
      if (*afterWidth != 'h' || afterWidth + 1 != last) return {};
      c.hidden = true;
    }
    // The range check comes first, as it keeps the index into seen within bounds.
    if (c.column < 1 || c.column > columns || seen[size_t(c.column - 1)]) return {};
    seen[size_t(c.column - 1)] = true;
    out.push_back(c);
  }
  // With each number in range and used once, the count proves none is missing: "1:140,3:160" gives
  // two of three columns and is refused.
  if (int(out.size()) != columns) return {};
  return out;
}

std::vector<ColumnState> declaredLayout(const std::vector<Column>& columns) {
  std::vector<ColumnState> out;
  for (size_t i = 0; i < columns.size(); ++i) out.push_back({int(i) + 1, columns[i].width, false});
  return out;
}

}  // namespace ui
