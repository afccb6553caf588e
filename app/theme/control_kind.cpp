/*
 * Works out what kind of control a widget is and turns that kind into theming decisions.
 * controlTypeOf gives the kind, from a declared property or from the Qt class, and traitsOf
 * gathers it with the widget's other settings into a ControlTraits. The rule functions at the top
 * read that plain struct alone, so they need no widget. The remaining functions walk the parent
 * chain to tell a control from the inner widgets it is built of, and controlsOf relies on them to
 * list a window's controls.
 */
#include "app/theme/control_kind.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVariant>

#include "app/theme/background.h"

namespace theme {

bool getsWhiteBackground(const ControlTraits& c, bool windowColor) {
  if (!windowColor || c.hasBackground || c.transparent) return false;
  switch (c.type) {
    case ctype::Entry:
    case ctype::List:
    case ctype::DropList:
    case ctype::Combo:
    case ctype::DropCombo:
    case ctype::Spin:
    case ctype::Text:
    case ctype::OtherInput: return true;
    default: return false;
  }
}

// A List with dropCount 5 is looked up as 15 and one with dropCount 0 as 14, so excluding lists
// leaves out only those that stay open.
int exclusionType(const ControlTraits& c) {
  return c.type == ctype::List && c.dropCount > 0 ? ctype::Combo : c.type;
}

bool isExcluded(const ControlTraits& c, const std::vector<int>& excludedTypes) {
  return std::find(excludedTypes.begin(), excludedTypes.end(), exclusionType(c)) != excludedTypes.end();
}

// The recorded kind can differ from the control's own: with dropCount 8 a List is recorded as
// DropList and a Combo as DropCombo. Without a drop-down a List still gets the list object, but a
// Combo gets none.
ThemedChoice themedObjectFor(const ControlTraits& c) {
  switch (c.type) {
    case ctype::Entry: return {ThemedObject::Entry, ctype::Entry};
    case ctype::List:
      if (c.dropCount < 1) return {ThemedObject::List, ctype::List};
      return {ThemedObject::Combo, ctype::DropList};
    case ctype::DropList: return {ThemedObject::Combo, ctype::DropList};
    case ctype::Combo:
      if (c.dropCount > 0) return {ThemedObject::Combo, ctype::DropCombo};
      return {};
    case ctype::DropCombo: return {ThemedObject::Combo, ctype::DropCombo};
    case ctype::Spin: return {ThemedObject::Spin, ctype::Spin};
    case ctype::Sheet:
      if (c.noSheet) return {};
      return {ThemedObject::Sheet, ctype::Sheet};
    case ctype::Tab: return {ThemedObject::TabOfSheet, ctype::None};
    default: return {};
  }
}

OnSheet onThemedSheet(const ControlTraits& c) {
  switch (c.type) {
    case ctype::Radio:
    case ctype::Check: return c.flat || c.hasIcon ? OnSheet::Nothing : OnSheet::ThemedButton;
    case ctype::Group:
    case ctype::Option:
    case ctype::Prompt:
    case ctype::String1:
    // Made transparent, a label or group lets the sheet's surface show through; one with a colour
    // of its own keeps it.
    case ctype::String: return c.hasBackground ? OnSheet::Nothing : OnSheet::MadeTransparent;
    default: return OnSheet::Nothing;
  }
}

namespace {

// The order of the tests matters, as qobject_cast also accepts subclasses. Check boxes and radio
// buttons are abstract buttons, and text edits, item views and labels are frames, so they must be
// caught before the more general tests further down.
int inferredType(const QWidget* w) {
  if (qobject_cast<const QComboBox*>(w))
    return static_cast<const QComboBox*>(w)->isEditable() ? ctype::DropCombo : ctype::DropList;
  if (qobject_cast<const QAbstractSpinBox*>(w)) return ctype::Spin;
  if (qobject_cast<const QLineEdit*>(w)) return ctype::Entry;
  if (qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)) return ctype::Text;
  if (qobject_cast<const QAbstractItemView*>(w)) return ctype::List;
  if (qobject_cast<const QCheckBox*>(w)) return ctype::Check;
  if (qobject_cast<const QRadioButton*>(w)) return ctype::Radio;
  if (qobject_cast<const QAbstractButton*>(w)) return ctype::Button;
  if (qobject_cast<const QTabWidget*>(w)) return ctype::Sheet;
  if (qobject_cast<const QGroupBox*>(w)) return ctype::Group;
  if (qobject_cast<const QProgressBar*>(w)) return ctype::Progress;
  if (qobject_cast<const QToolBar*>(w)) return ctype::Toolbar;
  if (qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w)) return ctype::Menu;
  if (auto* label = qobject_cast<const QLabel*>(w)) {
    if (!label->pixmap().isNull()) return ctype::Image;
    return label->buddy() ? ctype::Prompt : ctype::String;
  }
  if (qobject_cast<const QTabBar*>(w) || qobject_cast<const QScrollBar*>(w)) return ctype::None;
  if (auto* frame = qobject_cast<const QFrame*>(w)) {
    if (qobject_cast<const QStackedWidget*>(w)) return ctype::None;
    if (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine) return ctype::Line;
    // The exact metaobject is compared, so only a plain QFrame with a visible shape becomes a
    // panel; a subclass such as a scroll area falls through to None.
    if (frame->frameShape() != QFrame::NoFrame && w->metaObject() == &QFrame::staticMetaObject)
      return ctype::Panel;
    return ctype::None;
  }
  // A page of a tab widget lies in the tab widget's stack.
  const QWidget* stack = w->parentWidget();
  if (stack && qobject_cast<const QStackedWidget*>(stack) && stack->parentWidget() &&
      qobject_cast<const QTabWidget*>(stack->parentWidget()))
    return ctype::Tab;
  return ctype::None;
}

