// The program's GUI start: work run beside the making of the QApplication
// (fontconfig's configuration) is done before the GUI's first event and never
// sees the environment change under it, and the desktop launcher's startup
// id, which Qt would otherwise take out of the environment meanwhile, still
// ends the launcher's busy feedback once a window is shown. Each start runs
// in a helper process of its own, as a program has one QApplication.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <poll.h>
#include <string>
#include <thread>

#include <QApplication>
#include <QWidget>

#include "platform/ui/qt/application.h"
#include "platform/ui/qt/backend.h"
#include "tests/platform/store/helper_process.h"
#include "tests/support/private_display.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

// Exit codes of the helper.
constexpr int kFine = 0, kNotDoneBeforeTheGui = 10, kEnvironmentChanged = 11, kNoWindow = 12,
              kBesideGuiNotRun = 13, kNotQtsMainThread = 14;

// The helper: a start with work beside it that makes a Qt object (the
// settings file is read so), takes a while and watches the launcher's id in
// the environment; the program's first thread looks whether the work was
// done by the time the GUI ran its first event, and shows a window when
// asked to. The work beside the GUI finds the QApplication made and is done
// when the start returns. Qt still takes the starting thread for its main
// one, which it says when it does not.
TEST(ApplicationHelper, DISABLED_Run) {
  if (Helper::mode().empty()) GTEST_SKIP();
  static std::atomic<bool> done{false}, changed{false}, besideGui{false}, notMain{false};
  static int result = kFine;
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.contains(QLatin1String("main() thread"))) notMain = true;
  });
  int argc = 1;
  char name[] = "application_helper";
  char* argv[] = {name, nullptr};
  ui::ApplicationOptions options;
  options.alongsideStart = [] {
    QObject madeBeside;
    auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < until) {
      if (std::getenv("DESKTOP_STARTUP_ID")) changed = true;
      std::this_thread::sleep_for(1ms);
    }
    done = true;
  };
  options.besideGui = [] {
    std::this_thread::sleep_for(100ms);
    besideGui = QCoreApplication::instance() != nullptr;
  };
  // The first thread's calls to the GUI go as the program's do.
  static QObject* calls = nullptr;
  options.onStart = [](QApplication& app) { calls = ui::newGuiReceiver(&app); };
  int code = ui::runApplication(
      argc, argv,
      [] {
        std::promise<bool> doneFirst;
        ui::postToGui(calls, [&] { doneFirst.set_value(done.load()); });
        if (!doneFirst.get_future().get()) result = kNotDoneBeforeTheGui;
        else if (changed) result = kEnvironmentChanged;
        if (Helper::mode() != "window") return;
        std::promise<bool> shown;
        ui::postToGui(calls, [&] {
          auto* w = new QWidget;
          w->setWindowTitle("Проба");
          w->show();
          shown.set_value(w->isVisible());
        });
        if (!shown.get_future().get() && result == kFine) result = kNoWindow;
        std::this_thread::sleep_for(300ms);
      },
      options);
  if (result == kFine && !besideGui) result = kBesideGuiNotRun;
  if (result == kFine && notMain) result = kNotQtsMainThread;
  std::exit(code != 0 ? code : result);
}

Helper startHelper(const std::string& mode, const ScratchFolder& folder) {
  setenv("DESKTOP_STARTUP_ID", "work-test_TIME42", 1);
  Helper h = Helper::start("ApplicationHelper.DISABLED_Run", mode, folder.path());
  unsetenv("DESKTOP_STARTUP_ID");
  return h;
}

TEST(Application, WorkBesideTheStartIsDoneBeforeTheGuisFirstEventAndSeesNoChange) {
  ScratchFolder folder("application");
  EXPECT_EQ(startHelper("offscreen", folder).wait(), kFine);
}

// What a launcher that shows busy feedback watches: "remove: ID=…" sent to
// the root window in pieces of 20 bytes.
class StartupMessages {
 public:
  explicit StartupMessages(const std::string& display) {
    c_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    begin_ = atom("_NET_STARTUP_INFO_BEGIN");
    more_ = atom("_NET_STARTUP_INFO");
    xcb_flush(c_);
  }
  ~StartupMessages() { xcb_disconnect(c_); }

  // The first whole message within `limit`; empty when none came.
  std::string next(std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    std::string text;
    pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
    while (std::chrono::steady_clock::now() < until && !xcb_connection_has_error(c_)) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
          auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
          if (m->type == begin_) text.clear();
          if (m->type == begin_ || m->type == more_) {
            const char* bytes = reinterpret_cast<const char*>(m->data.data8);
            size_t n = strnlen(bytes, 20);
            text.append(bytes, n);
            if (n < 20) {
              std::free(e);
              return text;
            }
          }
        }
        std::free(e);
      }
      poll(&fd, 1, 50);
    }
    return {};
  }

 private:
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t begin_ = XCB_ATOM_NONE, more_ = XCB_ATOM_NONE;
};

TEST(Application, TheLaunchersStartupIdEndsItsFeedbackOnceAWindowIsShown) {
  PrivateDisplay display;
  if (!display.started()) GTEST_SKIP() << "no Xvfb";
  StartupMessages messages(display.name());
  ScratchFolder folder("application");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  Helper helper = startHelper("window", folder);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  EXPECT_EQ(messages.next(30s), "remove: ID=work-test_TIME42");
  EXPECT_EQ(helper.wait(), kFine);
}

}  // namespace
