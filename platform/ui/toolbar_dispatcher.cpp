#include "platform/ui/toolbar_dispatcher.h"

#include <algorithm>

#include "platform/ui/events.h"
#include "platform/ui/window_controller.h"

namespace ui {
namespace {

// Lists of this thread waiting for the form they called.
thread_local int formCalls = 0;

}  // namespace

ToolbarDispatcher::FormCall::FormCall() { ++formCalls; }
ToolbarDispatcher::FormCall::~FormCall() { --formCalls; }
bool ToolbarDispatcher::listAwaitsForm() { return formCalls > 0; }

ToolbarDispatcher::ToolbarDispatcher(WindowController& w) : w_(w) {
  w.onEvent(event::Accepted, [this](const Event& e) {
    if (toolbar::isStandard(e.control)) take(e.control);
  });
  // What the window offers goes to the frame with the window's next flush,
  // which follows every event.
  w.onLayerIdle([this] { w_.setToolbar(offered()); });
}

void ToolbarDispatcher::add(ToolbarTarget& target) {
  targets_.push_back(&target);
  if (!current_) current_ = &target;
}

void ToolbarDispatcher::remove(ToolbarTarget& target) {
  std::erase(targets_, &target);
  if (current_ == &target) current_ = targets_.empty() ? nullptr : targets_.front();
}

void ToolbarDispatcher::setCurrent(ToolbarTarget& target) {
  if (std::find(targets_.begin(), targets_.end(), &target) != targets_.end()) current_ = &target;
}

void ToolbarDispatcher::formNavigation(int32_t* navigation, std::function<bool()> complete) {
  navigation_ = navigation;
  complete_ = std::move(complete);
}

std::vector<int> ToolbarDispatcher::offered() const {
  std::vector<int> out;
  if (current_) out = current_->toolbarCommands();
  if (navigation_ && complete_ && listAwaitsForm())
    for (int c = toolbar::Insert; c <= toolbar::Up; ++c)
      if ((c == toolbar::Insert || toolbar::isMove(c)) && std::find(out.begin(), out.end(), c) == out.end())
        out.push_back(c);
  std::sort(out.begin(), out.end());
  return out;
}

void ToolbarDispatcher::take(int command) {
  // A press the frame sent before it saw the window change is checked
  // against what the window offers now.
  if (current_) {
    auto mine = current_->toolbarCommands();
    if (std::find(mine.begin(), mine.end(), command) != mine.end()) {
      current_->toolbarCommand(command);
      return;
    }
  }
  if (!navigation_ || !complete_ || !listAwaitsForm()) return;
  if (command != toolbar::Insert && !toolbar::isMove(command)) return;
  *navigation_ = command;
  if (!complete_()) *navigation_ = 0;
}

}  // namespace ui
