#pragma once
// What the windows that change many goods at once share: the row of "Да",
// "Нет" and "Справка", the progress of the walk over the goods, and the
// message of a run that had to be rolled back (told by Tell; one that could
// not begin tells NoAccessText, core/tell.h).

#include <chrono>
#include <functional>

#include "platform/store/table_access.h"

#include "platform/ui/window_controller.h"

// A walk over the goods waits this long for another writer.
inline constexpr std::chrono::seconds kBulkWait{1};

// What a run that had to be rolled back tells.
inline constexpr const char* kFailed = " Не удалось выполнить операцию !";

// The tips of the window's three buttons.
struct BulkTips {
  const char* yes = "Выполнить операцию";
  const char* no = "Отказаться от выполнения операции";
  const char* help = "Вызов справки [F1]";
};

class BulkRun {
 public:
  // The progress group and the buttons at the window's foot; "Нет" closes.
  explicit BulkRun(ui::WindowController& w, const BulkTips& tips = {});

  ui::Control& yes() { return *yes_; }

  // The walk begins over `total` records: the buttons wait, the bar is 0.
  void start(long long total);
  // One record more; the bar is shown anew when its percent changed.
  void step();

 private:
  ui::WindowController& w_;
  ui::Progress* bar_ = nullptr;
  ui::Control *yes_ = nullptr, *no_ = nullptr, *help_ = nullptr;
  long long total_ = 0, done_ = 0;
  int percent_ = 0;
};

// Walks `table` in the order of `key` (-1 file order) for a change of many
// of its records: a chunk of records is read before any of them is written,
// so that the writes between do not make every read ask the file again;
// each update still writes only the fields `each` changed.
// `each` finds a record in the buffer, held for an update; false stops the
// walk, and the walk then answers false, as it does when a read fails (a
// write queued before it refused). The order's key must not change.
bool WalkForUpdate(TableAccessBase& table, int key, const std::function<bool()>& each);
