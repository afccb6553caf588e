// Pictures: how this program shows, prints and reads values.
//
// Rules fixed here where the runtime's notation leaves a choice:
//
// Numbers
// - Digits are grouped by threes with a blank ("1 234 567.89"), as Russian
//   users write amounts; "_" drops the groups, and so does zero fill ("n04"
//   gives "0007": blanks among zeros would read as two numbers).
// - The decimal separator is "." unless the picture gives its places after
//   "`", then ",". Values are rounded to the places half away from zero.
// - The width counts the figures alone (sign, digits, groups, point); the
//   ~literals~ come on top of it, the prefix right before the figures and the
//   padding before the prefix ("n~Лист ~_10b" of 3 is "     Лист 3"). Width
//   and padding are counted in characters, not bytes.
// - "b" blanks the whole field (literals included) when the value rounded to
//   the places is 0; so a rounded-away -0.004 never prints as "-0.00".
// - A negative value always shows its minus, also where the picture has no
//   "-": the runtime would drop the sign, and an amount printed as its own
//   opposite is worse than any layout fault. "-" in the picture only allows a
//   minus to be typed.
// - A value whose figures do not fit the width shows as a row of '#' across
//   the whole field, so that a cut-off amount is never read as a smaller one.
// - Parsing takes what a user types: blanks (also no-break blanks) anywhere
//   among the digits, "." or "," as the decimal separator, a leading "+", a
//   leading "-" only when the picture allows a sign, the picture's literals
//   and fill characters. More decimals than the picture has are rounded like
//   the display; a value the width cannot show is refused.
//
// Dates
// - Picture numbers 1-18 as the runtime's: 1 mm/dd/yy, 2 mm/dd/yyyy,
//   3 mmm dd, yyyy, 4 mmmmmmmm dd, yyyy, 5 dd/mm/yy, 6 dd/mm/yyyy,
//   7 dd mmm yy, 8 dd mmm yyyy, 9 yy/mm/dd, 10 yyyy/mm/dd, 11 yymmdd,
//   12 yyyymmdd, 13 mm/yy, 14 mm/yyyy, 15 yy/mm, 16 yyyy/mm, 17 the Russian
//   short date (dd.mm.yyyy), 18 the Russian long date ("9 мая 2004 г.").
//   Month names are the Russian ones of the program's locale, in the
//   genitive ("мая").
// - Without a separator in the picture the separator is ".", the Russian
//   locale's ("d6b" is 9.05.2004); "_" in the picture stands for a blank.
// - The element that leads the picture (the day in "d6", the month in "d2")
//   and a day beside a month name lose their leading zero unless the picture
//   has the zero flag; every other element always has its full digits. The
//   result is right-aligned, so "d6." of 9 May 2004 is " 9.05.2004" and
//   "d06." is "09.05.2004".
// - "No date" (day number 0) is blank with or without "b": day 0 is no
//   calendar date anyone entered. A day number outside 1801-01-01 ...
//   9999-12-31 shows as '#'.
// - Parsing takes the elements in the picture's order with any of ". / - ,"
//   or blanks between them, or run together ("09052004", "090504"); a
//   missing year at the end is the current year ("9.5"); a two-digit year
//   00-49 is 2000-2049 and 50-99 is 1950-1999. A day or month that the
//   calendar does not have (31.02.2024) is refused, never rolled over.
//
// Times
// - Picture numbers 1-8: 1 hh:mm, 2 hhmm, 3 hh:mmAM, 4 hh:mm:ss, 5 hhmmss,
//   6 hh:mm:ssAM, 7 and 8 the Russian short (H:mm) and long (H:mm:ss) time.
//   The separator is ":" unless the picture gives one. The hour loses its
//   leading zero unless the picture has the zero flag or no separator.
// - Hundredths are cut, not rounded: 23:59:59.99 is never shown as 24:00:00.
// - "No time" (0) is blank; a value past the end of the day shows as '#'.
// - Parsing takes hours, minutes and seconds with any separator, or run
//   together ("930", "173005"), with "AM"/"PM" after them.
//
// Patterns: "pЛист <<<#p" lays the whole value into the digit places ("#"
// always shown, "<" left out while it would be a leading zero); the text
// closes up where digits are left out and is right-aligned in the layout's
// width, as numbers are ("   Лист 3"). A value with more digits than places
// shows as '#'; a negative one has its minus before the first digit. Parsing
// takes the digits of the input in order.
//
// Strings: "s40" cuts the text to 40 characters and pads it with blanks on
// the right; "s0" leaves it as it is.

