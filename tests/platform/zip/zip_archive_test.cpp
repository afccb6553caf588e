// Reading zip archives: the entry list, names, unpacking and damaged or
// hostile archives.
#include "platform/zip/zip_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "tests/support/scratch_folder.h"
#include "tests/support/zip_maker.h"

namespace {

namespace fs = std::filesystem;

class ZipArchiveTest : public ::testing::Test {
 protected:
  ScratchFolder folder{"zip-test"};
  fs::path zipPath = folder.path() / "a.zip";
  fs::path out = folder.path() / "out";
  void SetUp() override { fs::create_directories(out); }
};

TEST_F(ZipArchiveTest, ListsEntriesWithTheirNamesTimesAndSizes) {
  MakeZip(zipPath,
          {{.name = "Банк\\Справочник.xml", .data = "12345"},
           {.name = "Ёлка.txt", .data = "", .utf8Flag = true},
           {.name = "sub/", .year = 2001, .month = 12, .day = 31, .hour = 23, .minute = 59, .second = 58}});
  zip::ZipArchive a;
  ASSERT_EQ(a.open(zipPath), zip::kOk);
  ASSERT_EQ(a.entries().size(), 3u);
  const auto& e = a.entries();
  EXPECT_EQ(e[0].name, "Банк\\Справочник.xml");  // cp866 in the archive
  EXPECT_EQ(e[0].size, 5u);
  EXPECT_FALSE(e[0].folder);
  EXPECT_EQ(e[1].name, "Ёлка.txt");  // UTF-8 by its flag
  EXPECT_EQ(e[1].size, 0u);
  EXPECT_TRUE(e[2].folder);
  EXPECT_EQ(std::tie(e[2].year, e[2].month, e[2].day, e[2].hour, e[2].minute, e[2].second),
            std::make_tuple(2001, 12, 31, 23, 59, 58));
  EXPECT_EQ(a.close(), zip::kOk);
  EXPECT_TRUE(a.entries().empty());
}

TEST_F(ZipArchiveTest, WhatCannotBeOpenedAsAnArchive) {
  zip::ZipArchive a;
  EXPECT_EQ(a.open(folder.path() / "missing.zip"), zip::kParamError);
  WriteWhole(zipPath, "this is not a zip archive at all");
  EXPECT_EQ(a.open(zipPath), zip::kParamError);
  WriteWhole(zipPath, "");
  EXPECT_EQ(a.open(zipPath), zip::kParamError);
  MakeZip(zipPath, {});
  EXPECT_NE(a.open(zipPath), zip::kOk);  // no entries
  MakeZip(zipPath, {{.name = "a.xml", .data = std::string(5000, 'a')}});
  std::string whole = ReadWhole(zipPath);
  WriteWhole(zipPath, whole.substr(0, whole.size() - 30));  // the directory cut short
  EXPECT_NE(a.open(zipPath), zip::kOk);
  EXPECT_FALSE(a.isOpen());
  EXPECT_EQ(a.close(), zip::kOk);  // nothing open, nothing touched
}

TEST_F(ZipArchiveTest, UnpacksAnEntryWithItsStoredTimeReplacingAFileOfItsName) {
  MakeZip(zipPath, {{.name = "data.xml",
                     .data = "<a>текст</a>",
                     .year = 2010,
                     .month = 6,
                     .day = 5,
                     .hour = 14,
                     .minute = 3,
                     .second = 8},
                    {.name = "empty.txt"}});
  WriteWhole(out / "data.xml", "old and longer contents that must go");
  zip::ZipArchive a;
  ASSERT_EQ(a.open(zipPath), zip::kOk);
  ASSERT_TRUE(a.unpack(a.entries()[0], out / "data.xml", 1 << 20).ok());
  EXPECT_EQ(ReadWhole(out / "data.xml"), "<a>текст</a>");
  struct stat st {};
  ASSERT_EQ(::stat((out / "data.xml").c_str(), &st), 0);
  std::tm local{};
  localtime_r(&st.st_mtime, &local);
  EXPECT_EQ(std::tie(local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec),
            std::make_tuple(110, 5, 5, 14, 3, 8));
  ASSERT_TRUE(a.unpack(a.entries()[1], out / "empty.txt", 1 << 20).ok());
  EXPECT_TRUE(fs::exists(out / "empty.txt"));
  EXPECT_EQ(fs::file_size(out / "empty.txt"), 0u);
}

TEST_F(ZipArchiveTest, ADamagedEntryFailsAndLeavesNoFile) {
  MakeZip(zipPath, {{.name = "data.xml", .data = "MARKER" + std::string(100, 'x'), .stored = true}});
  FlipByteAfter(zipPath, "MARKER");
  zip::ZipArchive a;
  ASSERT_EQ(a.open(zipPath), zip::kOk);
  zip::UnpackResult r = a.unpack(a.entries()[0], out / "data.xml", 1 << 20);
  EXPECT_EQ(r.kind, zip::UnpackResult::ReadFailed);
  EXPECT_EQ(r.code, zip::kCrcError);
  EXPECT_FALSE(fs::exists(out / "data.xml"));
}

TEST_F(ZipArchiveTest, AnEntryLargerThanTheBoundIsRefusedUnread) {
  MakeZip(zipPath, {{.name = "bomb.xml", .data = "tiny", .claimedSize = 3'000'000'000ull},
                    {.name = "real.xml", .data = std::string(2000, 'r')}});
  zip::ZipArchive a;
  ASSERT_EQ(a.open(zipPath), zip::kOk);
  EXPECT_EQ(a.entries()[0].size, 3'000'000'000ull);
  EXPECT_EQ(a.unpack(a.entries()[0], out / "bomb.xml", 1 << 20).kind, zip::UnpackResult::TooLarge);
  EXPECT_EQ(a.unpack(a.entries()[1], out / "real.xml", 1000).kind, zip::UnpackResult::TooLarge);
  EXPECT_FALSE(fs::exists(out / "bomb.xml"));
  EXPECT_FALSE(fs::exists(out / "real.xml"));
}

TEST_F(ZipArchiveTest, AFileThatCannotBeMadeFails) {
  MakeZip(zipPath, {{.name = "data.xml", .data = "x"}});
  zip::ZipArchive a;
  ASSERT_EQ(a.open(zipPath), zip::kOk);
  zip::UnpackResult r = a.unpack(a.entries()[0], out / "no-such-folder" / "data.xml", 100);
  EXPECT_EQ(r.kind, zip::UnpackResult::CannotCreate);
  EXPECT_FALSE(r.systemText.empty());
}

struct TargetCase {
  const char* name;
  const char* target;  // under the folder; nullptr: refused
};

class EntryTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(EntryTargets, StayInsideTheFolder) {
  const TargetCase& c = GetParam();
  auto t = zip::entryTarget("/base", c.name);
  if (!c.target) {
    EXPECT_FALSE(t.has_value()) << *t;
  } else {
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->string(), std::string("/base/") + c.target);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, EntryTargets,
    ::testing::Values(TargetCase{"bankkvx.xml", "bankkvx.xml"},
                      TargetCase{"sub\\deeper\\f.xml", "sub/deeper/f.xml"},
                      TargetCase{"sub/deeper/f.xml", "sub/deeper/f.xml"},
                      TargetCase{"./a//b/./c.xml", "a/b/c.xml"}, TargetCase{"sub/", "sub"},
                      TargetCase{"..x/y..", "..x/y.."}, TargetCase{"../evil.xml", nullptr},
                      TargetCase{"a/../../evil.xml", nullptr}, TargetCase{"a\\..\\b.xml", nullptr},
                      TargetCase{"/etc/passwd", nullptr}, TargetCase{"\\evil.xml", nullptr},
                      TargetCase{"C:\\evil.xml", nullptr}, TargetCase{"C:evil.xml", nullptr},
                      TargetCase{"", nullptr}, TargetCase{"./", nullptr}));

TEST(ZipMask, WildcardsWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  for (const Case& c :
       {Case{"DATA.XML", "*.xml", true}, Case{"data.txt", "*.xml", false},
        Case{"sub\\deeper\\f.xml", "*.xml", true}, Case{"Банк.XML", "банк.xml", true},
        Case{"a.xml", "?.xml", true}, Case{"ab.xml", "?.xml", false}, Case{"Ж.xml", "?.xml", true},
        Case{"bank.xml.bak", "*.xml", false}, Case{"anything", "*", true}, Case{"a.b", "*.*", true}})
    EXPECT_EQ(zip::matchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

}  // namespace
