#include "platform/ui/qt/backend.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QWidget>

#include "platform/runtime/settings_store.h"
#include "platform/runtime/unchecked_qt.h"
#include "platform/ui/display.h"
#include "platform/ui/keys.h"
#include "platform/ui/qt/window.h"
#include "platform/ui/qt/placement.h"

namespace ui {

static_assert(key::Shift == Qt::ShiftModifier && key::Ctrl == Qt::ControlModifier &&
              key::Alt == Qt::AltModifier && key::Keypad == Qt::KeypadModifier);
static_assert(key::Esc == Qt::Key_Escape && key::Enter == Qt::Key_Return && key::F1 == Qt::Key_F1 &&
              key::PgDn == Qt::Key_PageDown);

namespace {

// How long after a box goes the window manager may still hand the keyboard
// to the frame (it does within a few milliseconds; a user who wants the
// frame clicks it later than that).
constexpr std::chrono::milliseconds kReclaimFor{1000};

int windowIdOf(const QObject* o) {
  for (; o; o = o->parent()) {
    QVariant v = o->property("uiWindow");
    if (v.isValid()) return v.toInt();
  }
  return 0;
}

// Where the installed help lives: beside the program or in the system's
// share folder; none means no help window.
QString helpFolder() {
  QStringList candidates = {QCoreApplication::applicationDirPath() + "/help",
                            QCoreApplication::applicationDirPath() + "/../share/work/help",
                            "/usr/share/work/help"};
  for (auto& dir : candidates)
    if (QFileInfo(dir).isDir()) return dir;
  return {};
}

}  // namespace

// Alert keys, the entries' calendar and calculator keys, a list's own keys
// and the right mouse button reach the model before the widgets see them.
class KeyFilter : public QObject {
 public:
  explicit KeyFilter(QtBackend& b) : b_(b) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) b_.reclaim_ = nullptr;
    if (e->type() == QEvent::KeyRelease) released(static_cast<QKeyEvent*>(e));
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ContextMenu &&
        e->type() != QEvent::MouseButtonDblClick)
      return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return false;
    int window = windowIdOf(w);
    if (e->type() == QEvent::KeyPress && heldElsewhere(static_cast<QKeyEvent*>(e), window)) return true;
    if (!window) return false;
    int code;
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      if (k->isAutoRepeat() && (k->key() == Qt::Key_Plus || k->key() == Qt::Key_Minus)) return false;
      int mods = int(k->modifiers()) & key::ModifierMask;
      code = k->key() | mods;
      // Shift with the plus/equals key comes as plus; keypad keys keep their mark.
    } else {
      code = e->type() == QEvent::ContextMenu ? key::MouseRight : key::MouseDouble;
    }
    auto spec = b_.screen().window(window);
    if (!spec) return false;
    if (code == (key::Ctrl | key::F4) && closesChild(window, *spec)) return true;
    int focus = 0;
    if (QWidget* f = QApplication::focusWidget()) {
      if (windowIdOf(f) == window) {
        QVariant v;
        for (QObject* x = f; x && !(v = x->property("uiControl")).isValid(); x = x->parent()) {
        }
        focus = v.isValid() ? v.toInt() : 0;
      }
    }
    if (e->type() != QEvent::KeyPress) {  // the mouse acts on the control under it
      QVariant v;
      for (QObject* x = o; x && !(v = x->property("uiControl")).isValid(); x = x->parent()) {
      }
      focus = v.isValid() ? v.toInt() : 0;  // the window's own room: no control
    }
    const ControlSpec* focused = nullptr;
    for (auto& c : spec->controls)
      if (c.id == focus) focused = &c;
    if (e->type() == QEvent::KeyPress) code = keypadAlike(code, focused);
    bool alert = std::find(spec->alertKeys.begin(), spec->alertKeys.end(), code) != spec->alertKeys.end();
    // A list's own keys (Insert, Delete, Ctrl+Enter) are the program's too,
    // whether the list has rows or not.
    const bool picker = focused && (code == key::KeypadPlus || code == key::MouseRight) &&
                        effectivePicker(*focused) != Picker::None;
    const bool listKey = b_.screen().listFor(window, code, focus) != 0;
    if (!alert && !picker && !listKey) return false;
    b_.screen().key(window, code, focus);
    return true;
  }

 private:
  // Ctrl+F4 is a child window's close box, as on the desktop the program's
  // users know, wherever its focus is (Qt gives it no meaning on X11); a
  // window that takes the key itself keeps it.
  bool closesChild(int window, const WindowSpec& spec) {
    QtWindow* w = b_.find(window);
    if (!w || !qobject_cast<QMdiSubWindow*>(w->top())) return false;
    if (std::find(spec.alertKeys.begin(), spec.alertKeys.end(), key::Ctrl | key::F4) != spec.alertKeys.end())
      return false;
    b_.screen().closeBox(window);
    return true;
  }
  // A key held down acts in the window it went down in only: its repeats
  // never reach the window beneath a box it answered, nor a box its first
  // press made the program open (held Enter would save the form under the
  // note it closed, or answer the question it raised). X delivers a repeat
  // as a release and a press at the same moment, which Qt marks as a repeat
  // only when it finds both queued already.
  bool heldElsewhere(const QKeyEvent* k, int window) {
    const bool repeat = k->isAutoRepeat() || (k->timestamp() != 0 && k->key() == released_.key &&
                                              k->timestamp() == released_.at);
    if (!repeat) {
      held_ = {k->key(), window};
      return false;
    }
    return k->key() == held_.key && window != held_.window;
  }
  void released(const QKeyEvent* k) { released_ = {k->key(), k->timestamp()}; }

  QtBackend& b_;
  struct {
    int key = 0, window = 0;
  } held_;
  struct {
    int key = 0;
    quint64 at = 0;
  } released_;
};