#include "platform/runtime/picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/runtime/codepage.h"

namespace {

using Units = Decimal::Units;
using UUnits = unsigned __int128;

constexpr char kGroup = ' ';
constexpr int kMinYear = 1801, kMaxYear = 9999;

// Characters of a UTF-8 text: every byte that does not continue a sequence.
int utf8Chars(std::string_view s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The first `chars` characters of a UTF-8 text.
std::string_view utf8Head(std::string_view s, int chars) {
  size_t i = 0;
  for (int n = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == chars) break;
  }
  return s.substr(0, i);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of a blank at the start of s: a blank, a tab, a no-break blank
// (U+00A0) or a narrow no-break blank (U+202F), as pasted from spreadsheets.
size_t blankAt(std::string_view s) {
  if (s.empty()) return 0;
  if (s[0] == ' ' || s[0] == '\t') return 1;
  if (s.substr(0, 2) == "\xC2\xA0") return 2;
  if (s.substr(0, 3) == "\xE2\x80\xAF") return 3;
  return 0;
}

size_t blankBefore(std::string_view s) {
  if (s.empty()) return 0;
  if (s.back() == ' ' || s.back() == '\t') return 1;
  if (s.size() >= 2 && s.substr(s.size() - 2) == "\xC2\xA0") return 2;
  if (s.size() >= 3 && s.substr(s.size() - 3) == "\xE2\x80\xAF") return 3;
  return 0;
}

std::string_view trimBlanks(std::string_view s) {
  while (size_t n = blankAt(s)) s.remove_prefix(n);
  while (size_t n = blankBefore(s)) s.remove_suffix(n);
  return s;
}

// Lower case of Latin and Russian letters; enough to match month names and
// AM/PM without the code page helpers.
std::string lowerWord(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0xD0 && i + 1 < s.size()) {
      unsigned char d = static_cast<unsigned char>(s[i + 1]);
      if (d >= 0x90 && d <= 0x9F) {
        out += char(0xD0);
        out += char(d + 0x20);
        ++i;
        continue;
      }
      if (d >= 0xA0 && d <= 0xAF) {
        out += char(0xD1);
        out += char(d - 0x20);
        ++i;
        continue;
      }
      if (d == 0x81) {
        out += "\xD1\x91";
        ++i;
        continue;
      }  // Ё
    }
    out += lowerAscii(char(c));
  }
  return out;
}

constexpr std::array<std::string_view, 12> kMonthShort = {"янв", "фев", "мар", "апр", "мая", "июн",
                                                          "июл", "авг", "сен", "окт", "ноя", "дек"};
constexpr std::array<std::string_view, 12> kMonthLong = {"января",   "февраля", "марта",  "апреля",
                                                         "мая",      "июня",    "июля",   "августа",
                                                         "сентября", "октября", "ноября", "декабря"};
constexpr int kMonthLongMax = 8;  // "сентября"

// A month name typed in full, in the nominative or genitive, or cut to its
// first three letters: 1..12, 0 when it is none.
int monthFromWord(std::string_view word) {
  std::string w = lowerWord(word);
  if (!w.empty() && w.back() == '.') w.pop_back();
  if (utf8Chars(w) < 3) return 0;
  std::string_view head = utf8Head(w, 3);
  for (int m = 0; m < 12; ++m) {
    if (head == kMonthShort[m] || head == utf8Head(kMonthLong[m], 3)) return m + 1;
  }
  if (head == "май") return 5;
  return 0;
}

