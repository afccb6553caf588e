#pragma once
// Small rules of the themed controls, kept apart from their drawing.

#include <QString>

namespace theme {

// A column title of a list carries its sort mark in its text: "<+…>" or
// ">…", "»…", "…[+]" for an ascending column (mark 1, drawn as an upward
// arrow), "<-…>" or "<…", "«…", "…[-]" for a descending one (mark 2).
struct SortedTitle {
  QString title;
  int mark = 0;
  bool operator==(const SortedTitle&) const = default;
};
SortedTitle parseSortMark(const QString& title);
// Grey of the sort arrows.
constexpr unsigned kSortGlyphRgb = 0xAAAAAA;
// Line under the title of a group of columns.
constexpr unsigned kGroupLineRgb = 0xC7C5B2;

// A list whose line height is 9 or less takes the window's default line
// height when the window has one.
int themedLineHeight(int current, int windowDefault);

// The font of a themed check box or radio button from the runtime's font
// style: weight 100 or 700 as given, any other weight 400; italic,
// underline and strike-out from bits 0x1000, 0x2000 and 0x4000.
struct FontLook {
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  bool operator==(const FontLook&) const = default;
};
FontLook fontFromStyle(long style);

// The look of a check box or radio button: unchecked 1 normal, 2 hot,
// 3 pressed, 4 disabled; checked 5 to 8 likewise.
int checkBoxState(bool checked, bool enabled, bool pressed, bool hovered);

// Width of the buttons of a spin box of the given height (frame included):
// 13 up to 28 pixels, then half the inner height plus one.
int spinButtonWidth(int height);
// Width of a combo box's drop-down button; square in a list's in-place
// editor.
int comboButtonWidth(int height, bool inPlaceEditor);

}  // namespace theme
