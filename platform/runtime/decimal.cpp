#include "platform/runtime/decimal.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

using Units = Decimal::Units;

[[noreturn]] void overflow() { throw std::overflow_error("decimal overflow"); }

Units mul(Units a, Units b) {
  Units r;
  if (__builtin_mul_overflow(a, b, &r)) overflow();
  return r;
}

Units add(Units a, Units b) {
  Units r;
  if (__builtin_add_overflow(a, b, &r)) overflow();
  return r;
}

// a ÷ b rounded half away from zero; b != 0.
Units divRound(Units a, Units b) {
  Units q = a / b, r = a % b;
  if (r < 0) r = -r;
  Units bb = b < 0 ? -b : b;
  if (r >= bb - r) q += ((a < 0) != (b < 0)) ? -1 : 1;
  return q;
}

// 10^n as a double, exact for every scale (10^22 is the last exact power).
double pow10Double(int n) {
  static const auto table = [] {
    struct T {
      double v[Decimal::kMaxScale + 1];
    } t{};
    t.v[0] = 1;
    for (int i = 1; i <= Decimal::kMaxScale; ++i) t.v[i] = t.v[i - 1] * 10;
    return t;
  }();
  return table.v[n];
}

// Units within this bound are exact doubles, and two numbers of the same
// scale that far apart are never rounded to the same double.
constexpr double kExactUnits = 0x1p52;

}  // namespace

Units pow10Units(int n) {
  static const auto table = [] {
    struct T {
      Units v[39];
    } t{};
    t.v[0] = 1;
    for (int i = 1; i < 39; ++i) t.v[i] = t.v[i - 1] * 10;
    return t;
  }();
  if (n < 0 || n > 38) overflow();
  return table.v[n];
}

Decimal Decimal::fromUnits(Units units, int scale) {
  if (scale < 0 || scale > kMaxScale) throw std::invalid_argument("decimal scale");
  return Decimal(units, scale, 0);
}

Decimal Decimal::fromDouble(double v, int scale) {
  if (!std::isfinite(v)) return Decimal();
  // The usual case, a number of `scale` places carried as a double: units
  // whose quotient by 10^scale gives back v exactly are those its shortest
  // text gives, as no other number of that scale rounds to the same double.
  // Reading and writing a table's decimals goes through here, so the text
  // is spared when it can be.
  if (scale >= 0 && scale <= kMaxScale) {
    const double p = pow10Double(scale), units = std::nearbyint(v * p);
    if (std::fabs(units) < kExactUnits && units / p == v) return Decimal(Units(int64_t(units)), scale, 0);
  }
  // Far below any scale's last place: zero (its fixed text would be
  // hundreds of digits long).
  if (std::fabs(v) < 1e-19) return fromUnits(0, scale);
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) overflow();
  // Fixed text of a finite double is always digits: only a value beyond 128
  // bits goes unread, and that is an overflow, never a zero.
  auto parsed = parse(std::string_view(buf, end - buf));
  if (!parsed) overflow();
  // The shortest text may carry more decimals than kMaxScale; round twice is
  // harmless here because the text is already the exact shortest form.
  return parsed->rounded(scale).withScale(scale);
}