// Date layouts by picture number. Letters: d/m a day or month that loses its
// leading zero without the zero flag, D/M always two digits, y/Y a two- or
// four-digit year, a/A a short or full month name, '/' the separator; any
// other character stands for itself.
constexpr std::array<std::string_view, 19> kDateLayouts = {
    "",      "m/D/y", "m/D/Y", "a d, Y", "A d, Y", "d/M/y", "d/M/Y", "d a y", "d a Y",   "y/M/D",
    "Y/M/D", "yMD",   "YMD",   "m/y",    "m/Y",    "y/M",   "Y/M",   "D.M.Y", "d A Y г."};

// Time layouts by picture number: h an hour that loses its leading zero
// without the zero flag, H always two digits, g a 12-hour hour, M minutes,
// S seconds, x AM/PM, ':' the separator.
constexpr std::array<std::string_view, 9> kTimeLayouts = {"",    "h:M",    "HM",  "g:Mx", "h:M:S",
                                                          "HMS", "g:M:Sx", "h:M", "h:M:S"};

void appendTwo(std::string& out, int v) {
  out += char('0' + v / 10 % 10);
  out += char('0' + v % 10);
}

void appendNumber(std::string& out, int v, bool pad) {
  if (pad || v >= 10) appendTwo(out, v);
  else out += char('0' + v);
}

std::string padLeft(std::string s, int width) {
  int chars = utf8Chars(s);
  if (chars < width) s.insert(0, size_t(width - chars), ' ');
  return s;
}

// Whether a date falls in the years a picture shows.
bool inYears(Date d) {
  static const int32_t first = Date::fromYmd(kMinYear, 1, 1).number();
  static const int32_t last = Date::fromYmd(kMaxYear, 12, 31).number();
  return d.number() >= first && d.number() <= last;
}

int twoDigitYear(int y) { return y < 50 ? 2000 + y : 1900 + y; }

// Typed input split into runs of digits and of letters; nullopt when it holds
// anything but those and separators.
struct Token {
  std::string_view text;
  bool digits;
};

std::optional<std::vector<Token>> tokenize(std::string_view s, std::string_view separators) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < s.size()) {
    if (size_t n = blankAt(s.substr(i))) {
      i += n;
      continue;
    }
    char c = s[i];
    if (separators.find(c) != std::string_view::npos) {
      ++i;
      continue;
    }
    size_t start = i;
    if (isDigit(c)) {
      while (i < s.size() && isDigit(s[i])) ++i;
      tokens.push_back({s.substr(start, i - start), true});
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0xC0) {
      while (i < s.size()) {
        unsigned char d = static_cast<unsigned char>(s[i]);
        bool letter = (d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z') || d >= 0x80;
        if (!letter || blankAt(s.substr(i))) break;
        ++i;
      }
      tokens.push_back({s.substr(start, i - start), false});
    } else {
      return std::nullopt;
    }
  }
  return tokens;
}

