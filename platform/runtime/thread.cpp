#include "platform/runtime/thread.h"

#include <limits.h>
#include <malloc.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/runtime/dev_log.h"

namespace {

struct Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Event> events;
};

using Hooks = std::vector<std::function<void()>>;

struct Registry {
  std::mutex mutex;
  std::condition_variable someEnded;
  std::map<int, std::shared_ptr<Queue>> live;
  // Threads whose procedure has ended but whose system thread still frees
  // its per-thread data (thread_local objects, Qt's data of the thread):
  // the process must not tear down what those still use.
  int finishing = 0;
  std::atomic<int> lastNumber{0};
  // Replaced whole, under `mutex`, when a hook is added, so that a thread
  // starting or ending at that moment runs a consistent list without
  // holding the lock.
  std::shared_ptr<const Hooks> startHooks = std::make_shared<Hooks>();
  std::shared_ptr<const Hooks> endHooks = std::make_shared<Hooks>();
  std::function<void(std::string_view)> failed;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives every detached thread
  return *r;
}

thread_local int tlsNumber = 0;
thread_local std::shared_ptr<Queue> tlsQueue;

// A failing hook is reported and passed by, so that the thread still gets
// its number, runs the other hooks and ends cleanly instead of ending the
// process from a detached thread.
template <typename It>
void runHooks(It first, It last, const char* kind) {
  for (; first != last; ++first) {
    try {
      (*first)();
    } catch (const std::exception& e) {
      qCWarning(logRuntime, "work: thread %d: %s hook failed: %s", tlsNumber, kind, e.what());
    } catch (...) {
      qCWarning(logRuntime, "work: thread %d: %s hook failed", tlsNumber, kind);
    }
  }
}

// A new thread's number and queue, live from now on: events posted to it
// wait in its queue until it runs.
std::pair<int, std::shared_ptr<Queue>> enlist() {
  Registry& r = registry();
  int number = ++r.lastNumber;
  auto queue = std::make_shared<Queue>();
  std::lock_guard lock(r.mutex);
  r.live.emplace(number, queue);
  return {number, std::move(queue)};
}

// The calling thread becomes the enlisted one and runs the start hooks.
void attach(int number, std::shared_ptr<Queue> queue) {
  Registry& r = registry();
  std::shared_ptr<const Hooks> hooks;
  {
    std::lock_guard lock(r.mutex);
    hooks = r.startHooks;
  }
  tlsNumber = number;
  tlsQueue = std::move(queue);
  runHooks(hooks->begin(), hooks->end(), "start");
}

int enter() {
  auto [number, queue] = enlist();
  attach(number, std::move(queue));
  return number;
}

pthread_key_t finishKey();

// The last word of a started thread, said once its system thread has freed
// all its per-thread data. Destructors of per-thread keys run in rounds, as
// long as one of them sets a value again; this one sets itself again until
// the round before the last, so that it runs after the data of the thread
// (Qt's among them), whatever order their keys were made in. The last round
// is the sanitizers': theirs free their own state of the thread there, after
// which no instrumented code (this lock, this notice) may run on it.
void systemThreadDone(void* value) {
  auto round = reinterpret_cast<uintptr_t>(value);
  if (round < PTHREAD_DESTRUCTOR_ITERATIONS - 1) {
    pthread_setspecific(finishKey(), reinterpret_cast<void*>(round + 1));
    return;
  }
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    --r.finishing;
  }
  r.someEnded.notify_all();
}

pthread_key_t finishKey() {
  static const pthread_key_t key = [] {
    pthread_key_t k;
    if (pthread_key_create(&k, systemThreadDone) != 0) std::abort();
    return k;
  }();
  return key;
}