std::optional<Decimal> Decimal::parse(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  Units units = 0;
  int scale = 0, digits = 0;
  bool point = false;
  Units lastDigitsDropped = 0;  // first digit beyond kMaxScale, for rounding
  bool dropped = false;
  for (char c : s) {
    if (c == '.' || c == ',') {
      if (point) return std::nullopt;
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (point && scale == kMaxScale) {
        if (!dropped) lastDigitsDropped = c - '0';
        dropped = true;
        continue;
      }
      // Digits beyond what 128 bits hold are no number this program can
      // take: refused like any other text that is not one, never thrown at
      // whoever reads a typed or imported text.
      if (__builtin_mul_overflow(units, 10, &units) || __builtin_add_overflow(units, c - '0', &units))
        return std::nullopt;
      if (point) ++scale;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  if (dropped && lastDigitsDropped >= 5 && __builtin_add_overflow(units, 1, &units)) return std::nullopt;
  return Decimal(negative ? -units : units, scale, 0);
}

Decimal Decimal::rounded(int scale) const {
  if (scale >= scale_) return *this;
  if (scale < 0) scale = 0;
  return Decimal(divRound(units_, pow10Units(scale_ - scale)), scale, 0);
}

Decimal Decimal::truncated(int scale) const {
  if (scale >= scale_) return *this;
  if (scale < 0) scale = 0;
  return Decimal(units_ / pow10Units(scale_ - scale), scale, 0);
}

Decimal Decimal::withScale(int scale) const {
  if (scale < 0 || scale > kMaxScale) throw std::invalid_argument("decimal scale");
  if (scale <= scale_) return rounded(scale);
  return Decimal(mul(units_, pow10Units(scale - scale_)), scale, 0);
}

int64_t Decimal::toInt() const {
  Units whole = units_ / pow10Units(scale_);
  if (whole > INT64_MAX || whole < INT64_MIN) overflow();
  return int64_t(whole);
}

double Decimal::toDouble() const {
  // Exact units divided by an exact power of ten: IEEE division rounds to
  // the double nearest to the value, as reading its text would.
  if (units_ < Units(kExactUnits) && units_ > -Units(kExactUnits))
    return double(int64_t(units_)) / pow10Double(scale_);
  // Else through the text, so that the double is the one nearest to the value.
  std::string s = toString();
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

std::string Decimal::toString() const {
  Units u = units_ < 0 ? -units_ : units_;
  std::string digits;
  do {
    digits.insert(digits.begin(), char('0' + int(u % 10)));
    u /= 10;
  } while (u != 0);
  if (int(digits.size()) <= scale_) digits.insert(0, scale_ + 1 - digits.size(), '0');
  if (scale_ > 0) digits.insert(digits.size() - scale_, 1, '.');
  if (units_ < 0) digits.insert(0, 1, '-');
  return digits;
}

Decimal Decimal::divide(const Decimal& a, const Decimal& b, int scale) {
  if (scale < 0 || scale > kMaxScale) throw std::invalid_argument("decimal scale");
  if (b.units_ == 0) return fromUnits(0, scale);
  // a/b at `scale` = a.units * 10^(scale + b.scale - a.scale) / b.units
  int shift = scale + b.scale_ - a.scale_;
  Units num = a.units_, den = b.units_;
  if (shift >= 0) num = mul(num, pow10Units(shift));
  else den = mul(den, pow10Units(-shift));
  return Decimal(divRound(num, den), scale, 0);
}

Decimal Decimal::operator-() const {
  if (units_ == -units_ && units_ != 0) overflow();
  return Decimal(-units_, scale_, 0);
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  int s = std::max(a.scale_, b.scale_);
  return Decimal(add(a.withScale(s).units_, b.withScale(s).units_), s, 0);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  int s = a.scale_ + b.scale_;
  Units p = mul(a.units_, b.units_);
  if (s <= Decimal::kMaxScale) return Decimal(p, s, 0);
  return Decimal(divRound(p, pow10Units(s - Decimal::kMaxScale)), Decimal::kMaxScale, 0);
}

bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
  if (a.scale_ == b.scale_) return a.units_ <=> b.units_;
  int s = std::max(a.scale_, b.scale_);
  // Widening can overflow only for values far beyond any amount; compare
  // signs first so that such values still order correctly.
  if (a.sign() != b.sign()) return a.sign() <=> b.sign();
  try {
    return a.withScale(s).units_ <=> b.withScale(s).units_;
  } catch (const std::overflow_error&) {
    // Too large to widen: the whole parts first, then the fractions, which
    // widen within 10^kMaxScale.
    const Units pa = pow10Units(a.scale_), pb = pow10Units(b.scale_);
    if (auto c = a.units_ / pa <=> b.units_ / pb; c != 0) return c;
    return mul(a.units_ % pa, pow10Units(s - a.scale_)) <=> mul(b.units_ % pb, pow10Units(s - b.scale_));
  }
}
