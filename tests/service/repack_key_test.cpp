// Reindexing the data tables: every one in its turn, a table whose lock
// another writer holds at its turn passed over while the others are still
// done, and "Нет" writing nothing.
#include <string>
#include <vector>

#include "platform/store/database.h"
#include "service/repack_key.h"
#include "tests/service/service_fixture.h"
#include "tests/support/raw_store.h"

namespace {

constexpr const char* kRepackQuestion = "Выполнить индексацию БД ?";

const std::vector<std::string> kOrder = {
    "Plat",       "Kass",      "Fall",       "Shet",   "Bank",      "Spisok",  "Clients",
    "CVid",       "Vid",       "TVid",       "Chem",   "Liza",      "Made",    "Tovar",
    "Sclad",      "Cuue",      "SetUp",      "Garant", "Packaging", "Ediniza", "Country",
    "TovarPrice", "NamePrice", "PrintNabor", "Nabor",  "VidPrice",  "BIKCode", "BIKTown"};

class RePackKeyTest : public ServiceTest {
 protected:
  // The tables are made in the file at their first opening, which no
  // writer may hold back: a database in use has them all.
  void SetUp() override {
    ServiceTest::SetUp();
    repack();
  }

  // Each table's turn, as "label" or "label skipped".
  std::vector<std::string> repack(const std::function<void(const std::string&)>& after = {}) {
    std::vector<std::string> turns;
    onThread([&] {
      RePackTables([&](const TableDesc& t, bool packed) {
        turns.push_back(std::string(t.label) + (packed ? "" : " skipped"));
        if (after) after(std::string(t.label));
      });
    });
    return turns;
  }
};

TEST_F(RePackKeyTest, EveryTableIsReindexedInItsTurn) {
  addClient("Ромашка");
  EXPECT_EQ(repack(), kOrder);
}

TEST_F(RePackKeyTest, ATableHeldByAnotherWriterAtItsTurnIsPassedOver) {
  RawStore other(kDatabaseFileName);  // another copy of the program on the same data
  // The other writer takes the file once Bank is done and lets it go after
  // Spisok's turn: Spisok alone is passed over.
  std::vector<std::string> turns = repack([&](const std::string& label) {
    if (label == "Bank") {
      EXPECT_TRUE(other.holdWriteLock());
    } else if (label == "Spisok") {
      other.release();
    }
  });
  std::vector<std::string> expected = kOrder;
  expected[5] = "Spisok skipped";
  EXPECT_EQ(turns, expected);
  EXPECT_EQ(std::count_if(turns.begin(), turns.end(), [](auto& t) { return !t.ends_with("skipped"); }),
            kRePackTables - 1)
      << "the progress stops one step short";
}

TEST_F(RePackKeyTest, YesReindexesAndNoWritesNothing) {
  RawStore other(kDatabaseFileName);  // another copy of the program on the same data
  const std::string before = other.dataVersion();
  int t = startThread([] { RePackKey(); });
  int win = driver.waitWindow(kRepackQuestion);
  EXPECT_EQ(driver.control(win, "?OKBUTTON").tip, "Изменить отметку");
  driver.press(win, "?CANCELBUTTON");
  EXPECT_TRUE(ended(t));
  EXPECT_EQ(other.dataVersion(), before);

  EXPECT_EQ(runWindow(RePackKey, kRepackQuestion), std::vector<std::string>{});
  EXPECT_NE(other.dataVersion(), before);
}

}  // namespace
