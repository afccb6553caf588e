/*
 * Keeps the callbacks handed down by the program in one process-wide record guarded by a mutex.
 * Setters replace a callback under the lock; the functions that run one copy it under the lock and
 * call the copy after letting go. Until a callback is set, the closing flag reads false and
 * tracking a procedure does nothing.
 */
#include "platform/ui/hooks.h"

#include <mutex>

namespace ui {
namespace {

struct Hooks {
  std::mutex mutex;
  std::function<bool()> closing;
  DatePicker date;
  NumberPicker number;
  std::function<void(std::string_view)> push;
  std::function<void()> pop;
};

Hooks& hooks() {
  static Hooks* h = new Hooks;  // used by threads that may outlive main
  return *h;
}

}  // namespace

void setClosingFlagQuery(std::function<bool()> query) {
  std::lock_guard lock(hooks().mutex);
  hooks().closing = std::move(query);
}

bool closingFlag() {
  std::function<bool()> query;
  {
    // The lock covers only the copy. The mutex is not recursive, so a query that came back into
    // these functions while it was held would deadlock.
    std::lock_guard lock(hooks().mutex);
    query = hooks().closing;
  }
  return query && query();
}

void setDatePicker(DatePicker picker) {
  std::lock_guard lock(hooks().mutex);
  hooks().date = std::move(picker);
}

void setNumberPicker(NumberPicker picker) {
  std::lock_guard lock(hooks().mutex);
  hooks().number = std::move(picker);
}

DatePicker datePicker() {
  std::lock_guard lock(hooks().mutex);
  return hooks().date;
}

NumberPicker numberPicker() {
  std::lock_guard lock(hooks().mutex);
  return hooks().number;
}

void setProcedureTracker(std::function<void(std::string_view)> push, std::function<void()> pop) {
  std::lock_guard lock(hooks().mutex);
  hooks().push = std::move(push);
  hooks().pop = std::move(pop);
}

void pushProcedure(std::string_view name) {
  std::function<void(std::string_view)> push;
  {
    std::lock_guard lock(hooks().mutex);
    push = hooks().push;
  }
  if (push) push(name);
}

void popProcedure() {
  std::function<void()> pop;
  {
    std::lock_guard lock(hooks().mutex);
    pop = hooks().pop;
  }
  if (pop) pop();
}

}  // namespace ui
