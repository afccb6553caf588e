#pragma once
// Pictures: the runtime's format strings for showing, printing and entering
// values. A picture is given with or without its leading '@' and in either
// case ("n17.2b", "@N-15.2B", "d06.b", "t4b", "s40", "N~№ ~_12B").
//
// Numbers  n[-][_|0|*][width][.|`places][b], with ~literal~ before or after
//   the figures: "-" allows a minus sign, "_" drops the digit groups,
//   "0" pads with zeros, "*" pads with asterisks, "." or "`" (decimal comma)
//   gives the places, "b" leaves the field blank for 0.
// Dates    d[0]number[separator][b]   ("d6." dd.mm.yyyy, "d06." zero-padded)
// Times    t[0]number[separator][b]   ("t4" hh:mm:ss)
// Strings  s<width>
// Patterns p<layout>p  a number laid into literals: "#" a digit, "<" a digit
//   left out while it would be a leading zero ("pЛист <<<#p"); of the Number
//   kind.
//
// The rules this program fixed where the runtime's documentation leaves a
// choice are written in picture.cpp's header comment.

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"

class Picture {
 public:
  enum class Kind { Number, Date, Time, String, Invalid };

  explicit Picture(std::string_view text);

  Kind kind() const { return kind_; }
  // Characters the formatted value occupies (literals included): for a
  // number its width plus the characters of its literals.
  int width() const { return width_; }
  int places() const { return places_; }  // Number: decimals
  bool blankWhenZero() const { return blank_; }
  const std::string& text() const { return text_; }

  // Formatting to the picture's full width, right-aligned for numbers, dates
  // and times as the runtime does; trim the result where a left-aligned text
  // is wanted. A value that does not fit shows as a row of '#'. A value of
  // another kind than the picture's is converted first (a day number in a
  // date picture, a number's text in a string picture).
  std::string format(const Decimal& v) const;
  std::string format(long long v) const { return format(Decimal(v)); }
  std::string format(Date d) const;
  std::string format(Time t) const;
  std::string format(std::string_view s) const;
  // A number or a date as a cell shows it: format() without the blanks
  // around it.
  std::string shown(const Decimal& v) const;
  std::string shown(Date d) const;

  // Parsing of what the user typed; std::nullopt when it is not a value of
  // this picture. Blank input gives 0 / no date / no time.
  std::optional<Decimal> parseNumber(std::string_view input) const;
  std::optional<Date> parseDate(std::string_view input) const;
  std::optional<Time> parseTime(std::string_view input) const;

 private:
  bool readNumber(std::string_view p);
  bool readPattern(std::string_view p);
  std::string formatPattern(Decimal::Units whole) const;
  bool readDateOrTime(std::string_view p, bool date);
  // Sign, digits, groups and point of a value at places_ decimals, without
  // padding; empty when they need more than field_ positions.
  std::string figures(Decimal::Units units) const;
  // The same backwards into `buf` (kFiguresRoom), without the sign and the
  // zero fill: how many characters, 0 when they do not fit.
  static constexpr int kFiguresRoom = 96;  // 39 digits, 13 groups, a point
  int layFigures(Decimal::Units units, char* buf) const;
  std::string padded(std::string_view figures) const;
  std::string formatDate(int year, int month, int day) const;  // not padded
  std::string formatTime(const Time& t) const;
  std::string blanks() const { return std::string(size_t(width_), ' '); }
  std::string hashes() const { return std::string(size_t(width_), '#'); }

  std::string text_;
  Kind kind_ = Kind::Invalid;
  int width_ = 0;
  int field_ = 0;  // Number: positions of the figures alone
  int places_ = 0;
  int number_ = 0;  // date or time picture number
  bool blank_ = false;
  bool minus_ = false;
  bool grouped_ = true;
  bool zeroFill_ = false;
  bool decimalComma_ = false;
  char fill_ = ' ';     // Number: blank or '*'
  char separator_ = 0;  // date or time separator
  std::string prefix_, suffix_;
  std::string pattern_;  // Number: the layout of a pattern picture
};

// Shorthands: format(value, "n17.2b").
inline std::string format(const Decimal& v, std::string_view picture) { return Picture(picture).format(v); }
inline std::string format(Date d, std::string_view picture) { return Picture(picture).format(d); }
inline std::string format(Time t, std::string_view picture) { return Picture(picture).format(t); }
