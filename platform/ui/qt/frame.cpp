#include "platform/ui/qt/frame.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "platform/runtime/settings_store.h"
#include "platform/ui/keys.h"
#include "platform/ui/qt/backend.h"
#include "platform/ui/qt/icons.h"
#include "platform/ui/qt/placement.h"
#include "platform/report/printing.h"
#include "platform/runtime/qt_values.h"

namespace ui {
namespace {

// Maps the pixels of a window about to be drawn for the first time in one
// call, rather than a page at a time as its drawing first writes them: on a
// virtual machine each such fault can cost 10 us, and a frame's 3 MB of
// pixels took some 400 of them, 4 ms of a 100 ms start. The store is sized as
// the first drawing would size it, so that drawing keeps these pixels; where
// the kernel cannot populate, or the pixels are not in the program's memory,
// the drawing maps them as before.
void mapPixelsAhead(QWidget& window) {
  QBackingStore* store = window.backingStore();
  if (!store) return;
  store->resize(window.size());
  QPaintDevice* device = store->paintDevice();
  if (!device || device->devType() != QInternal::Image) return;
  const auto& pixels = *static_cast<const QImage*>(device);
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t from = uintptr_t(pixels.constBits()) & ~(page - 1);
  const uintptr_t to = uintptr_t(pixels.constBits()) + uintptr_t(pixels.sizeInBytes());
  madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

// Whether two declarations build the same widgets: they may differ in the
// states a built frame takes as changes (title, toolbar shown, each command's
// check, hidden, disabled and flat flags).
bool sameEntries(const std::vector<MenuEntry>& a, const std::vector<MenuEntry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const MenuEntry &x = a[i], &y = b[i];
    if (x.kind != y.kind || x.id != y.id || x.text != y.text || x.key != y.key || x.icon != y.icon)
      return false;
    if (x.kind == MenuEntry::Kind::Submenu &&
        (x.hidden != y.hidden || x.disabled != y.disabled || !sameEntries(x.items, y.items)))
      return false;
  }
  return true;
}

bool sameWidgets(const FrameSpec& a, const FrameSpec& b) {
  if (a.icon != b.icon || a.procedure != b.procedure || a.minSize.width != b.minSize.width ||
      a.minSize.height != b.minSize.height || a.toolbar.size() != b.toolbar.size() ||
      !sameEntries(a.menus, b.menus))
    return false;
  for (size_t i = 0; i < a.toolbar.size(); ++i) {
    const ToolButton &x = a.toolbar[i], &y = b.toolbar[i];
    if (x.id != y.id || x.tip != y.tip || x.icon != y.icon || x.separatorBefore != y.separatorBefore ||
        x.forwarded != y.forwarded)
      return false;
  }
  return true;
}

int windowIdOf(const QObject* o) {
  for (; o; o = o->parent()) {
    QVariant v = o->property("uiWindow");
    if (v.isValid()) return v.toInt();
  }
  return 0;
}

bool isMnemonic(const QString& text, const QKeySequence& key) { return QKeySequence::mnemonic(text) == key; }

// Whether a control the user can reach in `window` has `key` (Alt and a
// letter) as its hot key: a button, a prompt before a field, a group's
// title, a tab or a menu of the window's own menu bar.
bool hasMnemonic(const QWidget& window, const QKeySequence& key) {
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    if (!w->isVisible() || !w->isEnabled()) continue;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
      if (isMnemonic(b->text(), key)) return true;
    } else if (auto* label = qobject_cast<const QLabel*>(w)) {
      if (label->buddy() && isMnemonic(label->text(), key)) return true;
    } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
      if (isMnemonic(group->title(), key)) return true;
    } else if (auto* tabs = qobject_cast<const QTabBar*>(w)) {
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i) && tabs->isTabEnabled(i) && isMnemonic(tabs->tabText(i), key)) return true;
    } else if (auto* bar = qobject_cast<const QMenuBar*>(w)) {
      for (const QAction* a : bar->actions())
        if (a->isVisible() && a->isEnabled() && isMnemonic(a->text(), key)) return true;
    }
  }
  return false;
}

