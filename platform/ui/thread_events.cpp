#include "platform/ui/thread_events.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/events.h"

namespace ui::detail {
namespace {

thread_local std::deque<Event> deferred;
thread_local std::vector<int> windows;
thread_local int openings = 0;
thread_local std::map<int, int> covered;  // window → the opening over it
thread_local std::function<void()> held;

}  // namespace

std::optional<Event> nextEvent(const std::function<Route(const Event&)>& route,
                               std::optional<std::chrono::steady_clock::time_point> deadline) {
  showHeldWindow();
  for (auto it = deferred.begin(); it != deferred.end(); ++it) {
    Route r = route(*it);
    if (r == Route::Take) {
      Event e = std::move(*it);
      deferred.erase(it);
      return e;
    }
  }
  for (;;) {
    std::optional<Event> e;
    if (deadline) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
      e = waitEvent(std::max(left, std::chrono::milliseconds(0)));
      if (!e) return std::nullopt;
    } else {
      e = waitEvent();
    }
    switch (route(*e)) {
      case Route::Take: return e;
      case Route::Defer: deferred.push_back(std::move(*e)); break;
      case Route::Drop: break;
    }
  }
}

Route routeForWindow(int window, const Event& e) {
  int w = windowOf(e);
  if (w == window || w == 0) return Route::Take;
  return windowOpenHere(w) ? Route::Defer : Route::Drop;
}

Event awaitAnswer(int window, int cancel) {
  auto route = [window](const Event& e) {
    int w = windowOf(e);
    if (w == window) return Route::Take;
    if (w == 0) return e.code == event::CloseDown ? Route::Take : Route::Defer;
    return windowOpenHere(w) ? Route::Defer : Route::Drop;
  };
  for (;;) {
    Event e = *nextEvent(route, std::nullopt);
    if (e.code == event::Answer) {
      windowClosed(window);
      return e;
    }
    if (e.code == event::CloseDown) {
      backend().close(window);
      windowClosed(window);
      if (openWindowsHere() > 0) post(currentThread(), event::CloseDown);
      Event answer;
      answer.code = event::Answer;
      answer.control = cancel;
      return answer;
    }
  }
}

void holdBack(std::function<void()> show) { held = std::move(show); }

void showHeldWindow() {
  if (!held) return;
  std::function<void()> show = std::move(held);
  held = nullptr;
  show();
}

int windowOpened(int window) {
  showHeldWindow();  // under the new one, as it was opened first
  ++openings;
  for (int beneath : windows) covered[beneath] = openings;
  windows.push_back(window);
  return openings;
}

int coveredBy(int window) {
  auto it = covered.find(window);
  return it == covered.end() ? 0 : it->second;
}

void windowClosed(int window) {
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
  covered.erase(window);
  std::erase_if(deferred, [&](const Event& e) { return windowOf(e) == window; });
}

bool windowOpenHere(int window) { return std::find(windows.begin(), windows.end(), window) != windows.end(); }

int openWindowsHere() { return int(windows.size()); }

}  // namespace ui::detail
