#include "platform/runtime/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Generous bound for things that must happen; a slow machine never hits it.
constexpr auto kPatience = 10s;

// Waits until `thread` has ended, polling; false if it is still alive after
// kPatience.
bool waitUntilEnded(int thread) {
  auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (threadAlive(thread)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Starts a thread that waits for one event and ends; the test releases it
// by posting any event.
int startWaiter() {
  return startThread([] { waitEvent(); });
}

}  // namespace

TEST(Threads, ParametersArriveAndTheThreadKnowsItsNumber) {
  struct Request {
    int mode;
    std::string title;
  };
  struct Seen {
    Request request;
    int number;
  };
  std::promise<Seen> seen;
  int number = 0;
  {
    // The caller's request is gone before the thread may run: the thread
    // has its own copy.
    const Request asked{2, "Приход ТОВАРА"};
    number = startThread([&seen, asked] { seen.set_value({asked, currentThread()}); }, 25000);
  }
  auto future = seen.get_future();
  ASSERT_EQ(future.wait_for(kPatience), std::future_status::ready);
  Seen s = future.get();
  EXPECT_EQ(s.request.mode, 2);
  EXPECT_EQ(s.request.title, "Приход ТОВАРА");
  EXPECT_EQ(s.number, number);
  EXPECT_GT(number, 0);
  EXPECT_EQ(currentThread(), 0) << "the test's own thread is no runtime thread";
}

TEST(Threads, NumbersAreNeverReused) {
  std::vector<int> numbers;
  for (int i = 0; i < 200; ++i) {
    int n = startThread([] {});
    ASSERT_TRUE(numbers.empty() || n > numbers.back())
        << "a later thread got a number not above the earlier ones";
    numbers.push_back(n);
  }
  // Every one of them has ended by now or soon; a new thread still gets a
  // fresh number, and an adopted thread draws from the same sequence.
  for (int n : numbers) ASSERT_TRUE(waitUntilEnded(n));
  int after = startThread([] {});
  EXPECT_GT(after, numbers.back());
  AdoptThread adopted;
  EXPECT_GT(adopted.number(), after);
}

TEST(Threads, NumbersStayUniqueWhenStartedFromManyThreadsAtOnce) {
  constexpr int kStarters = 8, kEach = 50;
  std::vector<std::vector<int>> got(kStarters);
  std::vector<std::thread> starters;
  std::atomic<bool> go{false};
  for (int s = 0; s < kStarters; ++s) {
    starters.emplace_back([&, s] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kEach; ++i) {
        // Half of them start from a runtime thread, as procedures do.
        if (s % 2) {
          got[s].push_back(startThread([] {}));
        } else {
          AdoptThread self;
          got[s].push_back(self.number());
          got[s].push_back(startThread([] {}));
        }
      }
    });
  }
  go = true;
  for (auto& t : starters) t.join();
  std::set<int> all;
  size_t total = 0;
  for (auto& list : got) {
    total += list.size();
    all.insert(list.begin(), list.end());
  }
  EXPECT_EQ(all.size(), total) << "some thread number was handed out twice";
  EXPECT_EQ(all.count(0), 0u);
}

TEST(Threads, PostToAnEndedOrUnknownThreadIsDropped) {
  int number = startThread([] {});
  ASSERT_TRUE(waitUntilEnded(number));
  EXPECT_FALSE(post(number, event::User));
  EXPECT_FALSE(notify(1, number, 5));
  EXPECT_FALSE(post(0, event::User)) << "0 names no runtime thread";
  EXPECT_FALSE(post(-3, event::User));
  EXPECT_FALSE(post(1 << 30, event::User));
  EXPECT_FALSE(threadAlive(number));

  // A thread that ends with events still queued leaves nothing behind that a
  // later post could trip over.
  std::promise<void> release;
  int busy = startThread([end = release.get_future().share()] { end.wait(); });
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(post(busy, event::User + i));
  release.set_value();
  ASSERT_TRUE(waitUntilEnded(busy));
  EXPECT_FALSE(post(busy, event::User));
}

