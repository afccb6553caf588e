#pragma once
// Bytes written as lowercase hexadecimal digits, two a byte: digests in
// protocol answers, random tags in the names of files being made.

#include <cstddef>
#include <string>

inline std::string hexDigits(const unsigned char* bytes, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}
