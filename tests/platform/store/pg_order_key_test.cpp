// A text's order key on a server: its bytes compare as the runtime's
// Russian collation compares the texts, and give the text back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "platform/runtime/codepage.h"
#include "platform/store/order_key.h"
#include "tests/platform/store/pg_texts.h"

namespace {

int byteOrder(const std::string& a, const std::string& b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

TEST(OrderKey, KeysCompareAsTheCollationForEveryPairOfTexts) {
  const std::vector<std::string> texts = orderTestTexts(1500);
  std::vector<std::string> keys;
  for (const std::string& t : texts) keys.push_back(orderKey(t));
  int wrong = 0;
  for (size_t i = 0; i < texts.size() && wrong < 10; ++i)
    for (size_t j = 0; j < texts.size(); ++j) {
      const int expected = collateRu1251(texts[i], texts[j]);
      if (byteOrder(keys[i], keys[j]) == expected) continue;
      ADD_FAILURE() << hex(texts[i]) << " against " << hex(texts[j]) << ": the collation says " << expected;
      if (++wrong >= 10) break;
    }
}

TEST(OrderKey, GivesTheTextBackWithoutItsTrailingBlanks) {
  for (const std::string& t : orderTestTexts(500)) {
    std::string back = "left over";
    ASSERT_TRUE(textOfOrderKey(orderKey(t), back)) << hex(t);
    EXPECT_EQ(back, std::string(clipBlanks(t))) << hex(t);
  }
  EXPECT_EQ(orderKey("   "), "") << "a blank text is an empty one";
}

TEST(OrderKey, BytesThatAreNoKeyAreRefused) {
  const std::string good = orderKey("Ёж");
  const std::string cases[] = {
      good.substr(0, good.size() - 1),                              // cut short
      good + std::string(1, '\0'),                                  // one byte too many
      std::string("\x00\x00\x00\x00\x00", 5),                       // a weight of none
      std::string("\x7f\x00\x00\x00\x00", 5),                       // a weight no byte has
      std::string("\x00\x02\x00\x01\x00", 5),                       // no 0x0000 after the weights
      good.substr(0, good.size() - 1) + '\x02',                     // a case neither upper nor lower
      orderKey("!").substr(0, 2) + std::string("\x00\x00\x01", 3),  // '!' claimed upper: no such byte
      std::string("\x00\x01\x00\x00\x00", 5),  // a lone blank, which a text never ends in
  };
  for (const std::string& c : cases) {
    std::string back = "left over";
    EXPECT_FALSE(textOfOrderKey(c, back)) << hex(c);
    EXPECT_EQ(back, "");
  }
}

}  // namespace