TEST(Threads, EventsArriveInOrderWithTheirSenderAndData) {
  AdoptThread self;
  int worker = startThread([to = self.number()] {
    Event e;
    e.code = event::Accepted;
    e.control = 12;
    e.sender = 999;  // filled in by post, whatever the caller says
    e.value = "Сумма 1 234,50";
    e.data = std::string("payload");
    post(to, std::move(e));
    post(to, event::CloseWindow);
  });
  auto first = waitEvent(kPatience);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->code, event::Accepted);
  EXPECT_EQ(first->control, 12);
  EXPECT_EQ(first->sender, worker);
  EXPECT_EQ(first->value, "Сумма 1 234,50");
  EXPECT_EQ(std::any_cast<std::string>(first->data), "payload");
  auto second = waitEvent(kPatience);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->code, event::CloseWindow);
  EXPECT_EQ(second->sender, worker);
  EXPECT_FALSE(pollEvent());
}

TEST(Threads, NotifyCarriesCodeSenderAndParameter) {
  AdoptThread self;
  int worker = startThread([to = self.number()] {
    notify(event::CloseDown, to, 0);
    notify(7, to, int64_t(1) << 40);
    notify(-2, to, -15);
  });
  struct Expected {
    int notifyCode;
    int64_t param;
  };
  for (Expected want : {Expected{event::CloseDown, 0}, Expected{7, int64_t(1) << 40}, Expected{-2, -15}}) {
    auto e = waitEvent(kPatience);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, event::Notify);
    EXPECT_EQ(e->code, 522);
    EXPECT_EQ(e->notifyCode, want.notifyCode);
    EXPECT_EQ(e->sender, worker);
    EXPECT_EQ(e->param, want.param);
  }
}

TEST(Threads, ManySendersLoseNoEvent) {
  AdoptThread self;
  constexpr int kSenders = 16, kEach = 200;
  for (int s = 0; s < kSenders; ++s) {
    startThread([to = self.number()] {
      for (int i = 0; i < kEach; ++i) post(to, event::User, i);
    });
  }
  std::map<int, int> lastFrom;
  for (int got = 0; got < kSenders * kEach; ++got) {
    auto e = waitEvent(kPatience);
    ASSERT_TRUE(e) << "only " << got << " events arrived";
    // Each sender's events keep their order.
    auto [it, fresh] = lastFrom.try_emplace(e->sender, -1);
    ASSERT_EQ(e->control, it->second + 1);
    it->second = e->control;
  }
  EXPECT_FALSE(pollEvent());
}

TEST(Threads, WaitingForEventsGivesUpOrRefuses) {
  EXPECT_THROW(waitEvent(), std::logic_error) << "outside a runtime thread";
  EXPECT_THROW(pollEvent(), std::logic_error);
  AdoptThread self;
  EXPECT_FALSE(pollEvent());
  EXPECT_FALSE(waitEvent(20ms));
  ASSERT_TRUE(post(self.number(), event::Timer));
  auto e = pollEvent();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->code, event::Timer);
  EXPECT_EQ(e->sender, self.number());
}

TEST(Threads, AProcedureThatThrowsEndsOnlyItsThread) {
  int a = startThread([] { throw std::runtime_error("boom"); });
  int b = startThread([] { throw 42; });
  EXPECT_TRUE(waitUntilEnded(a));
  EXPECT_TRUE(waitUntilEnded(b));
  EXPECT_FALSE(post(a, event::User));
}

TEST(Threads, ProcedureIsReleasedBeforeTheThreadCountsAsEnded) {
  // Whatever the procedure holds must be gone when its thread counts as
  // ended: at exit the program frees what those objects might still use.
  auto released = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<int> held(new int(1), [released](int* p) {
    std::this_thread::sleep_for(20ms);  // a slow destructor widens the window
    delete p;
    *released = true;
  });
  int n = startThread([held = std::move(held)] { waitEvent(); });
  ASSERT_TRUE(post(n, event::CloseWindow));
  ASSERT_TRUE(waitUntilEnded(n));
  EXPECT_TRUE(*released);
}

TEST(Threads, WaitForThreadsIsBounded) {
  int waiter = startWaiter();
  EXPECT_FALSE(waitForThreads(30ms));
  EXPECT_GE(liveThreadCount(), 1);
  ASSERT_TRUE(post(waiter, event::CloseWindow));
  EXPECT_TRUE(waitForThreads(kPatience));
  EXPECT_EQ(liveThreadCount(), 0);
  EXPECT_TRUE(waitForThreads(0ms));
}

