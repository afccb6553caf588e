#include "platform/runtime/use.h"

#include <charconv>
#include <limits>

namespace {

template <class T>
bool parseInteger(std::string_view raw, T& out) {
  // Integers come back from number pictures as decimals ("12.00").
  auto d = Decimal::parse(raw.empty() ? std::string_view("0") : raw);
  if (!d) return false;
  // A value the variable cannot hold is refused: cut to its bits, a typed
  // 300 would be kept as 44 and a ten-digit number as another one.
  const Decimal whole = d->truncated(0);
  if (whole < Decimal(int64_t(std::numeric_limits<T>::min())) ||
      whole > Decimal(int64_t(std::numeric_limits<T>::max())))
    return false;
  out = T(whole.toInt());
  return true;
}

}  // namespace

Use::Use(std::string* v)
    : kind_(ValueKind::Text), address_(v), get_([v] { return *v; }), set_([v](std::string_view raw) {
        *v = std::string(raw);
        return true;
      }) {}

Use::Use(Long* v)
    : kind_(ValueKind::Number),
      places_(0),
      address_(v),
      number_([](const void* p) { return Decimal(*static_cast<const Long*>(p)); }),
      get_([v] { return std::to_string(*v); }),
      set_([v](std::string_view raw) { return parseInteger(raw, *v); }) {}

Use::Use(Byte* v)
    : kind_(ValueKind::Number),
      places_(0),
      address_(v),
      number_([](const void* p) { return Decimal(int(*static_cast<const Byte*>(p))); }),
      get_([v] { return std::to_string(int(*v)); }),
      set_([v](std::string_view raw) { return parseInteger(raw, *v); }) {}

Use::Use(int64_t* v)
    : kind_(ValueKind::Number),
      places_(0),
      address_(v),
      number_([](const void* p) { return Decimal(*static_cast<const int64_t*>(p)); }),
      get_([v] { return std::to_string(*v); }),
      set_([v](std::string_view raw) { return parseInteger(raw, *v); }) {}

Use::Use(Decimal* v)
    : kind_(ValueKind::Number),
      address_(v),
      number_([](const void* p) { return *static_cast<const Decimal*>(p); }),
      get_([v] { return v->toString(); }),
      set_([v](std::string_view raw) {
        auto d = Decimal::parse(raw.empty() ? std::string_view("0") : raw);
        if (d) *v = *d;
        return d.has_value();
      }) {}

Use::Use(Date* v)
    : kind_(ValueKind::Date),
      address_(v),
      get_([v] { return std::to_string(v->number()); }),
      set_([v](std::string_view raw) {
        int32_t n = 0;
        auto r = std::from_chars(raw.data(), raw.data() + raw.size(), n);
        if (r.ec != std::errc() && !raw.empty()) return false;
        *v = Date(n);
        return true;
      }) {}

Use::Use(Time* v)
    : kind_(ValueKind::Time),
      address_(v),
      get_([v] { return std::to_string(v->value()); }),
      set_([v](std::string_view raw) {
        int32_t n = 0;
        auto r = std::from_chars(raw.data(), raw.data() + raw.size(), n);
        if (r.ec != std::errc() && !raw.empty()) return false;
        *v = Time(n);
        return true;
      }) {}
