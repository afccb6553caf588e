/*
 * Keeps the selection of a tab sheet within the tab rules. Tabs count from 1 here, with 0 for
 * none, while Qt's indexes count from 0, so each crossing adds or takes one. Keys on the strip,
 * its arrows and a paint that finds a disabled tab selected lead to select, which sets the sheet's
 * index; Qt's currentChanged signal then brings ACTIVETAB up to date.
 */
#include "app/theme/themed_tab.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace theme {

QTabWidget* XPTabClass::sheet() const { return qobject_cast<QTabWidget*>(control()); }

QTabBar* XPTabClass::strip() const { return sheet() ? sheet()->tabBar() : nullptr; }

std::vector<TabState> XPTabClass::tabs() const {
  std::vector<TabState> tabs;
  if (QTabBar* bar = strip())
    for (int i = 0; i < bar->count(); ++i) tabs.push_back({bar->isTabVisible(i), bar->isTabEnabled(i)});
  return tabs;
}

bool XPTabClass::Init(QWidget* control) {
  auto* sheet = qobject_cast<QTabWidget*>(control);
  if (!sheet) return false;
  ACTIVETAB = sheet->currentIndex() + 1;
  ISWIZARD = sheet->tabBar()->isHidden();
  if (!InitControl(control, QStringLiteral("Tab"))) return false;
  QTabBar* bar = sheet->tabBar();
  bar->setAttribute(Qt::WA_Hover);
  bar->installEventFilter(this);
  OpenTheme();
  connect(sheet, &QTabWidget::currentChanged, this, &XPTabClass::currentChanged);
  // The strip's arrows select the neighbouring tab as well as scrolling.
  for (auto* arrow : bar->findChildren<QToolButton*>()) {
    bool back = arrow->objectName() == QLatin1String("ScrollLeftButton");
    bool forward = arrow->objectName() == QLatin1String("ScrollRightButton");
    if (!back && !forward) continue;
    connect(arrow, &QToolButton::clicked, this, [this, back] {
      int n = back ? tabBefore(tabs(), ACTIVETAB) : tabAfter(tabs(), ACTIVETAB);
      if (n) select(n);
    });
  }
  return true;
}

void XPTabClass::Kill() {
  QPointer<QTabWidget> s = sheet();
  if (QTabBar* bar = strip()) {
    bar->removeEventFilter(this);
    for (auto* arrow : bar->findChildren<QToolButton*>()) disconnect(arrow, nullptr, this, nullptr);
  }
  if (s) disconnect(s, nullptr, this, nullptr);
  XPControlClass::Kill();
  // The base Kill restyled the sheet while the strip still had its themed tab sizes, so the strip
  // is measured anew and the sheet laid out once more. s was taken before HWND was emptied.
  if (s) {
    restyle(s->tabBar());
    restyle(s);
  }
}

void XPTabClass::OpenTheme() {
  // The strip takes its new tab sizes first, then the sheet lays it out.
  if (QTabBar* bar = strip()) restyle(bar);
  XPControlClass::OpenTheme();
}

void XPTabClass::AddTab(QWidget*) {
  if (QTabBar* bar = strip()) bar->update();
}

void XPTabClass::select(int tab) {
  if (!sheet() || tab < 1) return;
  sheet()->setCurrentIndex(tab - 1);
}

void XPTabClass::currentChanged(int index) {
  if (selecting_) return;
  std::vector<TabState> states = tabs();
  int previous = ACTIVETAB;
  // Disabling the selected tab moves the selection; our rule decides where.
  if (previous >= 1 && previous <= int(states.size()) && !states[previous - 1].enabled &&
      index + 1 != previous) {
    // With tab 2 of 3 selected and then disabled, Qt may move to index 2. Previous is 2 and the
    // new tab 3, so the rule is asked; if it answers 1, index 0 is set, and selecting_ keeps the
    // nested signal from being handled as a new change.
    int replacement = replacementTab(states, previous);
    ACTIVETAB = replacement;
    if (replacement != index + 1) {
      selecting_ = true;
      sheet()->setCurrentIndex(replacement - 1);
      selecting_ = false;
    }
    return;
  }
  ACTIVETAB = index + 1;
}

bool XPTabClass::WindowProc(QObject* watched, QEvent* event) {
  if (watched == strip() && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    // Qt usually reports Shift+Tab as Key_Backtab, but both forms are accepted.
    bool back = key->key() == Qt::Key_Backtab ||
                (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if ((forward || back) && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      int n = back ? previousTab(tabs(), ACTIVETAB) : nextTab(tabs(), ACTIVETAB);
      if (n && n != ACTIVETAB) select(n);
    }
    return false;  // the key goes on to move the focus as usual
  }
  if (watched == strip()) return false;
  if (event->type() == QEvent::Paint && sheet()) {
    // A selected tab disabled before the sheet was themed gives way too.
    std::vector<TabState> states = tabs();
    int active = sheet()->currentIndex() + 1;
    if (active >= 1 && !states[active - 1].enabled) {
      int replacement = replacementTab(states, active);
      // Set before select, so the currentChanged it triggers finds previous equal to the new tab
      // and skips the replacement rule. With an answer of 0, select does nothing.
      ACTIVETAB = replacement;
      if (replacement != active) select(replacement);
    }
  }
  return XPControlClass::WindowProc(watched, event);
}

}  // namespace theme
