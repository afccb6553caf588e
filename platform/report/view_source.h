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
  // progress by count; else the records of the view's range are counted,
  // and the progress goes by the records read, those the filter leaves out
  // among them.
  explicit ViewSource(ViewReader& view, std::function<long long()> count = {})
      : view_(view), count_(std::move(count)) {}

  bool open() override {
    if (view_.open() != Status::Ok) return false;
    view_.reset();
    total_ = count_ ? count_() : view_.primary().recordsInRange();
    return true;
  }
  bool next() override { return view_.next(); }
  long long total() const override { return total_; }
  long long passed() const override { return count_ ? -1 : view_.passed(); }
  bool failed() const override { return view_.status() != Status::Ok && view_.status() != Status::EndOfFile; }

 private:
  ViewReader& view_;
  std::function<long long()> count_;
  long long total_ = -1;
};

}  // namespace report
