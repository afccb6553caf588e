#pragma once
// A record with every field set to a value of its own (texts filled to
// their full width, Cyrillic included), and the fields in which two records
// differ: the fixture that shows a field a format forgets or cuts.

#include <cstring>
#include <string>
#include <vector>

#include "platform/store/schema.h"

inline void FillEveryField(void* row, const TableDesc& table, int seed) {
  clearFields(row, table);
  for (size_t i = 0; i < table.fields.size(); ++i) {
    const FieldDesc& f = table.fields[i];
    const int k = int(i) + seed;
    char* at = static_cast<char*>(row) + f.offset;
    switch (f.type) {
      case FieldType::Text:
        for (int c = 0; c < f.width; ++c)
          at[c] = c % 3 == 0 ? char(0xC0 + (k + c) % 32) : char('A' + (k + c) % 26);
        break;
      case FieldType::Byte: fieldRef<Byte>(row, f) = Byte(1 + k % 200); break;
      case FieldType::Short: fieldRef<Short>(row, f) = Short(100 + k); break;
      case FieldType::Long: fieldRef<Long>(row, f) = 1000 + 37 * k; break;
      case FieldType::Date: fieldRef<Date>(row, f) = Date::fromYmd(2020, 1, 1) + k; break;
      case FieldType::Time: fieldRef<Time>(row, f) = Time::fromHms(9, k % 60, 15); break;
      case FieldType::Real: fieldRef<Real>(row, f) = 0.25 + k; break;
      case FieldType::Decimal: {
        Decimal::Units limit = 1;
        for (int d = 0; d < std::min(f.digits, 9); ++d) limit *= 10;
        fieldRef<Decimal::Units>(row, f) = (12345 + 1000 * Decimal::Units(k)) % limit + 1;
        break;
      }
      default: break;
    }
  }
}

// The names of the fields whose bytes differ.
inline std::vector<std::string> DifferentFields(const void* a, const void* b, const TableDesc& table) {
  std::vector<std::string> out;
  for (const FieldDesc& f : table.fields) {
    const bool same = f.type == FieldType::Decimal
                          ? fieldRef<Decimal::Units>(a, f) == fieldRef<Decimal::Units>(b, f)
                          : std::memcmp(static_cast<const char*>(a) + f.offset,
                                        static_cast<const char*>(b) + f.offset, size_t(f.width)) == 0;
    if (!same) out.emplace_back(f.name);
  }
  return out;
}
