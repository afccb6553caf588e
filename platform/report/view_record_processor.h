#pragma once
// The record walker of a report: reads its view record by record, lets the
// report handle each one (compute, print the detail band) and tells how far
// it has come, by the count of records or by the date of the current one
// within the report's period.

#include <functional>

#include "platform/runtime/date.h"

namespace report {

// What a walker reads: a view of the store, a work table, a queue. The
// records land in the thread's own buffers, where the report reads them.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  // Before the first record (the order and filter are set by then).
  virtual bool open() { return true; }
  // The next record; false at the end.
  virtual bool next() = 0;
  virtual void close() {}
  // The number of records, when the source knows it; -1 otherwise.
  virtual long long total() const { return -1; }
  // How many of them it has gone past, those it left out among them; -1
  // when that is the records it gave.
  virtual long long passed() const { return -1; }
  // True when the last next() failed rather than reached the end.
  virtual bool failed() const { return false; }
};

// A source whose next record is a function's business (lists, tests).
class FunctionSource : public RecordSource {
 public:
  explicit FunctionSource(std::function<bool()> next, long long total = -1)
      : next_(std::move(next)), total_(total) {}
  bool next() override { return next_(); }
  long long total() const override { return total_; }

 private:
  std::function<bool()> next_;
  long long total_;
};

class ViewRecordProcessor {
 public:
  explicit ViewRecordProcessor(RecordSource& source) : source_(source) {}

  // The report's step for each record; false leaves the record out (it is
  // not counted as printed).
  void onRecord(std::function<bool()> handle) { handle_ = std::move(handle); }
  // Progress by the date of the current record within [first, last].
  void stepByDate(std::function<Date()> date, Date first, Date last);

  bool open();
  // Reads and handles the next record; false at the end of the view.
  bool takeRecord();
  void close();

  int percent() const { return percent_; }  // 0..100
  long long read() const { return read_; }
  long long accepted() const { return accepted_; }
  bool atEnd() const { return atEnd_; }
  // The walk ended on a failed read: what was printed is not the whole view.
  bool failed() const { return source_.failed(); }

 private:
  void updatePercent();

  RecordSource& source_;
  std::function<bool()> handle_;
  std::function<Date()> date_;
  Date first_, last_;
  long long read_ = 0, accepted_ = 0;
  int percent_ = 0;
  bool atEnd_ = false;
};

}  // namespace report
