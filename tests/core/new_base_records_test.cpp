#include "core/new_base_records.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The rates of a new database share the working date; the date-and-time key
// is unique, so their times must differ at any time of day, the current rate
// the latest, and each must be a valid time of day.
class NewBaseRateTimes : public testing::TestWithParam<int32_t> {};

TEST_P(NewBaseRateTimes, AreDistinctValidAndEndWithTheCurrentRate) {
  const Date day = Date::fromYmd(2024, 3, 1);
  NewBaseRecords r = MakeNewBaseRecords(day, Time(GetParam()));
  ASSERT_EQ(r.cuue.size(), 3u);
  for (size_t i = 0; i < r.cuue.size(); ++i) {
    EXPECT_EQ(r.cuue[i].DATEX, day);
    EXPECT_GE(r.cuue[i].TIMEX.value(), 1);
    EXPECT_LE(r.cuue[i].TIMEX.value(), Time::kPerDay);
    if (i > 0) {
      EXPECT_GT(r.cuue[i].TIMEX, r.cuue[i - 1].TIMEX);
    }
  }
  EXPECT_EQ(r.cuue.back().CURRENTX, 1);
  EXPECT_EQ(r.cuue.back().KURS_UE.value(), *Decimal::parse("29.6"));
  EXPECT_EQ(r.cuue.back().PROC_UE.value(), Decimal(3));
}

INSTANTIATE_TEST_SUITE_P(TimesOfDay, NewBaseRateTimes,
                         testing::Values(1, 150, Time::fromHms(12, 30).value(), Time::kPerDay),
                         [](const auto& info) { return "at" + std::to_string(info.param); });

TEST(NewBaseRecordsContent, SettingsVariantIsCurrentAndNamesTheSamples) {
  NewBaseRecords r = MakeNewBaseRecords(Date::fromYmd(2024, 3, 1), Time::fromHms(10, 0));
  const SetUpRecord& s = r.setUp;
  EXPECT_EQ(s.NUMBER, 1);
  EXPECT_EQ(s.NAME, "Текущая настройка");
  EXPECT_EQ(s.CURRENTX, 1);
  EXPECT_EQ(s.KE, 2);
  // The numbers it names exist among the samples: enterprise 1 (an own one),
  // activity kind 3 "Торговля", payment kind 1, persons 1 to 5.
  EXPECT_EQ(r.clients.at(size_t(s.PAY - 1)).HOME, 1);
  EXPECT_EQ(r.vid.at(size_t(s.VID - 1)).NAME, "Торговля");
  EXPECT_EQ(r.chem.at(size_t(s.CHEM_VID - 1)).NUMBER, s.CHEM_VID);
  EXPECT_EQ(r.liza.at(size_t(s.LNOPRINT - 1)).NAME, "_НЕТ");
}

TEST(NewBaseRecordsContent, ActivityKindsHavePrioritiesSoThePriorityOrderShowsThem) {
  NewBaseRecords r = MakeNewBaseRecords(Date::fromYmd(2024, 3, 1), Time::fromHms(10, 0));
  ASSERT_EQ(r.vid.size(), 4u);
  for (size_t i = 0; i < r.vid.size(); ++i) {
    EXPECT_EQ(r.vid[i].PRIORITET, Long(i + 1));
    EXPECT_EQ(r.vid[i].DATE_S, Date::fromYmd(2024, 3, 1));
  }
}

}  // namespace
