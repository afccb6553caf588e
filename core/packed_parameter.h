#pragma once
// The fixed-width strings a procedure started on a thread of its own is
// handed: numbers in fields of 10 characters (the decimal digits from the
// field's first character, padded with blanks; dates as day numbers), texts
// padded with blanks to their own width, counted in characters. A report
// declares what it is handed as a struct and packs and reads it in one
// place, field by field in one order, so that no window or report counts
// positions of its own.

#include <string>
#include <string_view>

// A number as its field of 10 (a longer number keeps all its digits).
std::string PackedNumber(long value);
// The number of a field: its digits, a leading minus, anything else passed
// over; 0 for none.
long PackedNumberValue(std::string_view field);

// A packed string written a field after another.
class PackedWriter {
 public:
  PackedWriter& number(long value);
  PackedWriter& text(std::string_view utf8, size_t chars);
  const std::string& str() const { return packed_; }

 private:
  std::string packed_;
};

// A packed string read back in the order it was written; a field past its
// end reads as 0 or as an empty text.
class PackedReader {
 public:
  explicit PackedReader(std::string_view packed) : packed_(packed) {}
  long number();
  // The text of the field without the blanks it was padded with.
  std::string text(size_t chars);

 private:
  std::string_view packed_;
  size_t at_ = 0;  // in characters
};
