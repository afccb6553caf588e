#pragma once
// A control's own background colour, as the theming and the focus
// highlighter change and restore it. "None" means the control shows the
// colour its window gives it, and restoring "none" makes it follow the
// window again rather than freezing today's colour.

#include <optional>

#include <QColor>
#include <QPalette>

class QWidget;

namespace theme {

// The palette role a control's background is painted in: the base of input
// controls, the window colour of everything else.
QPalette::ColorRole backgroundRole(const QWidget* w);

std::optional<QColor> ownBackground(const QWidget* w);
// Sets the colour for the enabled look (a disabled control keeps the
// disabled look), or gives the control back to its window's colour.
void setOwnBackground(QWidget* w, std::optional<QColor> color);

}  // namespace theme
