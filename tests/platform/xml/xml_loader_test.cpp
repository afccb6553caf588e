// The XML loader: documents in the code pages they come in, paths of node
// names, rows of named fields, and documents it must refuse.
#include "platform/xml/xml_loader.h"

#include <gtest/gtest.h>

#include "platform/runtime/codepage.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/zip_maker.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<xml::XmlLoader::Row>;

class XmlLoaderTest : public ::testing::Test {
 protected:
  ScratchFolder folder{"xml-test"};
  fs::path file = folder.path() / "doc.xml";

  // Writes the UTF-8 text in the code page and loads it.
  bool load(std::string_view utf8, CodePage page = CodePage::Cp1251) {
    WriteWhole(file, toCodePage(utf8, page));
    return x.loadFromFile(file);
  }
  Rows rows(std::vector<std::string_view> fields) {
    Rows r;
    x.loadQueue(fields, r);
    return r;
  }
  xml::XmlLoader x;
};

constexpr const char* kBank = R"(<?xml version="1.0" encoding="windows-1251"?>
<ToTallix>
  <Title CreateDate="01.02.2024" PacketGUID="{1B4E28BA-2FA1-11D2-883F-B9A761BDE3FB}"/>
  <Body>
    <BIK><Num>044525225</Num><KS>30101810400000000225</KS><Town>Москва</Town><Bank>ПАО Сбербанк &amp; Ко</Bank></BIK>
    <KBK KBKID="18210102010011000110" KBKName="НДФЛ"/>
    <BIK Num="040173604" Town="Барнаул"><Bank>  Алтайское отделение  </Bank></BIK>
  </Body>
  <Body>
    <BIK Num="049205603"/>
  </Body>
</ToTallix>
)";

TEST_F(XmlLoaderTest, ReadsAWindows1251DocumentIntoRowsOfChildrenAndAttributes) {
  ASSERT_TRUE(load(kBank)) << x.errorText();
  x.goToTop();
  ASSERT_TRUE(x.findNextNode({"ToTallix", "Title"}));
  EXPECT_EQ(rows({"CreateDate", "PacketGUID"}),
            (Rows{{"01.02.2024", "{1B4E28BA-2FA1-11D2-883F-B9A761BDE3FB}"}}));
  x.goToTop();
  ASSERT_TRUE(x.findNextNode({"ToTallix", "Body", "BIK"}));
  // The <BIK> siblings of the first, past the <KBK> between them; blanks kept.
  EXPECT_EQ(rows({"Num", "Town", "Bank", "Missing"}),
            (Rows{{"044525225", "Москва", "ПАО Сбербанк & Ко", ""},
                  {"040173604", "Барнаул", "  Алтайское отделение  ", ""}}));
  x.goToTop();
  ASSERT_TRUE(x.findNextNode({"ToTallix", "Body", "KBK"}));
  EXPECT_EQ(rows({"KBKID", "KBKName"}), (Rows{{"18210102010011000110", "НДФЛ"}}));
}

TEST_F(XmlLoaderTest, FindsTheNextNodeAfterTheCurrentOneInDocumentOrder) {
  ASSERT_TRUE(load(kBank));
  x.goToTop();
  std::vector<std::string> nums;
  while (x.findNextNode({"ToTallix", "Body", "BIK"})) {
    Rows r = rows({"Num"});
    nums.push_back(r.front().front());
  }
  EXPECT_EQ(nums, (std::vector<std::string>{"044525225", "040173604", "049205603"}));
  // Names are compared exactly, and a path has one to five names.
  x.goToTop();
  EXPECT_FALSE(x.findNextNode({"totallix", "Title"}));
  EXPECT_FALSE(x.findNextNode({"Title"}));
  EXPECT_FALSE(x.findNextNode({"ToTallix", "Body", "BIK", "Num", "x", "y"}));
  EXPECT_TRUE(x.findNextNode({"ToTallix"}));
  x.free();
  EXPECT_FALSE(x.loaded());
  EXPECT_FALSE(x.findNextNode({"ToTallix"}));
  EXPECT_EQ(rows({"Num"}), Rows{});
}

TEST_F(XmlLoaderTest, TakesEachCodePageItsDocumentDeclares) {
  struct Case {
    const char* declaration;
    CodePage page;
  };
  for (const Case& c :
       {Case{R"(<?xml version="1.0" encoding="UTF-8"?>)", CodePage::Cp1251},
        Case{R"(<?xml version='1.0' encoding='cp866'?>)", CodePage::Cp866},
        Case{R"(<?xml version="1.0" encoding="KOI8-R"?>)", CodePage::Koi8r}, Case{"", CodePage::Cp1251}}) {
    std::string text = std::string(c.declaration) + "<R><T>Ёжик в тумане</T></R>";
    if (std::string_view(c.declaration).find("UTF-8") != std::string_view::npos)
      WriteWhole(file, "\xEF\xBB\xBF" + text);  // as it stands, with a byte-order mark
    else WriteWhole(file, toCodePage(text, c.page));
    ASSERT_TRUE(x.loadFromFile(file)) << c.declaration << ": " << x.errorText();
    x.goToTop();
    ASSERT_TRUE(x.findNextNode({"R", "T"}));
    Rows r;
    x.loadQueue({"T"}, r);  // its own text is no field: a child of that name is
    EXPECT_EQ(r, Rows{{""}});
    x.goToTop();
    ASSERT_TRUE(x.findNextNode({"R"}));
    EXPECT_EQ(rows({"T"}), Rows{{"Ёжик в тумане"}}) << c.declaration;
  }
}

TEST_F(XmlLoaderTest, RefusesWhatIsNoWellFormedDocument) {
  for (const char* text :
       {"", "   ", "just text", "<ToTallix><Title></ToTallix>", "<ToTallix><Body><BIK></Body>",
        "<a></a><b></b>", R"(<?xml version="1.0" encoding="x-unknown"?><a/>)", "<a b=\"1></a>"}) {
    EXPECT_FALSE(load(text)) << '"' << text << '"';
    EXPECT_FALSE(x.loaded());
    EXPECT_FALSE(x.errorText().empty());
  }
  EXPECT_FALSE(x.loadFromFile(folder.path() / "missing.xml"));
}

TEST_F(XmlLoaderTest, ExpandsNoEntityOfADocumentType) {
  std::string text = R"(<?xml version="1.0"?>
<!DOCTYPE R [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>
<R><T>&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&lt;</T></R>)";
  ASSERT_TRUE(load(text)) << x.errorText();
  x.goToTop();
  ASSERT_TRUE(x.findNextNode({"R"}));
  Rows r = rows({"T"});
  EXPECT_LT(r.front().front().size(), 100u);
}

TEST_F(XmlLoaderTest, ReportsLoadingProgressToTheWholeFile) {
  std::string text = "<R>";
  for (int i = 0; i < 50000; ++i) text += "<B><Num>" + std::to_string(i) + "</Num></B>";
  text += "</R>";
  uint64_t lastDone = 0, lastTotal = 0;
  int calls = 0;
  x.setProgress([&](uint64_t done, uint64_t total) {
    EXPECT_GE(done, lastDone);
    lastDone = done;
    lastTotal = total;
    ++calls;
  });
  ASSERT_TRUE(load(text));
  EXPECT_GE(calls, 2);
  EXPECT_EQ(lastDone, text.size());
  EXPECT_EQ(lastTotal, text.size());
  x.goToTop();
  ASSERT_TRUE(x.findNextNode({"R", "B"}));
  EXPECT_EQ(rows({"Num"}).size(), 50000u);
}

}  // namespace
