/*
 * Walks a record source one record at a time, handing each to the handler and tracking counts and
 * percent, which open() resets before takeRecord() is called until it returns false.
 */
#include "platform/report/view_record_processor.h"

#include <algorithm>

namespace report {

void ViewRecordProcessor::stepByDate(std::function<Date()> date, Date first, Date last) {
  date_ = std::move(date);
  first_ = first;
  last_ = last;
}

bool ViewRecordProcessor::open() {
  read_ = accepted_ = 0;
  percent_ = 0;
  atEnd_ = false;
  return source_.open();
}

bool ViewRecordProcessor::takeRecord() {
  if (atEnd_) return false;
  if (!source_.next()) {
    atEnd_ = true;
    percent_ = 100;
    return false;
  }
  ++read_;
  // A record the handler rejects still counts as read, and the walk goes on.
  if (!handle_ || handle_()) ++accepted_;
  updatePercent();
  return true;
}

void ViewRecordProcessor::close() { source_.close(); }

void ViewRecordProcessor::updatePercent() {
  int p = percent_;
  // An empty or one-day period would divide by zero, so it falls back to the count: 50 of 200
  // gives 25.
  if (date_ && last_ > first_) {
    p = int((date_() - first_) * 100LL / (last_ - first_));
  } else if (source_.total() > 0) {
    const long long passed = source_.passed();
    p = int((passed >= 0 ? passed : read_) * 100 / source_.total());
  }
  // Never backwards, and 100 only at the end.
  percent_ = std::clamp(std::max(p, percent_), 0, 99);
}

}  // namespace report
