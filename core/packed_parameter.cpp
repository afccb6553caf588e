/*
 * Packs numbers and texts into one string by position alone, with no separators, so the reader
 * must ask for the same fields and widths in the writer's order.
 */
#include "core/packed_parameter.h"

#include <cstdlib>

#include "platform/runtime/codepage.h"

namespace {
constexpr size_t kNumberWidth = 10;
}  // namespace

std::string PackedNumber(long value) {
  std::string text = std::to_string(value);
  // Padded only when shorter, since resize would otherwise cut digits off.
  if (text.size() < kNumberWidth) text.resize(kNumberWidth, ' ');
  return text;
}

long PackedNumberValue(std::string_view field) {
  std::string digits;
  for (char c : field)
    if ((c >= '0' && c <= '9') || (c == '-' && digits.empty())) digits += c;
  return std::strtol(digits.c_str(), nullptr, 10);
}

PackedWriter& PackedWriter::number(long value) {
  packed_ += PackedNumber(value);
  return *this;
}

PackedWriter& PackedWriter::text(std::string_view utf8, size_t chars) {
  packed_ += utf8Padded(utf8, chars);
  return *this;
}

long PackedReader::number() {
  const std::string_view field = utf8Mid(packed_, at_, kNumberWidth);
  // Moves on by the full width even past the end, so later reads stay empty.
  at_ += kNumberWidth;
  return PackedNumberValue(stripBlanks(field));
}

std::string PackedReader::text(size_t chars) {
  const std::string_view field = utf8Mid(packed_, at_, chars);
  at_ += chars;
  return std::string(clipBlanks(field));
}
