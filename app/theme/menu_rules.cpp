/*
 * Decides how themed menu items and popup borders look, in functions that keep no state and paint
 * nothing. Text, item state and colours go in; names, positions, colours and rectangles come out
 * for the caller to apply. The border list depends on its order, since later fills cover earlier
 * ones.
 */
#include "app/theme/menu_rules.h"

#include <algorithm>
#include <cmath>

namespace theme {

MenuItemText splitMenuText(const QString& text) {
  qsizetype first = text.indexOf(u'\t');
  if (first < 0) return {text, {}};
  QString shortcut = text.mid(text.lastIndexOf(u'\t') + 1);
  qsizetype blanks = 0;
  while (blanks < shortcut.size() && shortcut.at(blanks) == u' ') ++blanks;
  // The text "Open\tx\t  Ctrl+O" gives "Open" and "Ctrl+O"; whatever stands between the two tabs
  // is dropped.
  return {text.left(first), shortcut.mid(blanks, 19)};
}

MenuIconChoice chooseMenuIcon(const QString& icon, const QString& checkIcon, const QString& checkIconCold,
                              bool selected, bool checked, bool grey) {
  const QString suffix = QStringLiteral("_ICO");
  // A check mark wins over the item's own icon: "XXPP_ON.ICO" becomes "XXPP_ON_ICO", with no
  // fallback.
  if (checked) {
    const QString& file = selected ? checkIcon : checkIconCold;
    return {file.left(file.size() - 4) + suffix, {}};
  }
  if (icon.isEmpty()) return {};
  // Grey is tested before selected, so a highlighted grey item keeps its grey icon.
  if (grey) return {icon + QStringLiteral("_gray_ICO"), icon + suffix};
  if (selected) return {icon + suffix, {}};
  return {icon + QStringLiteral("_cold_ICO"), icon + suffix};
}

int menuIconTop(int itemTop, int itemHeight) {
  // Halves round up: height 21 gives 2.5 and so 3 pixels, height 20 gives exactly 2.
  return itemTop + int(std::floor((itemHeight - 16) / 2.0 + 0.5));
}

std::optional<QColor> itemTextColor(bool overrideDefaultFont, QColor menuColor, bool hasItemSetup,
                                    QColor itemColor) {
  if (overrideDefaultFont) {
    if (!hasItemSetup) return menuColor.isValid() ? menuColor : QColor(Qt::black);
    if (itemColor.isValid()) return itemColor;
    if (menuColor.isValid()) return menuColor;
    return std::nullopt;
  }
  return itemColor.isValid() ? itemColor : QColor(Qt::black);
}

std::vector<BorderFill> popupBorderFills(int w, int h, int b, bool iconBarBackground) {
  std::vector<BorderFill> fills;
  auto add = [&](int left, int top, int right, int bottom, BorderColor c) {
    // Nothing falls outside the window, however small it is.
    left = std::max(left, 0), top = std::max(top, 0);
    right = std::min(right, w - 1), bottom = std::min(bottom, h - 1);
    if (right < left || bottom < top) return;
    fills.push_back({QRect(QPoint(left, top), QPoint(right, bottom)), c});
  };
  auto frame = [&](int inset, BorderColor c) {
    add(inset, inset, w - 1 - inset, inset, c);
    add(inset, h - 1 - inset, w - 1 - inset, h - 1 - inset, c);
    add(inset, inset, inset, h - 1 - inset, c);
    add(w - 1 - inset, inset, w - 1 - inset, h - 1 - inset, c);
  };
  frame(0, BorderColor::Shadow);
  frame(1, BorderColor::Background);
  if (iconBarBackground) {
    // With an icon bar of 23, row 2 is filled from column 26 on, and row 1 is repainted over
    // columns 1 to 25, on top of the frame added above.
    add(b + 3, 2, w - 3, 2, BorderColor::Background);
    add(b + 3, h - 3, w - 3, h - 3, BorderColor::Background);
    add(1, 1, b + 2, 1, BorderColor::MenuBar);
    add(1, h - 2, b + 2, h - 2, BorderColor::MenuBar);
  } else {
    add(2, 2, w - 3, 2, BorderColor::Background);
    add(2, h - 3, w - 3, h - 3, BorderColor::Background);
  }
  return fills;
}

}  // namespace theme
