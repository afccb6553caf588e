#pragma once
// The runtime's scalar types as the tables and windows hold them: the
// integer widths of a record's fields and the fixed-width text.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/runtime/codepage.h"

using Byte = uint8_t;
using Short = int16_t;  // only the framework's column-layout store has them
using Long = int32_t;
using Real = double;

// A fixed-width text field: N characters of code page 1251, blank-padded.
// It is set from and read as UTF-8; a longer text is cut at N characters and
// a character 1251 lacks becomes '?'.
template <int N>
class Text {
 public:
  static constexpr int kSize = N;

  Text() { std::memset(bytes_, ' ', N); }
  Text(std::string_view utf8) { *this = utf8; }
  Text(const char* utf8) { *this = std::string_view(utf8); }
  Text(const std::string& utf8) { *this = std::string_view(utf8); }
  Text& operator=(std::string_view utf8) {
    setBytes(toCp1251(utf8));
    return *this;
  }
  Text& operator=(const char* utf8) { return *this = std::string_view(utf8); }
  Text& operator=(const std::string& utf8) { return *this = std::string_view(utf8); }

  // UTF-8 without the trailing blanks.
  std::string str() const { return fromCp1251(clipped()); }
  operator std::string() const { return str(); }
  bool isBlank() const { return clipped().empty(); }

  // The field's N bytes as stored.
  std::string_view bytes() const { return std::string_view(bytes_, N); }
  void setBytes(std::string_view cp1251) {
    size_t n = cp1251.size() < size_t(N) ? cp1251.size() : size_t(N);
    std::memcpy(bytes_, cp1251.data(), n);
    std::memset(bytes_ + n, ' ', N - n);
  }

  friend bool operator==(const Text& a, const Text& b) { return a.clipped() == b.clipped(); }
  friend bool operator==(const Text& a, std::string_view utf8) { return a.str() == clipBlanks(utf8); }
  friend bool operator==(const Text& a, const char* utf8) { return a == std::string_view(utf8); }

 private:
  std::string_view clipped() const { return clipBlanks(bytes()); }

  char bytes_[N];
};