int toInt(std::string_view digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

Picture::Picture(std::string_view text) : text_(text) {
  std::string_view p = trimBlanks(text);
  if (!p.empty() && p.front() == '@') p.remove_prefix(1);
  if (p.empty()) return;
  char letter = lowerAscii(p.front());
  p.remove_prefix(1);
  bool ok = false;
  switch (letter) {
    case 'n': ok = readNumber(p); break;
    case 'p': ok = readPattern(p); break;
    case 'd': ok = readDateOrTime(p, true); break;
    case 't': ok = readDateOrTime(p, false); break;
    case 's': {
      ok = !p.empty() && p.size() <= 5;
      for (char c : p) {
        if (!isDigit(c)) ok = false;
        width_ = width_ * 10 + (c - '0');
      }
      if (ok) kind_ = Kind::String;
      break;
    }
    default: break;
  }
  if (!ok) {
    // Nothing half-read survives: an invalid picture formats values plainly.
    Picture invalid("");
    invalid.text_ = std::move(text_);
    *this = std::move(invalid);
  }
}

bool Picture::readNumber(std::string_view p) {
  size_t i = 0;
  auto literal = [&](std::string& into) {
    size_t end = p.find('~', i + 1);
    if (end == std::string_view::npos) return false;
    into.append(p.substr(i + 1, end - i - 1));
    i = end + 1;
    return true;
  };
  while (i < p.size()) {
    char c = p[i];
    if (c == '~') {
      if (!literal(prefix_)) return false;
      continue;
    }
    if (c == '-') minus_ = true;
    else if (c == '_') grouped_ = false;
    else if (c == '*') fill_ = '*';
    else break;
    ++i;
  }
  if (i + 1 < p.size() && p[i] == '0' && isDigit(p[i + 1])) zeroFill_ = true, ++i;
  size_t start = i;
  while (i < p.size() && isDigit(p[i]) && i - start < 3) field_ = field_ * 10 + (p[i++] - '0');
  if (field_ == 0) return false;
  if (i < p.size() && (p[i] == '.' || p[i] == '`')) {
    decimalComma_ = p[i++] == '`';
    start = i;
    while (i < p.size() && isDigit(p[i]) && i - start < 2) places_ = places_ * 10 + (p[i++] - '0');
    if (i == start || places_ > Decimal::kMaxScale) return false;
  }
  while (i < p.size() && p[i] == '~') {
    if (!literal(suffix_)) return false;
  }
  if (i < p.size() && lowerAscii(p[i]) == 'b') blank_ = true, ++i;
  if (i != p.size()) return false;
  if (zeroFill_) grouped_ = false;
  kind_ = Kind::Number;
  width_ = field_ + utf8Chars(prefix_) + utf8Chars(suffix_);
  return true;
}

bool Picture::readDateOrTime(std::string_view p, bool date) {
  size_t i = 0;
  if (i + 1 < p.size() && p[i] == '0' && isDigit(p[i + 1])) zeroFill_ = true, ++i;
  size_t start = i;
  while (i < p.size() && isDigit(p[i]) && i - start < 2) number_ = number_ * 10 + (p[i++] - '0');
  if (number_ < 1 || number_ > (date ? 18 : 8)) return false;
  separator_ = date ? '.' : ':';
  if (i < p.size()) {
    char c = p[i];
    std::string_view allowed = date ? "./-_," : ":./-_,";
    if (allowed.find(c) != std::string_view::npos) separator_ = c == '_' ? ' ' : c, ++i;
  }
  if (i < p.size() && lowerAscii(p[i]) == 'b') blank_ = true, ++i;
  if (i != p.size()) return false;
  kind_ = date ? Kind::Date : Kind::Time;
  std::string_view layout = date ? kDateLayouts[number_] : kTimeLayouts[number_];
  for (size_t k = 0; k < layout.size();) {
    unsigned char c = static_cast<unsigned char>(layout[k]);
    if (c >= 0x80) {  // a literal letter of the layout
      size_t n = 1;
      while (k + n < layout.size() && (static_cast<unsigned char>(layout[k + n]) & 0xC0) == 0x80) ++n;
      width_ += 1, k += n;
      continue;
    }
    switch (c) {
      case 'Y': width_ += 4; break;
      case 'a': width_ += 3; break;
      case 'A': width_ += kMonthLongMax; break;
      case 'd':
      case 'D':
      case 'm':
      case 'M':
      case 'y':
      case 'h':
      case 'H':
      case 'g':
      case 'S':
      case 'x': width_ += 2; break;
      default: width_ += 1; break;
    }
    ++k;
  }
  return true;
}

// ---- numbers ---------------------------------------------------------------

int Picture::layFigures(Units units, char* buf) const {
  const bool negative = units < 0;
  UUnits mag = negative ? UUnits(0) - UUnits(units) : UUnits(units);
  int n = 0;
  const char point = decimalComma_ ? ',' : '.';
  // Most values fit 64 bits, whose division costs far less than 128 bits'.
  auto lay = [&](auto m) {
    for (int k = 0;; ++k) {
      if (k == places_ && places_ > 0) buf[n++] = point;
      else if (k > places_ && grouped_ && (k - places_) % 3 == 0) buf[n++] = kGroup;
      buf[n++] = char('0' + int(m % 10));
      m /= 10;
      if (m == 0 && k >= places_) break;
    }
  };
  if (mag <= UUnits(UINT64_MAX)) lay(uint64_t(mag));
  else lay(mag);
  return n + negative > field_ ? 0 : n;
}

std::string Picture::figures(Units units) const {
  char buf[kFiguresRoom];
  const int n = layFigures(units, buf);
  if (n == 0) return {};
  const bool negative = units < 0;
  std::string out;
  out.reserve(size_t(field_));
  if (negative) out += '-';
  if (zeroFill_) out.append(size_t(field_ - n - negative), '0');
  for (int k = n - 1; k >= 0; --k) out += buf[k];
  return out;
}

// What format() gives without the blanks around it, laid out at once: a
// list formats a number for every cell of every page it reads.
std::string Picture::shown(const Decimal& v) const {
  if (kind_ != Kind::Number || !pattern_.empty()) return std::string(stripBlanks(format(v)));
  Units units;
  try {
    units = v.withScale(places_).units();
  } catch (const std::overflow_error&) {
    return hashes();
  }
  if (units == 0 && blank_) return {};
  char buf[kFiguresRoom];
  const int n = layFigures(units, buf);
  if (n == 0) return hashes();
  const int negative = units < 0 ? 1 : 0;
  const int zeros = zeroFill_ ? field_ - n - negative : 0;
  int fill = field_ - n - negative - zeros;
  std::string_view before = prefix_, after = clipBlanks(suffix_);
  // Blanks at the front go, whether the fill's or the prefix's.
  if (fill_ == ' ' || fill == 0) {
    fill = 0;
    while (!before.empty() && before.front() == ' ') before.remove_prefix(1);
  }
  const size_t size = size_t(fill) + before.size() + size_t(negative + zeros + n) + after.size();
  std::string out(size, fill_);
  char* at = out.data() + fill;
  at = std::copy(before.begin(), before.end(), at);
  if (negative) *at++ = '-';
  at = std::fill_n(at, zeros, '0');
  at = std::reverse_copy(buf, buf + n, at);
  std::copy(after.begin(), after.end(), at);
  return out;
}

std::string Picture::padded(std::string_view figures) const {
  std::string out;
  out.reserve(size_t(field_) + prefix_.size() + suffix_.size());
  out.append(size_t(field_ - int(figures.size())), fill_);
  out += prefix_;
  out += figures;
  out += suffix_;
  return out;
}

bool Picture::readPattern(std::string_view p) {
  if (p.empty() || lowerAscii(p.back()) != 'p') return false;
  p.remove_suffix(1);
  int digits = 0;
  for (char c : p) digits += c == '#' || c == '<';
  if (digits == 0 || digits > 30) return false;
  kind_ = Kind::Number;
  pattern_ = std::string(p);
  width_ = field_ = utf8Chars(p);
  grouped_ = false;
  return true;
}

std::string Picture::formatPattern(Units whole) const {
  constexpr Units kMost = 999'999'999'999'999'999LL;  // more than any layout has places for
  if (whole > kMost || whole < -kMost) return hashes();
  bool negative = whole < 0;
  std::string digits = std::to_string(static_cast<long long>(negative ? -whole : whole));
  size_t places = 0;
  for (char c : pattern_) places += c == '#' || c == '<';
  if (digits.size() > places) return hashes();
  digits.insert(0, places - digits.size(), '0');
  std::string out;
  size_t next = 0;
  bool leading = true;
  for (char c : pattern_) {
    if (c != '#' && c != '<') {
      out += c;
      continue;
    }
    char d = digits[next++];
    if (c == '<' && leading && d == '0') continue;
    if (leading && negative) out += '-';
    leading = false;
    out += d;
  }
  return padLeft(std::move(out), width_);
}

std::string Picture::format(const Decimal& v) const {
  switch (kind_) {
    case Kind::Number: break;
    case Kind::Date:
    case Kind::Time: {
      int64_t whole = 0;
      try {
        whole = v.toInt();
      } catch (const std::overflow_error&) {
        return hashes();
      }
      if (whole < INT32_MIN || whole > INT32_MAX) return hashes();
      return kind_ == Kind::Date ? format(Date(int32_t(whole))) : format(Time(int32_t(whole)));
    }
    case Kind::String: return format(std::string_view(v.toString()));
    case Kind::Invalid: return v.toString();
  }
  Units units;
  try {
    units = v.withScale(places_).units();
  } catch (const std::overflow_error&) {
    return hashes();
  }
  if (!pattern_.empty()) return formatPattern(units);
  if (units == 0 && blank_) return blanks();
  std::string f = figures(units);
  if (f.empty()) return hashes();
  return padded(f);
}

std::optional<Decimal> Picture::parseNumber(std::string_view input) const {
  if (kind_ != Kind::Number) return std::nullopt;
  std::string_view s = trimBlanks(input);
  if (!pattern_.empty()) {
    std::string digits;
    for (char c : s)
      if (isDigit(c)) digits += c;
    if (digits.empty()) return s.empty() ? std::optional<Decimal>(Decimal(0)) : std::nullopt;
    if (digits.size() > 18) return std::nullopt;
    return Decimal(std::stoll(digits));
  }
  auto dropLiteral = [&s](std::string_view literal, bool front) {
    literal = trimBlanks(literal);
    if (literal.empty()) return;
    if (front && s.substr(0, literal.size()) == literal) s = trimBlanks(s.substr(literal.size()));
    if (!front && s.size() >= literal.size() && s.substr(s.size() - literal.size()) == literal)
      s = trimBlanks(s.substr(0, s.size() - literal.size()));
  };
  dropLiteral(prefix_, true);
  dropLiteral(suffix_, false);
  if (fill_ == '*') {
    while (!s.empty() && s.front() == '*') s.remove_prefix(1);
  }
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    if (negative && !minus_) return std::nullopt;
    s = trimBlanks(s.substr(1));
  }
  // Digits and one decimal separator; blanks are the user's digit groups.
  std::string plain;
  bool point = false;
  for (size_t i = 0; i < s.size();) {
    if (size_t n = blankAt(s.substr(i))) {
      if (point) return std::nullopt;
      i += n;
      continue;
    }
    char c = s[i++];
    if (isDigit(c)) {
      plain += c;
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
      plain += '.';
    } else {
      return std::nullopt;
    }
  }
  if (plain.empty() || plain == ".") {
    if (!plain.empty() || negative) return std::nullopt;
    return Decimal::fromUnits(0, places_);
  }
  // Half away from zero at the picture's places hangs on the next decimal
  // alone; the ones after it are cut here, so that no rounding at another
  // place comes first (0.004999…9 rounded at 18 places first would give 0.01).
  if (size_t at = plain.find('.'); at != std::string::npos && plain.size() - at - 1 > size_t(places_) + 1)
    plain.resize(at + 1 + size_t(places_) + 1);
  std::optional<Decimal> value = Decimal::parse(plain);
  if (!value) return std::nullopt;
  try {
    Decimal rounded = value->withScale(places_);
    if (negative) rounded = -rounded;
    if (figures(rounded.units()).empty()) return std::nullopt;
    return rounded;
  } catch (const std::overflow_error&) {
    return std::nullopt;
  }
}