// `started`: the thread was started by startThread and ends with this call,
// so it counts as finishing until its system thread is done.
void leave(bool started = false) {
  Registry& r = registry();
  std::shared_ptr<const Hooks> hooks;
  {
    std::lock_guard lock(r.mutex);
    hooks = r.endHooks;
  }
  runHooks(hooks->rbegin(), hooks->rend(), "end");
  if (started && pthread_setspecific(finishKey(), reinterpret_cast<void*>(uintptr_t(1))) != 0)
    started = false;
  {
    std::lock_guard lock(r.mutex);
    r.live.erase(tlsNumber);
    if (started) ++r.finishing;
  }
  // Every end wakes the waiters: one waiting on an adopted thread waits for
  // all threads but its own.
  r.someEnded.notify_all();
  tlsQueue.reset();
  tlsNumber = 0;
}

// The failure hook, on the thread that failed; one that throws itself is
// passed by, as a failing end hook is.
void tellFailure(const std::string& what) {
  std::function<void(std::string_view)> hook;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    hook = r.failed;
  }
  if (!hook) return;
  try {
    hook(what);
  } catch (...) {
    qCWarning(logRuntime, "work: thread %d: the failure could not be told", tlsNumber);
  }
}

std::shared_ptr<Queue> queueOf(int thread) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.live.find(thread);
  return it == r.live.end() ? nullptr : it->second;
}

// A thread started ahead and parked until it is given the next procedure:
// on a busy machine a new thread waits milliseconds before it first runs,
// far longer than the window it opens takes, while a parked one is woken at
// once. Each runs one procedure only, as a thread started for it would, so
// its thread_local objects are new and freed when it ends; the next one is
// started as this one is given its procedure.
struct Standby {
  std::mutex mutex;
  std::condition_variable given;
  std::function<void()> job;
  bool hasJob = false;
  pid_t process = 0;  // a fork's child has no such thread
};

struct StandbySlot {
  std::mutex mutex;
  std::shared_ptr<Standby> spare;
};

StandbySlot& standbySlot() {
  static StandbySlot* slot = new StandbySlot;  // outlives the parked thread
  return *slot;
}

void give(Standby& s, std::function<void()> job) {
  {
    std::lock_guard lock(s.mutex);
    s.job = std::move(job);
    s.hasJob = true;
  }
  s.given.notify_one();
}

std::shared_ptr<Standby> takeSpare() {
  StandbySlot& slot = standbySlot();
  std::lock_guard lock(slot.mutex);
  std::shared_ptr<Standby> s = std::move(slot.spare);
  if (s && s->process != ::getpid()) s.reset();
  return s;
}

void startSpare() {
  StandbySlot& slot = standbySlot();
  {
    std::lock_guard lock(slot.mutex);
    if (slot.spare && slot.spare->process == ::getpid()) return;
  }
  auto s = std::make_shared<Standby>();
  s->process = ::getpid();
  try {
    std::thread([s] {
      std::function<void()> job;
      {
        std::unique_lock lock(s->mutex);
        s->given.wait(lock, [&] { return s->hasJob; });
        job = std::move(s->job);
      }
      if (job) job();
    }).detach();
  } catch (...) {
    return;  // none this time: the next procedure starts a thread of its own
  }
  std::shared_ptr<Standby> surplus;
  {
    std::lock_guard lock(slot.mutex);
    if (slot.spare && slot.spare->process == ::getpid())
      surplus = std::move(s);  // another caller's came first
    else slot.spare = std::move(s);
  }
  if (surplus) give(*surplus, {});
}

// Memory a thread frees stays with its arena for the next use instead of
// going back to the system at once: each give-back flushes the address
// translations of every processor running a thread of the process, and a
// list that builds its view anew at every reload spent more on that than on
// its reads. Up to 16 MB stay free in an arena; blocks from 4 MB up are
// still the system's own, given back when freed.
void keepFreedMemory() {
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
  });
}

}  // namespace

