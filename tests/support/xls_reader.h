#pragma once
// Reads a stored MS Excel 97 workbook back through tests/support/xls_reader.py
// (python3's xlrd), so that a test checks what the office wrote without
// asking the office.

#include <map>
#include <string>
#include <vector>

#include "tests/support/ods_reader.h"

namespace xls {

struct Cell {
  std::string type, value, format, bold, size, colour, rgb;
  bool operator==(const Cell&) const = default;
};

// The cells with content by "Sheet!A1".
inline std::map<std::string, Cell> cells(const std::string& file) {
  std::map<std::string, Cell> r;
  for (const std::string& l : ods::readWith("xls_reader.py", "cells", file)) {
    auto f = ods::split(l);
    if (f.size() >= 8) r[f[0]] = {f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
  }
  return r;
}

struct Column {
  double width = 0;  // characters of the standard font; 0 when the file gives none
  std::string format;
};

// Columns 1 to 64 of the first sheet.
inline std::vector<Column> columns(const std::string& file) {
  std::vector<Column> r;
  std::string first;
  for (const std::string& l : ods::readWith("xls_reader.py", "columns", file)) {
    auto f = ods::split(l);
    if (f.size() < 4) continue;
    if (first.empty()) first = f[0];
    if (f[0] != first) break;
    r.push_back({f[2].empty() ? 0 : std::stod(f[2]), f[3]});
  }
  return r;
}

}  // namespace xls
