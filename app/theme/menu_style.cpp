/*
 * Holds the state of the frame's themed menus and answers what an item's icon, font and text
 * colour are. An event filter on the application feeds hookEvent, which switches the menu effects
 * with activation and counts the open popups of the frame. Item set-ups are stored and found by a
 * path built from menu titles, so registration and lookup both go through ItemPath. AttachToFrame
 * finds the menu bar that isFrameMenu tests against; until one is found, no widget counts as a
 * frame menu.
 */
#include "app/theme/menu_style.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include "app/theme/menu_rules.h"

namespace theme {

// The application-wide watch that stands in for the message hooks: it sees
// the program become active or not, and popups open and close.
class XPMenuClass::Hooks : public QObject {
 public:
  explicit Hooks(XPMenuClass* owner) : owner_(owner) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override { return owner_->hookEvent(watched, event); }

 private:
  XPMenuClass* owner_;
};

namespace {

QIcon resourceIcon(const QString& name) {
  QString base = name;
  if (base.endsWith(QLatin1String("_ICO"), Qt::CaseInsensitive)) base.chop(4);
  // Resource paths are case-sensitive, so the name is lowered to match files stored in lower case;
  // a .png wins over an .svg.
  base = base.toLower();
  for (const char* ext : {".png", ".svg"}) {
    QString path = QStringLiteral(":/icons/") + base + QLatin1String(ext);
    if (QFile::exists(path)) return QIcon(path);
  }
  return {};
}

// The menus an action is shown in, or the menu bar.
QWidget* holderOf(const QAction* action) {
  // An action shown in several menus is taken to belong to the first one listed, so it has a
  // single path.
  for (QObject* o : action->associatedObjects())
    if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o)) return static_cast<QWidget*>(o);
  return nullptr;
}

}  // namespace

XPMenuClass::XPMenuClass() : loader_(resourceIcon) { installHooks(); }

XPMenuClass::~XPMenuClass() {
  removeHooks();
  RestoreMenuEffects();
  Kill();
}

void XPMenuClass::installHooks() {
  // Without an application object nothing is installed; AttachToFrame calls this again, and the
  // test on hooks_ keeps a second filter from being added.
  if (hooks_ || !qApp) return;
  hooks_ = new Hooks(this);
  qApp->installEventFilter(hooks_);
}

void XPMenuClass::removeHooks() {
  if (!hooks_) return;
  // The process-wide object is destroyed at exit, when the application object may already be gone.
  if (qApp) qApp->removeEventFilter(hooks_);
  delete hooks_;
  hooks_ = nullptr;
}

void XPMenuClass::SetDefaultStyle() { MENUSTYLE = MenuStyleSettings(); }

void XPMenuClass::AttachToFrame(QWidget* frame) {
  if (!frame) return;
  ISINITIALIZE = true;
  SetDefaultStyle();
  HFRAME = frame;
  if (auto* main = qobject_cast<QMainWindow*>(frame); main && main->menuWidget())
    menuBar_ = qobject_cast<QMenuBar*>(main->menuWidget());
  // Reached when the frame is no main window or its menu widget is not a menu bar.
  if (!menuBar_) menuBar_ = frame->findChild<QMenuBar*>();
  HMDICLIENT = frame->findChild<QMdiArea*>();
  OVERRIDEDEFAULTFONT = false;
  POPUPWNDCOUNTER = 0;
  installHooks();
  Init(frame);
  if (menuBar_) menuBar_->update();
}

void XPMenuClass::DetachFromFrame() {
  removeHooks();
  RestoreMenuEffects();
  Kill();
  // The bar is remembered here because its repaint must come after the members are cleared, when
  // isFrameMenu no longer accepts it.
  QPointer<QMenuBar> bar = menuBar_;
  menuBar_ = nullptr;
  HMDICLIENT = nullptr;
  HFRAME = nullptr;
  ISINITIALIZE = false;
  if (bar) bar->update();
}

QString XPMenuClass::ItemPath(const QAction* item) {
  if (!item) return {};
  QStringList parts{item->isSeparator() ? QStringLiteral("-") : item->text()};
  const QWidget* holder = holderOf(item);
  // Up through the menus that hold it, to the menu bar; the depth is bounded
  // in case a menu was made to hold itself.
  for (int depth = 0; depth < 32; ++depth) {
    auto* menu = qobject_cast<const QMenu*>(holder);
    if (!menu) break;
    parts.prepend(menu->title());
    holder = holderOf(menu->menuAction());
  }
  QString path;
  // An item "&Open" in the menu "&File" gives "\#&File\#&Open". Mnemonics are part of the path, so
  // changing a title or text makes an earlier registration unreachable.
  for (const QString& part : parts) path += QStringLiteral("\\#") + part;
  return path;
}

bool XPMenuClass::isFrameMenu(const QWidget* w) const {
  if (!menuBar_ || !w) return false;
  // Climbs from popup to holder until it meets the menu bar; a popup held by nothing ends the loop
  // with a null widget.
  for (int depth = 0; w && depth < 32; ++depth) {
    if (w == menuBar_) return true;
    auto* menu = qobject_cast<const QMenu*>(w);
    if (!menu) return false;
    w = holderOf(menu->menuAction());
  }
  return false;
}

