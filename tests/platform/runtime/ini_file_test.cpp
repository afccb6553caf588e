// The INI reader with the rules Windows reads such files by.
#include "platform/runtime/ini_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/runtime/codepage.h"
#include "tests/support/scratch_folder.h"

namespace {

TEST(IniFile, ReadsKeysTheWayWindowsDoes) {
  IniFile ini(
      toCp1251("Stray=before any section\r\n"
               "; a comment line\r\n"
               "  [ XML ]  \r\n"
               "  XMLLink1 =  http://www.tallix.example/DownLoad/bankkvx.zip  \r\n"
               "xmllink1=second of the same key\r\n"
               "XMLLink2=\"  http://tallix.example.net/bankkvx.zip \"\r\n"
               "XMLSize= 1843 ; KByte\n"
               "Broken line without equals\n"
               "[Info]\n"
               "Date=75569\n"
               "Records=\t5000\n"
               "GUID='{1B4E28BA-2FA1-11D2-883F-B9A761BDE3FB}'\n"
               "Comment=Справочник БИК\n"
               "Empty=\n"
               "[info]\n"
               "Extra=never found\n"));
  EXPECT_EQ(ini.value("XML", "XMLLink1"), "http://www.tallix.example/DownLoad/bankkvx.zip");
  EXPECT_EQ(ini.value("xml", "XMLLINK2"), "  http://tallix.example.net/bankkvx.zip ");
  // ";" starts a comment only at the start of a line.
  EXPECT_EQ(ini.value("XML", "XMLSize"), "1843 ; KByte");
  EXPECT_EQ(ini.number("XML", "XMLSize"), 1843);
  EXPECT_EQ(ini.number("Info", "Date"), 75569);
  EXPECT_EQ(ini.number("INFO", "records"), 5000);
  EXPECT_EQ(ini.value("Info", "GUID"), "{1B4E28BA-2FA1-11D2-883F-B9A761BDE3FB}");
  EXPECT_EQ(ini.value("Info", "Comment"), "Справочник БИК");  // from code page 1251
  EXPECT_TRUE(ini.has("Info", "Empty"));
  EXPECT_EQ(ini.value("Info", "Empty", "0"), "");
  EXPECT_EQ(ini.value("Info", "GUID2", "0"), "0");
  EXPECT_EQ(ini.number("Info", "Missing", -1), -1);
  EXPECT_EQ(ini.number("Info", "Comment", 7), 0);
  EXPECT_FALSE(ini.has("Info", "Extra"));  // in a repeated section
  EXPECT_FALSE(ini.has("", "Stray"));
  EXPECT_EQ(ini.value("XML", "Broken line without equals", "d"), "");
}

TEST(IniFile, LoadsAFileAndTellsAnUnreadableOne) {
  ScratchFolder folder("ini-test");
  auto path = folder.path() / "bank.ini";
  {
    std::ofstream out(path, std::ios::binary);
    out << "\xEF\xBB\xBF[XML]\nXMLLink1=http://x/ё.zip\n";  // UTF-8 by its byte-order mark
  }
  IniFile ini;
  ASSERT_TRUE(ini.load(path));
  EXPECT_EQ(ini.value("XML", "XMLLink1"), "http://x/ё.zip");
  EXPECT_FALSE(ini.load(folder.path() / "missing.ini"));
  EXPECT_FALSE(ini.has("XML", "XMLLink1"));
}

}  // namespace
