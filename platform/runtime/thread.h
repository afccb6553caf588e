#pragma once
// Procedure threads and the events between them.
//
// Every procedure runs on a thread of its own started by startThread, which
// gives it a thread number: 1 for the first thread started, then 2, 3 … and
// never one number twice in a process, so a stale number can never reach a
// newer thread. Nothing joins a procedure thread; at exit the process waits,
// bounded, for the live ones and for those still freeing their data
// (waitForThreads). The next procedure's thread is
// started ahead and waits for it, so a busy machine's delay in running a new
// thread is not the window's; it still runs that one procedure only.
//
// Each thread has its own event queue. post() puts an event on another
// thread's queue; a post to a thread that has ended (or never existed) is
// dropped. notify() posts the notification event 522 carrying a code, the
// sending thread and a parameter.
//
// Later layers keep their per-thread objects (record buffers, table objects,
// error state) in thread_local variables and build and free them from the
// start and end hooks registered here, which run on the new thread before and
// after its procedure.

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The runtime's event numbers used across layers; window layers add their own.
namespace event {
constexpr int Accepted = 1;
constexpr int NewSelection = 2;
constexpr int Selected = 257;
constexpr int CloseWindow = 513;
constexpr int CloseDown = 514;
constexpr int OpenWindow = 515;
constexpr int Notify = 522;
constexpr int Timer = 523;
constexpr int User = 1024;  // first number free for the program's own posts
}  // namespace event

struct Event {
  int code = 0;        // event number
  int control = 0;     // the control the event concerns; 0 for window events
  int sender = 0;      // thread that posted it (0: the GUI thread)
  int notifyCode = 0;  // Notify: the code given to notify()
  int64_t param = 0;   // Notify: the parameter given to notify()
  std::string value;   // a control's new value, for its use variable
  std::any data;       // anything else the posting layer needs to carry
};

// What runs on a thread. A caller hands its procedure what it asks for by
// capturing it, by value: the caller may be gone before the thread runs.
using Procedure = std::function<void()>;

// The stack the program's procedures ask for.
inline constexpr int kProcedureStack = 25000;

// Starts `procedure` on a new thread and returns its number. The stack size
// of the runtime is accepted for fidelity; every thread gets the system's
// default stack, which is larger than any size the program asks for.
int startThread(Procedure procedure, int stack = 0);

// The calling thread's number; 0 on a thread not started by startThread
// (the GUI thread, a test's main thread outside an AdoptThread scope).
int currentThread();
bool threadAlive(int thread);
int liveThreadCount();

// Puts an event on a thread's queue; false (and nothing happens) when that
// thread has ended. The sender is filled in from the calling thread.
bool post(int thread, Event e);
// post(thread, {code, …}) shorthand.
bool post(int thread, int code, int control = 0);
// Posts event::Notify with notifyCode = code, the calling thread as sender
// and `param` to `thread`.
bool notify(int code, int thread, int64_t param = 0);

// Takes the next event of the calling thread's queue, waiting for one.
Event waitEvent();
// The same, giving up after `timeout` (std::nullopt then).
std::optional<Event> waitEvent(std::chrono::milliseconds timeout);
// The next event if one is queued, without waiting.
std::optional<Event> pollEvent();

// Hooks run on every runtime thread: start hooks in registration order right
// after the thread gets its number, end hooks in reverse order after its
// procedure returned. Register them at start-up, before the first thread; a
// hook registered later applies to threads that start or end afterwards. A
// hook that throws is reported in the developer's log and the others still
// run.
void addThreadStartHook(std::function<void()> hook);
void addThreadEndHook(std::function<void()> hook);

// A procedure that ends on an exception (a fault of the program) ends its
// thread, which writes the exception to the developer's log and then calls
// this hook, once the procedure's objects are undone (its transactions rolled back,
// its windows closed) and before the thread counts as ended: the window
// layer tells the user there. `what` is the exception's own text.
void setProcedureFailureHook(std::function<void(std::string_view what)> hook);

// Waits until no runtime thread is alive or `timeout` has passed; true when
// all have ended. Called on a runtime thread, it waits for all but that one.
// A started thread has ended here only once its system thread has freed its
// thread_local objects and the libraries' data of the thread (Qt's among
// them), which it does after it no longer counts as alive: the process may
// then tear down what those still use.
bool waitForThreads(std::chrono::milliseconds timeout);

// Makes the calling OS thread a runtime thread for the scope's lifetime:
// it gets a number and a queue and runs the hooks. Used where the program's
// code must run on a thread it did not start (tests, the process's own
// main routine). On a thread that already is a runtime thread it changes
// nothing and keeps that thread's number.
class AdoptThread {
 public:
  AdoptThread();
  ~AdoptThread();
  AdoptThread(const AdoptThread&) = delete;
  AdoptThread& operator=(const AdoptThread&) = delete;
  int number() const { return number_; }

 private:
  bool owner_;  // this scope made the thread a runtime thread
  int number_;
};
