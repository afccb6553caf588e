#include "platform/runtime/unchecked_qt.h"

#if defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

UncheckedQtCall::UncheckedQtCall() { __tsan_ignore_thread_begin(); }
UncheckedQtCall::~UncheckedQtCall() { __tsan_ignore_thread_end(); }

namespace {

// ThreadSanitizer fails a thread that ends still ignoring; a key's
// destructor runs before its own end of the thread.
pthread_key_t ignoringKey;
pthread_once_t ignoringKeyMade = PTHREAD_ONCE_INIT;

void endIgnoring(void*) { __tsan_ignore_thread_end(); }

}  // namespace

// Every thread a QThread starts names itself through prctl(PR_SET_NAME) as
// it begins ("Thread (pooled)" of the pool Qt paints with, the X reader
// "QXcbEventQueue", "QDBusConnection"); it runs Qt's code alone, and what it
// shares with the GUI thread it shares under Qt's locks. Our threads are
// named by pthread_setname_np (platform/runtime/thread.cpp) and stay
// checked, as does the main thread. Found before the C library's prctl, as
// the program's own, in every program that uses UncheckedQtCall (the GUI's
// calls, the fonts); ThreadSanitizer's follows.
extern "C" int prctl(int option, ...) {
  va_list args;
  va_start(args, option);
  unsigned long arg[4];
  for (unsigned long& a : arg) a = va_arg(args, unsigned long);
  va_end(args);
  using Prctl = int (*)(int, ...);
  static const Prctl next = reinterpret_cast<Prctl>(dlsym(RTLD_NEXT, "prctl"));
  if (option == PR_SET_NAME && getpid() != pid_t(syscall(SYS_gettid))) {
    pthread_once(&ignoringKeyMade, [] { pthread_key_create(&ignoringKey, endIgnoring); });
    if (!pthread_getspecific(ignoringKey)) {
      __tsan_ignore_thread_begin();
      pthread_setspecific(ignoringKey, &ignoringKey);
    }
  }
  return next(option, arg[0], arg[1], arg[2], arg[3]);
}
#endif
