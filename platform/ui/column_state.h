#pragma once
// A list's column layout as text: what travels between the program and the
// GUI side, and what the column-layout store keeps. Each column is its
// number and width, with "h" when it is hidden, in the order shown:
// "1:140,3:160,2:50h".

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/spec.h"

namespace ui {

std::string layoutText(const std::vector<ColumnState>& layout);
// Nothing for a text that is not a layout of columns 1 … `columns` each
// named once (an empty text, a damaged one, or a layout of another
// declaration of the list).
std::vector<ColumnState> parseLayout(std::string_view text, int columns);

// The layout of a declaration: every column in its place at its width.
std::vector<ColumnState> declaredLayout(const std::vector<Column>& columns);

}  // namespace ui
