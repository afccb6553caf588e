// The bank totals as the lists call them: the sum into the caller's total,
// the wait cursor while adding, and mode 2's notice of what was added.
#include <string>

#include "platform/ui/messages.h"
#include "shell/sum_bank.h"
#include "tests/shell/settings_fixture.h"

namespace {

class SumBankTotals : public SettingsWindowsTest {
 protected:
  void SetUp() override {
    SettingsWindowsTest::SetUp();
    struct S {
      int day;
      Long vid;
      Byte action, posted;
      const char* amount;
    };
    const S statements[] = {
        {1, 3, 2, 1, "1234.50"}, {2, 3, 1, 1, "34.25"}, {3, 1, 2, 1, "500.00"}, {4, 3, 2, 0, "10.00"}};
    auto& bank = Bank();
    Long n = 0;
    for (const S& s : statements) {
      bank.clear();
      bank.rec.NUMBER = bank.rec.NOMER = ++n;
      bank.rec.DATEX = Date::fromYmd(2024, 3, s.day);
      bank.rec.VID = s.vid;
      bank.rec.ACTIONX = s.action;
      bank.rec.PROVODKA = s.posted;
      bank.rec.S1 = *Decimal::parse(s.amount);
      ASSERT_EQ(bank.insert(), Status::Ok);
    }
  }
  // Runs SumBank on a procedure thread of its own, as the lists do.
  int start(Byte mode, Long vid, Decimal& total) {
    return startThread([=, &total] {
      Date to = Date::fromYmd(2024, 3, 31);
      total = Decimal(999);
      SumBank(Date::fromYmd(2024, 3, 1), to, 0, 0, vid, mode, total);
    });
  }
};

TEST_F(SumBankTotals, ByDateSumsSilently) {
  Decimal total;
  int thread = start(1, 0, total);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(total, *Decimal::parse("1700.25"));
  EXPECT_EQ(backend.waitCursorDepth(), 0);
  EXPECT_TRUE(backend.screen().windows().empty());
}

TEST_F(SumBankTotals, ByActivityKindTellsTheCountAndTheSum) {
  Decimal total;
  int thread = start(2, 3, total);
  int box = driver.waitMessage("Итого");
  EXPECT_EQ(driver.messageText(box), " Обработано документов: 2\n\n Сумма документов: 1 200.25 руб.");
  EXPECT_EQ(backend.waitCursorDepth(), 0);
  driver.answer(box, ui::button::Ok);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(total, *Decimal::parse("1200.25"));
}

}  // namespace