// The main window: its close box and its minimise box become user actions on
// the model; only the program closes the frame. Once dismissed it is deleted
// later than the frame's widgets object and tells the model nothing more.
class FrameMain : public QMainWindow {
 public:
  explicit FrameMain(FrameModel& model) : model_(model) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (dismissed) return QMainWindow::closeEvent(e);
    e->ignore();
    model_.closeBox();
  }
  void changeEvent(QEvent* e) override {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || dismissed) return;
    auto* change = static_cast<QWindowStateChangeEvent*>(e);
    bool was = change->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !was) {
      maximizedBefore = change->oldState() & Qt::WindowMaximized;
      model_.minimize();
    } else if (!isMinimized() && was) {
      model_.setState(FrameState::Normal);
    }
  }

 public:
  bool maximizedBefore = false;
  bool dismissed = false;

 private:
  FrameModel& model_;
};

}  // namespace

constexpr int kShownAtLatest = 1000;  // ms

// The widgets of an open frame; GUI thread only.
class QtFrameWidgets : public QObject {
 public:
  QtFrameWidgets(QtBackend& windows, FrameModel& model) : windows_(windows), model_(model) {
    qApp->installEventFilter(this);
  }
  ~QtFrameWidgets() override {
    qApp->removeEventFilter(this);
    dismiss();
  }

  // The widgets, not shown yet.
  void build(const FrameSpec& spec) {
    built_ = spec;
    procedure_ = spec.procedure;
    main_ = new FrameMain(model_);
    main_->setWindowTitle(q(spec.title));
    main_->setWindowIcon(programIcon(spec.icon));
    mdi_ = new QMdiArea;
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A child that closes gives way to the one the user was in before it.
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    main_->setCentralWidget(mdi_);
    // The standard buttons follow the active child window.
    QObject::connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { model_.refreshForwarded(); });
    for (const auto& m : spec.menus) buildMenu(m, main_->menuBar()->addMenu(q(m.text)));
    buildToolbar(spec);
    main_->statusBar()->setSizeGripEnabled(true);

