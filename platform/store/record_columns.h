#pragma once
// How a record's fields travel to a statement's parameters and back from
// its result columns, written once for any statement type that has
// SqlStatement's binds and column reads: the engines' interface
// (table_sql.cpp) and a bare SQLite statement, whose calls then inline
// (sqlite_connection.cpp, for the benchmarks' references).

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/runtime/codepage.h"
#include "platform/store/table_sql.h"

// A wide decimal's 16 bytes: the units big-endian with the sign bit
// flipped, so that the bytes order as the values.
inline void wideToBytes(Decimal::Units v, unsigned char out[16]) {
  unsigned __int128 u = static_cast<unsigned __int128>(v) ^ (static_cast<unsigned __int128>(1) << 127);
  for (int i = 15; i >= 0; --i) {
    out[i] = static_cast<unsigned char>(u & 0xff);
    u >>= 8;
  }
}

inline Decimal::Units wideFromBytes(const unsigned char* in) {
  unsigned __int128 u = 0;
  for (int i = 0; i < 16; ++i) u = (u << 8) | in[i];
  return static_cast<Decimal::Units>(u ^ (static_cast<unsigned __int128>(1) << 127));
}

// `bindWide(st, index, units)` binds a wide decimal: each statement type
// gives its bytes a place that lasts until the step.
template <class Statement>
void bindColumnField(Statement& st, int index, const void* record, const ColumnPlan& c) {
  const char* p = static_cast<const char*>(record) + c.offset;
  switch (c.type) {
    case FieldType::Byte: st.bindInt64(index, *reinterpret_cast<const Byte*>(p)); break;
    case FieldType::Short: st.bindInt64(index, *reinterpret_cast<const Short*>(p)); break;
    case FieldType::Long: st.bindInt64(index, *reinterpret_cast<const Long*>(p)); break;
    case FieldType::Date: st.bindInt64(index, reinterpret_cast<const Date*>(p)->number()); break;
    case FieldType::Time: st.bindInt64(index, reinterpret_cast<const Time*>(p)->value()); break;
    case FieldType::Real: st.bindDouble(index, *reinterpret_cast<const Real*>(p)); break;
    case FieldType::Decimal: {
      Decimal::Units v;
      std::memcpy(&v, p, sizeof v);
      if (c.wide) bindWide(st, index, v);
      else st.bindInt64(index, static_cast<int64_t>(v));
      break;
    }
    case FieldType::Text: st.bindText(index, clipBlanks({p, size_t(c.width)})); break;
    default: st.bindNull(index); break;
  }
}

template <class Statement>
void readColumnField(Statement& st, int column, void* record, const ColumnPlan& c) {
  char* p = static_cast<char*>(record) + c.offset;
  switch (c.type) {
    case FieldType::Byte: *reinterpret_cast<Byte*>(p) = static_cast<Byte>(st.columnInt64(column)); break;
    case FieldType::Short: *reinterpret_cast<Short*>(p) = static_cast<Short>(st.columnInt64(column)); break;
    case FieldType::Long: *reinterpret_cast<Long*>(p) = static_cast<Long>(st.columnInt64(column)); break;
    case FieldType::Date:
      *reinterpret_cast<Date*>(p) = Date(static_cast<int32_t>(st.columnInt64(column)));
      break;
    case FieldType::Time:
      *reinterpret_cast<Time*>(p) = Time(static_cast<int32_t>(st.columnInt64(column)));
      break;
    case FieldType::Real: *reinterpret_cast<Real*>(p) = st.columnDouble(column); break;
    case FieldType::Decimal: {
      Decimal::Units v = 0;
      if (c.wide) {
        const std::string_view bytes = st.columnBlob(column);
        if (bytes.size() == 16) v = wideFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()));
      } else {
        v = st.columnInt64(column);
      }
      std::memcpy(p, &v, sizeof v);
      break;
    }
    case FieldType::Text: {
      const std::string_view text = st.columnText(column);
      const size_t n = std::min(text.size(), size_t(c.width));
      if (n) std::memcpy(p, text.data(), n);
      std::memset(p + n, ' ', size_t(c.width) - n);
      break;
    }
    default: break;
  }
}