int startThread(Procedure procedure, int /*stack*/) {
  keepFreedMemory();
  // The number is known to the caller before the thread runs, so it is taken
  // here and handed over: the caller (the GUI thread, often) does not wait
  // until a busy machine gets round to running the new thread.
  auto [number, queue] = enlist();
  auto run = [procedure = std::move(procedure), number = number, queue = queue]() mutable {
    attach(number, std::move(queue));
    // Named by number, so that a debugger or profiler tells the procedures apart.
    pthread_setname_np(pthread_self(), ("work-" + std::to_string(number)).c_str());
    std::optional<std::string> failure;
    {
      // The procedure, and all it captured, is freed before the thread
      // counts as ended: whoever waits for the threads at exit may then
      // tear down what those captures would still touch.
      Procedure running = std::move(procedure);
      try {
        running();
      } catch (const std::exception& e) {
        failure = e.what();
      } catch (...) {
        failure = "an unknown exception";
      }
    }
    if (failure) {
      qCWarning(logRuntime, "work: thread %d stopped: %s", tlsNumber, failure->c_str());
      tellFailure(*failure);
    }
    leave(/*started=*/true);
  };
  try {
    if (std::shared_ptr<Standby> spare = takeSpare()) give(*spare, std::move(run));
    else std::thread(std::move(run)).detach();
  } catch (...) {
    // Not started: no longer live.
    Registry& r = registry();
    {
      std::lock_guard lock(r.mutex);
      r.live.erase(number);
    }
    r.someEnded.notify_all();
    throw;
  }
  startSpare();
  return number;
}

int currentThread() { return tlsNumber; }

bool threadAlive(int thread) { return queueOf(thread) != nullptr; }

int liveThreadCount() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return int(r.live.size());
}

bool post(int thread, Event e) {
  auto queue = queueOf(thread);
  if (!queue) return false;
  e.sender = tlsNumber;
  {
    std::lock_guard lock(queue->mutex);
    queue->events.push_back(std::move(e));
  }
  queue->ready.notify_one();
  return true;
}

bool post(int thread, int code, int control) {
  Event e;
  e.code = code;
  e.control = control;
  return post(thread, std::move(e));
}

bool notify(int code, int thread, int64_t param) {
  Event e;
  e.code = event::Notify;
  e.notifyCode = code;
  e.param = param;
  return post(thread, std::move(e));
}

Queue& ownQueue() {
  if (!tlsQueue) throw std::logic_error("waiting for events outside a runtime thread");
  return *tlsQueue;
}

std::optional<Event> waitEvent(std::chrono::milliseconds timeout) {
  Queue& q = ownQueue();
  std::unique_lock lock(q.mutex);
  if (!q.ready.wait_for(lock, timeout, [&] { return !q.events.empty(); })) return std::nullopt;
  Event e = std::move(q.events.front());
  q.events.pop_front();
  return e;
}

Event waitEvent() {
  Queue& q = ownQueue();
  std::unique_lock lock(q.mutex);
  q.ready.wait(lock, [&] { return !q.events.empty(); });
  Event e = std::move(q.events.front());
  q.events.pop_front();
  return e;
}

std::optional<Event> pollEvent() { return waitEvent(std::chrono::milliseconds(0)); }

namespace {

void addHook(std::shared_ptr<const Hooks> Registry::*list, std::function<void()> hook) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto grown = std::make_shared<Hooks>(*(r.*list));
  grown->push_back(std::move(hook));
  r.*list = std::move(grown);
}

}  // namespace

void addThreadStartHook(std::function<void()> hook) { addHook(&Registry::startHooks, std::move(hook)); }

void addThreadEndHook(std::function<void()> hook) { addHook(&Registry::endHooks, std::move(hook)); }

void setProcedureFailureHook(std::function<void(std::string_view)> hook) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.failed = std::move(hook);
}

bool waitForThreads(std::chrono::milliseconds timeout) {
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  // A runtime thread that waits cannot end meanwhile, so it waits for the
  // others only.
  int self = tlsNumber;
  return r.someEnded.wait_for(lock, timeout, [&] {
    return r.finishing == 0 && (r.live.empty() || (r.live.size() == 1 && r.live.begin()->first == self));
  });
}

// A thread that already is a runtime thread keeps its number and queue;
// entering again would orphan its number, which then never counts as ended.
AdoptThread::AdoptThread() : owner_(tlsNumber == 0), number_(owner_ ? enter() : tlsNumber) {}

AdoptThread::~AdoptThread() {
  if (owner_) leave();
}