    QFontMetrics fm(main_->font());
    if (spec.minSize.width || spec.minSize.height)
      main_->setMinimumSize(int(spec.minSize.width * fm.averageCharWidth() / 4.0),
                            int(spec.minSize.height * fm.height() / 8.0));
  }

  // Whether these widgets show `spec` once its states are applied.
  bool builtFor(const FrameSpec& spec) const { return sameWidgets(built_, spec); }

  // The states of `spec`, on widgets built for an earlier declaration of it.
  void applyStates(const FrameSpec& spec) {
    main_->setWindowTitle(q(spec.title));
    toolbar_->setVisible(spec.toolbarShown);
    applyItemStates(spec.menus);
    for (const auto& b : spec.toolbar) {
      buttons_[b.id]->setEnabled(!b.disabled);
      buttons_[b.id]->setAutoRaise(b.flat);
      buttonActions_[b.id]->setVisible(!b.hidden);
    }
  }

  void show() {
    shown_ = true;
    awaitingPaint_ = true;
    // A frame that is not drawn (hidden into the tray at once) is on its way
    // all the same.
    QTimer::singleShot(kShownAtLatest, this, [this] { tellShown(); });
    placeWindow();
    windows_.setMdiArea(mdi_);
    windows_.setFrameWindow(main_);
  }

  void dismiss() {
    if (dismissed_) return;
    dismissed_ = true;
    // A frame built ahead and never shown has nothing to give back or keep.
    if (shown_) {
      windows_.setMdiArea(nullptr);
      windows_.setFrameWindow(nullptr);
    }
    if (tray_) tray_->hide();
    delete tray_;
    delete trayMenu_;
    if (main_) {
      main_->dismissed = true;
      if (shown_) savePosition();
      main_->hide();
      main_->deleteLater();
    }
  }

  QMainWindow* main() const { return main_; }

  // Run once the frame is on screen, as the model is told so.
  std::function<void()> onShown;

  void changed(const FrameChange& c) {
    if (!main_) return;
    if (c.command == 0) {
      if (c.prop == FrameProp::Title) main_->setWindowTitle(q(c.text));
      if (c.prop == FrameProp::ToolbarShown) toolbar_->setVisible(c.number != 0);
      return;
    }
    if (auto it = actions_.find(c.command); it != actions_.end()) {
      QAction* a = it->second;
      if (c.prop == FrameProp::Disabled) a->setEnabled(c.number == 0);
      if (c.prop == FrameProp::Hidden) a->setVisible(c.number == 0);
      if (c.prop == FrameProp::Checked) a->setChecked(c.number != 0);
    }
    if (auto it = buttons_.find(c.command); it != buttons_.end()) {
      QToolButton* b = it->second;
      if (c.prop == FrameProp::Disabled) b->setEnabled(c.number == 0);
      if (c.prop == FrameProp::Hidden) buttonActions_[c.command]->setVisible(c.number == 0);
      if (c.prop == FrameProp::Flat) b->setAutoRaise(c.number != 0);
    }
  }

  void requested(FrameRequest r) {
    if (!main_) return;
    switch (r) {
      case FrameRequest::Restore:
        if (main_->maximizedBefore) main_->showMaximized();
        else main_->showNormal();
        main_->raise();
        main_->activateWindow();
        break;
      case FrameRequest::Tile: mdi_->tileSubWindows(); break;
      case FrameRequest::Cascade: mdi_->cascadeSubWindows(); break;
      case FrameRequest::ArrangeIcons: arrangeIcons(); break;
      case FrameRequest::PrinterSetup: {
        auto* dialog = new QPrintDialog(&report::programPrinter(), main_);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
        // The dialog chooses the printer and prints nothing: its accepting
        // button says OK, not Print.
        if (auto* box = dialog->findChild<QDialogButtonBox*>())
          for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
              b->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
        QObject::connect(dialog, &QDialog::accepted, dialog, [] {
          report::setChosenPrinterName(report::programPrinter().printerName().toStdString());
        });
        dialog->open();
        break;
      }
      case FrameRequest::Undo: editFocus("undo"); break;
      case FrameRequest::Cut: editFocus("cut"); break;
      case FrameRequest::Copy: editFocus("copy"); break;
      case FrameRequest::Paste: editFocus("paste"); break;
    }
  }

  void trayChanged(const std::optional<TraySpec>& spec) {
    if (!main_) return;
    if (!spec) {
      if (tray_) tray_->hide();
      return;
    }
    if (!tray_) {
      tray_ = new QSystemTrayIcon(main_);
      QObject::connect(tray_, &QSystemTrayIcon::activated, this,
                       [this](QSystemTrayIcon::ActivationReason reason) {
                         switch (reason) {
                           case QSystemTrayIcon::Trigger: model_.trayClick(tray::LeftClick); break;
                           case QSystemTrayIcon::DoubleClick: model_.trayClick(tray::LeftDoubleClick); break;
                           case QSystemTrayIcon::Context: model_.trayClick(tray::RightClick); break;
                           default: break;
                         }
                       });
    }
    QIcon icon = programIcon(spec->icon);
    if (icon.isNull()) icon = main_->windowIcon();
    tray_->setIcon(icon);
    tray_->setToolTip(q(spec->tip));
    // The popup menu is the tray's own, so that it opens where the desktop
    // shows tray menus; its items come back as the frame's commands.
    delete trayMenu_;
    trayMenu_ = new QMenu;
    trayActions_.clear();
    for (const auto& item : spec->menu) {
      if (item.kind == MenuEntry::Kind::Separator) {
        trayMenu_->addSeparator();
        continue;
      }
      QAction* a = trayMenu_->addAction(programIcon(item.icon), q(item.text));
      int id = item.id;
      QObject::connect(a, &QAction::triggered, this, [this, id] { model_.trayChoose(id); });
      trayActions_[id] = a;
    }
    tray_->setContextMenu(trayMenu_);
    tray_->show();
    main_->hide();
  }

  bool choose(int command) {
    if (auto it = actions_.find(command); it != actions_.end()) {
      if (!it->second->isEnabled() || !it->second->isVisible()) return false;
      it->second->trigger();
      return true;
    }
    if (auto it = buttons_.find(command); it != buttons_.end()) {
      if (!it->second->isEnabled() || !toolbar_->isVisible() || !buttonActions_[command]->isVisible())
        return false;
      it->second->click();
      return true;
    }
    return false;
  }

  bool key(int code) {
    for (auto& [id, a] : actions_)
      if (a->shortcut() == QKeySequence(code) && a->isEnabled() && a->isVisible()) {
        a->trigger();
        return true;
      }
    return false;
  }

  bool trayChoose(int command) {
    auto it = trayActions_.find(command);
    if (!tray_ || !tray_->isVisible() || it == trayActions_.end()) return false;
    it->second->trigger();
    return true;
  }

  bool trayActivate(int code) {
    if (!tray_ || !tray_->isVisible()) return false;
    QSystemTrayIcon::ActivationReason reason = code == tray::LeftDoubleClick ? QSystemTrayIcon::DoubleClick
                                               : code == tray::RightClick    ? QSystemTrayIcon::Context
                                                                             : QSystemTrayIcon::Trigger;
    emit tray_->activated(reason);
    return true;
  }

  // The active child window's thread, 0 for none.
  int activeChildOwner() const {
    if (!mdi_) return 0;
    QMdiSubWindow* sub = mdi_->activeSubWindow();
    if (!sub) return 0;
    int id = windowIdOf(sub);
    auto w = windows_.screen().window(id);
    return w ? w->owner : 0;
  }

 protected:
  // A key that a child window registered is that window's, not the frame's
  // hot key: the shortcut gives way and the key reaches the window.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && awaitingPaint_ && o->isWidgetType() &&
        static_cast<QWidget*>(o)->window() == main_) {
      awaitingPaint_ = false;
      // Told once this drawing is done and on the display.
      QMetaObject::invokeMethod(
          this, [this] { tellModelShown(); }, Qt::QueuedConnection);
    }
    if (e->type() == QEvent::Shortcut) menuBack();
    if (e->type() == QEvent::KeyPress && main_) return menuKey(o, static_cast<QKeyEvent*>(e));
    if (e->type() != QEvent::ShortcutOverride || !main_) return false;
    childMnemonicFirst(o, static_cast<QKeyEvent*>(e));
    int window = windowIdOf(o);
    if (!window) return false;
    auto spec = windows_.screen().window(window);
    if (!spec) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    int code = k->key() | (int(k->modifiers()) & key::ModifierMask);
    if (std::find(spec->alertKeys.begin(), spec->alertKeys.end(), code) == spec->alertKeys.end())
      return false;
    e->accept();
    return true;
  }

 private:
  void tellShown() {
    if (!awaitingPaint_) return;
    awaitingPaint_ = false;
    tellModelShown();
  }

  void tellModelShown() {
    // The frame opens with the keyboard, as every window does, also where
    // no window manager hands it over. Asked once its first drawing is
    // done: without a window manager Qt waits for the display server's
    // answer to it, and the drawing would wait behind that.
    if (std::exchange(activateWhenShown_, false) && main_ && main_->isVisible()) main_->activateWindow();
    model_.shown();
    if (auto shown = std::exchange(onShown, nullptr)) shown();
  }

  // F10 takes the keyboard to the menu bar, as on the desktop the program's
  // users know; a child window that takes F10 itself keeps it.
  bool menuKey(QObject* o, QKeyEvent* k) {
    auto* w = qobject_cast<QWidget*>(o);
    if (k->key() != Qt::Key_F10 || k->modifiers() != Qt::NoModifier || !w) return false;
    if (w != main_ && !main_->isAncestorOf(w)) return false;
    if (int window = windowIdOf(o))
      if (auto spec = windows_.screen().window(window);
          spec &&
          std::find(spec->alertKeys.begin(), spec->alertKeys.end(), key::F10) != spec->alertKeys.end())
        return false;
    QMenuBar* bar = main_->menuBar();
    if (bar->actions().isEmpty()) return false;
    bar->setFocus(Qt::ShortcutFocusReason);
    bar->setActiveAction(bar->actions().first());
    return true;
  }

  // Alt and a letter is the active child window's own hot key (a tab, a
  // button, a prompt, its menu) before it opens the frame's menu of that
  // letter: Qt takes both as one shortcut of the frame's window, opens the
  // frame's menu and would give a button of the child the focus alone. The
  // frame's menu bar stands aside for this key, so that Qt finds the
  // child's hot key alone; the frame's menus keep every letter the child
  // has not.
  void childMnemonicFirst(QObject* o, QKeyEvent* k) {
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return;
    QMdiSubWindow* child = nullptr;
    for (auto* w = qobject_cast<QWidget*>(o); w && !child; w = w->parentWidget())
      child = qobject_cast<QMdiSubWindow*>(w);
    QMenuBar* bar = main_->menuBar();
    if (!child || !main_->isAncestorOf(child) || !bar->isEnabled()) return;
    if (!hasMnemonic(*child, QKeySequence(k->key() | Qt::AltModifier))) return;
    bar->setEnabled(false);
    menuAside_ = true;
    QTimer::singleShot(0, this, [this] { menuBack(); });
  }
  // Back as soon as Qt found the child's shortcut, before anything is drawn.
  void menuBack() {
    if (!menuAside_) return;
    menuAside_ = false;
    if (main_) main_->menuBar()->setEnabled(true);
  }

  void applyItemStates(const std::vector<MenuEntry>& entries) {
    for (const auto& e : entries) {
      if (e.kind == MenuEntry::Kind::Submenu) applyItemStates(e.items);
      if (e.kind != MenuEntry::Kind::Item && e.kind != MenuEntry::Kind::Check) continue;
      auto it = actions_.find(e.id);
      if (it == actions_.end()) continue;
      it->second->setEnabled(!e.disabled);
      it->second->setVisible(!e.hidden);
      it->second->setChecked(e.checked);
    }
  }

  void buildMenu(const MenuEntry& menu, QMenu* into) {
    into->menuAction()->setVisible(!menu.hidden);
    into->menuAction()->setEnabled(!menu.disabled);
    for (const auto& item : menu.items) {
      switch (item.kind) {
        case MenuEntry::Kind::Separator: into->addSeparator(); break;
        case MenuEntry::Kind::Submenu:
          buildMenu(item, into->addMenu(programIcon(item.icon), q(item.text)));
          break;
        case MenuEntry::Kind::WindowList: {
          QAction* marker = into->addSeparator();
          QObject::connect(into, &QMenu::aboutToShow, this,
                           [this, into, marker] { listWindows(into, marker); });
          break;
        }
        case MenuEntry::Kind::Item:
        case MenuEntry::Kind::Check: {
          QAction* a = into->addAction(programIcon(item.icon), q(item.text));
          // The icon's name, for a menu style that draws the icons itself.
          a->setProperty("uiIcon", q(item.icon));
          if (item.key) {
            a->setShortcut(QKeySequence(item.key));
            a->setShortcutContext(Qt::WindowShortcut);
          }
          a->setCheckable(item.kind == MenuEntry::Kind::Check);
          a->setChecked(item.checked);
          a->setVisible(!item.hidden);
          a->setEnabled(!item.disabled);
          a->setIconVisibleInMenu(true);
          int id = item.id;
          QObject::connect(a, &QAction::triggered, this, [this, a, id] {
            // The check mark is the program's to set: it answers with its own.
            if (a->isCheckable()) a->setChecked(!a->isChecked());
            model_.choose(id);
          });
          // The main window holds the action too, so that its hot key works
          // while a child window has the focus.
          main_->addAction(a);
          actions_[id] = a;
          break;
        }
      }
    }
  }

  void buildToolbar(const FrameSpec& spec) {
    toolbar_ = main_->addToolBar(QString());
    toolbar_->setObjectName("frameToolbar");
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
    toolbar_->toggleViewAction()->setEnabled(false);  // the Window menu shows and hides it
    for (const auto& b : spec.toolbar) {
      if (b.separatorBefore) toolbar_->addSeparator();
      auto* button = new QToolButton;
      button->setIcon(programIcon(b.icon));
      button->setToolTip(q(b.tip));
      button->setStatusTip(q(b.tip));
      button->setAutoRaise(b.flat);
      button->setEnabled(!b.disabled);
      button->setFocusPolicy(Qt::NoFocus);  // the child window keeps the focus
      int id = b.id;
      QObject::connect(button, &QToolButton::clicked, this, [this, id] { model_.choose(id); });
      QAction* holder = toolbar_->addWidget(button);
      holder->setVisible(!b.hidden);
      buttons_[id] = button;
      buttonActions_[id] = holder;
    }
    toolbar_->setVisible(spec.toolbarShown);
  }

  void listWindows(QMenu* menu, QAction* marker) {
    for (QAction* a : listed_) {
      menu->removeAction(a);
      a->deleteLater();
    }
    listed_.clear();
    const auto subs = mdi_->subWindowList();
    marker->setVisible(!subs.isEmpty());
    int n = 0;
    for (QMdiSubWindow* sub : subs) {
      ++n;
      QString text = (n < 10 ? QString("&%1 ").arg(n) : QString("%1 ").arg(n)) + sub->windowTitle();
      auto* a = new QAction(text, menu);
      a->setCheckable(true);
      a->setChecked(sub == mdi_->activeSubWindow());
      QPointer<QMdiSubWindow> target = sub;
      QObject::connect(a, &QAction::triggered, this, [this, target] {
        if (!target) return;
        if (target->isMinimized()) target->showNormal();
        mdi_->setActiveSubWindow(target);
      });
      menu->addAction(a);
      listed_.push_back(a);
    }
  }

  // Minimised child windows in a row along the bottom of the MDI area.
  void arrangeIcons() {
    int x = 0;
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
      if (!sub->isMinimized()) continue;
      QSize size = sub->size();
      int y = mdi_->viewport()->height() - size.height();
      if (x + size.width() > mdi_->viewport()->width() && x > 0) x = 0;
      sub->move(x, std::max(0, y));
      x += size.width();
    }
  }

  // The focused control's own undo, cut, copy or paste, where it has one.
  void editFocus(const char* slot) {
    QWidget* w = QApplication::focusWidget();
    if (w) QMetaObject::invokeMethod(w, slot);
  }

  void placeWindow() {
    std::optional<WindowPosition> pos;
    if (!procedure_.empty()) pos = AppSettingsStore().fetchPosition(procedure_);
    if (pos && pos->width > 0 && pos->height > 0) {
      main_->resize(std::max(pos->width, main_->minimumWidth()),
                    std::max(pos->height, main_->minimumHeight()));
      main_->move(pos->x, pos->y);
      keepInside(main_);  // a screen unplugged since, another resolution
      if (pos->state == WindowState::Maximized) {
        main_->showMaximized();
        main_->activateWindow();
        return;
      }
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
      // First start: most of the screen, in its middle. The start
      // benchmark's bare window (bench/bare_window) opens the same way.
      QRect area = screen->availableGeometry();
      QSize size(area.width() * 4 / 5, area.height() * 4 / 5);
      main_->resize(size.expandedTo(main_->minimumSize()));
      main_->move(area.center() - QPoint(main_->width() / 2, main_->height() / 2));
    }
    main_->show();
    // A maximized frame is sized by the window manager later: its pixels
    // are mapped as they are drawn.
    mapPixelsAhead(*main_);
    activateWhenShown_ = true;
  }

  void savePosition() {
    if (procedure_.empty() || !main_) return;
    WindowPosition pos = placeOf(main_);
    if (pos.width <= 0 || pos.height <= 0) return;
    if (main_->isMinimized() && main_->maximizedBefore) pos.state = WindowState::Maximized;
    AppSettingsStore().updatePosition(procedure_, pos);
  }

  QtBackend& windows_;
  FrameModel& model_;
  std::string procedure_;
  FrameSpec built_;
  bool dismissed_ = false, shown_ = false;
  bool awaitingPaint_ = false;  // the model not told yet that the frame is on screen
  bool activateWhenShown_ = false;
  bool menuAside_ = false;      // the menu bar stands aside for a child's hot key
  QPointer<FrameMain> main_;
  QMdiArea* mdi_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  std::map<int, QAction*> actions_;
  std::map<int, QToolButton*> buttons_;
  std::map<int, QAction*> buttonActions_;
  std::vector<QAction*> listed_;
  QSystemTrayIcon* tray_ = nullptr;
  QMenu* trayMenu_ = nullptr;
  std::map<int, QAction*> trayActions_;
};