void XPMenuClass::SetItemIcon(QAction* item, QWidget* window, const QString& iconFile) {
  if (!item) return;
  QString path = ItemPath(item);
  QString name = iconFile.left(std::max<qsizetype>(0, iconFile.size() - 4));
  auto it = std::find_if(ITEMSSETUP.begin(), ITEMSSETUP.end(),
                         [&](const MenuItemSetup& s) { return s.path == path; });
  // Registering the same path again changes only the icon; the item and window stay those of the
  // first call.
  if (it != ITEMSSETUP.end()) {
    it->iconName = name;
    return;
  }
  ITEMSSETUP.push_back({item, window, window, path, name, false, {}});
  // The items of a window go with it.
  if (window)
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
      // By the time destroyed is emitted, the QPointer to the window is already null, so entries
      // are matched by the raw address, which is compared and not dereferenced.
      std::erase_if(ITEMSSETUP, [gone](const MenuItemSetup& s) { return s.windowKey == gone; });
    });
}

const MenuItemSetup* XPMenuClass::itemSetup(const QString& path) const {
  // The result points into the vector, so it holds only until an item is registered or a window's
  // items are erased.
  for (const MenuItemSetup& s : ITEMSSETUP)
    if (s.path == path) return &s;
  return nullptr;
}

QFont XPMenuClass::SetupFont(const MenuFontSetup& setup, const QFont& menuFont) const {
  QFont f = menuFont;
  if (!setup.FONTFACE.isEmpty()) f.setFamily(setup.FONTFACE);
  if (setup.FONTSIZE > 0) f.setPointSize(setup.FONTSIZE);
  // Face and size keep the menu font's values when unset, but weight and the other styles are
  // overwritten: with FONTBOLD false, a bold menu font turns normal.
  f.setWeight(setup.FONTBOLD ? QFont::Bold : QFont::Normal);
  f.setItalic(setup.FONTITALIC);
  f.setUnderline(setup.FONTUNDERLINE);
  f.setStrikeOut(setup.FONTSTRIKEOUT);
  return f;
}

std::optional<QColor> XPMenuClass::SetItemTextColor(const QAction* item) const {
  const MenuItemSetup* setup = item ? itemSetup(ItemPath(item)) : nullptr;
  // An item registered just for its icon has a set-up but no valid colour of its own, which
  // itemTextColor treats differently from having no set-up.
  QColor own = setup && setup->overrideDefaultFont ? setup->font.FONTCOLOR : QColor();
  return itemTextColor(OVERRIDEDEFAULTFONT, FONTSETUP.FONTCOLOR, setup != nullptr, own);
}

QIcon XPMenuClass::icon(const QString& resourceName) const {
  return resourceName.isEmpty() || !loader_ ? QIcon() : loader_(resourceName);
}

void XPMenuClass::setIconLoader(std::function<QIcon(const QString&)> loader) {
  loader_ = loader ? std::move(loader) : std::function<QIcon(const QString&)>(resourceIcon);
}

void XPMenuClass::SaveMenuEffects() {
  // A second activation without a restore between must not record the effects as off, or their
  // real state would be lost.
  if (effectsSaved_) return;
  effectsSaved_ = true;
  MENUANIMATION = QApplication::isEffectEnabled(Qt::UI_AnimateMenu) ? 1 : 0;
  MENUFADE = QApplication::isEffectEnabled(Qt::UI_FadeMenu) ? 1 : 0;
  if (MENUANIMATION == 1) QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
  if (MENUFADE == 1) QApplication::setEffectEnabled(Qt::UI_FadeMenu, false);
}

void XPMenuClass::RestoreMenuEffects() {
  if (!effectsSaved_) return;
  effectsSaved_ = false;
  // Only effects found on are turned back on; one the user had off stays off.
  if (MENUANIMATION == 1) QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
  if (MENUFADE == 1) QApplication::setEffectEnabled(Qt::UI_FadeMenu, true);
}

bool XPMenuClass::WindowProc(QObject*, QEvent* event) {
  if (event->type() == QEvent::Close) RestoreMenuEffects();
  return false;
}

// Returns false on every path, so the filter observes events without holding them back.
bool XPMenuClass::hookEvent(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ApplicationStateChange:
      if (watched == qApp) {
        auto state = static_cast<QApplicationStateChangeEvent*>(event)->applicationState();
        // Any state other than active, hidden and suspended included, puts the effects back.
        if (state == Qt::ApplicationActive) SaveMenuEffects();
        else RestoreMenuEffects();
      }
      break;
    case QEvent::Show:
    case QEvent::Hide:
      if (auto* menu = qobject_cast<QMenu*>(watched); menu && isFrameMenu(menu))
        POPUPWNDCOUNTER = std::max(0, POPUPWNDCOUNTER + (event->type() == QEvent::Show ? 1 : -1));
      break;
    default: break;
  }
  return false;
}

XPMenuClass& AppMenuStyle() {
  static XPMenuClass menus;
  return menus;
}

}  // namespace theme
