// The frame on Qt widgets: a main window whose menu actions, hot keys and
// toolbar buttons reach the frame's thread, child windows in its MDI area,
// the standard buttons forwarded to the active child's thread, the close box.
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "platform/runtime/settings_store.h"
#include "platform/ui/frame_driver.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/qt/frame.h"
#include "platform/ui/qt/image.h"
#include "platform/ui/qt/session.h"
#include "platform/ui/window_controller.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/platform/store/helper_process.h"
#include "tests/support/private_display.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/shown_frame.h"

using namespace ui;

namespace {

enum { kOpen = 10, kToolbar = 11, kInsert = 3001 };

class QtFrame : public QtUi {
 protected:
  // A frame saves its place and its child windows theirs: each test starts
  // from an empty store.
  QtFrame() : frame(std::make_unique<QtFrameBackend>(*backend)), frameDriver(*frame, *backend) {
    AppSettingsStore().deleteKey("");
    setFrameBackend(frame.get());
  }
  ~QtFrame() override {
    if (frameThread && frameDriver.isOpen()) {
      post(frameThread, event::CloseDown);
      frameDriver.waitClosed();
    }
    ended(frameThread);
    setFrameBackend(nullptr);
    frame.reset();
    deleteLeftWidgets();
  }

  void startFrame() {
    frameThread = startThread([this] {
      FrameWindow f("Рамка Qt", {.procedure = "QtFrameTest"});
      f.menu("&Файл").items = {
          {.id = kOpen, .text = "&Открыть", .key = key::F6},
          {.kind = MenuEntry::Kind::Check, .id = kToolbar, .text = "Кнопки в меню", .checked = true},
      };
      f.menu("&Окно").items = {{.kind = MenuEntry::Kind::WindowList}};
      f.tool({.id = kInsert, .tip = "Добавление новой записи", .icon = "insert", .forwarded = true});
      for (int c : {kOpen, kInsert})
        f.onCommand(c, [this](const Event& e) {
          std::lock_guard lock(mutex);
          received.push_back({e.control, int(e.param)});
        });
      f.onCommand(kToolbar, [&](const Event&) {
        bool shown = !f.checked(kToolbar);
        f.check(kToolbar, shown);
        f.setToolbarShown(shown);
      });
      f.run();
    });
    frameDriver.waitFrame();
    ASSERT_TRUE(driver.waitUntil([&] { return frame->window() != nullptr; }));
  }

  std::vector<std::pair<int, int>> commands() {
    std::lock_guard lock(mutex);
    return received;
  }

