// A run's work files go once nothing shows them: a register's at its end,
// a window's when it closes, the copy a window hands its register when that
// register ends. Only what a killed program left waits for the next start.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/work_files.h"
#include "reports/cash_book.h"
#include "reports/document_search.h"
#include "reports/money_by_day.h"
#include "reports/payment_state.h"
#include "reports/turnover_by_day.h"
#include "tests/reports/register_fixture.h"

namespace {

const Date kNov2 = Date::fromYmd(2007, 11, 2);

class RunWorkFiles : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    const Long own = addClient("ООО Свое", [](ClientsRecord& c) { c.HOME = 1; });
    const Long client = addClient("ООО Ромашка");
    addSetUp([&](SetUpRecord& s) { s.PAY = own; });
    document<KassRecord>(Kass, [&](KassRecord& k) {
      k.ACTIONX = 2;
      k.NOMER = 1;
      k.DATEX = kNov2;
      k.SUMMA = Decimal(100);
      k.PAY = own;
      k.POTREB = client;
      k.SPISANO = 1;
    });
    document<BankRecord>(Bank, [&](BankRecord& b) {
      b.ACTIONX = 2;
      b.NOMER = 1;
      b.DATEX = kNov2;
      b.S1 = Decimal(100);
      b.PAY = own;
      b.POTREB = client;
      b.PROVODKA = 1;
    });
    document<ShetRecord>(Shet, [&](ShetRecord& s) {
      s.ACTIONX = 1;
      s.NOMER = 1;
      s.DATEX = s.DATE_N = kNov2;
      s.YEAR = kNov2.year();
      s.S1 = Decimal(100);
      s.PAY = own;
      s.POTREB = client;
      s.SPISANO = 1;
    });
  }

  // The temporary folder's files but the running copies' lock files.
  static std::vector<std::string> workFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(TempFolder())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("copy-", 0) != 0) names.push_back(name);
    }
    return names;
  }
  bool holdsFiles(size_t n) {
    return driver.waitUntil([&] { return workFiles().size() == n; });
  }
};

TEST_F(RunWorkFiles, ARegisterTakesItsWorkFileWithIt) {
  struct Case {
    const char* what;
    Procedure report;
    const char* title;
  };
  const Case cases[] = {
      {"cash book", Report_KBook, "Кассовая книга"},
      {"money by day", Report_ObrDS, "Оборот денег по дням"},
      {"payment state", Report_SOplat, "Расчеты по оплате"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Its own parameters left as they are: "Создать" at once.
    const std::string text = print(c.report, c.title, {.start = kNov2, .end = kNov2, .choose = [](int) {}});
    EXPECT_NE(text.find("100.00"), std::string::npos) << text;  // computed into its work file
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
  }
}

TEST_F(RunWorkFiles, AWindowsWorkFileGoesWhenItCloses) {
  struct Case {
    const char* what;
    Procedure window;
    const char* title;
    const char* run;
  };
  const Case cases[] = {
      {"document search", [] { Browse_Request(1); }, "Запрос на поиск документов", "?SEARCH"},
      {"turnover by day", [] { Browse_ODay(); }, "Обороты по дням", "?CALC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int thread = startThread(c.window);
    const int w = driver.waitWindow(c.title);
    driver.press(w, c.run);
    EXPECT_TRUE(holdsFiles(1));
    driver.closeBox(w);
    driver.waitClosed(w);
    ASSERT_TRUE(ended(thread));
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
  }
}

}  // namespace
