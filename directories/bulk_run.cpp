#include "directories/bulk_run.h"

#include <algorithm>
#include <cstring>
#include <vector>

BulkRun::BulkRun(ui::WindowController& w, const BulkTips& tips) : w_(w) {
  bar_ = &w.group(" Выполнение операции ").progress({.name = "?THERMOMETER", .width = 220});
  auto& row = w.row();
  row.stretch();
  yes_ = &row.button("Да", {.name = "?OKBUTTON", .tip = tips.yes, .icon = "ok", .isDefault = true});
  no_ = &row.button("Нет", {.name = "?CANCELBUTTON", .tip = tips.no, .icon = "cancel", .isCancel = true});
  help_ = &w.helpButton(row, {.tip = tips.help});
  w.onAccepted(*no_, [&w] { w.close(); });
}

void BulkRun::start(long long total) {
  for (ui::Control* c : {yes_, no_, help_}) c->disable();
  total_ = total;
  done_ = 0;
  percent_ = 0;
  bar_->setPercent(0);
  w_.flush();
}

void BulkRun::step() {
  ++done_;
  const int percent = total_ <= 0 ? 100 : int(std::min<long long>(100, done_ * 100 / total_));
  if (percent == percent_) return;
  percent_ = percent;
  bar_->setPercent(percent);
  w_.flush();  // the walk runs inside the handler: show each step now
}

bool WalkForUpdate(TableAccessBase& table, int key, const std::function<bool()>& each) {
  constexpr size_t kChunk = 512;
  TableFile& file = table.file();
  const size_t size = table.desc().structSize;
  std::vector<char> records;
  std::vector<std::pair<int64_t, int64_t>> held;
  file.setOrder(key);
  for (;;) {
    records.clear();
    held.clear();
    Status read = Status::Ok;
    while (held.size() < kChunk && (read = file.next()) == Status::Ok) {
      const char* rec = static_cast<const char*>(table.record());
      records.insert(records.end(), rec, rec + size);
      held.emplace_back(file.heldId(), file.heldVersion());
    }
    for (size_t i = 0; i < held.size(); ++i) {
      std::memcpy(table.record(), records.data() + i * size, size);
      file.holdAsRead(held[i].first, held[i].second);
      if (!each()) return false;
    }
    if (held.size() < kChunk) return read == Status::EndOfFile;
  }
}
