#include "platform/store/order_key.h"

#include <array>
#include <cstdint>
#include <string>

#include "platform/runtime/codepage.h"

namespace {

struct ByteOrder {
  std::array<uint16_t, 256> weight{};  // primary weight + 1, never 0
  std::array<uint8_t, 256> upper{};
  // weight + 1 and case back to the byte: 256 bytes weigh at most 256.
  std::array<int16_t, 257 * 2> byteOf{};
};

// The weights are read from the collation itself, so that the key can never
// order apart from it. Two bytes x and y weigh alike when x followed by the
// heaviest byte does not sort before y followed by the lightest: case alone
// would otherwise decide, and it only counts after every weight.
ByteOrder makeByteOrder() {
  ByteOrder o;
  auto one = [](int b) { return std::string(1, char(b)); };
  int heaviest = 0, lightest = -1;
  for (int b = 1; b < 256; ++b) {
    if (collateRu1251(one(b), one(heaviest)) > 0) heaviest = b;
    if (b != ' ' && (lightest < 0 || collateRu1251(one(b), one(lightest)) < 0)) lightest = b;
  }
  auto lighter = [&](int x, int y) {
    return collateRu1251(one(x) + char(heaviest), one(y) + char(lightest)) < 0;
  };
  o.byteOf.fill(-1);
  for (int b = 0; b < 256; ++b) {
    int rank = 0;
    bool upper = false;
    for (int other = 0; other < 256; ++other) {
      if (lighter(other, b)) ++rank;
      // Of two bytes that weigh alike, the one sorting second is upper case.
      else if (other != b && !lighter(b, other) && collateRu1251(one(other), one(b)) < 0) upper = true;
    }
    o.weight[size_t(b)] = uint16_t(rank + 1);
    o.upper[size_t(b)] = upper;
    o.byteOf[size_t(rank + 1) * 2 + upper] = int16_t(b);
  }
  return o;
}

const ByteOrder& byteOrder() {
  static const ByteOrder order = makeByteOrder();
  return order;
}

}  // namespace

void appendOrderKey(std::string_view cp1251, std::string& out) {
  const std::string_view text = clipBlanks(cp1251);
  if (text.empty()) return;
  const ByteOrder& o = byteOrder();
  const size_t start = out.size();
  out.resize(start + text.size() * 3 + 2);
  char* w = out.data() + start;
  for (char c : text) {
    const uint16_t weight = o.weight[uint8_t(c)];
    *w++ = char(weight >> 8);
    *w++ = char(weight & 0xff);
  }
  *w++ = 0;
  *w++ = 0;
  for (char c : text) *w++ = char(o.upper[uint8_t(c)]);
}

std::string orderKey(std::string_view cp1251) {
  std::string key;
  appendOrderKey(cp1251, key);
  return key;
}

bool textOfOrderKey(std::string_view key, std::string& out) {
  out.clear();
  if (key.empty()) return true;
  if (key.size() % 3 != 2) return false;
  const size_t n = (key.size() - 2) / 3;
  const auto* k = reinterpret_cast<const uint8_t*>(key.data());
  if (k[2 * n] != 0 || k[2 * n + 1] != 0) return false;
  const ByteOrder& o = byteOrder();
  out.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const unsigned weight = unsigned(k[2 * i]) << 8 | k[2 * i + 1];
    const uint8_t upper = k[2 * n + 2 + i];
    const int b = weight <= 256 && upper <= 1 ? o.byteOf[weight * 2 + upper] : -1;
    if (b < 0) {
      out.clear();
      return false;
    }
    out[i] = char(b);
  }
  // A key ends in no blank: its text was clipped.
  if (out.back() == ' ') {
    out.clear();
    return false;
  }
  return true;
}