  std::unique_ptr<QtFrameBackend> frame;
  FrameDriver frameDriver;
  int frameThread = 0;
  std::mutex mutex;
  std::vector<std::pair<int, int>> received;
};

TEST_F(QtFrame, MenuBarToolbarAndMdiAreaOfTheDeclaration) {
  startFrame();
  QMainWindow* w = frame->window();
  EXPECT_EQ(w->windowTitle(), "Рамка Qt");
  ASSERT_EQ(w->menuBar()->actions().size(), 2);
  EXPECT_EQ(w->menuBar()->actions()[0]->text(), "&Файл");
  EXPECT_NE(qobject_cast<QMdiArea*>(w->centralWidget()), nullptr);
  EXPECT_TRUE(w->findChild<QToolBar*>()->isVisible());
}

TEST_F(QtFrame, ActionsAndHotKeysReachTheFramesThread) {
  startFrame();
  frameDriver.choose("Открыть");
  frameDriver.key(key::F6);
  ASSERT_TRUE(driver.waitUntil([&] { return commands().size() == 2; }));
  EXPECT_EQ(commands()[0].first, kOpen);
  EXPECT_EQ(commands()[1].first, kOpen);
}

TEST_F(QtFrame, F10TakesTheKeyboardToTheMenuBar) {
  startFrame();
  QMenuBar* bar = frame->window()->menuBar();
  QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
  QApplication::sendEvent(frame->window(), &f10);
  EXPECT_EQ(bar->activeAction(), bar->actions()[0]);
}

TEST_F(QtFrame, CheckItemCollapsesTheToolbar) {
  startFrame();
  QToolBar* toolbar = frame->window()->findChild<QToolBar*>();
  frameDriver.choose("Кнопки в меню");
  ASSERT_TRUE(driver.waitUntil([&] { return !toolbar->isVisible(); }));
  EXPECT_FALSE(frameDriver.item("Кнопки в меню").checked);
  EXPECT_THROW(frameDriver.press("Добавление новой записи"), DriverError);
  frameDriver.choose("Кнопки в меню");
  ASSERT_TRUE(driver.waitUntil([&] { return toolbar->isVisible(); }));
}

// The Insert button is enabled while the active child offers it, and a
// press reaches that child's thread.
TEST_F(QtFrame, ChildWindowsOpenInsideAndTheInsertButtonFollowsTheActiveOne) {
  startFrame();
  auto startChild = [](std::string title, std::vector<int> offered) {
    return startThread([title, offered] {
      WindowController w(title, {.procedure = "QtFrameChild"});
      w.setToolbar(offered);
      w.button("Закрыть");
      w.run();
    });
  };
  auto subOf = [&](int win) {
    EXPECT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    return qobject_cast<QMdiSubWindow*>(backend->widget(win));
  };
  QToolButton* insert = nullptr;
  for (auto* b : frame->window()->findChildren<QToolButton*>())
    if (b->toolTip() == "Добавление новой записи") insert = b;
  ASSERT_NE(insert, nullptr);
  EXPECT_FALSE(insert->isEnabled());  // no child window yet

  int list = startChild("Список", {kInsert});
  auto* listSub = subOf(driver.waitWindow("Список"));
  ASSERT_NE(listSub, nullptr);
  EXPECT_EQ(listSub->mdiArea(), frame->window()->centralWidget());
  startChild("Справка", {});
  auto* helpSub = subOf(driver.waitWindow("Справка"));
  ASSERT_NE(helpSub, nullptr);
  helpSub->mdiArea()->setActiveSubWindow(helpSub);
  ASSERT_TRUE(driver.waitUntil([&] { return !insert->isEnabled(); }));
  EXPECT_THROW(frameDriver.press("Добавление новой записи"), DriverError);
  listSub->mdiArea()->setActiveSubWindow(listSub);
  ASSERT_TRUE(driver.waitUntil([&] { return insert->isEnabled(); }));
  frameDriver.press("Добавление новой записи");
  ASSERT_TRUE(driver.waitUntil([&] { return commands().size() == 1; }));
  EXPECT_EQ(commands()[0], std::make_pair(int(kInsert), list));
}

// What waits for the frame to be on screen (the greeting, whose building
// would hold the frame's first drawing back) hears of it once the frame's
// window was first drawn, not as soon as it was asked to show.
TEST_F(QtFrame, ShownOnceTheFrameWasFirstDrawn) {
  struct PaintWatch : QObject {
    std::atomic<bool> painted{false};
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Paint && o->isWidgetType() &&
          qobject_cast<QMainWindow*>(static_cast<QWidget*>(o)->window()))
        painted = true;
      return false;
    }
  } watch;
  qApp->installEventFilter(&watch);
  std::atomic<int> shown{0};
  std::atomic<bool> drawnBefore{false};
  frameThread = startShownFrame(
      "Рамка Qt", "QtFrameTest", kOpen,
      [&] {
        if (shown++ == 0) drawnBefore = watch.painted.load();
      },
      [this](const Event& e) {
        std::lock_guard lock(mutex);
        received.push_back({e.control, 0});
      });
  frameDriver.waitFrame();
  ASSERT_TRUE(driver.waitUntil([&] { return shown > 0; }));
  EXPECT_TRUE(drawnBefore);
  // The frame drawn again (a command's answer comes after) tells nothing more.
  frame->window()->repaint();
  frameDriver.choose("Открыть");
  ASSERT_TRUE(driver.waitUntil([&] { return commands().size() == 1; }));
  qApp->removeEventFilter(&watch);
  EXPECT_EQ(shown, 1);
}

