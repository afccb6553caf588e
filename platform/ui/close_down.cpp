#include "platform/ui/close_down.h"

#include <chrono>

#include "platform/ui/events.h"
#include "platform/ui/thread_events.h"

namespace ui {

bool closeDownArrived() {
  auto isCloseDown = [](const Event& e) { return e.code == event::CloseDown && windowOf(e) == 0; };
  std::optional<Event> e = detail::nextEvent(
      [&](const Event& ev) { return isCloseDown(ev) ? detail::Route::Take : detail::Route::Defer; },
      std::chrono::steady_clock::now());
  if (!e) return false;
  // Handed on: the loop that runs next closes its window with it.
  ::post(currentThread(), std::move(*e));
  return true;
}

}  // namespace ui
