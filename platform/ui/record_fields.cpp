#include "platform/ui/record_fields.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/codepage.h"
#include "platform/runtime/decimal.h"

namespace ui {
namespace {}  // namespace

ValueKind valueKindOf(FieldType t) {
  switch (t) {
    case FieldType::Byte:
    case FieldType::Long:
    case FieldType::Real:
    case FieldType::Decimal: return ValueKind::Number;
    case FieldType::Date: return ValueKind::Date;
    case FieldType::Time: return ValueKind::Time;
    default: return ValueKind::Text;
  }
}

void assignFieldText(std::string& out, const TableDesc& desc, const void* record, int field) {
  const FieldDesc& f = desc.fields[size_t(field)];
  const char* p = static_cast<const char*>(record) + f.offset;
  // The padding is cut before converting: a blank is one byte in both.
  assignFromCodePage(out, clipBlanks(std::string_view(p, size_t(f.width))), CodePage::Cp1251);
}

std::string fieldRaw(const TableDesc& desc, const void* record, int field) {
  const FieldDesc& f = desc.fields[size_t(field)];
  const char* p = static_cast<const char*>(record) + f.offset;
  switch (f.type) {
    case FieldType::Byte: return std::to_string(int(*reinterpret_cast<const uint8_t*>(p)));
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: {
      int32_t v;
      std::memcpy(&v, p, sizeof v);
      return std::to_string(v);
    }
    case FieldType::Real: {
      double v;
      std::memcpy(&v, p, sizeof v);
      return Decimal::fromDouble(v, 6).toString();
    }
    case FieldType::Decimal: {
      Decimal::Units u;
      std::memcpy(&u, p, sizeof u);
      return Decimal::fromUnits(u, f.places).toString();
    }
    case FieldType::Text: {
      std::string text;
      assignFieldText(text, desc, record, field);
      return text;
    }
    default: return {};
  }
}

Decimal fieldNumber(const TableDesc& desc, const void* record, int field) {
  const FieldDesc& f = desc.fields[size_t(field)];
  const char* p = static_cast<const char*>(record) + f.offset;
  switch (f.type) {
    case FieldType::Byte: return Decimal(int(*reinterpret_cast<const uint8_t*>(p)));
    case FieldType::Long: {
      int32_t v;
      std::memcpy(&v, p, sizeof v);
      return Decimal(v);
    }
    case FieldType::Real: {
      double v;
      std::memcpy(&v, p, sizeof v);
      return Decimal::fromDouble(v, 6);
    }
    case FieldType::Decimal: {
      Decimal::Units u;
      std::memcpy(&u, p, sizeof u);
      return Decimal::fromUnits(u, f.places);
    }
    default: return Decimal(0);
  }
}

Date fieldDate(const TableDesc& desc, const void* record, int field) {
  int32_t v;
  std::memcpy(&v, static_cast<const char*>(record) + desc.fields[size_t(field)].offset, sizeof v);
  return Date(v);
}

void setFieldRaw(const TableDesc& desc, void* record, int field, const std::string& raw) {
  const FieldDesc& f = desc.fields[size_t(field)];
  char* p = static_cast<char*>(record) + f.offset;
  auto number = Decimal::parse(raw.empty() ? std::string_view("0") : std::string_view(raw));
  switch (f.type) {
    case FieldType::Byte: *reinterpret_cast<uint8_t*>(p) = uint8_t(number ? number->toInt() : 0); break;
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: {
      int32_t v = int32_t(number ? number->toInt() : 0);
      std::memcpy(p, &v, sizeof v);
      break;
    }
    case FieldType::Decimal: {
      Decimal::Units u = number ? number->withScale(f.places).units() : 0;
      std::memcpy(p, &u, sizeof u);
      break;
    }
    case FieldType::Text: {
      std::string bytes = toCp1251(raw);
      size_t n = std::min(bytes.size(), size_t(f.width));
      std::memcpy(p, bytes.data(), n);
      std::memset(p + n, ' ', size_t(f.width) - n);
      break;
    }
    default: break;
  }
}

bool fieldBlank(const TableDesc& desc, const void* record, int field) {
  std::string raw = fieldRaw(desc, record, field);
  if (valueKindOf(desc.fields[size_t(field)].type) == ValueKind::Text) return raw.empty();
  auto d = Decimal::parse(raw);
  return !d || d->isZero();
}

}  // namespace ui