TEST(Threads, WaitForThreadsFromARuntimeThreadDoesNotWaitForItself) {
  AdoptThread self;
  int waiter = startWaiter();
  EXPECT_FALSE(waitForThreads(10ms));
  ASSERT_TRUE(post(waiter, event::CloseWindow));
  EXPECT_TRUE(waitForThreads(kPatience));
  EXPECT_TRUE(threadAlive(self.number()));
}

// A thread frees its thread_local objects and the data libraries keep for
// it (Qt's, under a key of its own) after its procedure, when it no longer
// counts as alive; at exit the program tears down what those use as soon as
// waitForThreads says every thread has ended, so it waits for them too.
std::atomic<bool> localFreed{false}, keyDataFreed{false};
struct SlowToFree {
  ~SlowToFree() {
    std::this_thread::sleep_for(30ms);
    localFreed = true;
  }
};
thread_local std::optional<SlowToFree> slowLocal;

TEST(Threads, WaitForThreadsWaitsUntilTheirDataIsFreed) {
  // The program's own key is made first, as a library's made later is the
  // one whose data is freed after it.
  ASSERT_TRUE(waitUntilEnded(startThread([] {})));
  static const pthread_key_t key = [] {
    pthread_key_t k;
    pthread_key_create(&k, [](void*) {
      std::this_thread::sleep_for(30ms);
      keyDataFreed = true;
    });
    return k;
  }();
  localFreed = keyDataFreed = false;
  startThread([] {
    slowLocal.emplace();
    pthread_setspecific(key, &keyDataFreed);
  });
  ASSERT_TRUE(waitForThreads(kPatience));
  EXPECT_TRUE(localFreed) << "its thread_local objects";
  EXPECT_TRUE(keyDataFreed) << "a library's data of the thread";
}

TEST(Threads, AdoptThreadLivesForItsScope) {
  int number;
  {
    AdoptThread self;
    number = self.number();
    EXPECT_GT(number, 0);
    EXPECT_EQ(currentThread(), number);
    EXPECT_TRUE(threadAlive(number));
    {
      // Adopting a thread that already is one keeps its number and its queue.
      AdoptThread again;
      EXPECT_EQ(again.number(), number);
      EXPECT_EQ(currentThread(), number);
      ASSERT_TRUE(post(number, event::User));
    }
    EXPECT_EQ(currentThread(), number);
    EXPECT_TRUE(threadAlive(number));
    auto e = pollEvent();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, event::User);
  }
  EXPECT_EQ(currentThread(), 0);
  EXPECT_FALSE(threadAlive(number));
  EXPECT_FALSE(post(number, event::User));

  // A procedure thread adopting itself again must not end early either.
  std::promise<std::pair<int, bool>> result;
  int n = startThread([&] {
    { AdoptThread inner; }
    result.set_value({currentThread(), threadAlive(currentThread())});
  });
  auto f = result.get_future();
  ASSERT_EQ(f.wait_for(kPatience), std::future_status::ready);
  auto [seenNumber, alive] = f.get();
  EXPECT_EQ(seenNumber, n);
  EXPECT_TRUE(alive);
}

// The caller has the number and may post to the thread at once, however long
// the new thread takes to run; each procedure has thread_local objects of its
// own, new when it starts and freed when it ends, whether its thread was
// started for it or ahead of it.
struct Counted {
  Counted() { ++made; }
  ~Counted() { ++freed; }
  int uses = 0;
  static inline std::atomic<int> made{0}, freed{0};
};
thread_local Counted counted;

TEST(Threads, EachProcedureHasFreshThreadLocalsFreedAtItsEnd) {
  constexpr int kRuns = 20;
  // Counted from here: a thread of this file makes its thread_locals all at
  // once, so the threads of earlier tests (the hooks' tests) made some too.
  ASSERT_TRUE(waitForThreads(kPatience));
  const int made = Counted::made, freed = Counted::freed;
  std::vector<int> uses(kRuns, -1);
  for (int i = 0; i < kRuns; ++i) {
    int n = startThread([&uses, i] {
      uses[size_t(i)] = ++counted.uses;
      waitEvent();
    });
    ASSERT_TRUE(threadAlive(n));
    ASSERT_TRUE(post(n, event::User));
    ASSERT_TRUE(waitUntilEnded(n));
  }
  EXPECT_EQ(uses, std::vector<int>(kRuns, 1)) << "no procedure saw another's thread_local";
  ASSERT_TRUE(waitForThreads(kPatience));
  EXPECT_EQ(Counted::made - made, kRuns);
  EXPECT_EQ(Counted::freed - freed, kRuns);
}