bool isContainer(int type) {
  switch (type) {
    case ctype::None:
    case ctype::Option:
    case ctype::Group:
    case ctype::Sheet:
    case ctype::Tab:
    case ctype::Panel:
    case ctype::Toolbar: return true;
    default: return false;
  }
}

// A widget whose children are all parts of it.
bool holdsParts(const QWidget* w) {
  // Tab bars and scroll bars are inferred as None, which counts as a container, so they are named
  // here to keep the widgets inside them from passing for controls.
  return !isContainer(controlTypeOf(w)) || qobject_cast<const QTabBar*>(w) ||
         qobject_cast<const QScrollBar*>(w);
}

}  // namespace

int controlTypeOf(const QWidget* w) {
  if (!w) return ctype::None;
  QVariant declared = w->property("controlType");
  // A declared type wins over the class. That includes a declared 0, which keeps the widget out of
  // controlsOf.
  if (declared.isValid()) return declared.toInt();
  return inferredType(w);
}

bool isPartOfControl(const QWidget* w) {
  const QWidget* window = w->window();
  // The window itself is not looked at, so its own kind cannot turn its contents into parts.
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (holdsParts(p)) return true;
  return false;
}

QWidget* controlFor(QWidget* w) {
  if (!w) return nullptr;
  QWidget* control = w;
  const QWidget* window = w->window();
  // The walk goes on after a hit, so the outermost control wins: for the entry of a spin box that
  // lies in a list's viewport, the result is the list.
  for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (holdsParts(p)) control = p;
  return control;
}

namespace {

// True when `w` lies in `window` itself, not in a window of its own or in a
// child window of a workspace inside it.
bool liesIn(const QWidget* w, const QWidget* window) {
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (p->isWindow() || qobject_cast<const QMdiArea*>(p)) return false;
  return true;
}

}  // namespace

std::vector<QWidget*> controlsOf(QWidget* window) {
  std::vector<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    // findChildren also descends into child dialogs and popups: isWindow drops those themselves,
    // and liesIn drops what they contain.
    if (w->isWindow() || !liesIn(w, window) || controlTypeOf(w) == ctype::None || isPartOfControl(w))
      continue;
    controls.push_back(w);
  }
  return controls;
}

QWidget* sheetOfTab(const QWidget* tab) {
  if (controlTypeOf(tab) != ctype::Tab) return nullptr;
  // A tab widget keeps its pages in an inner stack, so the sheet is the page's grandparent.
  QWidget* stack = tab->parentWidget();
  return stack ? stack->parentWidget() : nullptr;
}

ControlTraits traitsOf(const QWidget* w) {
  ControlTraits t;
  t.type = controlTypeOf(w);
  // A QComboBox answers with its own limit of visible lines and a dropCount property on it is
  // ignored; for other widgets a missing property reads as 0.
  if (auto* combo = qobject_cast<const QComboBox*>(w)) t.dropCount = combo->maxVisibleItems();
  else t.dropCount = w->property("dropCount").toInt();
  t.transparent = w->property("transparent").toBool();
  t.flat = w->property("flat").toBool();
  if (auto* push = qobject_cast<const QPushButton*>(w)) t.flat = t.flat || push->isFlat();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) t.hasIcon = !button->icon().isNull();
  t.noSheet = w->property("noSheet").toBool();
  if (auto* sheet = qobject_cast<const QTabWidget*>(w)) t.noSheet = t.noSheet || sheet->documentMode();
  t.hasBackground = ownBackground(w).has_value();
  const QWidget* window = w->window();
  for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
    if (controlTypeOf(p) == ctype::Toolbar) t.inToolbar = true;
  return t;
}

}  // namespace theme