// A list that a form of its own calls (the goods a document form picks)
// stands over that form: a child of the frame would open behind it.
TEST_F(QtFrame, AListCalledFromADialogStandsOverIt) {
  startFrame();
  int thread = startThread([] {
    WindowController list("Документы", {.procedure = "QtFrameChild"});
    auto& open = list.button("Форма");
    list.onAccepted(open, [] {
      WindowController form("Документ", {.dialog = true});
      auto& pick = form.button("Выписать");
      form.onAccepted(pick, [] {
        WindowController goods("Выписка товаров", {.procedure = "QtFrameChild"});
        goods.button("Закрыть");
        goods.run();
      });
      form.run();
    });
    list.run();
  });
  int list = driver.waitWindow("Документы");
  driver.press(list, "Форма");
  int form = driver.waitWindow("Документ");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(form) != nullptr; }));
  driver.press(form, "Выписать");
  int goods = driver.waitWindow("Выписка товаров");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(goods) != nullptr; }));
  QWidget* top = backend->widget(goods);
  EXPECT_EQ(qobject_cast<QMdiSubWindow*>(top), nullptr) << "not inside the frame";
  EXPECT_TRUE(top->isWindow());
  EXPECT_EQ(top->parentWidget(), backend->widget(form));
  EXPECT_TRUE(top->isVisible());
  driver.closeBox(goods);
  driver.waitClosed(goods);
  driver.closeBox(form);
  driver.waitClosed(form);
  driver.closeBox(list);
  ASSERT_TRUE(ended(thread));
}

// A message box of a child window gives the focus back to that child when
// it is answered, not to another child of the frame.
TEST_F(QtFrame, AnAnsweredMessageBoxLeavesItsOwnChildActive) {
  startFrame();
  auto startChild = [](std::string title) {
    return startThread([title] {
      std::string text;
      WindowController w(title, {.procedure = "QtFrameChild"});
      w.entry(&text, "s20", {.name = "?FIELD"});
      auto& ask = w.button("Спросить");
      w.onAccepted(ask, [] {
        message(" Сохранить изменения ?", "Вопрос", MessageIcon::Question, button::Yes | button::No);
      });
      w.run();
    });
  };
  auto subOf = [&](int win) {
    EXPECT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    return qobject_cast<QMdiSubWindow*>(backend->widget(win));
  };
  std::vector<int> wins;
  std::vector<QMdiSubWindow*> subs;
  for (const char* title : {"Первый", "Второй", "Третий"}) {
    startChild(title);
    wins.push_back(driver.waitWindow(title));
    subs.push_back(subOf(wins.back()));
    ASSERT_NE(subs.back(), nullptr);
  }
  QMdiArea* mdi = subs[0]->mdiArea();
  for (int chosen : {1, 0, 2, 1}) {
    mdi->setActiveSubWindow(subs[size_t(chosen)]);
    ASSERT_TRUE(driver.waitUntil([&] { return mdi->activeSubWindow() == subs[size_t(chosen)]; }));
    // The user is typing in the child when it asks.
    driver.focus(wins[size_t(chosen)], "?FIELD");
    driver.press(wins[size_t(chosen)], "Спросить");
    int box = driver.waitMessage("Вопрос");
    driver.answer(box, button::No);
    driver.waitClosed(box);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(mdi->activeSubWindow(), subs[size_t(chosen)]) << "child " << chosen;
    EXPECT_EQ(subs[size_t(chosen)]->widget()->focusWidget(),
              backend->widget(wins[size_t(chosen)])->findChild<QLineEdit*>())
        << "child " << chosen;
  }
}

// A child that closes hands the frame back to the child the user was in
// before it, not to the next one opened.
TEST_F(QtFrame, AClosedChildLeavesTheOneActiveBeforeIt) {
  startFrame();
  std::vector<int> wins;
  std::vector<QMdiSubWindow*> subs;
  for (const char* title : {"Первый", "Второй", "Третий"}) {
    startThread([title] {
      WindowController w(title, {.procedure = "QtFrameChild"});
      auto& close = w.button("Закрыть");
      w.onAccepted(close, [&] { w.close(); });
      w.run();
    });
    wins.push_back(driver.waitWindow(title));
    ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(wins.back()) != nullptr; }));
    subs.push_back(qobject_cast<QMdiSubWindow*>(backend->widget(wins.back())));
  }
  QMdiArea* mdi = subs[0]->mdiArea();
  for (int chosen : {2, 0, 1}) {
    mdi->setActiveSubWindow(subs[size_t(chosen)]);
    ASSERT_TRUE(driver.waitUntil([&] { return mdi->activeSubWindow() == subs[size_t(chosen)]; }));
  }
  driver.press(wins[1], "Закрыть");
  driver.waitClosed(wins[1]);
  ASSERT_TRUE(driver.waitUntil([&] { return mdi->activeSubWindow() != nullptr; }));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(mdi->activeSubWindow(), subs[0]);
}

