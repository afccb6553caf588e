#include "platform/store/schema.h"

#include <algorithm>
#include <cmath>

namespace {

Decimal::Units& decUnits(void* record, const FieldDesc& f) {
  return fieldRef<Decimal::Units>(record, f);  // Dec<D,P> is its units at scale P
}

bool isWhole(FieldType t) {
  return t == FieldType::Byte || t == FieldType::Short || t == FieldType::Long || t == FieldType::Date ||
         t == FieldType::Time;
}

int64_t wholeValue(const void* record, const FieldDesc& f) {
  switch (f.type) {
    case FieldType::Byte: return fieldRef<Byte>(record, f);
    case FieldType::Short: return fieldRef<Short>(record, f);
    case FieldType::Long: return fieldRef<Long>(record, f);
    case FieldType::Date: return fieldRef<Date>(record, f).number();
    default: return fieldRef<Time>(record, f).value();
  }
}

// Two REAL values the same as the program shows them, to kRealPlaces.
bool sameReal(double a, double b) {
  if (a == b) return true;
  if (!realFits(a) || !realFits(b)) return std::memcmp(&a, &b, sizeof a) == 0;
  return Decimal::fromDouble(a, kRealPlaces) == Decimal::fromDouble(b, kRealPlaces);
}

}  // namespace

bool realFits(double v) {
  static const double limit = std::pow(10.0, kRealWholeDigits);
  return std::isfinite(v) && std::fabs(v) < limit;
}

const FieldDesc* TableDesc::field(std::string_view name) const {
  int i = fieldIndex(name);
  return i < 0 ? nullptr : &fields[i];
}

int TableDesc::fieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return int(i);
  return -1;
}

int TableDesc::keyIndex(std::string_view name) const {
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i].name == name) return int(i);
  return -1;
}

Decimal fieldDecimal(const void* record, const FieldDesc& f) {
  switch (f.type) {
    case FieldType::Byte: return Decimal(unsigned(fieldRef<Byte>(record, f)));
    case FieldType::Short: return Decimal(int(fieldRef<Short>(record, f)));
    case FieldType::Long: return Decimal(fieldRef<Long>(record, f));
    case FieldType::Date: return Decimal(fieldRef<Date>(record, f).number());
    case FieldType::Time: return Decimal(fieldRef<Time>(record, f).value());
    case FieldType::Real: return Decimal::fromDouble(fieldRef<Real>(record, f), kRealPlaces);
    case FieldType::Decimal: return Decimal::fromUnits(fieldRef<Decimal::Units>(record, f), f.places);
    default: return Decimal();
  }
}

void setFieldDecimal(void* record, const FieldDesc& f, const Decimal& v) {
  switch (f.type) {
    case FieldType::Byte: fieldRef<Byte>(record, f) = Byte(v.toInt()); break;
    case FieldType::Short: fieldRef<Short>(record, f) = Short(v.toInt()); break;
    case FieldType::Long: fieldRef<Long>(record, f) = Long(v.toInt()); break;
    case FieldType::Date: fieldRef<Date>(record, f) = Date(int32_t(v.toInt())); break;
    case FieldType::Time: fieldRef<Time>(record, f) = Time(int32_t(v.toInt())); break;
    case FieldType::Real: fieldRef<Real>(record, f) = v.toDouble(); break;
    case FieldType::Decimal: decUnits(record, f) = v.withScale(f.places).units(); break;
    default: break;
  }
}

std::string fieldText(const void* record, const FieldDesc& f) {
  if (f.type != FieldType::Text) return fieldDecimal(record, f).toString();
  std::string_view bytes(static_cast<const char*>(record) + f.offset, size_t(f.width));
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  return fromCp1251(bytes);
}

