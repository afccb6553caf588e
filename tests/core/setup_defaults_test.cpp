#include "core/setup_defaults.h"

#include <gtest/gtest.h>

namespace {

TEST(NewSetUp, BlankVariantGetsTheDefaultsAndIsNotCurrent) {
  SetUpRecord s;
  s.CURRENTX = 1;
  PrimeNewSetUp(s);
  EXPECT_EQ(s.NAME, "Вариант настройки программы");
  EXPECT_EQ(s.CURRENTX, 0);
  EXPECT_EQ(s.PERIOD, 91);
  EXPECT_EQ(s.FORMATDATE, 2);
  EXPECT_EQ(s.FORMATS, 14);
  EXPECT_EQ(s.FORMATNOMERPP, 2);
  EXPECT_EQ(s.PAY, 1);
  EXPECT_EQ(s.CHEM_VID, 1);
  EXPECT_EQ(s.VID, 0);
  EXPECT_EQ((std::vector<Long>{s.L0, s.L1, s.L3, s.L_KA, s.LNOPRINT}), (std::vector<Long>{1, 2, 3, 4, 5}));
  EXPECT_EQ(s.NDS.value(), Decimal(22));  // the basic rate in force
  EXPECT_EQ(s.STR_12, "НДС В ТОМ ЧИСЛЕ");
  EXPECT_EQ(s.STR_23, "ВСЕГО С НДС");
  EXPECT_EQ(s.DOPOLN, "Цены действительны в течение 5 банковских дней");
  EXPECT_EQ(s.CALC, 4);
  EXPECT_EQ(s.CHECKBANK, 1);
  EXPECT_EQ(s.REQOST, 1);
  EXPECT_EQ(s.ENDPOINT, 1);
  EXPECT_EQ(s.NOTZERROPRINT, 0);
}

TEST(NewSetUp, CopyKeepsItsValuesButIsNotCurrent) {
  SetUpRecord s;
  s.NAME = "Магазин";
  s.CURRENTX = 1;
  s.PERIOD = -4;
  s.FORMATS = 3;
  s.STR_11 = "ВСЕГО";
  PrimeNewSetUp(s);
  EXPECT_EQ(s.NAME, "Магазин");
  EXPECT_EQ(s.CURRENTX, 0);
  EXPECT_EQ(s.PERIOD, -4);
  EXPECT_EQ(s.FORMATS, 3);
  EXPECT_EQ(s.STR_11, "ВСЕГО");
  EXPECT_EQ(s.PAY, 0);
}

TEST(NewSetUp, DefaultCaptionsTouchOnlyTheSixCaptions) {
  SetUpRecord s;
  s.NAME = "Магазин";
  s.STR_11 = "А";
  s.STR_21 = "Б";
  SetDefaultTotalCaptions(s);
  EXPECT_EQ(s.NAME, "Магазин");
  EXPECT_EQ(s.STR_11, "ИТОГО");
  EXPECT_EQ(s.STR_13, "ВСЕГО С НДС");
  EXPECT_EQ(s.STR_21, "ИТОГО БЕЗ НДС");
  EXPECT_EQ(s.STR_22, "НДС");
}

}  // namespace
