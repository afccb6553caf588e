#pragma once
// Rules of the themed menus, kept apart from their drawing.

#include <optional>
#include <vector>

#include <QColor>
#include <QRect>
#include <QString>

namespace theme {

// An item's text: the label before the first tab, the shortcut after the
// last tab without leading blanks and at most 19 characters.
struct MenuItemText {
  QString label, shortcut;
  bool operator==(const MenuItemText&) const = default;
};
MenuItemText splitMenuText(const QString& text);

// Which icon resource an item shows: `name` first, `fallback` when that is
// missing. `icon` is the item's registered icon name (empty: none), the
// check icons are file names ("xXPp_on.ico").
struct MenuIconChoice {
  QString name, fallback;
  bool operator==(const MenuIconChoice&) const = default;
};
MenuIconChoice chooseMenuIcon(const QString& icon, const QString& checkIcon, const QString& checkIconCold,
                              bool selected, bool checked, bool grey);

// Top of the 16-pixel icon in an item of the given height.
int menuIconTop(int itemTop, int itemHeight);

// The text colour of an item, or none to leave the colour as it is.
// `menuColor` is the menu's own font colour (invalid: none), `itemColor`
// the item's own when its set-up overrides the font.
std::optional<QColor> itemTextColor(bool overrideDefaultFont, QColor menuColor, bool hasItemSetup,
                                    QColor itemColor);

// The border of a popup menu, painted over the window in this order.
enum class BorderColor { Shadow, Background, MenuBar };
struct BorderFill {
  QRect rect;
  BorderColor color;
  bool operator==(const BorderFill&) const = default;
};
std::vector<BorderFill> popupBorderFills(int width, int height, int iconBarWidth, bool iconBarBackground);

}  // namespace theme
