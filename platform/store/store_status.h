#pragma once
// What an operation of the file layer ended with, and the runtime's error
// text for it (the %ErrorText of the framework's messages, English as the
// runtime's own error texts are).

#include <string_view>

enum class Status {
  Ok,
  NotFound,       // no record with the key values asked for
  EndOfFile,      // next or previous ran past the last record of the order or range
  NoRecord,       // put or delete without a record read or added before
  DuplicateKey,   // the record would repeat the values of a unique key
  RecordChanged,  // put: another thread or process changed or deleted the record since it was read
  OutOfRange,     // a number does not fit its field
  Busy,           // another writer held the file longer than the wait allowed
  ReadOnly,       // the file is open for reading only
  NotOpen,        // the table could not be opened
  BadKey,         // a key was damaged and could not be rebuilt
  Failed,         // anything else (disk full, I/O error …); see the error text
};

inline std::string_view statusText(Status s) {
  switch (s) {
    case Status::Ok:
      return "No Error";
    case Status::NotFound:
      return "Record Not Found";
    case Status::EndOfFile:
      return "Record Not Available";
    case Status::NoRecord:
      return "No Record Held";
    case Status::DuplicateKey:
      return "Creates Duplicate Key";
    case Status::RecordChanged:
      return "Record Changed By Another Station";
    case Status::OutOfRange:
      return "Number Out Of Field Range";
    case Status::Busy:
      return "File Is Already Locked";
    case Status::ReadOnly:
      return "Access Denied";
    case Status::NotOpen:
      return "File Not Open";
    case Status::BadKey:
      return "Invalid Key File";
    case Status::Failed:
      return "File System Error";
  }
  return "File System Error";
}
