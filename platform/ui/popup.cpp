#include "platform/ui/popup.h"

#include <stdexcept>

#include "platform/runtime/thread.h"
#include "platform/ui/backend.h"
#include "platform/ui/events.h"
#include "platform/ui/thread_events.h"
#include "platform/ui/write_lock_watch.h"

namespace ui {

std::vector<ControlSpec> parsePopup(std::string_view menu) {
  std::vector<ControlSpec> out;
  int item = 0, separator = 1000;
  size_t start = 0;
  while (start <= menu.size()) {
    size_t end = menu.find('|', start);
    if (end == std::string_view::npos) end = menu.size();
    std::string text(menu.substr(start, end - start));
    start = end + 1;
    ControlSpec c;
    if (text == "-") {
      c.id = ++separator;
      c.kind = ControlKind::Prompt;
      c.text = "-";
      out.push_back(std::move(c));
      continue;
    }
    c.id = ++item;
    c.kind = ControlKind::Button;
    for (bool more = true; more && !text.empty();) {
      if (text[0] == '~') c.disabled = true, text.erase(0, 1);
      else if (text[0] == '+') c.optionValue = "checked", text.erase(0, 1);
      else if (text[0] == '[' && text.find(']') != std::string::npos) {
        size_t close = text.find(']');
        c.icon = text.substr(1, close - 1);
        text.erase(0, close + 1);
      } else more = false;
    }
    size_t tab = text.find('\t');
    if (tab != std::string::npos) {
      c.tip = text.substr(tab + 1);  // the key label
      text.erase(tab);
    }
    c.text = text;
    out.push_back(std::move(c));
  }
  return out;
}

int popup(std::string_view menu) {
  if (currentThread() == 0) throw std::logic_error("popup menus are shown from runtime threads");
  checkWriteLockFree("the popup menu", menu);
  WindowSpec spec;
  spec.id = newWindowId();
  spec.owner = currentThread();
  spec.kind = WindowKind::Menu;
  spec.atMouse = true;
  spec.controls = parsePopup(menu);
  spec.opening = detail::windowOpened(spec.id);
  backend().open(spec);
  return detail::awaitAnswer(spec.id, 0).control;
}

}  // namespace ui
