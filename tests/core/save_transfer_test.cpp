#include "core/save_transfer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "core/program_state.h"
#include "platform/store/record_image.h"
#include "tests/core/tables_fixture.h"

namespace fs = std::filesystem;

namespace {

class SaveTransferTest : public TablesTest {
 protected:
  std::string blobOfEveryByte() {
    std::string b;
    for (int i = 0; i < 256; ++i) b.push_back(char(i));
    return b;
  }

  void writeOne(const std::string& path) {
    SaveFileName = path;
    SaveOut out;
    ASSERT_TRUE(out.create());
    Save().rec = SaveRecord{};
    Save().rec.FILE = 7;
    Save().rec.LONG_44 = -123456;
    Save().rec.REAL_01 = 0.1;
    Save().rec.STRING120_16 = "Общество с ограниченной ответственностью «Ромашка»";
    SaveParts() = SaveVariableParts{};
    for (int i = 0; i < 5000; ++i) SaveParts().MEMO_05 += i % 2 ? "ж" : "Ё";
    SaveParts().BLOB_06 = blobOfEveryByte();
    ASSERT_TRUE(out.add());
    ASSERT_TRUE(out.commit());
  }
};

TEST_F(SaveTransferTest, RecordWithLongTextAndBlobComesBack) {
  writeOne("base.tlv");
  Save().rec = SaveRecord{};
  SaveParts() = SaveVariableParts{};

  SaveIn in;
  ASSERT_TRUE(in.open());
  ASSERT_TRUE(in.next());
  EXPECT_EQ(Save().rec.FILE, 7);
  EXPECT_EQ(Save().rec.LONG_44, -123456);
  EXPECT_EQ(Save().rec.REAL_01, 0.1);
  EXPECT_EQ(Save().rec.STRING120_16.str(), "Общество с ограниченной ответственностью «Ромашка»");
  EXPECT_EQ(utf8Length(SaveParts().MEMO_05), 5000u);
  EXPECT_EQ(SaveParts().MEMO_05.substr(0, 4), "Ёж");
  EXPECT_EQ(SaveParts().BLOB_06, blobOfEveryByte());
  EXPECT_TRUE(SaveParts().MEMO_01.empty());
  EXPECT_FALSE(in.next());
  EXPECT_TRUE(in.ok());
  EXPECT_TRUE(messages().empty());
}

TEST_F(SaveTransferTest, LongTextIsCutToItsLengthInCharacters) {
  SaveFileName = "cut.nkl";
  SaveOut out;
  ASSERT_TRUE(out.create());
  SaveParts() = SaveVariableParts{};
  SaveParts().MEMO_01 = std::string(1001, 'a').replace(999, 2, "яя");  // 1000th is Cyrillic
  ASSERT_TRUE(out.add());
  ASSERT_TRUE(out.commit());

  SaveIn in;
  ASSERT_TRUE(in.open());
  ASSERT_TRUE(in.next());
  EXPECT_EQ(utf8Length(SaveParts().MEMO_01), 1000u);
  EXPECT_EQ(SaveParts().MEMO_01.substr(SaveParts().MEMO_01.size() - 2), "я");
}

// Each bad file is refused with the framework's message naming the file,
// and no record of it is taken as good.
TEST_F(SaveTransferTest, BadFilesAreRefusedNamingTheFile) {
  writeOne("good.nkl");
  const std::string good = [] {
    std::ifstream f("good.nkl", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }();
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x20;
  const Case cases[] = {
      {"flipped.nkl", flipped},
      {"truncated.nkl", good.substr(0, good.size() - 20)},
      {"text.nkl", "это не файл обмена"},
  };
  for (const Case& c : cases) {
    std::ofstream(c.name, std::ios::binary) << c.bytes;
    SaveFileName = c.name;
    SaveIn in;
    bool any = in.open() && in.next();
    while (in.next()) {
    }
    EXPECT_FALSE(in.ok()) << c.name;
    ASSERT_FALSE(messages().empty()) << c.name;
    EXPECT_EQ(messages().back(), "Ошибка доступа к файлу") << c.name;
    EXPECT_NE(texts().back().find(c.name), std::string::npos) << texts().back();
    (void)any;
  }

  // A file of another password: written directly with the container.
  {
    auto w = SaveFileWriter::create("other.nkl", "another password");
    SaveRecordData d;
    d.fixed = *packRecord(SaveTable, &Save().rec);
    ASSERT_TRUE(w.write(d));
    ASSERT_TRUE(w.commit());
  }
  SaveFileName = "other.nkl";
  SaveIn other;
  EXPECT_FALSE(other.open());
  EXPECT_EQ(messages().back(), "Ошибка доступа к файлу");

  SaveFileName = "missing.nkl";
  SaveIn missing;
  EXPECT_FALSE(missing.open());
  EXPECT_FALSE(fs::exists("missing.nkl"));
}

// Each thread writes to the file its own SaveFileName names.
TEST_F(SaveTransferTest, TwoThreadsWriteTwoFiles) {
  auto writer = [](std::string name, Long mark) {
    auto done = std::make_shared<std::promise<bool>>();
    startThread([=] {
      SaveFileName = name;
      SaveOut out;
      bool ok = out.create();
      for (int i = 0; ok && i < 200; ++i) {
        Save().rec.LONG_01 = mark;
        ok = out.add();
      }
      done->set_value(ok && out.commit());
    });
    return done->get_future();
  };
  auto a = writer((folder_ / "a.nkl").string(), 1);
  auto b = writer((folder_ / "b.nkl").string(), 2);
  ASSERT_TRUE(a.get());
  ASSERT_TRUE(b.get());
  for (auto [name, mark] : {std::pair{"a.nkl", 1}, std::pair{"b.nkl", 2}}) {
    SaveFileName = name;
    SaveIn in;
    ASSERT_TRUE(in.open());
    int n = 0;
    while (in.next()) {
      EXPECT_EQ(Save().rec.LONG_01, mark);
      ++n;
    }
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(n, 200);
  }
}

}  // namespace