QtBackend::QtBackend() : gui_(newGuiReceiver()) {
  screen_.setListener(this);
  filter_ = std::make_unique<KeyFilter>(*this);
  qApp->installEventFilter(filter_.get());
  QObject::connect(qApp, &QApplication::focusChanged, gui_, [this](QWidget*, QWidget* now) {
    if (!now) return;
    int window = windowIdOf(now);
    QtWindow* w = find(window);
    if (w) screen_.setFocus(window, w->controlOf(now));
  });
  // The window manager hands the keyboard to the frame after the program
  // gave it to the window the box stood over (it falls back to the window
  // that had it before the box, the frame whose close box asked): it goes
  // back where the user was.
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, gui_, [this](QWindow* now) {
    if (!reclaim_ || std::chrono::steady_clock::now() > reclaimUntil_) return;
    if (reclaim_->isVisible() && frame_ && now && now == frame_->windowHandle()) reclaim_->activateWindow();
  });
}

QtBackend::~QtBackend() {
  qApp->removeEventFilter(filter_.get());
  screen_.setListener(nullptr);
  // The windows' widgets go now, not later: they call back into the screen,
  // which goes with the back end.
  std::vector<QPointer<QWidget>> tops;
  for (auto& [id, w] : windows_) tops.emplace_back(w->top());
  for (auto& w : retired_) tops.emplace_back(w->top());
  windows_.clear();
  retired_.clear();
  for (auto& top : tops) delete top.data();
  delete gui_;
}

void QtBackend::setMdiArea(QMdiArea* area) {
  if (mdi_) QObject::disconnect(mdi_, nullptr, gui_, nullptr);
  mdi_ = area;
  if (area)
    QObject::connect(area, &QMdiArea::subWindowActivated, gui_,
                     [this](QMdiSubWindow* sub) { childActivated(sub); });
}

// A child brought forward while a later window of its thread blocks it
// (Ctrl+Tab cycling the frame's children, a click on its title) hands the
// keyboard on to that window, which takes its input. The frame taking the
// keyboard back activates the same child again: that is left alone, so
// that the frame's own menus stay the user's while a box is open.
void QtBackend::childActivated(QMdiSubWindow* sub) {
  if (!sub) return;
  const bool moved = sub != activeChild_;
  activeChild_ = sub;
  const int window = windowIdOf(sub);
  const int taker = moved && window ? screen_.inputWindow(window) : 0;
  QtWindow* w = taker && taker != window ? find(taker) : nullptr;
  QWidget* top = w ? w->top() : nullptr;
  if (!top || !top->isVisible()) return;
  if (auto* child = qobject_cast<QMdiSubWindow*>(top); child && child->mdiArea()) {
    child->mdiArea()->setActiveSubWindow(child);
  } else {
    top->raise();
    top->activateWindow();
  }
}