constexpr int kTrayProbeDelay = 1000;  // ms

QtFrameBackend::QtFrameBackend(QtBackend& windows) : windows_(windows), gui_(newGuiReceiver()) {
  model_.setListener(this);
  // Asking the desktop for its tray takes a round of messages with it: asked
  // once the program is up, since only hiding into the tray needs the answer
  // (until then a minimised frame stays an ordinary window).
  QTimer::singleShot(kTrayProbeDelay, gui_,
                     [this] { model_.setTrayAvailable(QSystemTrayIcon::isSystemTrayAvailable()); });
  model_.setActiveChildQuery([this] { return widgets_ ? widgets_->activeChildOwner() : 0; });
  windows_.setWindowsWatcher([this] { model_.refreshForwarded(); });
}

QtFrameBackend::~QtFrameBackend() {
  windows_.setWindowsWatcher(nullptr);
  model_.setListener(nullptr);
  model_.setActiveChildQuery(nullptr);
  widgets_.reset();
  prepared_.reset();
  delete gui_;
}

void QtFrameBackend::onGui(std::function<void()> f) { postToGui(gui_, std::move(f)); }

void QtFrameBackend::prepare(FrameSpec spec) {
  onGui([this, spec = std::move(spec)] {
    if (widgets_ || prepared_) return;
    prepared_ = std::make_unique<QtFrameWidgets>(windows_, model_);
    prepared_->build(spec);
    if (windowHook_ && prepared_->main()) windowHook_(*prepared_->main());
  });
}

