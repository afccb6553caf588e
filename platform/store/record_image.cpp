#include "platform/store/record_image.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// In memory every field but a decimal is held as its image holds it (the
// machines we build for are little-endian).
static_assert(sizeof(Byte) == 1 && sizeof(Short) == 2 && sizeof(Long) == 4 && sizeof(Date) == 4 &&
              sizeof(Time) == 4 && sizeof(Real) == 8);

// Packs into the field's `width` bytes at `out`; false when it has more
// digits than fit.
bool putPacked(char* out, Decimal::Units units, int width) {
  unsigned char nibbles[64] = {};
  const size_t count = size_t(width) * 2;
  if (count > sizeof nibbles) return false;
  bool negative = units < 0;
  if (negative) units = -units;
  for (size_t i = count; i-- > 1 && units != 0; units /= 10) nibbles[i] = int(units % 10);
  if (units != 0) return false;
  nibbles[0] = negative ? 0xD : 0x0;
  for (int i = 0; i < width; ++i) out[i] = char(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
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

// How a table's record and its image map onto each other: runs of
// neighbouring fields copied as they are, decimals packed one by one. A
// transfer file carries a million records of one table, field after field.
struct Step {
  size_t record, image, size;  // offsets and bytes; a decimal: its width
  const FieldDesc* decimal = nullptr;
};

const std::vector<Step>& planOf(const TableDesc& table) {
  thread_local std::unordered_map<const TableDesc*, std::vector<Step>> plans;
  auto [it, made] = plans.try_emplace(&table);
  std::vector<Step>& plan = it->second;
  if (!made) return plan;
  size_t image = 0;
  for (const FieldDesc& f : table.fields) {
    const size_t width = size_t(f.width);
    switch (f.type) {
      case FieldType::LongText:
      case FieldType::Blob: break;  // kept outside the record
      case FieldType::Decimal: plan.push_back({f.offset, image, width, &f}); break;
      default:
        if (!plan.empty() && !plan.back().decimal && plan.back().record + plan.back().size == f.offset &&
            plan.back().image + plan.back().size == image)
          plan.back().size += width;
        else plan.push_back({f.offset, image, width});
    }
    if (f.type != FieldType::LongText && f.type != FieldType::Blob) image += width;
  }
  return plan;
}

}  // namespace

std::optional<std::string> packRecord(const TableDesc& table, const void* record) {
  std::string out;
  if (!packRecord(table, record, out)) return std::nullopt;
  return out;
}

bool packRecord(const TableDesc& table, const void* record, std::string& out) {
  out.resize(size_t(table.recordLength));
  const char* from = static_cast<const char*>(record);
  for (const Step& s : planOf(table)) {
    if (!s.decimal) std::memcpy(out.data() + s.image, from + s.record, s.size);
    else if (!putPacked(out.data() + s.image, fieldRef<Decimal::Units>(record, *s.decimal), int(s.size)))
      return false;
  }
  return true;
}

bool unpackRecord(const TableDesc& table, std::string_view image, void* record) {
  if (image.size() != size_t(table.recordLength)) return false;
  const std::vector<Step>& plan = planOf(table);
  // Check every decimal before writing anything, so a bad image leaves the
  // record as it was.
  Decimal::Units units;
  for (const Step& s : plan)
    if (s.decimal && !getPacked(image.data() + s.image, int(s.size), units)) return false;
  char* to = static_cast<char*>(record);
  for (const Step& s : plan) {
    if (!s.decimal) std::memcpy(to + s.record, image.data() + s.image, s.size);
    else getPacked(image.data() + s.image, int(s.size), fieldRef<Decimal::Units>(record, *s.decimal));
  }
  return true;
}
