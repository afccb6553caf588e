#include "platform/ui/procedure_failure.h"

#include <mutex>
#include <vector>

#include "platform/runtime/failure_box.h"
#include "platform/runtime/thread.h"
#include "platform/ui/hooks.h"

namespace ui::detail {
namespace {

// The windows an exception closed on its way out, innermost first.
thread_local std::vector<std::string> lost;

void tell(std::string_view) {
  const std::string title = lost.empty() ? std::string() : lost.back();
  lost.clear();
  // Whoever closes the program does not want to hear why a window went.
  if (closingFlag()) return;
  // The procedure's own window, the one the user opened: the windows it
  // called on its thread (a form, a box) went with it.
  tellFailure("Сообщение", title.empty()
                               ? " Операция прервана из-за внутренней ошибки программы !"
                               : " Окно «" + title + "» закрыто из-за внутренней ошибки программы !|" +
                                     " Изменения, не записанные до ошибки, не сохранены !");
}

}  // namespace

void windowLost(std::string title) { lost.push_back(std::move(title)); }

void windowOpening() { lost.clear(); }

void tellProcedureFailures() {
  static std::once_flag once;
  std::call_once(once, [] { setProcedureFailureHook(tell); });
}

}  // namespace ui::detail
