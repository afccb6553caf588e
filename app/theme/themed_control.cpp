/*
 * Ties a themed object to one control and unties it again. InitControl stores the object in a
 * property of the control, where find reads it back, and installs an event filter whose events go
 * to WindowProc; that repaints or restyles and lets them travel on. Kill takes the same steps back
 * and may run when the control is already gone. The subclasses add their theme class name and a
 * few facts for drawing.
 */
#include "app/theme/themed_control.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QVariant>
#include <QWidget>

#include "app/theme/control_kind.h"
#include "app/theme/control_rules.h"
#include "app/theme/theme_engine.h"

namespace theme {

XPControlClass* XPControlClass::find(const QWidget* control) {
  if (!control) return nullptr;
  return qobject_cast<XPControlClass*>(control->property(kProperty).value<QObject*>());
}

// The derived part is gone by now, so this runs the base Kill; an override's extra steps need Kill
// to be called before the delete.
XPControlClass::~XPControlClass() { XPControlClass::Kill(); }

bool XPControlClass::InitControl(QWidget* control, const QString& themeClass) {
  if (!control || !PGLOBAL || themeClass.trimmed().isEmpty() || HWND) return false;
  HWND = control;
  BTHEMENAME = themeClass.trimmed();
  hadHover_ = control->testAttribute(Qt::WA_Hover);
  // Hover events let the style draw the hot look under the mouse.
  control->setAttribute(Qt::WA_Hover);
  control->setProperty(kProperty, QVariant::fromValue<QObject*>(this));
  control->installEventFilter(this);
  // Qt clears QPointers before it emits destroyed, so HWND is null here and the Kill in the
  // destructor returns at once.
  if (AUTOCLEANUP) connect(control, &QObject::destroyed, this, [this] { delete this; });
  restyle(control);
  return true;
}

// HWND is emptied first, which makes a second call and late events do nothing. The restyle comes
// last: with the property cleared, the style no longer finds the object and gives plain measures.
void XPControlClass::Kill() {
  if (!HWND) return;
  QWidget* control = HWND;
  HWND = nullptr;
  control->removeEventFilter(this);
  control->setProperty(kProperty, QVariant());
  control->setAttribute(Qt::WA_Hover, hadHover_);
  restyle(control);
}

void XPControlClass::Invalidate() {
  if (HWND) HWND->update();
}

void XPControlClass::OpenTheme() {
  if (!HWND) return;
  // The look may have been switched on or off: measures change with it.
  restyle(HWND);
  Invalidate();
}

void XPControlClass::restyle(QWidget* w) {
  QEvent e(QEvent::StyleChange);
  QCoreApplication::sendEvent(w, &e);
  w->updateGeometry();
  w->update();
}

bool XPControlClass::WindowProc(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::ReadOnlyChange: Invalidate(); break;
    case QEvent::ThemeChange: OpenTheme(); break;
    default: break;
  }
  return false;
}

bool XPControlClass::eventFilter(QObject* watched, QEvent* event) {
  return HWND ? WindowProc(watched, event) : false;
}

bool XPEntryClass::Init(QWidget* control) { return InitControl(control, QStringLiteral("Edit")); }

bool XPComboClass::Init(QWidget* control) {
  int type = controlTypeOf(control);
  ISCOMBO = type == ctype::Combo || type == ctype::DropCombo;
  return InitControl(control, QStringLiteral("Edit"));
}

bool XPSpinClass::Init(QWidget* control) { return InitControl(control, QStringLiteral("Edit")); }

bool XPButtonClass::Init(QWidget* control) {
  BUTTONTYPE = controlTypeOf(control) == ctype::Check ? 3 : 2;
  return InitControl(control, QStringLiteral("Button"));
}

bool XPListClass::Init(QWidget* control) {
  if (!InitControl(control, QStringLiteral("ListView"))) return false;
  if (auto* table = qobject_cast<QTableView*>(control)) {
    QHeaderView* rows = table->verticalHeader();
    int height = themedLineHeight(rows->defaultSectionSize(), NDEFAULTLINEHEIGHT);
    if (height != rows->defaultSectionSize()) rows->setDefaultSectionSize(height);
  }
  BTRN = traitsOf(control).transparent;
  // The header shows the column under the mouse.
  for (QHeaderView* header : control->findChildren<QHeaderView*>()) {
    header->setAttribute(Qt::WA_Hover);
    header->viewport()->setAttribute(Qt::WA_Hover);
    header->viewport()->update();
  }
  return true;
}

void XPListClass::Kill() {
  // update only queues a paint, so the headers are redrawn after the base Kill has made the list
  // plain; they must be looked up before it empties HWND.
  if (QWidget* control = HWND)
    for (QHeaderView* header : control->findChildren<QHeaderView*>()) header->viewport()->update();
  XPControlClass::Kill();
}

}  // namespace theme