// ---- dates -----------------------------------------------------------------

std::string Picture::formatDate(int year, int month, int day) const {
  std::string_view layout = kDateLayouts[number_];
  std::string out;
  out.reserve(24);
  for (size_t k = 0; k < layout.size(); ++k) {
    switch (layout[k]) {
      case 'd': appendNumber(out, day, zeroFill_); break;
      case 'D': appendTwo(out, day); break;
      case 'm': appendNumber(out, month, zeroFill_); break;
      case 'M': appendTwo(out, month); break;
      case 'y': appendTwo(out, year % 100); break;
      case 'Y':  // four digits: kMinYear to kMaxYear
        appendTwo(out, year / 100);
        appendTwo(out, year % 100);
        break;
      case 'a': out += kMonthShort[month - 1]; break;
      case 'A': out += kMonthLong[month - 1]; break;
      case '/': out += separator_; break;
      default: out += layout[k]; break;
    }
  }
  return out;
}

std::string Picture::format(Date d) const {
  switch (kind_) {
    case Kind::Date: break;
    case Kind::Number: return format(Decimal(d.number()));
    case Kind::Time: return format(Time(d.number()));
    case Kind::String: return format(std::string_view(std::to_string(d.number())));
    case Kind::Invalid: return Picture("d06.").format(d);
  }
  if (d.isNull()) return blanks();
  if (!inYears(d)) return hashes();
  return padLeft(formatDate(d.year(), d.month(), d.day()), width_);
}

