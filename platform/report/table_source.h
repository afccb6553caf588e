#pragma once
// A report's records read straight from a table file in its order and
// range (a printed form's records of one document): they land in the
// file's record buffer, where the report reads them.

#include <functional>
#include <utility>

#include "platform/report/view_record_processor.h"
#include "platform/store/table_file.h"
#include "platform/store/walk_end.h"

namespace report {

class TableSource : public RecordSource {
 public:
  // `wanted`, when given, leaves out the records it answers false for.
  explicit TableSource(TableFile& file, std::function<bool()> wanted = {})
      : file_(file), wanted_(std::move(wanted)) {}
  // Called once the walk is over, at the end or on a failed read.
  void onEnd(std::function<void()> ended) { ended_ = std::move(ended); }

  bool next() override {
    while ((status_ = file_.next()) == Status::Ok)
      if (!wanted_ || wanted_()) return true;
    if (ended_) ended_();
    // A form printed from part of its records would pass for the whole:
    // the failed read is told and the run ends as failed.
    walkEnded(file_, status_);
    return false;
  }
  bool failed() const override { return status_ != Status::Ok && status_ != Status::EndOfFile; }

 private:
  TableFile& file_;
  std::function<bool()> wanted_;
  std::function<void()> ended_;
  Status status_ = Status::Ok;
};

}  // namespace report
