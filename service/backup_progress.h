#pragma once
// The progress of a save or restore: the group " Выполнение операции " with
// its bar, shown anew only when its percent changes, since the walk runs
// inside one handler and every showing is a message to the GUI.

#include "platform/ui/window_controller.h"

class BackupProgress {
 public:
  explicit BackupProgress(ui::WindowController& w);

  void start(long long total);
  void step(long long records = 1) { reach(done_ + records); }
  // So much of the total done.
  void reach(long long done);

 private:
  ui::WindowController& w_;
  ui::Progress* bar_;
  long long total_ = 0, done_ = 0;
  int percent_ = -1;
};
