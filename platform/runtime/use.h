#pragma once
// The use variable of a control or report field: a pointer to the
// procedure's own variable, read and written as a raw value. Values travel
// as raw text: a number as Decimal::toString ("-12.50"), a date as its day
// number, a time as its clock value, a text as UTF-8, a flag as "1"/"0".

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

enum class ValueKind { Text, Number, Date, Time };

class Use {
 public:
  Use() = default;
  Use(std::string* v);
  Use(Long* v);
  Use(Byte* v);
  Use(int64_t* v);
  Use(Decimal* v);
  Use(Date* v);
  Use(Time* v);
  // A fixed-width text holds code page 1251 only: a text with another
  // character is refused, never stored with a '?' in its place.
  template <int N>
  Use(Text<N>* v)
      : kind_(ValueKind::Text),
        maxChars_(N),
        cp1251_(true),
        address_(v),
        get_([v] { return v->str(); }),
        set_([v](std::string_view raw) {
          if (!firstForeignChar(raw, CodePage::Cp1251).empty()) return false;
          *v = raw;
          return true;
        }) {}
  template <int D, int P>
  Use(Dec<D, P>* v)
      : kind_(ValueKind::Number),
        places_(P),
        address_(v),
        number_([](const void* p) { return static_cast<const Dec<D, P>*>(p)->value(); }),
        get_([v] { return v->value().toString(); }),
        set_([v](std::string_view raw) {
          // A value beyond the field's digits is kept for the form's own
          // check, which names the field's limit (an amount of a document).
          auto d = Decimal::parse(raw);
          if (d) *v = *d;
          return d.has_value();
        }) {}

  bool bound() const { return bool(get_); }
  ValueKind kind() const { return kind_; }
  int maxChars() const { return maxChars_; }
  int places() const { return places_; }
  const void* address() const { return address_; }
  // The first character of `raw` the variable cannot hold; empty when it
  // can hold them all.
  std::string foreignChar(std::string_view raw) const {
    return cp1251_ ? std::string(firstForeignChar(raw, CodePage::Cp1251)) : std::string();
  }

  std::string get() const { return get_ ? get_() : std::string(); }
  // A number's or a date's value as it stands, without going through its
  // raw text (what a report shows of every row); none for other kinds.
  std::optional<Decimal> number() const { return number_ ? std::optional(number_(address_)) : std::nullopt; }
  std::optional<Date> date() const {
    return kind_ == ValueKind::Date ? std::optional(*static_cast<const Date*>(address_)) : std::nullopt;
  }
  // False when the raw value does not fit the variable; it is left alone.
  bool set(std::string_view raw) const { return set_ ? set_(raw) : false; }

 private:
  ValueKind kind_ = ValueKind::Text;
  int maxChars_ = 0;
  int places_ = -1;
  bool cp1251_ = false;
  const void* address_ = nullptr;
  Decimal (*number_)(const void*) = nullptr;
  std::function<std::string()> get_;
  std::function<bool(std::string_view)> set_;
};
