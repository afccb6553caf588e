#include "core/load_setup.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <future>
#include <string>

#include "platform/runtime/thread.h"
#include "platform/store/read_fault.h"
#include "tests/core/tables_fixture.h"

namespace {

class LoadSetUpTest : public TablesTest {
 protected:
  // Adds variants in this order; `current` marks the one that is current
  // (-1: none).
  void addVariants(std::vector<std::string> names, int current) {
    auto& s = ::SetUp();
    for (size_t i = 0; i < names.size(); ++i) {
      s.clear();
      s.rec.NAME = names[i];
      s.rec.PAY = Long(100 + i);
      s.rec.CURRENTX = int(i) == current ? 1 : 0;
      ASSERT_EQ(s.primeRecord(/*keepBuffer=*/true), Status::Ok);
      ASSERT_EQ(s.insert(), Status::Ok);
    }
    s.clear();
  }
};

TEST_F(LoadSetUpTest, EmptyTableLeavesAClearedRecordAndNoMessage) {
  ::SetUp().rec.NAME = "Было в буфере";
  ::SetUp().rec.PAY = 5;
  LoadSetUp();
  EXPECT_EQ(::SetUp().rec.PAY, 0);
  EXPECT_TRUE(::SetUp().rec.NAME.isBlank());
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(::SetUp().isOpen());  // stays open on the thread
}

TEST_F(LoadSetUpTest, CurrentVariantWins) {
  addVariants({"Первая", "Вторая", "Третья"}, 1);
  LoadSetUp();
  EXPECT_EQ(::SetUp().rec.NAME, "Вторая");
  EXPECT_EQ(::SetUp().rec.CURRENTX, 1);
}

TEST_F(LoadSetUpTest, WithoutACurrentOneTheFirstInFileOrderIsTaken) {
  // The first added is not the first by name or number order's other keys.
  addVariants({"Яблоко", "Апельсин"}, -1);
  LoadSetUp();
  EXPECT_EQ(::SetUp().rec.NAME, "Яблоко");
  EXPECT_EQ(::SetUp().rec.CURRENTX, 0);
  EXPECT_TRUE(messages().empty());
}

// The current variant that cannot be read is told and never stood in for
// by another one, whose VAT and precision would pass for its own.
TEST_F(LoadSetUpTest, ACurrentVariantThatCannotBeReadIsToldNotReplaced) {
  addVariants({"Первая", "Вторая"}, 1);
  failLookupForTests(&SetUpTable, 0, SQLITE_IOERR);
  LoadSetUp();
  failLookupForTests(nullptr, 0, 0);
  EXPECT_TRUE(::SetUp().rec.NAME.isBlank()) << ::SetUp().rec.NAME.str();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(texts()[0].find(SetUpTable.title), std::string::npos) << texts()[0];
  LoadSetUp();
  EXPECT_EQ(::SetUp().rec.NAME, "Вторая");
}

TEST_F(LoadSetUpTest, EachThreadLoadsIntoItsOwnBuffer) {
  addVariants({"Первая", "Вторая"}, 0);
  LoadSetUp();
  ::SetUp().rec.NAME = "Изменено здесь";
  std::string seen;
  InstallThreadDictionary();
  std::promise<void> done;
  startThread([&] {
    LoadSetUp();
    seen = ::SetUp().rec.NAME.str();
    done.set_value();
  });
  done.get_future().wait();
  EXPECT_EQ(seen, "Первая");
  EXPECT_EQ(::SetUp().rec.NAME, "Изменено здесь");
}

}  // namespace
