#include "platform/ui/qt/session.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

namespace ui {
namespace {

// The self-pipe: the handler only writes one byte, which is all a signal
// handler may safely do; the GUI thread reads it from its event loop.
int pipeEnds[2] = {-1, -1};

void onSignal(int) {
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t n = write(pipeEnds[1], &byte, 1);
  errno = saved;
}

}  // namespace

void watchSessionEnd(std::function<void()> closeDown) {
  if (pipeEnds[0] >= 0) return;
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [closeDown] {
    char bytes[64];
    while (read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    closeDown();
  });
  struct sigaction action = {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &action, nullptr);

  // The session manager asks before the session ends: the program closes
  // down like the frame's close box, and the session goes on.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                   [closeDown](QSessionManager&) { closeDown(); });
}

}  // namespace ui
