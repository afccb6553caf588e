#include "platform/runtime/thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Event> events;
};

struct Registry {
  std::mutex mutex;
  std::condition_variable allEnded;
  std::map<int, std::shared_ptr<Queue>> live;
  std::atomic<int> lastNumber{0};
  std::vector<std::function<void()>> startHooks, endHooks;
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives every detached thread
  return *r;
}

thread_local int tlsNumber = 0;
thread_local std::shared_ptr<Queue> tlsQueue;

int enter() {
  Registry& r = registry();
  int number = ++r.lastNumber;
  auto queue = std::make_shared<Queue>();
  {
    std::lock_guard lock(r.mutex);
    r.live.emplace(number, queue);
  }
  tlsNumber = number;
  tlsQueue = std::move(queue);
  for (auto& hook : r.startHooks) hook();
  return number;
}

void leave() {
  Registry& r = registry();
  for (auto it = r.endHooks.rbegin(); it != r.endHooks.rend(); ++it) (*it)();
  {
    std::lock_guard lock(r.mutex);
    r.live.erase(tlsNumber);
    if (r.live.empty()) r.allEnded.notify_all();
  }
  tlsQueue.reset();
  tlsNumber = 0;
}

std::shared_ptr<Queue> queueOf(int thread) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.live.find(thread);
  return it == r.live.end() ? nullptr : it->second;
}

}  // namespace

int startThread(Procedure procedure, int /*stack*/, std::string p1, std::string p2,
                std::string p3) {
  // The number is known to the caller before the thread runs, so it is taken
  // here and handed over.
  auto started = std::make_shared<std::promise<int>>();
  auto number = started->get_future();
  std::thread([procedure = std::move(procedure), started,
               params = ThreadParams{std::move(p1), std::move(p2), std::move(p3)}] {
    started->set_value(enter());
    try {
      procedure(params);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "work: thread %d stopped: %s\n", tlsNumber, e.what());
    } catch (...) {
      std::fprintf(stderr, "work: thread %d stopped by an unknown exception\n", tlsNumber);
    }
    leave();
  }).detach();
  return number.get();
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
  if (!q.ready.wait_for(lock, timeout, [&] { return !q.events.empty(); }))
    return std::nullopt;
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

void addThreadStartHook(std::function<void()> hook) {
  registry().startHooks.push_back(std::move(hook));
}

void addThreadEndHook(std::function<void()> hook) {
  registry().endHooks.push_back(std::move(hook));
}

bool waitForThreads(std::chrono::milliseconds timeout) {
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  return r.allEnded.wait_for(lock, timeout, [&] { return r.live.empty(); });
}

AdoptThread::AdoptThread() : number_(enter()) {}
AdoptThread::~AdoptThread() { leave(); }
