// UnzipClass: the entry list, unpacking by mask into a named folder, and
// every step and failure told through TakeMessage.
#include "directories/unzip_class.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_folder.h"
#include "tests/support/zip_maker.h"

namespace {

namespace fs = std::filesystem;

// Keeps every message; passes by the entries named in `skip`.
class RecordingUnzip : public UnzipClass {
 public:
  void TakeMessage(std::string_view text, Byte isError) override {
    said.push_back((isError ? "! " : "  ") + std::string(text));
  }
  long SkipFile(std::string_view name) override { return name == skip ? 1 : 0; }
  std::vector<std::string> said;
  std::string skip;
};

class UnzipClassTest : public ::testing::Test {
 protected:
  ScratchFolder folder{"unzip-test"};
  fs::path out = folder.path() / "out";
  void SetUp() override { fs::create_directories(out); }
};

TEST_F(UnzipClassTest, ListsTheArchiveInNameOrder) {
  MakeZip(folder.path() / "bank.zip", {{.name = "Б.xml",
                                        .data = "12",
                                        .year = 2007,
                                        .month = 11,
                                        .day = 22,
                                        .hour = 10,
                                        .minute = 5,
                                        .second = 30},
                                       {.name = "А.txt", .data = "1"}});
  RecordingUnzip z;
  // A name without any "." is taken as a zip archive.
  ASSERT_EQ(z.Open((folder.path() / "bank").string()), 0);
  EXPECT_EQ(z.MODE, "R");
  ASSERT_EQ(z.ZIPDIRECTORY.size(), 2u);
  EXPECT_EQ(z.ZIPDIRECTORY[0].NAME, "А.txt");
  const UnzipFileEntry& b = z.ZIPDIRECTORY[1];
  EXPECT_EQ(b.NAME, "Б.xml");
  EXPECT_EQ(b.DATE, 75569);
  EXPECT_EQ(b.TIME, ((10 * 60 + 5) * 60 + 30) * 100);
  EXPECT_EQ(b.SIZE, 2u);
  EXPECT_EQ(z.said,
            std::vector<std::string>{"  Открыт архив:" + (folder.path() / "bank").string() + ". Файлов:2"});
  z.Close();
  EXPECT_EQ(z.MODE, "");
  EXPECT_EQ(z.said.back(), "  Распаковка завершена");
}

TEST_F(UnzipClassTest, NamesWithADotAreOpenedAsTheyAre) {
  MakeZip(folder.path() / "bank.dat", {{.name = "a.xml", .data = "1"}});
  fs::create_directories(folder.path() / "my.files");
  MakeZip(folder.path() / "my.files" / "bank", {{.name = "a.xml", .data = "1"}});
  RecordingUnzip z;
  EXPECT_EQ(z.Open((folder.path() / "bank.dat").string()), 0);
  z.Close();
  EXPECT_EQ(z.Open((folder.path() / "my.files" / "bank").string()), 0);
  z.Close();
}

TEST_F(UnzipClassTest, UnpacksWhatMatchesTheMaskIntoTheFolderMakingItsSubfolders) {
  MakeZip(folder.path() / "a.zip", {{.name = "DATA.XML", .data = "<d/>"},
                                    {.name = "data.txt", .data = "t"},
                                    {.name = "sub\\deeper\\f.xml", .data = "<f/>"},
                                    {.name = "skip.xml", .data = "<s/>"}});
  WriteWhole(out / "DATA.XML", "an older file of that name");
  RecordingUnzip z;
  z.skip = "skip.xml";
  ASSERT_EQ(z.Open((folder.path() / "a.zip").string()), 0);
  z.said.clear();
  EXPECT_EQ(z.Extract("*.xml", out), 0);
  EXPECT_EQ(ReadWhole(out / "DATA.XML"), "<d/>");
  EXPECT_EQ(ReadWhole(out / "sub" / "deeper" / "f.xml"), "<f/>");
  EXPECT_FALSE(fs::exists(out / "data.txt"));
  EXPECT_FALSE(fs::exists(out / "skip.xml"));
  EXPECT_EQ(z.said,
            (std::vector<std::string>{"  Распакован файл:DATA.XML", "  Распакован файл:sub\\deeper\\f.xml"}));
  // A blank mask takes everything with a dot.
  EXPECT_EQ(z.Extract("", out), 0);
  EXPECT_EQ(ReadWhole(out / "data.txt"), "t");
}

TEST_F(UnzipClassTest, RefusedAndDamagedEntriesAreToldAndLeaveNoFile) {
  MakeZip(folder.path() / "a.zip", {{.name = "../evil.xml", .data = "<e/>"},
                                    {.name = "big.xml", .data = "b", .claimedSize = 3'000'000'000ull},
                                    {.name = "crc.xml", .data = "MARKER and more", .stored = true},
                                    {.name = "good.xml", .data = "<g/>"}});
  FlipByteAfter(folder.path() / "a.zip", "MARKER");
  RecordingUnzip z;
  ASSERT_EQ(z.Open((folder.path() / "a.zip").string()), 0);
  z.said.clear();
  EXPECT_EQ(z.Extract("*.xml", out), 1);
  EXPECT_EQ(z.said, (std::vector<std::string>{
                        "! Файл ../evil.xml указывает за пределы каталога распаковки!",
                        "! Файл big.xml слишком велик для распаковки!",
                        "! Файл crc.xml не удаётся прочитать из архива:Неверная контрольная сумма",
                        "  Распакован файл:good.xml"}));
  EXPECT_EQ(z.ERRORCODE, zip::kCrcError);
  EXPECT_EQ(z.ERROR, "Неверная контрольная сумма");
  EXPECT_FALSE(fs::exists(folder.path() / "evil.xml"));
  EXPECT_FALSE(fs::exists(out / "big.xml"));
  EXPECT_FALSE(fs::exists(out / "crc.xml"));
  EXPECT_TRUE(fs::exists(out / "good.xml"));
}

TEST_F(UnzipClassTest, AFailedOpenIsToldAndItsCloseTouchesNothing) {
  WriteWhole(folder.path() / "a.zip", "not an archive");
  RecordingUnzip z;
  EXPECT_EQ(z.Open((folder.path() / "a.zip").string()), zip::kParamError);
  EXPECT_EQ(z.said, std::vector<std::string>{"! "});  // minizip's code has no text of its own
  EXPECT_EQ(z.MODE, "R");
  EXPECT_EQ(z.Extract("*.*", out), 1);
  z.Close();
  EXPECT_EQ(z.MODE, "");
  EXPECT_EQ(z.said.size(), 1u);
  EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(UnzipClassTest, AFileThatCannotBeMadeStopsTheUnpacking) {
  MakeZip(folder.path() / "a.zip", {{.name = "a.xml", .data = "a"}, {.name = "b.xml", .data = "b"}});
  fs::create_directories(out / "a.xml" / "in the way");
  RecordingUnzip z;
  ASSERT_EQ(z.Open((folder.path() / "a.zip").string()), 0);
  z.said.clear();
  EXPECT_EQ(z.Extract("*.xml", out), 1);
  EXPECT_EQ(z.said, (std::vector<std::string>{"! Невозможно создать файл a.xml", "  Распаковка завершена"}));
  EXPECT_FALSE(fs::exists(out / "b.xml"));
  EXPECT_EQ(z.MODE, "");
}

}  // namespace