// A child forked while a thread waits ahead for the next procedure has no
// such thread: what it starts still runs.
TEST(Threads, AForkedChildRunsTheThreadsItStarts) {
#ifdef __SANITIZE_ADDRESS__
  // The address sanitizer's allocator keeps its locks across a fork: a
  // child forked while the parked thread frees a block waits on that lock
  // for good at its first allocation, before anything of ours runs.
  GTEST_SKIP() << "a fork under the address sanitizer can leave its allocator locked";
#endif
  ASSERT_TRUE(waitUntilEnded(startThread([] {})));
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::atomic<bool> ran{false};
    int n = startThread([&] { ran = true; });
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (threadAlive(n) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    std::_Exit(ran ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Hooks are process-wide and stay registered for the rest of the test
// program, so they record only while `recording` is set and only threads that
// this test cares about (filtered by number afterwards).
class ThreadHooks : public testing::Test {
 protected:
  struct Entry {
    std::string what;
    int thread;
  };
  static inline std::mutex mutex;
  static inline std::vector<Entry> log;
  static inline std::atomic<bool> recording{false};
  static inline thread_local std::string builtByHook;

  static void record(std::string what) {
    if (!recording) return;
    std::lock_guard lock(mutex);
    log.push_back({std::move(what), currentThread()});
  }

  static void SetUpTestSuite() {
    static bool registered = false;  // once per process, also with --gtest_repeat
    if (std::exchange(registered, true)) return;
    addThreadStartHook([] {
      builtByHook = "ready";
      record("start A");
    });
    addThreadStartHook([] { record("start B"); });
    addThreadEndHook([] { record("end A"); });
    addThreadEndHook([] {
      record("end B");
      builtByHook.clear();
    });
    addThreadEndHook([] {
      if (recording && builtByHook == "boom") throw std::runtime_error("hook fails");
    });
  }
  void SetUp() override {
    std::lock_guard lock(mutex);
    log.clear();
    recording = true;
  }
  void TearDown() override { recording = false; }

  static std::vector<std::string> entriesOf(int thread) {
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (auto& e : log)
      if (e.thread == thread) out.push_back(e.what);
    return out;
  }
};

TEST_F(ThreadHooks, RunOnTheNewThreadAroundItsProcedure) {
  std::promise<std::string> seen;
  int n = startThread([&] {
    record("procedure");
    seen.set_value(builtByHook);
  });
  auto f = seen.get_future();
  ASSERT_EQ(f.wait_for(kPatience), std::future_status::ready);
  EXPECT_EQ(f.get(), "ready") << "the start hook ran on another thread";
  ASSERT_TRUE(waitUntilEnded(n));
  EXPECT_EQ(entriesOf(n), (std::vector<std::string>{"start A", "start B", "procedure", "end B", "end A"}));
}

TEST_F(ThreadHooks, RunForAnAdoptedThread) {
  int n;
  {
    AdoptThread self;
    n = self.number();
    EXPECT_EQ(builtByHook, "ready");
    record("body");
  }
  EXPECT_EQ(builtByHook, "");
  EXPECT_EQ(entriesOf(n), (std::vector<std::string>{"start A", "start B", "body", "end B", "end A"}));
}

TEST_F(ThreadHooks, AFailingHookDoesNotStopTheOthersOrTheProcess) {
  int n = startThread([] {
    record("procedure");
    builtByHook = "boom";
  });
  ASSERT_TRUE(waitUntilEnded(n));
  EXPECT_EQ(entriesOf(n), (std::vector<std::string>{"start A", "start B", "procedure", "end B", "end A"}));
}

TEST_F(ThreadHooks, MayBeAddedWhileThreadsComeAndGo) {
  // Registration is meant for start-up, but a late one must not race with
  // threads that are starting or ending at that moment.
  std::atomic<bool> stop{false};
  std::atomic<int> started{0};
  std::thread churn([&] {
    while (!stop) {
      startThread([] {});
      ++started;
    }
  });
  for (int i = 0; i < 200; ++i) {
    addThreadStartHook([] {});
    addThreadEndHook([] {});
    // Let a thread or two start and end between the additions.
    for (int before = started; started == before;) std::this_thread::yield();
  }
  stop = true;
  churn.join();
  EXPECT_TRUE(waitForThreads(kPatience));
}
