#pragma once
// Debian's Qt is not built for ThreadSanitizer: its locks (QMutex's futex)
// are invisible to it, so Qt's own data handed between threads under them
// reads as a race. Rather than suppress every copy and free Qt makes, which
// would hide a buffer of ours that Qt copies as well (tests/tsan.supp), the
// ThreadSanitizer build (scripts/sanitize tsan) leaves unrecorded only what
// is Qt's alone: what a thread of ours does inside a call that Qt (and
// fontconfig under it) makes thread-safe with such locks, and everything
// the threads Qt starts itself do (unchecked_qt.cpp). Any other build
// compiles none of it.

// While it lives, this thread's accesses are not recorded.
class UncheckedQtCall {
 public:
#if defined(__SANITIZE_THREAD__)
  UncheckedQtCall();
  ~UncheckedQtCall();
#else
  UncheckedQtCall() {}  // not trivial: a scope's guard, never "unused"
  ~UncheckedQtCall() {}
#endif
  UncheckedQtCall(const UncheckedQtCall&) = delete;
  UncheckedQtCall& operator=(const UncheckedQtCall&) = delete;
};
