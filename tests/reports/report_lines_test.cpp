// The heading lines every register prints: its period and the own
// enterprise's line, blank when the settings name none or it is gone.
#include "reports/report_lines.h"

#include <gtest/gtest.h>

#include "core/load_setup.h"
#include "core/tables.h"
#include "tests/directories/directory_fixture.h"

namespace {

TEST(ReportLines, PeriodRangeEndsATitle) {
  EXPECT_EQ(PeriodRange(Date::fromYmd(2007, 2, 1), Date::fromYmd(2007, 2, 28)),
            "01.02.2007 г. по 28.02.2007 г.");
  EXPECT_EQ(DateText(Date::fromYmd(2007, 12, 5)), "05.12.2007");
  EXPECT_EQ(DateText(Date{}), "");
}

class OwnEnterprise : public DirectoryTest {
 protected:
  std::string line(Byte layout) {
    std::string s;
    onThread([&] {
      TableOpen setUp(::SetUp()), clients(Clients());
      LoadSetUp();
      s = OwnEnterpriseLine(layout);
    });
    return s;
  }
};

TEST_F(OwnEnterprise, IsTheSettingsEnterpriseOrBlank) {
  EXPECT_EQ(line(2), "") << "no settings variant";
  const Long own = addClient("ООО Свое", [](ClientsRecord& c) { c.INN = "7701000001"; });
  addSetUp([&](SetUpRecord& s) { s.PAY = own + 1; });
  EXPECT_EQ(line(2), "") << "an enterprise whose record is gone";
  onThread([&] {
    TableOpen setUp(::SetUp());
    ::SetUp().clear();
    ::SetUp().rec.CURRENTX = 1;
    ASSERT_EQ(::SetUp().tryFetch(SET::BY_CURRENT), Status::Ok);
    ::SetUp().rec.PAY = own;
    ASSERT_EQ(::SetUp().update(), Status::Ok);
  });
  EXPECT_EQ(line(2), "ИНН 7701000001 ООО Свое");
  EXPECT_EQ(line(1), "ООО Свое");
}

}  // namespace
