/*
 * Both questions search the calling thread's events with a deadline of now and a filter that takes
 * one event and defers the others.
 */
#include "platform/ui/close_down.h"

#include <chrono>

#include "platform/ui/events.h"
#include "platform/ui/thread_events.h"
#include "platform/ui/window.h"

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

bool pressedMeanwhile(const Control& button) {
  const int window = button.window().id(), control = button.id();
  auto isPress = [&](const Event& e) {
    if (windowOf(e) != window) return false;
    // The close box concerns the window as a whole, so CloseWindow is matched by window alone,
    // while a press must also name the button's control.
    return (e.code == event::Accepted && e.control == control) || e.code == event::CloseWindow;
  };
  return detail::nextEvent(
             [&](const Event& ev) { return isPress(ev) ? detail::Route::Take : detail::Route::Defer; },
             std::chrono::steady_clock::now())
      .has_value();
}

}  // namespace ui