std::string Picture::shown(Date d) const {
  if (kind_ != Kind::Date) return std::string(stripBlanks(format(d)));
  if (d.isNull()) return {};
  if (!inYears(d)) return hashes();
  std::string out = formatDate(d.year(), d.month(), d.day());
  if (const std::string_view kept = stripBlanks(out); kept.size() != out.size()) out = std::string(kept);
  return out;
}

std::optional<Date> Picture::parseDate(std::string_view input) const {
  if (kind_ != Kind::Date) return std::nullopt;
  std::string_view s = trimBlanks(input);
  if (s.empty()) return Date();
  std::string_view layout = kDateLayouts[number_];
  // The roles in the picture's order: 'd' day, 'm' month, 'y' year.
  std::string roles;
  bool names = false;
  for (char c : layout) {
    switch (c) {
      case 'd':
      case 'D': roles += 'd'; break;
      case 'm':
      case 'M': roles += 'm'; break;
      case 'a':
      case 'A': roles += 'm', names = true; break;
      case 'y':
      case 'Y': roles += 'y'; break;
      default: break;
    }
  }
  auto tokens = tokenize(s, "./-,");
  if (!tokens) return std::nullopt;
  // The long date's own "г." after the year.
  if (number_ == 18 && !tokens->empty() && !tokens->back().digits && lowerWord(tokens->back().text) == "г")
    tokens->pop_back();
  if (tokens->empty()) return std::nullopt;

  // Elements run together: split them by the picture's widths.
  if (tokens->size() == 1 && tokens->front().digits && roles.size() > 1 && !names) {
    std::string_view run = tokens->front().text;
    const size_t others = 2 * (roles.size() - (roles.find('y') != std::string::npos));
    size_t yearWidth;
    if (roles.find('y') == std::string::npos) yearWidth = 0;
    else if (run.size() == others + 4) yearWidth = 4;
    else if (run.size() == others + 2) yearWidth = 2;
    else if (run.size() == others && roles.back() == 'y') yearWidth = 0;
    else return std::nullopt;
    if (run.size() != others + yearWidth) return std::nullopt;
    tokens->clear();
    size_t at = 0;
    for (char role : roles) {
      size_t w = role == 'y' ? yearWidth : 2;
      if (w == 0) break;
      tokens->push_back({run.substr(at, w), true});
      at += w;
    }
  }

  const bool yearOmitted = tokens->size() + 1 == roles.size() && roles.back() == 'y';
  if (tokens->size() != roles.size() && !yearOmitted) return std::nullopt;
  int day = 1, month = 0, year = 0;
  for (size_t k = 0; k < tokens->size(); ++k) {
    const Token& t = (*tokens)[k];
    const char role = roles[k];
    if (!t.digits) {
      if (role != 'm' || !names) return std::nullopt;
      month = monthFromWord(t.text);
      if (month == 0) return std::nullopt;
      continue;
    }
    if (role == 'y') {
      if (t.text.size() <= 2) year = twoDigitYear(toInt(t.text));
      else if (t.text.size() == 4) year = toInt(t.text);
      else return std::nullopt;
    } else {
      if (t.text.size() > 2) return std::nullopt;
      (role == 'd' ? day : month) = toInt(t.text);
    }
  }
  if (yearOmitted) year = Date::today().year();
  if (year < kMinYear || year > kMaxYear || month < 1 || month > 12) return std::nullopt;
  if (day < 1 || day > Date::daysInMonth(year, month)) return std::nullopt;
  return Date::fromYmd(year, month, day);
}

