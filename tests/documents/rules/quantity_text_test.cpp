// A quantity as the lists show it, by the settings' precision and kind.
#include <gtest/gtest.h>

#include "documents/rules/quantity_text.h"

namespace {

struct Case {
  Byte kind;
  Byte setKolvo;
  const char* value;
  const char* shown;
};

// Kind 1 groups thousands and leaves blank what rounds to 0 at the places
// shown (only an exact 0 says "Нет"); kind 2 groups nothing.
const Case kCases[] = {
    {1, 2, "0", "Нет"},
    {1, 2, "2.5", "2.5"},
    {1, 1, "2.5", "3"},
    {1, 1, "-2.5", "-3"},
    {1, 3, "1234.5", "1 234.50"},
    {1, 0, "1.25", "1.250"},
    {1, 4, "-0.001", "-0.001"},
    {1, 3, "0.001", ""},
    {2, 2, "0", "0,0"},
    {2, 1, "0", "0"},
    {2, 3, "1234.5", "1234,50"},
    {2, 0, "-7", "-7,000"},
    {3, 2, "5", ""},
    {0, 2, "0", ""},
};

TEST(FormatKolvo, ByKindAndPrecision) {
  for (const Case& c : kCases) {
    SetUpRecord settings{};
    settings.SETKOLVO = c.setKolvo;
    EXPECT_EQ(FormatKolvo(c.kind, *Decimal::parse(c.value), settings), c.shown)
        << "kind " << int(c.kind) << ", SETKOLVO " << int(c.setKolvo) << ", " << c.value;
  }
}

}  // namespace
