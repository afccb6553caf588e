/*
 * Pure calculations for the themed controls: title marks, font styles, states and heights go in,
 * and text, numbers and sizes come out, with nothing kept between calls.
 */
#include "app/theme/control_rules.h"

namespace theme {

SortedTitle parseSortMark(const QString& title) {
  // The bracketed form is tested first, because "<+Name>" also begins like the bare "<" form. It
  // becomes "Name" with mark 1, while "<Name>" keeps its brackets and gets mark 0.
  if (title.startsWith(u'<') && title.endsWith(u'>') && title.size() >= 2) {
    QChar second = title.at(1);
    if (second == u'+') return {title.mid(2, title.size() - 3), 1};
    if (second == u'-') return {title.mid(2, title.size() - 3), 2};
    return {title, 0};
  }
  if (title.startsWith(u'>') || title.startsWith(u'»')) return {title.mid(1), 1};
  if (title.startsWith(u'<') || title.startsWith(u'«')) return {title.mid(1), 2};
  if (title.endsWith(QStringLiteral("[+]"))) return {title.left(title.size() - 3), 1};
  if (title.endsWith(QStringLiteral("[-]"))) return {title.left(title.size() - 3), 2};
  return {title, 0};
}

int themedLineHeight(int current, int windowDefault) {
  return windowDefault > 0 && current <= 9 ? windowDefault : current;
}

FontLook fontFromStyle(long style) {
  FontLook f;
  // The weight is the low part of the style, compared as a whole: testing
  // its bits would take a medium weight (500) for a thin one.
  int weight = int(style & 0xFFF);
  if (weight == 100 || weight == 700) f.weight = weight;
  f.italic = style & 0x1000;
  f.underline = style & 0x2000;
  f.strikeOut = style & 0x4000;
  return f;
}

int checkBoxState(bool checked, bool enabled, bool pressed, bool hovered) {
  // Disabled outranks pressed, and pressed outranks hovered; a checked box under the mouse gets 2
  // + 4 = 6.
  int state = !enabled ? 4 : pressed ? 3 : hovered ? 2 : 1;
  return checked ? state + 4 : state;
}

// Height 30 gives 26 / 2 + 1 = 14.
int spinButtonWidth(int height) { return height <= 28 ? 13 : (height - 4) / 2 + 1; }

int comboButtonWidth(int height, bool inPlaceEditor) { return inPlaceEditor ? height - 2 : 17; }

}  // namespace theme