TEST_F(QtFrame, CloseBoxClosesTheFrameWithItsChildren) {
  startFrame();
  int child = startThread([] {
    WindowController w("Документ");
    w.run();
  });
  driver.waitWindow("Документ");
  frameDriver.closeBox();
  frameDriver.waitClosed();
  EXPECT_TRUE(ended(child));
  EXPECT_TRUE(ended(frameThread));
  EXPECT_TRUE(driver.waitUntil([&] { return frame->window() == nullptr; }));
}

// A termination signal reaches the program as a call on the GUI thread, out
// of the signal handler, once per signal.
TEST_F(QtUi, TerminationSignalsBecomeCallsOnTheGuiThread) {
  static std::atomic<int> calls{0};
  static std::atomic<bool> onGui{false};
  // The watch is made once per process: a run repeated in the same process
  // puts back the handlers the first run took away at its end.
  constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
  static struct sigaction watching[3];
  static bool watched = false;
  if (watched)
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &watching[i], nullptr);
  calls = 0;
  onGui = false;
  watchSessionEnd([] {
    onGui = currentThread() == 0;
    ++calls;
  });
  std::raise(SIGTERM);
  ASSERT_TRUE(driver.waitUntil([] { return calls == 1; }));
  EXPECT_TRUE(onGui);
  std::raise(SIGHUP);
  ASSERT_TRUE(driver.waitUntil([] { return calls == 2; }));
  // The test program ends on these signals again.
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &byDefault, &watching[i]);
  watched = true;
}

}  // namespace

