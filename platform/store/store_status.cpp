#include "platform/store/store_status.h"

#include <string>

#include "platform/runtime/dev_log.h"
#include "platform/runtime/error_reporter.h"

int statusCode(Status s) {
  namespace e = error_code;
  switch (s) {
    case Status::Ok: return 0;
    case Status::NotFound: return e::RecordNotFound;
    case Status::EndOfFile:
    case Status::NoRecord: return e::RecordNotAvailable;
    case Status::DuplicateKey: return e::DuplicateKey;
    case Status::RecordChanged: return e::RecordChanged;
    case Status::OutOfRange: return e::NumberTooLarge;
    case Status::Busy: return e::FileLocked;
    case Status::ReadOnly: return e::AccessDenied;
    case Status::NotOpen: return e::FileNotOpen;
    case Status::BadKey: return e::KeyFileDamaged;
    case Status::Failed: return e::DriverError;
  }
  return e::DriverError;
}

namespace {
struct BusyHolder {
  bool thisProcess = false;
  std::string activity;
};
thread_local BusyHolder busyHolder;
}  // namespace

void noteBusyHolder(bool thisProcess, std::string activity) {
  busyHolder = {thisProcess, std::move(activity)};
}

std::string errorCodeText(int code) {
  if (code == error_code::DatabaseBusy && !busyHolder.activity.empty())
    return errorCodeText(busyHolder.thisProcess ? error_code::BusyHere : error_code::BusyElsewhere) +
           busyHolder.activity;
  std::string text = AppErrorReporter().codeText(code);
  return text.empty() ? std::to_string(code) : text;
}

void storeLog(std::string_view what, std::string_view detail) {
  const std::string line = "work: " + std::string(what) + ": " + std::string(detail);
  qCWarning(logStore, "%s", line.c_str());
}
