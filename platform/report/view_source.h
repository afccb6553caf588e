#pragma once
// A report's records from a view of the store (platform/store/view_reader.h):
// the rows land in the thread's record buffers, where the report reads them.

#include <functional>

#include "platform/report/view_record_processor.h"
#include "platform/store/view_reader.h"

namespace report {

class ViewSource : public RecordSource {
 public:
  // `count`, when given, tells how many records the view holds, for a
  // progress by count (a report stepped by date needs none).
  explicit ViewSource(ViewReader& view, std::function<long long()> count = {})
      : view_(view), count_(std::move(count)) {}

  bool open() override {
    if (view_.open() != Status::Ok) return false;
    view_.reset();
    total_ = count_ ? count_() : -1;
    return true;
  }
  bool next() override { return view_.next(); }
  long long total() const override { return total_; }
  bool failed() const override { return view_.status() != Status::Ok && view_.status() != Status::EndOfFile; }

 private:
  ViewReader& view_;
  std::function<long long()> count_;
  long long total_ = -1;
};

}  // namespace report
