#pragma once
// Exact decimal fixed point for money, quantities, prices and rates.
//
// A Decimal is an integer count of units of 10^-scale held in 128 bits, with
// its scale (0..kMaxScale) alongside. Sums and differences are exact at the
// larger scale of the two operands, products are exact at the sum of the
// scales (rounded back to kMaxScale when that is exceeded), and a quotient is
// always taken at a scale the caller names. Every rounding is half away from
// zero, as in the runtime. A result outside 128 bits throws
// std::overflow_error: an amount is never silently wrong.
//
// Integers convert implicitly and always mean whole units (5 is five roubles,
// never five kopecks); a double converts only through fromDouble with an
// explicit scale. Money never passes through binary floating point.
//
// Dec<D, P> is the storage form of a table field dec(D.P): assigning a
// Decimal to it rounds to P decimals.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Decimal {
 public:
  using Units = __int128;
  static constexpr int kMaxScale = 18;

  constexpr Decimal() = default;
  constexpr Decimal(int v) : units_(v) {}
  constexpr Decimal(long v) : units_(v) {}
  constexpr Decimal(long long v) : units_(v) {}
  constexpr Decimal(unsigned v) : units_(v) {}

  // units × 10^-scale: fromUnits(123405, 2) is 1234.05.
  static Decimal fromUnits(Units units, int scale);
  // The decimal nearest to v at the given scale; v is read through its
  // shortest exact text, so 0.1 gives 0.1 and 1234.05 gives 1234.05.
  static Decimal fromDouble(double v, int scale);
  // "-1234.05", "+7", ".5", "12,5": an optional sign, digits, an optional
  // point or comma and digits. Blanks around are allowed, nothing else is.
  // Decimals beyond kMaxScale are rounded off; digits beyond what 128 bits
  // hold give std::nullopt.
  static std::optional<Decimal> parse(std::string_view text);

  constexpr Units units() const { return units_; }
  constexpr int scale() const { return scale_; }
  constexpr int sign() const { return units_ > 0 ? 1 : units_ < 0 ? -1 : 0; }
  constexpr bool isZero() const { return units_ == 0; }

  // Rounded (half away from zero) or truncated (towards zero) to `scale`
  // decimals; a larger scale than the value's only widens it.
  Decimal rounded(int scale) const;
  Decimal truncated(int scale = 0) const;
  // The same value at exactly `scale` decimals (rounding when narrower).
  Decimal withScale(int scale) const;
  Decimal abs() const { return units_ < 0 ? -*this : *this; }

  // The whole part, towards zero, as an integer (INT of the runtime).
  int64_t toInt() const;
  double toDouble() const;
  // Plain text with every decimal of the scale: "-1234.50".
  std::string toString() const;

  // a ÷ b rounded to `scale` decimals. Dividing by zero gives 0, as the
  // runtime's arithmetic does; callers that must refuse it check first.
  static Decimal divide(const Decimal& a, const Decimal& b, int scale);

  Decimal operator-() const;
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
  Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
  Decimal& operator*=(const Decimal& o) { return *this = *this * o; }

  friend bool operator==(const Decimal& a, const Decimal& b);
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

 private:
  constexpr Decimal(Units units, int scale, int) : units_(units), scale_(scale) {}

  Units units_ = 0;
  int scale_ = 0;
};

// 10^n for 0 <= n <= 38.
Decimal::Units pow10Units(int n);

// A table field dec(D.P): D digits, P of them decimals.
template <int D, int P>
class Dec {
  static_assert(D > 0 && D <= 31 && P >= 0 && P <= D && P <= Decimal::kMaxScale);

 public:
  static constexpr int kDigits = D;
  static constexpr int kPlaces = P;

  constexpr Dec() = default;
  Dec(const Decimal& v) : units_(v.withScale(P).units()) {}
  Dec& operator=(const Decimal& v) {
    units_ = v.withScale(P).units();
    return *this;
  }

  Decimal value() const { return Decimal::fromUnits(units_, P); }
  operator Decimal() const { return value(); }
  Decimal::Units units() const { return units_; }
  bool isZero() const { return units_ == 0; }

 private:
  Decimal::Units units_ = 0;
};
