#include "platform/store/record_image.h"

#include <gtest/gtest.h>

namespace {

struct Sample {
  Byte B{};
  Short S{};
  Long L{};
  Real R{};
  Date D{};
  Time T{};
  Dec<13, 2> SUM{};
  Dec<5, 2> RATE{};
  Text<6> NAME{};
};

const TableDesc& sampleTable() {
  static const TableDesc t{
      "Sample",
      "SMP",
      "sample.dat",
      1 + 2 + 4 + 8 + 4 + 4 + 7 + 3 + 6,
      sizeof(Sample),
      {field("B", &Sample::B), field("S", &Sample::S), field("L", &Sample::L), field("R", &Sample::R),
       field("D", &Sample::D), field("T", &Sample::T), field("SUM", &Sample::SUM),
       field("RATE", &Sample::RATE), field("NAME", &Sample::NAME)},
      {}};
  return t;
}

TEST(RecordImage, PacksFieldAfterFieldInDeclaredWidths) {
  Sample s;
  s.B = 200;
  s.S = -2;
  s.L = -70000;
  s.R = 2.5;
  s.D = Date(75569);
  s.T = Time::fromHms(12, 30);
  s.SUM = *Decimal::parse("-12345678901.25");
  s.RATE = *Decimal::parse("18.5");
  s.NAME = "Ёж";

  auto image = packRecord(sampleTable(), &s);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->size(), size_t(sampleTable().recordLength));
  // dec(13.2) of -12345678901.25: sign nibble D, then 13 digits.
  EXPECT_EQ(image->substr(23, 7), std::string("\xD1\x23\x45\x67\x89\x01\x25", 7));
  EXPECT_EQ(image->substr(33), std::string("\xA8\xE6    ", 6));  // 1251 bytes, blank-padded

  Sample back;
  ASSERT_TRUE(unpackRecord(sampleTable(), *image, &back));
  EXPECT_EQ(back.B, 200);
  EXPECT_EQ(back.S, -2);
  EXPECT_EQ(back.L, -70000);
  EXPECT_EQ(back.R, 2.5);
  EXPECT_EQ(back.D, s.D);
  EXPECT_EQ(back.T, s.T);
  EXPECT_EQ(back.SUM.value(), s.SUM.value());
  EXPECT_EQ(back.RATE.value().toString(), "18.50");
  EXPECT_EQ(back.NAME.str(), "Ёж");
}

TEST(RecordImage, RefusesWhatWouldLoseOrForgeData) {
  Sample s;
  s.RATE = Decimal(1000);  // dec(5.2) holds at most 999.99
  EXPECT_FALSE(packRecord(sampleTable(), &s));

  s.RATE = Decimal(0);
  std::string image = *packRecord(sampleTable(), &s);
  Sample untouched;
  untouched.L = 42;
  EXPECT_FALSE(unpackRecord(sampleTable(), image.substr(1), &untouched));
  std::string badDigit = image;
  badDigit[28] = '\xAA';  // not a decimal digit
  EXPECT_FALSE(unpackRecord(sampleTable(), badDigit, &untouched));
  EXPECT_EQ(untouched.L, 42);
}

}  // namespace