void setFieldText(void* record, const FieldDesc& f, std::string_view utf8) {
  if (f.type != FieldType::Text) {
    if (auto v = Decimal::parse(utf8)) setFieldDecimal(record, f, *v);
    return;
  }
  std::string bytes = toCp1251(utf8);
  char* p = static_cast<char*>(record) + f.offset;
  size_t n = std::min(bytes.size(), size_t(f.width));
  std::memcpy(p, bytes.data(), n);
  std::memset(p + n, ' ', size_t(f.width) - n);
}

bool fieldIsZero(const void* record, const FieldDesc& f) {
  if (f.type == FieldType::Text) {
    const char* p = static_cast<const char*>(record) + f.offset;
    for (int i = 0; i < f.width; ++i)
      if (p[i] != ' ' && p[i] != '\0') return false;
    return true;
  }
  if (f.type == FieldType::Real) return fieldRef<Real>(record, f) == 0.0;
  return fieldDecimal(record, f).isZero();
}

bool sameField(const FieldDesc& f, const void* a, const void* b) {
  if (f.type == FieldType::Text)
    return std::memcmp(static_cast<const char*>(a) + f.offset, static_cast<const char*>(b) + f.offset,
                       size_t(f.width)) == 0;
  if (f.type == FieldType::Real) return sameReal(fieldRef<Real>(a, f), fieldRef<Real>(b, f));
  return fieldDecimal(a, f) == fieldDecimal(b, f);
}

bool sameFields(const TableDesc& table, const void* a, const void* b) {
  for (const FieldDesc& f : table.fields)
    if (!sameField(f, a, b)) return false;
  return true;
}

void clearFields(void* record, const TableDesc& table) {
  for (const FieldDesc& f : table.fields) {
    char* p = static_cast<char*>(record) + f.offset;
    switch (f.type) {
      case FieldType::Text: std::memset(p, ' ', size_t(f.width)); break;
      case FieldType::Byte: fieldRef<Byte>(record, f) = 0; break;
      case FieldType::Short: fieldRef<Short>(record, f) = 0; break;
      case FieldType::Long: fieldRef<Long>(record, f) = 0; break;
      case FieldType::Real: fieldRef<Real>(record, f) = 0; break;
      case FieldType::Date: fieldRef<Date>(record, f) = Date(); break;
      case FieldType::Time: fieldRef<Time>(record, f) = Time(); break;
      case FieldType::Decimal: decUnits(record, f) = 0; break;
      default: break;
    }
  }
}

void copyFieldValue(const void* from, const FieldDesc& source, void* to, const FieldDesc& target) {
  if (source.type == target.type && source.width == target.width && source.places == target.places) {
    size_t bytes;
    switch (source.type) {
      case FieldType::Decimal: bytes = sizeof(Decimal::Units); break;
      case FieldType::Text: bytes = size_t(source.width); break;
      case FieldType::Real: bytes = sizeof(Real); break;
      case FieldType::Byte: bytes = sizeof(Byte); break;
      case FieldType::Short: bytes = sizeof(Short); break;
      default: bytes = sizeof(Long); break;
    }
    std::memcpy(static_cast<char*>(to) + target.offset, static_cast<const char*>(from) + source.offset,
                bytes);
  } else if (source.type == FieldType::Text || target.type == FieldType::Text) {
    setFieldText(to, target, fieldText(from, source));
  } else if (isWhole(source.type) && isWhole(target.type)) {
    // As through a decimal, without making one: the backup and the exchange
    // file carry every date and flag so.
    const int64_t v = wholeValue(from, source);
    switch (target.type) {
      case FieldType::Byte: fieldRef<Byte>(to, target) = Byte(v); break;
      case FieldType::Short: fieldRef<Short>(to, target) = Short(v); break;
      case FieldType::Long: fieldRef<Long>(to, target) = Long(v); break;
      case FieldType::Date: fieldRef<Date>(to, target) = Date(int32_t(v)); break;
      default: fieldRef<Time>(to, target) = Time(int32_t(v)); break;
    }
  } else {
    setFieldDecimal(to, target, fieldDecimal(from, source));
  }
}
