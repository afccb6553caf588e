#include "platform/store/record_image.h"

#include <cstring>
#include <vector>

namespace {

template <class T>
void putLE(std::string& out, T v) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));  // the machines we build for are little-endian
  out.append(reinterpret_cast<const char*>(b), sizeof(T));
}

template <class T>
T getLE(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

bool putPacked(std::string& out, Decimal::Units units, int width) {
  std::vector<unsigned char> nibbles(size_t(width) * 2, 0);
  bool negative = units < 0;
  if (negative) units = -units;
  for (size_t i = nibbles.size(); i-- > 1 && units != 0; units /= 10) nibbles[i] = int(units % 10);
  if (units != 0) return false;
  nibbles[0] = negative ? 0xD : 0x0;
  for (int i = 0; i < width; ++i) out.push_back(char(nibbles[2 * i] << 4 | nibbles[2 * i + 1]));
  return true;
}

bool getPacked(const char* p, int width, Decimal::Units& units) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  int sign = b[0] >> 4;
  if (sign != 0x0 && sign != 0xD) return false;
  Decimal::Units v = 0;
  for (int i = 1; i < width * 2; ++i) {
    int digit = i % 2 ? b[i / 2] & 0xF : b[i / 2] >> 4;
    if (digit > 9) return false;
    v = v * 10 + digit;
  }
  units = sign == 0xD ? -v : v;
  return true;
}

}  // namespace

std::optional<std::string> packRecord(const TableDesc& table, const void* record) {
  std::string out;
  if (!packRecord(table, record, out)) return std::nullopt;
  return out;
}

bool packRecord(const TableDesc& table, const void* record, std::string& out) {
  out.clear();
  out.reserve(size_t(table.recordLength));
  for (const FieldDesc& f : table.fields) {
    switch (f.type) {
      case FieldType::Byte: out.push_back(char(fieldRef<Byte>(record, f))); break;
      case FieldType::Short: putLE(out, fieldRef<Short>(record, f)); break;
      case FieldType::Long: putLE(out, fieldRef<Long>(record, f)); break;
      case FieldType::Date: putLE(out, fieldRef<Date>(record, f).number()); break;
      case FieldType::Time: putLE(out, fieldRef<Time>(record, f).value()); break;
      case FieldType::Real: putLE(out, fieldRef<Real>(record, f)); break;
      case FieldType::Decimal:
        if (!putPacked(out, fieldRef<Decimal::Units>(record, f), f.width)) return false;
        break;
      case FieldType::Text:
        out.append(static_cast<const char*>(record) + f.offset, size_t(f.width));
        break;
      case FieldType::LongText:
      case FieldType::Blob: break;  // kept outside the record
    }
  }
  return true;
}

bool unpackRecord(const TableDesc& table, std::string_view image, void* record) {
  if (image.size() != size_t(table.recordLength)) return false;
  // Check every decimal before writing anything, so a bad image leaves the
  // record as it was.
  const char* p = image.data();
  for (const FieldDesc& f : table.fields) {
    Decimal::Units units;
    if (f.type == FieldType::Decimal && !getPacked(p, f.width, units)) return false;
    p += f.width;
  }
  p = image.data();
  for (const FieldDesc& f : table.fields) {
    switch (f.type) {
      case FieldType::Byte: fieldRef<Byte>(record, f) = Byte(*p); break;
      case FieldType::Short: fieldRef<Short>(record, f) = getLE<Short>(p); break;
      case FieldType::Long: fieldRef<Long>(record, f) = getLE<Long>(p); break;
      case FieldType::Date: fieldRef<Date>(record, f) = Date(getLE<int32_t>(p)); break;
      case FieldType::Time: fieldRef<Time>(record, f) = Time(getLE<int32_t>(p)); break;
      case FieldType::Real: fieldRef<Real>(record, f) = getLE<Real>(p); break;
      case FieldType::Decimal: getPacked(p, f.width, fieldRef<Decimal::Units>(record, f)); break;
      case FieldType::Text: std::memcpy(static_cast<char*>(record) + f.offset, p, size_t(f.width)); break;
      case FieldType::LongText:
      case FieldType::Blob: break;
    }
    p += f.width;
  }
  return true;
}