// ---- times -----------------------------------------------------------------

std::string Picture::formatTime(const Time& t) const {
  std::string_view layout = kTimeLayouts[number_];
  std::string out;
  out.reserve(12);
  const int hour = t.hour();
  for (char c : layout) {
    switch (c) {
      case 'h': appendNumber(out, hour, zeroFill_); break;
      case 'H': appendTwo(out, hour); break;
      case 'g': appendNumber(out, hour % 12 == 0 ? 12 : hour % 12, zeroFill_); break;
      case 'M': appendTwo(out, t.minute()); break;
      case 'S': appendTwo(out, t.second()); break;
      case 'x': out += hour < 12 ? "AM" : "PM"; break;
      case ':': out += separator_; break;
      default: out += c; break;
    }
  }
  return padLeft(std::move(out), width_);
}

std::string Picture::format(Time t) const {
  switch (kind_) {
    case Kind::Time: break;
    case Kind::Number: return format(Decimal(t.value()));
    case Kind::Date: return format(Date(t.value()));
    case Kind::String: return format(std::string_view(std::to_string(t.value())));
    case Kind::Invalid: return Picture("t04").format(t);
  }
  if (t.isNull()) return blanks();
  if (t.value() < 0 || t.value() > Time::kPerDay) return hashes();
  return formatTime(t);
}

