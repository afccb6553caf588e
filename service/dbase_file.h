#pragma once
// A dBase IV table file (no memo fields) written and read in whole: the
// 32-byte header, one 32-byte descriptor per field, the terminator 0x0D,
// fixed-width records each led by its deletion mark, and the end mark 0x1A.
// Texts are code page 1251 (language driver 0xC9); a file that declares a
// DOS Russian driver (0x26, 0x65) is read as 866.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/decimal.h"

// The office's filter that reads a file written here right: dBase with the
// character set Windows-1251 (the office's number 34), for the office reads
// the file's language driver byte not at all.
inline constexpr const char* kDbfOfficeFilter = "dBase:34";

struct DbfField {
  std::string name;  // up to 10 characters, stored in capitals
  char type;         // 'C' character, 'N' numeric
  int width;
  int decimals = 0;
};

// One field's value: a text for 'C', a number for 'N' (none writes blanks).
struct DbfValue {
  std::string text;
  std::optional<Decimal> number;
};

// A new file written record by record. Nothing is kept of a file that was
// not finished: the records go to a file beside it, put in its place by
// finish().
class DbfWriter {
 public:
  DbfWriter(std::string path, std::vector<DbfField> fields);
  ~DbfWriter();
  DbfWriter(const DbfWriter&) = delete;
  DbfWriter& operator=(const DbfWriter&) = delete;

  bool create();
  // A record of one value per field; false when a number outgrows its
  // field (error() names the field) or the disk refused.
  bool append(const std::vector<DbfValue>& values);
  bool finish();
  // What went wrong, in Russian, for the message.
  const std::string& error() const { return error_; }

 private:
  std::string path_, partPath_;
  std::vector<DbfField> fields_;
  std::FILE* out_ = nullptr;
  uint32_t records_ = 0;
  std::string error_;
};

// A whole file read: its fields and its records' raw field texts (UTF-8,
// trailing blanks kept off), a deleted record left out; `inFile` counts
// every record the header declares.
struct DbfTable {
  std::vector<DbfField> fields;
  struct Record {
    long number;  // 1-based place in the file
    std::vector<std::string> values;
  };
  std::vector<Record> records;
  long inFile = 0;

  // The index of a field by its name, in any case; -1 when absent.
  int field(std::string_view name) const;
};

// Reads `path` whole; nothing when it is no dBase file or is damaged (cut
// short, a descriptor or record out of place), with the reason in `error`.
std::optional<DbfTable> ReadDbf(const std::string& path, std::string& error);
