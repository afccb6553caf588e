#include "platform/ui/view_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/runtime/codepage.h"
#include "platform/runtime/decimal.h"

namespace ui {
namespace {

// Leading characters of a text that its place is read from.
constexpr int kTextDigits = 4;

// The letters and digits of code page 1251 in the collation's order, by
// kind: a text is read as a number whose digits are its characters, each
// counted within the kinds of character that the view's ends have there
// (names count in letters, numbers in digits), case aside.
enum class Kind { None, Digit, Latin, Cyrillic };

Kind kindOf(uint8_t b) {
  if (b >= '0' && b <= '9') return Kind::Digit;
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z')) return Kind::Latin;
  if (b >= 0xC0 || b == 0xA8 || b == 0xB8) return Kind::Cyrillic;
  return Kind::None;
}

// Lower case: the collation puts it first among the forms of a letter.
uint8_t folded(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return uint8_t(b + 0x20);
  if (b >= 0xC0 && b <= 0xDF) return uint8_t(b + 0x20);
  if (b == 0xA8) return 0xB8;
  return b;
}

std::string lettersOf(Kind k) {
  std::string out;
  switch (k) {
    case Kind::Digit:
      for (char c = '0'; c <= '9'; ++c) out += c;
      break;
    case Kind::Latin:
      for (char c = 'a'; c <= 'z'; ++c) out += c;
      break;
    case Kind::Cyrillic:
      for (int c = 0xE0; c <= 0xFF; ++c) {
        out += char(c);
        if (c == 0xE5) out += char(0xB8);  // ё right after е
      }
      break;
    case Kind::None: break;
  }
  return out;
}

// The characters counted at one place: those of the kinds the two ends have
// there, in the collation's order of the kinds.
std::string alphabetOf(uint8_t a, uint8_t b, const std::string& before) {
  Kind ka = kindOf(a), kb = kindOf(b);
  if (ka == Kind::None && kb == Kind::None) {
    if (!before.empty()) return before;
    return lettersOf(Kind::Digit) + lettersOf(Kind::Latin) + lettersOf(Kind::Cyrillic);
  }
  std::string out;
  for (Kind k : {Kind::Digit, Kind::Latin, Kind::Cyrillic})
    if (k == ka || k == kb) out += lettersOf(k);
  return out;
}

// A character's digit at a place: 0 for none (the text is shorter), else
// its place in the alphabet, 1 on; one outside it counts as the nearest end.
int digitOf(uint8_t c, const std::string& alphabet) {
  if (c <= ' ') return 0;
  uint8_t f = folded(c);
  size_t at = alphabet.find(char(f));
  if (at != std::string::npos) return int(at) + 1;
  std::string one(1, char(f));
  if (collateRu1251(one, alphabet.substr(0, 1)) < 0) return 0;
  if (collateRu1251(one, alphabet.substr(alphabet.size() - 1)) > 0) return int(alphabet.size());
  for (size_t i = 0; i < alphabet.size(); ++i)
    if (collateRu1251(one, alphabet.substr(i, 1)) < 0) return int(i);
  return int(alphabet.size());
}

std::string_view textOf(const FieldDesc& f, const std::vector<char>& record) {
  std::string_view s(record.data() + f.offset, size_t(f.width));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool isText(const FieldDesc& f) { return f.type == FieldType::Text; }

double numberOf(const FieldDesc& f, const std::vector<char>& record) {
  const char* p = record.data() + f.offset;
  switch (f.type) {
    case FieldType::Byte: return double(uint8_t(*p));
    case FieldType::Short: {
      int16_t v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: {
      int32_t v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
    case FieldType::Real: {
      double v;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
    case FieldType::Decimal: {
      Decimal::Units u;
      std::memcpy(&u, p, sizeof u);
      return Decimal::fromUnits(u, f.places).toDouble();
    }
    default: return 0;
  }
}

void setNumber(const FieldDesc& f, std::vector<char>& record, double v) {
  char* p = record.data() + f.offset;
  switch (f.type) {
    case FieldType::Byte: *p = char(uint8_t(std::clamp(std::floor(v), 0.0, 255.0))); break;
    case FieldType::Short: {
      auto s = int16_t(std::clamp(std::floor(v), -32768.0, 32767.0));
      std::memcpy(p, &s, sizeof s);
      break;
    }
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: {
      auto l = int32_t(std::clamp(std::floor(v), -2147483648.0, 2147483647.0));
      std::memcpy(p, &l, sizeof l);
      break;
    }
    case FieldType::Real: std::memcpy(p, &v, sizeof v); break;
    case FieldType::Decimal: {
      Decimal::Units u = Decimal::fromDouble(v, f.places).units();
      std::memcpy(p, &u, sizeof u);
      break;
    }
    default: break;
  }
}

}  // namespace

ViewScale::ViewScale(const TableDesc& desc, std::vector<KeyPart> parts)
    : desc_(desc), parts_(std::move(parts)) {}

void ViewScale::setEnds(const TablePosition& first, const TablePosition& last) {
  first_ = first;
  last_ = last;
  known_ = true;
  component_ = -1;
  prefix_ = 0;
  for (size_t i = 0; i < parts_.size(); ++i) {
    const FieldDesc& f = desc_.fields[size_t(parts_[i].field)];
    if (isText(f)) {
      std::string_view a = textOf(f, first.values), b = textOf(f, last.values);
      if (a == b) continue;
      size_t n = 0;
      while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
      component_ = int(i);
      prefix_ = int(n);
      alphabets_.clear();
      for (size_t d = n; d < n + kTextDigits; ++d) {
        auto at = [d](std::string_view t) { return d < t.size() ? uint8_t(t[d]) : uint8_t(' '); };
        std::string before = alphabets_.empty() ? std::string() : alphabets_.back();
        alphabets_.push_back(alphabetOf(at(a), at(b), before));
      }
      break;
    }
    if (numberOf(f, first.values) != numberOf(f, last.values)) {
      component_ = int(i);
      break;
    }
  }
  low_ = valueOf(first);
  high_ = valueOf(last);
}

double ViewScale::valueOf(const TablePosition& p) const {
  if (component_ < 0) return double(p.id);
  const FieldDesc& f = desc_.fields[size_t(parts_[size_t(component_)].field)];
  if (p.values.size() < desc_.structSize) return low_;
  if (isText(f)) return textValue(textOf(f, p.values));
  return numberOf(f, p.values);
}

double ViewScale::fractionOf(const TablePosition& p) const {
  if (!known_) return 0;
  if (p.id == first_.id) return 0;
  if (p.id == last_.id) return 1;
  if (high_ == low_) return 0;
  return std::clamp((valueOf(p) - low_) / (high_ - low_), 0.0, 1.0);
}

// The text after the ends' common leading characters as a number in
// [0, 1): its characters are the digits, each place counted in its alphabet.
double ViewScale::textValue(std::string_view s) const {
  double v = 0, scale = 1;
  for (size_t d = 0; d < alphabets_.size(); ++d) {
    scale /= double(alphabets_[d].size() + 1);
    size_t at = size_t(prefix_) + d;
    v += digitOf(at < s.size() ? uint8_t(s[at]) : uint8_t(' '), alphabets_[d]) * scale;
  }
  return v;
}

TablePosition ViewScale::positionAt(double fraction) const {
  TablePosition p = first_;
  fraction = std::clamp(fraction, 0.0, 1.0);
  double v = low_ + (high_ - low_) * fraction;
  if (component_ < 0) {
    p.id = int64_t(std::floor(v));
    return p;
  }
  p.id = 0;
  const FieldDesc& f = desc_.fields[size_t(parts_[size_t(component_)].field)];
  if (isText(f)) {
    std::string text(textOf(f, first_.values).substr(0, size_t(prefix_)));
    double rest = v;
    for (const std::string& alphabet : alphabets_) {
      rest *= double(alphabet.size() + 1);
      int digit = std::clamp(int(std::floor(rest)), 0, int(alphabet.size()));
      rest -= digit;
      if (digit == 0) break;  // the text ends here
      text += alphabet[size_t(digit - 1)];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t n = std::min(text.size(), size_t(f.width));
    std::memcpy(p.values.data() + f.offset, text.data(), n);
    std::memset(p.values.data() + f.offset + n, ' ', size_t(f.width) - n);
  } else {
    setNumber(f, p.values, v);
  }
  // The components after it from nothing on: the place is the first row
  // with the interpolated value or after it.
  for (size_t i = size_t(component_) + 1; i < parts_.size(); ++i) {
    const FieldDesc& g = desc_.fields[size_t(parts_[i].field)];
    if (isText(g)) std::memset(p.values.data() + g.offset, ' ', size_t(g.width));
    else std::memset(p.values.data() + g.offset, 0, size_t(g.width));
  }
  return p;
}

}  // namespace ui
