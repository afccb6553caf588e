#include "platform/ui/view_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/runtime/codepage.h"
#include "platform/runtime/decimal.h"

namespace ui {
namespace {

// Leading characters of a text that its place is read from: 256^4 steps.
constexpr int kTextDigits = 4;

// Each byte of code page 1251 by its place in the collation; blanks and
// control characters come first, as nothing.
struct Ranks {
  std::array<int, 256> rank{};
  std::array<uint8_t, 256> byte{};
  Ranks() {
    std::array<int, 256> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [](int a, int b) {
      if ((a <= ' ') != (b <= ' ')) return a <= ' ';
      if (a <= ' ') return false;
      return collateRu1251(std::string(1, char(a)), std::string(1, char(b))) < 0;
    });
    for (int r = 0; r < 256; ++r) {
      int b = order[size_t(r)];
      rank[size_t(b)] = b <= ' ' ? 0 : r;
      byte[size_t(r)] = uint8_t(b <= ' ' ? ' ' : b);
    }
  }
};

const Ranks& ranks() {
  static const Ranks r;
  return r;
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
    case FieldType::Long: case FieldType::Date: case FieldType::Time: {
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
    case FieldType::Long: case FieldType::Date: case FieldType::Time: {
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

// The place of a text's bytes after `prefix` leading ones, in [0, 1).
double textValue(std::string_view s, int prefix) {
  double v = 0, scale = 1;
  for (int i = 0; i < kTextDigits; ++i) {
    scale /= 256;
    size_t at = size_t(prefix + i);
    int r = at < s.size() ? ranks().rank[uint8_t(s[at])] : 0;
    v += r * scale;
  }
  return v;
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
  if (isText(f)) return textValue(textOf(f, p.values), prefix_);
  return numberOf(f, p.values);
}

double ViewScale::fractionOf(const TablePosition& p) const {
  if (!known_) return 0;
  if (p.id == first_.id) return 0;
  if (p.id == last_.id) return 1;
  if (high_ == low_) return 0;
  return std::clamp((valueOf(p) - low_) / (high_ - low_), 0.0, 1.0);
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
    for (int i = 0; i < kTextDigits; ++i) {
      rest *= 256;
      int r = std::clamp(int(std::floor(rest)), 0, 255);
      rest -= r;
      text += char(ranks().byte[size_t(r)]);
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