void QtFrameBackend::open(FrameSpec spec) {
  onGui([this, spec = std::move(spec)]() mutable { model_.open(std::move(spec)); });
}

void QtFrameBackend::apply(std::vector<FrameChange> changes) {
  onGui([this, changes = std::move(changes)] { model_.apply(changes); });
}

void QtFrameBackend::close() {
  onGui([this] { model_.close(); });
}

void QtFrameBackend::request(FrameRequest r) {
  onGui([this, r] { model_.request(r); });
}

void QtFrameBackend::setTray(std::optional<TraySpec> tray) {
  onGui([this, tray = std::move(tray)] { model_.setTray(tray); });
}

void QtFrameBackend::openUrl(std::string url) {
  onGui([this, url = std::move(url)] { model_.openUrl(url); });
}

bool QtFrameBackend::tryOpenUrl(std::string url) {
  auto taken = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = taken->get_future();
  onGui([this, url = std::move(url), taken] {
    urlTaken_ = true;
    model_.openUrl(url);
    taken->set_value(urlTaken_);
  });
  // A GUI that no longer runs its loop (the program ending) answers never:
  // nothing is told then.
  if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return true;
  return answer.get();
}

void QtFrameBackend::startProgram(ProgramStart start) {
  onGui([this, start = std::move(start)] { model_.startProgram(start); });
}

