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
  bool noted = false;
  bool thisProcess = false;
  std::string activity;
};
thread_local BusyHolder busyHolder;
}  // namespace

void noteBusyHolder(bool thisProcess, std::string activity) {
  busyHolder = {true, thisProcess, std::move(activity)};
}

void forgetBusyHolder() { busyHolder = {}; }

bool busyHolderNoted() { return busyHolder.noted; }

std::string errorCodeText(int code) {
  namespace e = error_code;
  if (code == e::DatabaseBusy && !busyHolder.activity.empty())
    return errorCodeText(busyHolder.thisProcess ? e::BusyHereDoing : e::BusyElsewhereDoing) +
           busyHolder.activity;
  if (code == e::DatabaseBusy && busyHolder.thisProcess) return errorCodeText(e::BusyHere);
  std::string text = AppErrorReporter().codeText(code);
  return text.empty() ? std::to_string(code) : text;
}

void storeLog(std::string_view what, std::string_view detail) {
  const std::string line = "work: " + std::string(what) + ": " + std::string(detail);
  qCWarning(logStore, "%s", line.c_str());
}