void QtBackend::setWindowsWatcher(std::function<void()> watcher) { watcher_ = std::move(watcher); }

void QtBackend::setFrameWindow(QWidget* frame) { frame_ = frame; }

// The calls wait in a queue of our own under a std::mutex, which
// ThreadSanitizer sees; Qt's event only says that one more is there, and Qt
// makes that event itself (a method invoked by name). Qt's own queue, whose
// lock ThreadSanitizer cannot see, then carries nothing of ours: whatever a
// thread did before posting is seen done before the call, and a race of
// ours either side of the GUI's event loop is reported like any other.
// Each call has its own turn of the loop, in the order posted. Qt's queue
// is Qt's alone: what the posting thread does inside it is left unchecked
// (platform/runtime/unchecked_qt.h).
class GuiReceiver final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~GuiReceiver() override {
    std::lock_guard lock(mutex_);
    calls_.clear();  // dropped unrun, as their receiver goes
  }

  void post(std::function<void()> f) {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(std::move(f));
    }
    UncheckedQtCall qtsOwn;
    QMetaObject::invokeMethod(this, "runOne", Qt::QueuedConnection);
  }

  Q_INVOKABLE void runOne() {
    std::function<void()> f;
    {
      std::lock_guard lock(mutex_);
      if (calls_.empty()) return;
      f = std::move(calls_.front());
      calls_.pop_front();
    }
    f();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
};

QObject* newGuiReceiver(QObject* parent) { return new GuiReceiver(parent); }

void postToGui(QObject* receiver, std::function<void()> f) {
  static_cast<GuiReceiver*>(receiver)->post(std::move(f));
}

void QtBackend::onGui(std::function<void()> f) { postToGui(gui_, std::move(f)); }

void QtBackend::open(WindowSpec spec) {
  onGui([this, spec = std::move(spec)]() mutable { screen_.open(std::move(spec)); });
}

void QtBackend::apply(int window, std::vector<Change> changes) {
  onGui([this, window, changes = std::move(changes)] { screen_.apply(window, changes); });
}

void QtBackend::close(int window) {
  onGui([this, window] { screen_.close(window); });
}

void QtBackend::waitCursor(bool on) {
  int depth = waitDepth_.load();
  while (!waitDepth_.compare_exchange_weak(depth, on ? depth + 1 : std::max(depth - 1, 0))) {
  }
  onGui([this] { showWaitCursor(); });
}

// A wait that began and ended before the GUI got to it (work done while its
// window was being built) sets no cursor: the user would never see it, and
// the first wait cursor costs its pictures read from the cursor theme.
void QtBackend::showWaitCursor() {
  const bool wanted = waitDepth_ > 0;
  if (wanted == waitShown_) return;
  waitShown_ = wanted;
  if (wanted) QApplication::setOverrideCursor(asking_.empty() ? Qt::WaitCursor : Qt::ArrowCursor);
  else QApplication::restoreOverrideCursor();
}

bool QtBackend::showHelp(std::string topic) {
  // Whether the page is there is the file system's to say, on any thread;
  // the program tells the user when it is not.
  QString folder = helpFolder();
  QString file =
      folder.isEmpty() || topic.empty() ? QString() : QDir(folder).filePath(QString::fromStdString(topic));
  bool installed = !file.isEmpty() && QFileInfo(file).isFile();
  onGui([this, topic = std::move(topic), file, installed] {
    help_ = topic;
    if (installed) QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  });
  return installed;
}

void QtBackend::copyToClipboard(std::string text) {
  onGui([text = std::move(text)] { QApplication::clipboard()->setText(QString::fromStdString(text)); });
}

void QtBackend::beep() {
  onGui([] { QApplication::beep(); });
}

std::string QtBackend::clipboard() const { return QApplication::clipboard()->text().toStdString(); }

QtWindow* QtBackend::find(int window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.get();
}

