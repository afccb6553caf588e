// The column-layout file: layouts written, read back in number order for
// their own list alone, written over and removed, in the file the frame
// names; nothing kept before the frame names it.
#include <sqlite3.h>

#include <filesystem>

#include "core/program_state.h"
#include "platform/store/read_fault.h"
#include "shell/column_layout_file.h"
#include "tests/shell/shell_fixture.h"

namespace {

class LayoutFile : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetFormatsFileName((folder / "tmp" / "Tallixor_20071122.tlx").string());
    std::filesystem::create_directories(folder / "tmp");
  }
  void TearDown() override { SetFormatsFileName(""); }
  void onThread(std::function<void()> work) {
    int t = startThread([work] { work(); });
    ASSERT_TRUE(ended(t));
  }
};

TEST_F(LayoutFile, LayoutsComeBackForTheirOwnListInNumberOrder) {
  onThread([] {
    ColumnLayoutFile file;
    EXPECT_TRUE(file.write("Browse_Client", 1,
                           {.number = 2,
                            .name = "Узкий",
                            .chosen = true,
                            .format = "2:80,1:150",
                            .columns = "Полное наименование|Кратко|"}));
    EXPECT_TRUE(file.write("Browse_Client", 1, {.number = 0, .format = "1:202,2:60h"}));
    EXPECT_TRUE(file.write("Browse_Client", 2, {.number = 1, .name = "Другой список"}));
    EXPECT_TRUE(file.write("Browse_KBK", 1, {.number = 1, .name = "Другая процедура"}));
  });
  EXPECT_TRUE(std::filesystem::exists(FormatsFileName()));
  onThread([] {
    ColumnLayoutFile file;
    auto kept = file.read("Browse_Client", 1);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0], (ui::ColumnLayoutRecord{.number = 0, .format = "1:202,2:60h"}));
    EXPECT_EQ(kept[1], (ui::ColumnLayoutRecord{.number = 2,
                                               .name = "Узкий",
                                               .chosen = true,
                                               .format = "2:80,1:150",
                                               .columns = "Полное наименование|Кратко|"}));
    EXPECT_EQ(file.read("Browse_Client", 2).size(), 1u);
    EXPECT_EQ(file.read("Browse_KBK", 1).size(), 1u);
    EXPECT_TRUE(file.read("Browse_Liza", 1).empty());
  });
}

TEST_F(LayoutFile, AWriteOfAKnownNumberReplacesItAndARemoveTakesItAway) {
  onThread([] {
    ColumnLayoutFile file;
    ASSERT_TRUE(file.write("Browse_Client", 1, {.number = 1, .name = "Мой", .format = "1:10,2:20"}));
    ASSERT_TRUE(file.write("Browse_Client", 1, {.number = 1, .name = "Мой", .format = "2:20,1:10"}));
    auto kept = file.read("Browse_Client", 1);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].format, "2:20,1:10");
    EXPECT_TRUE(file.remove("Browse_Client", 1, 1));
    EXPECT_FALSE(file.remove("Browse_Client", 1, 1));
    EXPECT_TRUE(file.read("Browse_Client", 1).empty());
  });
}

// A read of the file that fails part way gives nothing, never the layouts
// read before it as the whole: a layout saved then would be numbered over
// one never read. The store then writes nothing, and the file keeps every
// layout as it was.
TEST_F(LayoutFile, AReadThatFailsGivesNothingAndWritesNothing) {
  const std::vector<ui::ColumnLayoutRecord> stored = {
      {.number = 0, .format = "1:10"},
      {.number = 1, .name = "Первый", .format = "1:20"},
      {.number = 2, .name = "Второй", .format = "1:30"},
  };
  onThread([&] {
    ColumnLayoutFile file;
    for (const auto& r : stored) ASSERT_TRUE(file.write("Browse_Client", 1, r));
  });
  for (int after : {0, 1, 2}) {
    SCOPED_TRACE(after);
    onThread([&] {
      ColumnLayoutFile file;
      failWalkReadForTests(&CFGTable, after, SQLITE_IOERR);
      EXPECT_TRUE(file.read("Browse_Client", 1).empty());
      failWalkReadForTests(nullptr, 0, 0);
      EXPECT_FALSE(file.write("Browse_Client", 1, {.number = after + 1, .name = "Новый", .format = "2:10"}));
      EXPECT_FALSE(file.remove("Browse_Client", 1, 1));
    });
    onThread([&] { EXPECT_EQ(ColumnLayoutFile().read("Browse_Client", 1), stored); });
  }
}

TEST_F(LayoutFile, BeforeTheFrameNamesTheFileNothingIsKept) {
  SetFormatsFileName("");
  onThread([] {
    ColumnLayoutFile file;
    EXPECT_FALSE(file.write("Browse_Client", 1, {.number = 0, .format = "1:10"}));
    EXPECT_TRUE(file.read("Browse_Client", 1).empty());
  });
}

}  // namespace
