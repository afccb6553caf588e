/*
 * Converts values between the program's ANY and the office's Variant, with small helpers for
 * colours, hex numbers, names, lists, dates, times and line breaks. A value on its way out goes
 * through MakeArgument or through CellValue, which picks the type itself when given a negative
 * one; a result comes back through StoreResult. Dates shift by kOfficeDateOffset, down on the way
 * out and up on the way back. The functions keep no changing state between calls.
 */
#include "officedoc/values.h"

#include <cmath>
#include <limits>
#include <vector>

namespace vantodoc {

// Swaps the lowest and third bytes and drops the top one: 0x112233 becomes 0x332211, and a second
// swap restores it.
int32_t SwapRgb(int32_t colour) {
  uint32_t c = uint32_t(colour);
  return int32_t(((c & 0xFF) << 16) | (c & 0xFF00) | ((c & 0xFF0000) >> 16));
}

// DecToHex(255, 4) gives "00FFH", DecToHex(255, 0) gives "FF". A number longer than width isn't
// cut.
std::string DecToHex(uint32_t value, int32_t width) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value);
  if (width > 0) {
    if (int32_t(s.size()) < width) s.insert(0, size_t(width) - s.size(), '0');
    s += 'H';
  }
  return s;
}

// Only trailing spaces go; leading ones and tabs stay.
std::string ClipBlanks(std::string_view s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

static char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string AddFileExtension(const std::string& path, const std::string& extension) {
  std::string p = ClipBlanks(path);
  std::string ext = ClipBlanks(extension);
  bool same = p.size() >= 3 && ext.size() == 3;
  // Case is ignored, so "Report.ODT" with "odt" comes back unchanged.
  for (size_t i = 0; same && i < 3; ++i) same = lowerAscii(p[p.size() - 3 + i]) == lowerAscii(ext[i]);
  if (same) return p;
  for (char& c : ext) c = lowerAscii(c);
  return p + "." + ext;
}

// "A1:C5" gives "A1" and "C5"; a single "B2" gives itself twice.
std::pair<std::string, std::string> SplitRangeName(const std::string& name) {
  size_t colon = name.find(':');
  if (colon == std::string::npos) return {name, name};
  return {name.substr(0, colon), name.substr(colon + 1)};
}

uint8_t InNumberList(int32_t number, const std::string& list) {
  std::string l = ClipBlanks(list);
  size_t b = l.find_first_not_of(' ');
  if (b == std::string::npos) return 0;
  l = l.substr(b);
  // The list "-1" alone matches every number; an empty list matches none.
  if (l == "-1") return 1;
  size_t start = 0;
  while (start <= l.size()) {
    size_t comma = l.find(',', start);
    std::string item = l.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    auto [numeric, value] = ANY::parse(item);
    if (numeric && value == double(number)) return 1;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return 0;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
static int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as part of the year before, which puts the leap day at a year's
  // end. For 1970-01-01 y becomes 1969, and the result is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

static void civilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(yoe + era * 400 + (m <= 2));
}

static void appendTwo(std::string& s, int v) {
  s += char('0' + v / 10 % 10);
  s += char('0' + v % 10);
}

std::string FormatD17(int32_t day) {
  if (day == 0) return {};  // no date
  static const int64_t dayZero = daysFromCivil(1800, 12, 28);
  int y = 0, m = 0, d = 0;
  civilFromDays(dayZero + day, y, m, d);
  // Day 4 is 01.01.1801, the first date shown; days 1 to 3 still lie in 1800 and give the # signs.
  if (y < 1801 || y > 9999) return std::string(10, '#');
  std::string s;
  appendTwo(s, d);
  s += '.';
  appendTwo(s, m);
  s += '.';
  s += std::to_string(y);
  return s;
}

std::string FormatT4(int32_t time) {
  constexpr int32_t perDay = 24 * 3600 * 100;
  if (time == 0) return {};  // no time
  if (time < 0 || time > perDay) return std::string(8, '#');
  // So 1 is "0:00:00", 360001 is "1:00:00" and the highest value, 8640000, is "23:59:59".
  const int32_t t = time - 1;  // the runtime's times count from 1
  std::string s = std::to_string(t / 360000) + ":";
  appendTwo(s, t / 6000 % 60);
  s += ':';
  appendTwo(s, t / 100 % 60);
  return s;
}

Variant MakeArgument(const ANY& value, uint16_t type) {
  Variant v;
  v.vt = type;
  switch (type) {
    case VT_BOOL: v.lVal = value.toReal() != 0 ? -1 : 0; break;
    case VT_BSTR: v.bstrVal = ClipBlanks(value.toText()); break;
    case VT_R8: v.dblVal = value.toReal(); break;
    case VT_DATE: v.dblVal = value.toReal() - kOfficeDateOffset; break;
    case VT_R4: v.dblVal = double(float(value.toReal())); break;
    default: {
      int64_t i = value.toInteger();
      int32_t l = int32_t(uint32_t(uint64_t(i)));
      // Keeps the low 16 bits with their sign: 40000 becomes -25536.
      v.lVal = type == VT_I2 ? int16_t(uint16_t(uint32_t(l))) : l;
      break;
    }
  }
  return v;
}

void StoreResult(const Variant& result, ANY& target) {
  switch (result.vt) {
    case VT_EMPTY: target.clear(); break;
    case VT_BOOL: target = ANY(result.lVal != 0 ? 1 : 0); break;
    case VT_BSTR: target = ANY(result.bstrVal); break;
    case VT_R8:
    case VT_R4:  // a single-precision result is a number, not its bits
    case VT_CY: target = ANY(result.dblVal); break;
    case VT_DATE: target = ANY(result.dblVal + kOfficeDateOffset); break;
    // The cast undoes the sign of a UNO byte: -56 is stored as 200.
    case VT_UI1: target = ANY(int(uint8_t(result.lVal))); break;
    default: target = ANY(int(result.lVal)); break;  // I2 arrives sign-extended
  }
}

Variant CellValue(const ANY& value, int type) {
  if (type < 0) {
    if (!value.isNumeric()) return Variant::str(ClipBlanks(value.toText()));
    double d = value.toReal();
    // 3.0 goes out as the integer 3; 2.5 and 3000000000 stay doubles.
    if (d == std::trunc(d) && d >= double(std::numeric_limits<int32_t>::min()) &&
        d <= double(std::numeric_limits<int32_t>::max()))
      return Variant::i4(int32_t(d));
    return Variant::r8(d);
  }
  // VT_R4 is sent as a double too, so the value isn't rounded to single precision.
  if (type == VT_R4 || type == VT_R8) return Variant::r8(value.toReal());
  return MakeArgument(value, uint16_t(type));
}

// Mode 0 keeps each piece and joins with "\n". Other modes drop leading blank pieces and trim
// before joining, so in mode 1 "a\r\n\r\nb" becomes "a b".
void JoinLines(std::string& text, uint8_t mode) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    size_t pair = text.find("\r\n", start);
    pieces.push_back(text.substr(start, pair == std::string::npos ? std::string::npos : pair - start));
    if (pair == std::string::npos) break;
    start = pair + 2;
  }
  pieces.back() = ClipBlanks(pieces.back());
  std::string result;
  if (mode == 0) {
    for (size_t i = 0; i < pieces.size(); ++i) result += (i ? "\n" : "") + pieces[i];
  } else {
    const char* separator = mode == 1 ? " " : "\n";
    for (const std::string& piece : pieces) {
      if (ClipBlanks(result).empty()) result = piece;
      else result = ClipBlanks(result) + separator + piece;
    }
  }
  text = result;
}

}  // namespace vantodoc