bool QtFrameBackend::choose(int command) { return widgets_ && widgets_->choose(command); }

bool QtFrameBackend::key(int code) { return widgets_ && widgets_->key(code); }

bool QtFrameBackend::closeBox() {
  if (!widgets_ || !widgets_->main()) return false;
  widgets_->main()->close();
  return true;
}

bool QtFrameBackend::minimize() {
  if (!widgets_ || !widgets_->main()) return false;
  widgets_->main()->showMinimized();
  return true;
}

bool QtFrameBackend::trayClick(int code) { return widgets_ && widgets_->trayActivate(code); }

bool QtFrameBackend::trayChoose(int command) { return widgets_ && widgets_->trayChoose(command); }

QMainWindow* QtFrameBackend::window() const { return widgets_ ? widgets_->main() : nullptr; }

bool QtFrameBackend::screenshot(const std::string& path) const {
  QMainWindow* w = window();
  return w && w->grab().save(q(path), "PNG");
}

// ---- the model's changes, on the GUI thread ----

void QtFrameBackend::setWindowHook(std::function<void(QWidget&)> hook) { windowHook_ = std::move(hook); }

void QtFrameBackend::setShownHook(std::function<void()> hook) { shownHook_ = std::move(hook); }

void QtFrameBackend::frameOpened(const FrameSpec& spec) {
  std::unique_ptr<QtFrameWidgets> ready = std::move(prepared_);
  if (ready && ready->builtFor(spec)) {
    ready->applyStates(spec);
  } else {
    ready.reset();  // declared otherwise since: built anew
    ready = std::make_unique<QtFrameWidgets>(windows_, model_);
    ready->build(spec);
    if (windowHook_ && ready->main()) windowHook_(*ready->main());
  }
  widgets_ = std::move(ready);
  widgets_->onShown = std::exchange(shownHook_, nullptr);
  widgets_->show();
}

void QtFrameBackend::frameChanged(const FrameSpec&, const FrameChange& change) {
  if (widgets_) widgets_->changed(change);
}

void QtFrameBackend::frameClosed() { widgets_.reset(); }

void QtFrameBackend::frameRequested(FrameRequest request) {
  if (widgets_) widgets_->requested(request);
}

void QtFrameBackend::trayChanged(const std::optional<TraySpec>& tray) {
  if (widgets_) widgets_->trayChanged(tray);
}

void QtFrameBackend::urlOpened(const std::string& url) {
  urlTaken_ = QDesktopServices::openUrl(QUrl(q(url), QUrl::TolerantMode));
}

void QtFrameBackend::programStarted(const ProgramStart& start) {
  const QString program = QStandardPaths::findExecutable(q(start.program));
  QStringList arguments;
  for (const std::string& a : start.arguments) arguments << q(a);
  if (program.isEmpty() || !QProcess::startDetached(program, arguments)) urlOpened(start.otherwise);
}

}  // namespace ui