QWidget* QtBackend::widget(int window) const {
  QtWindow* w = find(window);
  return w ? w->top() : nullptr;
}

bool QtBackend::screenshot(int window, const std::string& path) const {
  QWidget* w = widget(window);
  if (!w) return false;
  return w->grab().save(QString::fromStdString(path), "PNG");
}

// ---- the model's changes ----

void QtBackend::opened(const WindowSpec& spec) {
  // A window of brief work still waiting to show shows now that its thread
  // opens another (a question about the work stands over it).
  for (int waiting : std::set<int>(pendingShow_))
    if (auto other = screen_.window(waiting); other && other->owner == spec.owner) showPending(waiting);
  // Dialogs and message boxes show over the newest window of their thread
  // (looked for in place: every open window's declaration copied at each
  // open would cost their pages of rows).
  QWidget* parent = nullptr;
  screen_.lastWindow([&](const WindowSpec& other) {
    QtWindow* w = other.owner == spec.owner && other.id != spec.id ? find(other.id) : nullptr;
    if (!w) return false;
    parent = w->top();
    shownOver_[spec.id] = other.id;
    return true;
  });
  // A window called from a dialog of its own (a list a form opens) stands
  // over that dialog: inside the frame it would open behind it, out of sight.
  QMdiArea* mdi = mdi_;
  QMdiSubWindow* caller = qobject_cast<QMdiSubWindow*>(parent);
  if (caller) parent = caller->widget();
  else if (parent) mdi = nullptr;
  // A thread without a window of its own (the frame's) shows over the frame.
  if (!parent && frame_ && frame_->isVisible()) parent = frame_;
  auto w = std::make_unique<QtWindow>(screen_, spec, parent, mdi);
  // A window of its own called from another (a picker a form calls, a form
  // a list calls) opens over its caller, in the size it last had: the
  // window manager would put it in a corner of the screen, and the place
  // kept for its procedure may be the one it had as a child of the frame.
  const bool overCaller = parent && w->top() && w->top()->isWindow();
  // So does a child of the frame called from another (a document's
  // payments, a preview a list starts), over its caller's place in the frame.
  auto* sub = qobject_cast<QMdiSubWindow*>(w->top());
  const bool calledChild = sub && caller && caller->isVisible();
  std::optional<WindowPosition> kept;
  if (!spec.procedure.empty() && w->top()) kept = AppSettingsStore().fetchPosition(spec.procedure);
  if (kept) {
    QWidget* top = w->top();
    // A saved size never makes the window smaller than its controls need.
    QSize least = top->minimumSizeHint().expandedTo(top->minimumSize());
    top->resize(std::max(kept->width, least.width()), std::max(kept->height, least.height()));
    if (!overCaller && !calledChild) top->move(kept->x, kept->y);
    if (kept->state == WindowState::Maximized) top->setWindowState(top->windowState() | Qt::WindowMaximized);
  } else if (overCaller) {
    w->top()->adjustSize();
  }
  if (sub) placeChild(sub, calledChild ? caller : nullptr, kept.has_value());
  if (overCaller) {
    QWidget* top = w->top();
    // A child of the frame is over its own place in the frame.
    const QRect over = parent->isWindow() ? parent->frameGeometry()
                                          : QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    top->move(over.center() - QPoint(top->width() / 2, top->height() / 2));
  }
  if (spec.kind == WindowKind::Message || spec.kind == WindowKind::FileOpen ||
      spec.kind == WindowKind::FileSave) {
    asking_.insert(spec.id);
    if (waitShown_) QApplication::changeOverrideCursor(Qt::ArrowCursor);
  }
  if (spec.showAfterMs > 0 && !spec.hidden) {
    pendingShow_.insert(spec.id);
    QTimer::singleShot(spec.showAfterMs, gui_, [this, id = spec.id] { showPending(id); });
  } else {
    show(*w, spec);
  }
  windows_[spec.id] = std::move(w);
  if (watcher_) watcher_();
}

void QtBackend::show(QtWindow& w, const WindowSpec& spec) {
  // Restored or placed anew, a window stands where the user can reach it:
  // fitted before it shows, and again with the frame the platform gives it
  // on showing, where it knows it by then.
  const bool placed = spec.kind == WindowKind::Window || spec.kind == WindowKind::Dialog;
  if (placed) keepInside(w.top());
  w.show(spec);
  if (placed) keepInside(w.top());
}

