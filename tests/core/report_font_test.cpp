/*
 * Stores a report font as two text settings, FontName and FontColor, and reads it back, falling
 * back to Times New Roman in black where a value is unusable. The fixture gives each test a fresh
 * store in a scratch folder. Reading is tested on raw text put straight into the store, and
 * writing by looking at the raw text that results.
 */
#include "core/report_font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/runtime/settings_store.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// A settings file of its own for each test.
class ReportFontStore : public testing::Test {
 protected:
  ReportFontStore() : store_((folder_.path() / "Work.ini").string()) {
    store_.open("SOFTWARE\\Tallix\\Work");
  }
  SettingsStore& store() { return store_; }

 private:
  // Must stay declared before store_: members are built in declaration order, and the store's path
  // is taken from this folder. Destruction runs the other way, so the store goes first.
  ScratchFolder folder_{"work-font"};
  SettingsStore store_;
};

TEST_F(ReportFontStore, FirstStartGivesTimesNewRomanInBlack) {
  EXPECT_EQ(ReadReportFont(store()), (ReportFont{"Times New Roman", 0}));
}

struct StoredCase {
  const char* name;
  const char* color;
  ReportFont font;
};
// The quotes make trailing blanks and empty values visible in a failure message.
std::ostream& operator<<(std::ostream& os, const StoredCase& c) {
  return os << '"' << c.name << "\" \"" << c.color << '"';
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class ReportFontRead : public ReportFontStore, public testing::WithParamInterface<StoredCase> {};

TEST_P(ReportFontRead, Values) {
  store().set("", "FontName", GetParam().name);
  store().set("", "FontColor", GetParam().color);
  EXPECT_EQ(ReadReportFont(store()), GetParam().font);
}

// Name and colour fall back separately: "-5" turns into 0 while its name is kept. The long name is
// cut to 40 characters, not 40 bytes, which matters because its Cyrillic letters take two bytes
// each in UTF-8.
INSTANTIATE_TEST_SUITE_P(Stored, ReportFontRead,
                         testing::Values(StoredCase{"Arial", "255", {"Arial", 255}},
                                         StoredCase{"Arial   ", "16711680", {"Arial", 0xff0000}},
                                         StoredCase{"", "", {"Times New Roman", 0}},
                                         StoredCase{"   ", "красный", {"Times New Roman", 0}},
                                         StoredCase{"Liberation Serif", "-5", {"Liberation Serif", 0}},
                                         StoredCase{
                                             "Очень длинное имя шрифта, которое не влезает в сорок знаков",
                                             "1",
                                             {"Очень длинное имя шрифта, которое не вле", 1}}));

TEST_F(ReportFontStore, WrittenFontReadsBack) {
  ASSERT_TRUE(WriteReportFont(store(), {"Liberation Sans", 0x0000ff}));
  EXPECT_EQ(store().get("", "FontName"), "Liberation Sans");
  EXPECT_EQ(store().get("", "FontColor"), "255");
  EXPECT_EQ(ReadReportFont(store()), (ReportFont{"Liberation Sans", 0x0000ff}));
}

TEST_F(ReportFontStore, DefaultWritesTimesNewRomanAndZero) {
  WriteReportFont(store(), {"Arial", 123});
  // Arial and 123 are stored first so that the defaults have to replace something. The raw
  // settings are compared because ReadReportFont would return the same defaults even for missing
  // values.
  WriteReportFont(store(), ReportFont{});
  EXPECT_EQ(store().get("", "FontName"), "Times New Roman");
  EXPECT_EQ(store().get("", "FontColor"), "0");
}

}  // namespace