namespace {

// A child window whose saved place lies outside the frame's client area, or
// is larger than it, opens wholly inside it.
TEST_F(QtFrame, AChildWindowOpensInsideTheClientAreaWhateverWasSaved) {
  startFrame();
  frame->window()->resize(900, 700);
  AppSettingsStore().updatePosition("QtFramePlaced", {.x = 5000, .y = 3000, .width = 2000, .height = 200});
  int t = startThread([] {
    WindowController w("Далеко", {.procedure = "QtFramePlaced"});
    w.button("Закрыть");
    w.run();
  });
  int win = driver.waitWindow("Далеко");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  auto* sub = qobject_cast<QMdiSubWindow*>(backend->widget(win));
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->mdiArea()->viewport()->rect().contains(sub->geometry()));
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

// A window a list inside the frame calls as a child of the frame (a
// document's payments, a preview) opens over that list, wholly inside the
// frame, whatever place it kept; windows opened one after another, each
// where its procedure was last (the receipts and the issues share theirs),
// cascade rather than hide each other.
TEST_F(QtFrame, ACalledChildOpensOverItsCallerAndNewChildrenCascade) {
  startFrame();
  frame->window()->resize(1000, 760);
  AppSettingsStore().updatePosition("QtFrameList", {.x = 40, .y = 30, .width = 520, .height = 300});
  AppSettingsStore().updatePosition("QtFrameCalled", {.x = 700, .y = 520, .width = 300, .height = 200});
  auto startList = [](std::string title) {
    return startThread([title] {
      WindowController list(title, {.procedure = "QtFrameList"});
      auto& call = list.button("Оплата");
      list.onAccepted(call, [] {
        WindowController called("Оплата документа", {.procedure = "QtFrameCalled"});
        called.button("Закрыть");
        called.run();
      });
      list.run();
    });
  };
  auto subOf = [&](int win) {
    EXPECT_TRUE(driver.waitUntil([&] { return backend->widget(win) && backend->widget(win)->isVisible(); }));
    return qobject_cast<QMdiSubWindow*>(backend->widget(win));
  };
  startList("Расход");
  int issues = driver.waitWindow("Расход");
  QMdiSubWindow* first = subOf(issues);
  startList("Приход");
  QMdiSubWindow* second = subOf(driver.waitWindow("Приход"));
  ASSERT_TRUE(first && second);
  QMdiArea* mdi = first->mdiArea();
  const QRect area = mdi->viewport()->rect();
  EXPECT_EQ(first->pos(), QPoint(40, 30));
  EXPECT_GT(second->x(), first->x());
  EXPECT_GT(second->y(), first->y());
  EXPECT_LT((second->pos() - first->pos()).manhattanLength(), 100);
  EXPECT_TRUE(area.contains(second->geometry()));

  mdi->setActiveSubWindow(first);
  driver.press(issues, "Оплата");
  QMdiSubWindow* called = subOf(driver.waitWindow("Оплата документа"));
  ASSERT_NE(called, nullptr);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(area.contains(called->geometry()));
  EXPECT_LT((called->geometry().center() - first->geometry().center()).manhattanLength(), 40)
      << called->x() << "," << called->y();
  EXPECT_EQ(called->size(), QSize(300, 200));
}

// A page drawn at its own size in a window a list calls (the first preview)
// opens whole across as far as the frame has room, its scroll bar beside
// it, where the window kept the size its controls asked before the page
// came and cut it; a frame too narrow for the page gives it all its width.
// The page comes with the window's declaration or after it opened.
TEST_F(QtFrame, AWindowOpensWideEnoughForItsFirstPicture) {
  startFrame();
  struct Case {
    int frameWidth;
    bool drawnOnOpen;
  };
  for (const Case& c : {Case{1300, false}, Case{1300, true}, Case{700, true}}) {
    SCOPED_TRACE(testing::Message() << c.frameWidth << (c.drawnOnOpen ? " on open" : " declared"));
    AppSettingsStore().deleteKey("");
    frame->window()->resize(c.frameWidth, 900);
    const int list = startThread([&c] {
      WindowController w("Товары", {.procedure = "QtFrameList"});
      auto& preview = w.button("Просмотр");
      w.onAccepted(preview, [&c] {
        WindowController called("Просмотр", {.procedure = "QtFramePreview"});
        auto& view = called.image({}, {.name = "?PAGEVIEW"});
        auto draw = [&view] {
          view.setFit(ImageFit::Natural);
          view.setBitmap(
              {.width = 900, .height = 1300, .pixels = std::vector<uint32_t>(900 * 1300, 0xffffffff)});
        };
        if (c.drawnOnOpen) called.onOpen(draw);
        else draw();
        called.run();
      });
      w.run();
    });
    driver.press(driver.waitWindow("Товары"), "Просмотр");
    const int called = driver.waitWindow("Просмотр");
    ImageView* view = nullptr;
    ASSERT_TRUE(driver.waitUntil([&] {
      view = backend->widget(called) ? backend->widget(called)->findChild<ImageView*>() : nullptr;
      return view && view->isVisible() && view->picture().width() == 900;
    }));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    auto* sub = qobject_cast<QMdiSubWindow*>(backend->widget(called));
    ASSERT_NE(sub, nullptr);
    const QRect area = sub->mdiArea()->viewport()->rect();
    EXPECT_TRUE(area.contains(sub->geometry()));
    const int room = view->viewport()->width();
    if (c.frameWidth > 1000) EXPECT_GE(room, 900) << "the page cut at " << room;
    else EXPECT_EQ(sub->width(), area.width());
    post(list, event::CloseDown);
    driver.waitClosed(called);
  }
}

// What the user's click on the frame does: a press of the mouse (through
// the X server's test extension, as xdotool makes it) on a spot of the
// frame's child area no window covers, which the window manager answers by
// giving the frame the keyboard. (A request for the activation sent to the
// window manager is at times left unanswered by it.)
void userClicks(QMainWindow* main) {
  auto* mdi = qobject_cast<QMdiArea*>(main->centralWidget());
  if (!mdi) return;
  const QPoint at = mdi->viewport()->mapToGlobal(mdi->viewport()->rect().bottomRight() - QPoint(8, 8));
  const std::string x = std::to_string(at.x()), y = std::to_string(at.y());
  char* argv[] = {const_cast<char*>("xdotool"),
                  const_cast<char*>("mousemove"),
                  const_cast<char*>(x.c_str()),
                  const_cast<char*>(y.c_str()),
                  const_cast<char*>("click"),
                  const_cast<char*>("1"),
                  nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
}

// Where no window manager hands the keyboard over, the frame takes it
// itself once shown, so that its keys work (a helper process on a display
// of its own, as below).
TEST_F(QtFrame, DISABLED_TakesTheKeyboardWithoutAWindowManager) {
  if (Helper::mode() != "no-manager") GTEST_SKIP();
  startFrame();
  EXPECT_TRUE(driver.waitUntil([&] { return frame->window()->isActiveWindow(); }));
}

// The frame's close box with lists open and a changed card: the lists
// close, the card asks whether its changes may go, and once the user says
// "Нет" the card has the keyboard again, so that what he types goes on into
// it. The window manager gives the keyboard back to the window that had it
// before the box (the frame, whose close box was pressed) as the box goes:
// so this runs on a display of its own with a window manager, in a helper
// process of its own (a process has one QApplication, here on xcb).
TEST_F(QtFrame, DISABLED_RefusedCloseBoxOnADisplay) {
  if (Helper::mode() != "close-box") GTEST_SKIP();
  startFrame();
  QMainWindow* main = frame->window();
  for (const char* title : {"Расход", "Приход"}) {
    startThread([title] {
      WindowController w(title, {.procedure = "QtFrameChild"});
      w.button("Закрыть");
      w.run();
    });
    driver.waitWindow(title);
  }
  std::atomic<bool> dropChanges = false;
  startThread([&] {
    WindowController list("Контрагенты", {.procedure = "QtFrameChild"});
    auto& add = list.button("Добавить");
    list.onAccepted(add, [&] {
      std::string name;
      WindowController card("Карточка", {.dialog = true});
      card.entry(&name, "s20", {.name = "?NAME"});
      card.onCloseRequest([&] {
        return dropChanges ||
               message("Вы уверены что желаете отменить?", "Изменения будут потеряны!", MessageIcon::Question,
                       button::Yes | button::No, button::No) == button::Yes;
      });
      card.run();
    });
    list.run();
  });
  driver.press(driver.waitWindow("Контрагенты"), "Добавить");
  const int card = driver.waitWindow("Карточка");
  ASSERT_TRUE(
      driver.waitUntil([&] { return backend->widget(card) && backend->widget(card)->isActiveWindow(); }));
  QWidget* cardTop = backend->widget(card);
  // Whether the window manager's hand-over comes first is a race: the
  // user tries a few times. The card gives up its changes at the end, also
  // after a failure, so that the frame closes.
  auto refuse = [&] {
    for (int round = 1; round <= 5; ++round) {
      SCOPED_TRACE(round);
      // The close box: a click makes the frame active, and it asks to close.
      for (int i = 0; i < 5 && !main->isActiveWindow(); ++i) {
        userClicks(main);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (!main->isActiveWindow() && std::chrono::steady_clock::now() < until)
          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      }
      ASSERT_TRUE(main->isActiveWindow());
      main->close();
      const int box = driver.waitMessage("Изменения будут потеряны!");
      ASSERT_TRUE(
          driver.waitUntil([&] { return backend->widget(box) && backend->widget(box)->isActiveWindow(); }));
      ASSERT_TRUE(driver.waitUntil([] {
        int lists = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
          for (auto* sub : w->findChildren<QMdiSubWindow*>())
            if (sub->isVisible()) ++lists;
        return lists == 1;
      })) << "the other lists closed";
      driver.answer(box, button::No);
      driver.waitClosed(box);
      // The card has the keyboard, and keeps it once the window manager is done.
      const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
      while (std::chrono::steady_clock::now() < settled)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      ASSERT_TRUE(cardTop->isActiveWindow())
          << "active: "
          << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                           : "none");
      EXPECT_TRUE(QApplication::focusWidget() && cardTop->isAncestorOf(QApplication::focusWidget()));
    }
  };
  refuse();
  dropChanges = true;
  post(frameThread, event::CloseDown);
  frameDriver.waitClosed();
}

// A window manager on the display, until the scope ends.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display) {
    std::vector<std::string> env = {"DISPLAY=" + display};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>("openbox"), nullptr};
    if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv, envp.data()) != 0) pid_ = 0;
    // It is there once the root window names it.
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 24, "_NET_SUPPORTING_WM_CHECK"), nullptr);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (pid_ && atom && !ready_ && std::chrono::steady_clock::now() < until) {
      auto* r =
          xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
      ready_ = r && xcb_get_property_value_length(r) > 0;
      std::free(r);
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::free(atom);
    xcb_disconnect(c);
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = 0;
  bool ready_ = false;
};