void QtBackend::showPending(int window) {
  if (!pendingShow_.erase(window)) return;
  QtWindow* w = find(window);
  auto spec = screen_.window(window);
  if (w && spec) show(*w, *spec);
}

void QtBackend::changed(const WindowSpec& spec, const Change& c) {
  // Shown or hidden by the program, a waiting window is the program's to show.
  if (c.control == 0 && c.prop == Prop::Hidden) pendingShow_.erase(spec.id);
  if (QtWindow* w = find(spec.id)) w->changed(spec, c);
  if (c.control == 0 && c.prop == Prop::Toolbar && watcher_) watcher_();
}

void QtBackend::closed(int window) {
  if (asking_.erase(window) && asking_.empty() && waitShown_)
    QApplication::changeOverrideCursor(Qt::WaitCursor);
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  QtWindow& w = *it->second;
  // A window closed before it ever showed keeps the place it had.
  const bool seen = !pendingShow_.erase(window);
  if (seen && !w.procedure().empty() && w.top()) {
    AppSettingsStore().updatePosition(w.procedure(), placeOf(w.top()));
  }
  // A window that has the keyboard (a box just answered) hands it to the
  // window it stood over before it goes: gone first, the window manager
  // gives the keyboard back to whichever window had it before (the frame,
  // whose close box asked a changed card), and asking for it afterwards
  // loses to that.
  if (auto over = shownOver_.find(window); over != shownOver_.end()) {
    QtWindow* under = find(over->second);
    QWidget* top = w.top();
    if (under && under->top() && under->top()->isWindow() && under->top()->isVisible() && top &&
        top->isWindow() && top->isActiveWindow()) {
      under->top()->activateWindow();
      reclaim_ = under->top();
      reclaimUntil_ = std::chrono::steady_clock::now() + kReclaimFor;
    }
    shownOver_.erase(over);
  }
  w.dismiss();
  resumeAt_.erase(window);
  // The window may be closed from inside one of its own callbacks (a focus
  // change while its list is refilled): it is deleted once that is over.
  retired_.push_back(std::move(it->second));
  windows_.erase(it);
  if (retired_.size() == 1)
    QMetaObject::invokeMethod(
        gui_, [this] { retired_.clear(); }, Qt::QueuedConnection);
  if (watcher_) watcher_();
}

void QtBackend::takeTyped(int window) {
  if (QtWindow* w = find(window)) w->takeTyped();
}

void QtBackend::blocked(int window, bool blocked) {
  QtWindow* w = find(window);
  if (!w) return;
  auto* sub = qobject_cast<QMdiSubWindow*>(w->top());
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  if (blocked && area && area->currentSubWindow() == sub) {
    // Disabling the controls would hand their focus on along the frame's
    // chain, into another child: the user comes back here when the box is
    // answered.
    QWidget* focus = sub->widget() ? sub->widget()->focusWidget() : nullptr;
    resumeAt_[window] = focus ? focus : sub;
    // The child's frame keeps the focus meanwhile, so no other child is
    // raised over it while its box is open.
    if (focus) sub->setFocus();
  }
  // A window of its own: the box or form shown over it takes the
  // activation; the user comes back here when it is answered, also when
  // the question came from elsewhere (the frame's close asking a changed
  // form) and the frame had the keyboard.
  QWidget* top = w->top();
  if (blocked && !sub && top && top->isVisible()) {
    QWidget* focus = top->focusWidget();
    resumeAt_[window] = focus ? focus : top;
  }
  w->setBlocked(blocked);
  if (blocked) return;
  auto it = resumeAt_.find(window);
  if (it == resumeAt_.end()) return;
  QPointer<QWidget> focus = it->second;
  resumeAt_.erase(it);
  if (!area) {
    // Unless the user has gone to another of the program's windows meanwhile.
    QWidget* active = QApplication::activeWindow();
    if (active && active != frame_ && active->isVisible()) return;
    top->activateWindow();
    top->raise();
    if (focus && focus != top) focus->setFocus();
    return;
  }
  area->setActiveSubWindow(sub);
  if (focus && focus != sub) focus->setFocus();
}