std::optional<Time> Picture::parseTime(std::string_view input) const {
  if (kind_ != Kind::Time) return std::nullopt;
  std::string_view s = trimBlanks(input);
  if (s.empty()) return Time();
  auto tokens = tokenize(s, ":./-,");
  if (!tokens || tokens->empty()) return std::nullopt;
  int half = 0;  // 1 AM, 2 PM
  if (!tokens->back().digits) {
    std::string w = lowerWord(tokens->back().text);
    if (w == "am" || w == "a") half = 1;
    else if (w == "pm" || w == "p") half = 2;
    else return std::nullopt;
    tokens->pop_back();
  }
  if (tokens->empty()) return std::nullopt;
  int parts[3] = {0, 0, 0};
  if (tokens->size() == 1 && tokens->front().text.size() > 2) {
    // Run together: hmm, hhmm, hmmss or hhmmss.
    std::string_view run = tokens->front().text;
    if (run.size() > 6) return std::nullopt;
    const size_t hourDigits = run.size() % 2 ? 1 : 2;
    parts[0] = toInt(run.substr(0, hourDigits));
    parts[1] = toInt(run.substr(hourDigits, 2));
    if (run.size() > hourDigits + 2) parts[2] = toInt(run.substr(hourDigits + 2));
  } else {
    if (tokens->size() > 3) return std::nullopt;
    for (size_t k = 0; k < tokens->size(); ++k) {
      const Token& t = (*tokens)[k];
      if (!t.digits || t.text.size() > 2) return std::nullopt;
      parts[k] = toInt(t.text);
    }
  }
  int hour = parts[0];
  if (half != 0) {
    if (hour < 1 || hour > 12) return std::nullopt;
    hour = hour % 12 + (half == 2 ? 12 : 0);
  }
  if (hour > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  return Time::fromHms(hour, parts[1], parts[2]);
}

// ---- strings ---------------------------------------------------------------

std::string Picture::format(std::string_view s) const {
  switch (kind_) {
    case Kind::String: break;
    case Kind::Number: {
      // A text that is not a number is shown as it is rather than as 0.
      std::optional<Decimal> v = Decimal::parse(s);
      return v ? format(*v) : std::string(s);
    }
    case Kind::Date:
    case Kind::Time: {
      std::optional<Decimal> v = Decimal::parse(s);
      return v ? format(*v) : std::string(s);
    }
    case Kind::Invalid: return std::string(s);
  }
  if (width_ == 0) return std::string(s);
  std::string out(utf8Head(s, width_));
  int chars = utf8Chars(out);
  if (chars < width_) out.append(size_t(width_ - chars), ' ');
  return out;
}