TEST(QtFrameOnADisplay, TheFrameTakesTheKeyboardWhereNoWindowManagerRuns) {
  PrivateDisplay display;
  if (!display.started()) GTEST_SKIP() << "no Xvfb";
  ScratchFolder folder("no-manager");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  Helper helper =
      Helper::start("QtFrame.DISABLED_TakesTheKeyboardWithoutAWindowManager", "no-manager", folder.path());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_EQ(helper.wait(), 0);
}

TEST(QtFrameOnADisplay, ACloseBoxRefusedByAChangedCardLeavesItTheKeyboard) {
  PrivateDisplay display;
  if (!display.started()) GTEST_SKIP() << "no Xvfb";
  WindowManager manager(display.name());
  ASSERT_TRUE(manager.ready()) << "openbox";
  ScratchFolder folder("close-box");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  Helper helper = Helper::start("QtFrame.DISABLED_RefusedCloseBoxOnADisplay", "close-box", folder.path());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_EQ(helper.wait(), 0);
}

}  // namespace

namespace {

// A frame built ahead (FrameWindow::prepare) while its thread still gets
// ready: run() shows those very widgets with the states set meanwhile, or
// builds anew when the declaration itself changed; one never shown keeps
// nothing in the settings.
class FrameBuiltAhead : public QtFrame {
 protected:
  // The frame's thread declares and prepares, then waits for `go` before it
  // runs `meanwhile` and opens the frame.
  void startPrepared(std::function<void(FrameWindow&)> meanwhile, bool open = true) {
    frameThread = startThread([this, meanwhile, open] {
      FrameWindow f("Рамка заранее", {.procedure = "QtFrameAhead"});
      f.menu("&Файл").items = {
          {.id = kOpen, .text = "&Открыть", .key = key::F6},
          {.kind = MenuEntry::Kind::Check, .id = kToolbar, .text = "Кнопки в меню", .checked = true},
      };
      f.tool({.id = kInsert, .tip = "Добавление новой записи", .icon = "insert"});
      f.prepare();
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      meanwhile(f);
      if (open) f.run();
    });
  }