// ---- the user side, through the widgets ----

bool QtBackend::edit(int window, int control, std::string_view typed) {
  QtWindow* w = find(window);
  return w && !screen_.isBlocked(window) && w->edit(control, QString::fromStdString(std::string(typed)));
}

bool QtBackend::press(int window, int control) {
  QtWindow* w = find(window);
  return w && !screen_.isBlocked(window) && w->press(control);
}

bool QtBackend::typeWithoutLeaving(int window, int control, std::string_view typed) {
  QtWindow* w = find(window);
  if (!w || screen_.isBlocked(window)) return false;
  auto* edit = qobject_cast<QLineEdit*>(w->widget(control));
  if (!edit || !edit->isEnabled() || edit->isReadOnly()) return false;
  edit->setFocus();
  edit->selectAll();
  for (QChar ch : QString::fromUtf8(typed.data(), qsizetype(typed.size()))) {
    int code = ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_unknown;
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(edit, &press);
  }
  return true;
}

bool QtBackend::type(int window, int control, std::string_view typed) {
  if (!typeWithoutLeaving(window, control, typed)) return false;
  // Leaving the entry takes what it holds.
  QtWindow* w = find(window);
  return w && w->edit(control, qobject_cast<QLineEdit*>(w->widget(control))->text());
}

bool QtBackend::choose(int window, int control, int index) {
  QtWindow* w = find(window);
  return w && !screen_.isBlocked(window) && w->choose(control, index);
}

bool QtBackend::activate(int window, int control, int row) {
  QtWindow* w = find(window);
  return w && !screen_.isBlocked(window) && w->activate(control, row);
}

bool QtBackend::key(int window, int code, int focus) {
  QtWindow* w = find(window);
  if (!w || screen_.isBlocked(window)) return false;
  if (focus)
    if (QWidget* f = w->widget(focus)) f->setFocus();
  return screen_.key(window, code, focus);
}

bool QtBackend::closeBox(int window) {
  QtWindow* w = find(window);
  if (!w || screen_.isBlocked(window)) return false;
  return screen_.closeBox(window);
}

bool QtBackend::answerFile(int window, std::string_view path) {
  QtWindow* w = find(window);
  return w && w->answerFile(QString::fromStdString(std::string(path)));
}

bool QtBackend::click(int window, int control, int x, int y, int button) {
  QtWindow* w = find(window);
  return w && !screen_.isBlocked(window) && w->click(control, x, y, button);
}

bool QtBackend::hover(int window, int control) {
  QtWindow* w = find(window);
  return w && w->hover(control);
}

bool QtBackend::focus(int window, int control) {
  QtWindow* w = find(window);
  if (!w || screen_.isBlocked(window)) return false;
  if (QWidget* f = w->widget(control)) f->setFocus();
  return screen_.focus(window, control);
}

bool QtBackend::deactivate(int window) {
  QWidget* top = widget(window);
  if (!top || !top->isVisible()) return false;
  // Another window takes the focus, as when the user clicks it.
  if (!elsewhere_) {
    elsewhere_ = std::make_unique<QWidget>();
    elsewhere_->setWindowTitle("elsewhere");
    elsewhere_->resize(40, 40);
  }
  top->window()->activateWindow();
  elsewhere_->show();
  elsewhere_->activateWindow();
  return true;
}

bool QtBackend::resize(int window, int control, int width, int height) {
  QtWindow* w = find(window);
  return w && w->resize(control, width, height);
}

// The screen changes on this thread only, in a call a procedure posted or
// in the widgets' own events: the GUI's loop sleeps until one comes (or the
// time is up) and wakes at once for it, where looking every millisecond
// added up to one to every answer.
bool QtBackend::waitChange(uint64_t since, std::chrono::milliseconds timeout) {
  if (screen_.version() != since) return true;
  QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
  QTimer wake;  // ends the loop's sleep when the time is up
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  while (screen_.version() == since) {
    if (deadline.hasExpired()) return false;
    if (!wake.isActive()) wake.start(std::chrono::milliseconds(deadline.remainingTime() + 1));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace ui

#include "backend.moc"
