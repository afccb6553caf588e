#include "service/backup_progress.h"

#include <algorithm>

BackupProgress::BackupProgress(ui::WindowController& w)
    : w_(w), bar_(&w.group(" Выполнение операции ").progress({.name = "?THERMOMETER", .width = 220})) {}

void BackupProgress::start(long long total) {
  total_ = total;
  done_ = 0;
  percent_ = -1;
  reach(0);
}

void BackupProgress::reach(long long done) {
  done_ = done;
  const int percent = total_ <= 0 ? 100 : int(std::min<long long>(100, done_ * 100 / total_));
  if (percent == percent_) return;
  percent_ = percent;
  bar_->setPercent(percent);
  w_.flush();
}