  // The hidden main window the GUI built ahead.
  QMainWindow* builtAhead() {
    QMainWindow* found = nullptr;
    driver.waitUntil([&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMainWindow*>(w); m && m->windowTitle() == "Рамка заранее") found = m;
      return found != nullptr;
    });
    return found;
  }

  std::atomic<bool> go = false;
};

TEST_F(FrameBuiltAhead, ShowsItsWidgetsWithTheStatesSetMeanwhile) {
  startPrepared([](FrameWindow& f) {
    f.setTitle("Рамка заранее -> (Предприятие)");
    f.disable(kOpen);
    f.check(kToolbar, false);
    f.setToolbarShown(false);
    f.setFlat(kInsert, false);
  });
  QMainWindow* ahead = builtAhead();
  ASSERT_NE(ahead, nullptr);
  EXPECT_FALSE(ahead->isVisible());
  go = true;
  frameDriver.waitFrame();
  ASSERT_TRUE(driver.waitUntil([&] { return frame->window() != nullptr; }));
  QMainWindow* w = frame->window();
  EXPECT_EQ(w, ahead);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Рамка заранее -> (Предприятие)");
  QMenu* file = w->menuBar()->actions()[0]->menu();
  EXPECT_FALSE(file->actions()[0]->isEnabled());
  EXPECT_FALSE(file->actions()[1]->isChecked());
  EXPECT_FALSE(w->findChild<QToolBar*>()->isVisible());
  for (QToolButton* b : w->findChildren<QToolButton*>())
    if (b->toolTip() == "Добавление новой записи") {
      EXPECT_FALSE(b->autoRaise());
    }
}

TEST_F(FrameBuiltAhead, DeclaredOtherwiseSinceIsBuiltAnew) {
  startPrepared([](FrameWindow& f) { f.menu("&Окно").items = {{.kind = MenuEntry::Kind::WindowList}}; });
  QMainWindow* ahead = builtAhead();
  go = true;
  frameDriver.waitFrame();
  ASSERT_TRUE(driver.waitUntil([&] { return frame->window() != nullptr; }));
  QMainWindow* w = frame->window();
  EXPECT_NE(w, ahead);
  ASSERT_EQ(w->menuBar()->actions().size(), 2);
  EXPECT_EQ(w->menuBar()->actions()[1]->text(), "&Окно");
}

TEST_F(FrameBuiltAhead, NeverShownKeepsNoPosition) {
  startPrepared([](FrameWindow&) {}, false);
  ASSERT_NE(builtAhead(), nullptr);
  go = true;
  ASSERT_TRUE(ended(frameThread));
  frameThread = 0;
  setFrameBackend(nullptr);
  frame.reset();
  deleteLeftWidgets();
  EXPECT_FALSE(AppSettingsStore().fetchPosition("QtFrameAhead"));
}

}  // namespace
