/*
 * Reads and changes a widget's background through its palette, whose resolve mask records the
 * roles set explicitly. The getter and the setter take the role from the same control type, so
 * what ownBackground returns, "none" included, can be handed back to setOwnBackground.
 */
#include "app/theme/background.h"

#include <QWidget>

#include "app/theme/control_kind.h"

namespace theme {

namespace {

// The brushes only make a fresh palette mark its bits for the role; black itself is never shown.
// Disabled is left out, matching the groups the setter writes.
QPalette::ResolveMask maskOf(QPalette::ColorRole role) {
  QPalette p;
  p.setBrush(QPalette::Active, role, Qt::black);
  p.setBrush(QPalette::Inactive, role, Qt::black);
  return p.resolveMask();
}

}  // namespace

QPalette::ColorRole backgroundRole(const QWidget* w) {
  switch (controlTypeOf(w)) {
    case ctype::Entry:
    case ctype::List:
    case ctype::Combo:
    case ctype::Spin:
    case ctype::Text:
    case ctype::DropList:
    case ctype::DropCombo:
    case ctype::OtherInput: return QPalette::Base;
    default: return QPalette::Window;
  }
}

std::optional<QColor> ownBackground(const QWidget* w) {
  QPalette::ColorRole role = backgroundRole(w);
  // A child's palette never carries its parent's explicit colours as its own.
  if (!w->palette().isBrushSet(QPalette::Active, role)) return std::nullopt;
  return w->palette().color(QPalette::Active, role);
}

void setOwnBackground(QWidget* w, std::optional<QColor> color) {
  QPalette::ColorRole role = backgroundRole(w);
  QPalette p = w->palette();
  if (color) {
    p.setColor(QPalette::Active, role, *color);
    p.setColor(QPalette::Inactive, role, *color);
  } else {
    // With its two bits cleared the role is inherited again, while other roles set on the widget
    // keep theirs.
    p.setResolveMask(p.resolveMask() & ~maskOf(role));
  }
  w->setPalette(p);
  // Window-coloured controls paint a background only when asked to.
  if (role == QPalette::Window && w->parentWidget()) w->setAutoFillBackground(color.has_value());
}

}  // namespace theme
