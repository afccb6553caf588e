// Loading update archives of the bank directory: banks and towns replaced,
// budget codes merged, the title checked, and every bad archive refused with
// the three tables left as they were and nothing left behind.
#include <sqlite3.h>

#include "bank_load_fixture.h"
#include "platform/store/table_sql.h"
#include "tests/support/no_access.h"
#include "tests/support/raw_store.h"
#include "tests/support/refusal.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

class BankDirectoryLoad : public BankLoadTest {
 protected:
  fs::path archive = files.path() / "bankkvx.zip";

  // A directory as an earlier update left it, with a user's marks.
  void seed() {
    onThread([] {
      auto& town = BIKTown();
      ASSERT_EQ(town.open(), Status::Ok);
      town.clear();
      town.rec.NUMBER = 1;
      town.rec.NAME = "Старгород";
      ASSERT_EQ(town.insert(), Status::Ok);
      auto& bik = BIKCode();
      ASSERT_EQ(bik.open(), Status::Ok);
      for (auto [num, name] : {std::pair{"045004641", "Старый банк"}, {"044525225", "Сбер"}}) {
        bik.clear();
        bik.rec.NEWNUM = num;
        bik.rec.NAMEP = name;
        bik.rec.TOWN = 1;
        bik.rec.NTOWN = "Старгород";
        ASSERT_EQ(bik.insert(), Status::Ok);
      }
      auto& kbk = CodKBK();
      ASSERT_EQ(kbk.open(), Status::Ok);
      struct Code {
        const char* number;
        const char* name;
        const char* remark;
        Byte mark;
      };
      for (const Code& c : {Code{"18210102010011000110", "НДФЛ старый", "каждый месяц", 1},
                            Code{"18210301000011000110", "НДС на товары", "", 0},
                            Code{"39210202010061000160", "Взносы ПФР", "отменен", 1}}) {
        kbk.clear();
        kbk.rec.NUMBER = c.number;
        kbk.rec.NAME = c.name;
        kbk.rec.REMARK = c.remark;
        kbk.rec.MARK = c.mark;
        kbk.rec.ZL2 = 77;
        ASSERT_EQ(kbk.insert(), Status::Ok);
      }
      // A code whose number was left blank by hand.
      kbk.clear();
      kbk.rec.NAME = "без кода";
      ASSERT_EQ(kbk.insert(), Status::Ok);
      kbk.close();
      bik.close();
      town.close();
    });
  }

  std::vector<XmlBank> banks = {
      {"044525225", "30101810400000000225", "Москва", "ПАО Сбербанк"},
      {"040173604", "30101810200000000604", "Барнаул", "Алтайское отделение № 8644"},
      {"044525593", "30101810200000000593", "Москва", "АО \"Альфа-Банк\""},
      {"", "", "Тверь", "строка без БИК"},
      {"049205603", "30101810600000000603", "", "Банк без города"},
  };
  std::vector<XmlCode> codes = {
      {"18210102010011000110", "Налог на доходы физических лиц"},
      {"18210301000011000110", "НДС на товары"},
      {"18210501011011000110", "УСН (доходы)"},
  };

  std::vector<std::string> banksStored() {
    std::vector<std::string> out;
    onThread([&] {
      auto& bik = BIKCode();
      ASSERT_EQ(bik.open(), Status::Ok);
      ViewReader v(bik.file());
      v.order(BIK::BY_BIK);
      while (v.next())
        out.push_back(bik.rec.NEWNUM.str() + " " + bik.rec.KSNP.str() + " " + std::to_string(bik.rec.TOWN) +
                      " " + bik.rec.NTOWN.str() + " " + bik.rec.NAMEP.str() + " " +
                      std::to_string(bik.rec.ZL1) + " " + std::to_string(bik.rec.PZN) + bik.rec.OKPO.str() +
                      bik.rec.REAL.str());
      bik.close();
    });
    return out;
  }
  std::vector<std::string> townsStored() {
    std::vector<std::string> out;
    onThread([&] {
      auto& town = BIKTown();
      ASSERT_EQ(town.open(), Status::Ok);
      ViewReader v(town.file());
      v.order(BTO::BYNUMBER);
      while (v.next()) out.push_back(std::to_string(town.rec.NUMBER) + " " + town.rec.NAME.str());
      town.close();
    });
    return out;
  }
  std::vector<std::string> codesStored() {
    std::vector<std::string> out;
    onThread([&] {
      auto& kbk = CodKBK();
      ASSERT_EQ(kbk.open(), Status::Ok);
      ViewReader v(kbk.file());
      v.order(KBK::BYNUMBER);
      while (v.next())
        out.push_back(kbk.rec.NUMBER.str() + " " + kbk.rec.NAME.str() + " [" + kbk.rec.REMARK.str() + "] " +
                      std::to_string(kbk.rec.MARK) + " " + std::to_string(kbk.rec.ZL2));
      kbk.close();
    });
    return out;
  }
};

TEST_F(BankDirectoryLoad, FillsAnEmptyDirectoryNumberingTownsInOrderOfFirstOccurrence) {
  BankArchive(archive, BankXml(banks, codes));
  LoadRun run = load(archive);
  EXPECT_EQ(run.messages, std::vector<std::string>{});
  EXPECT_EQ(run.result.outcome, BankLoadOutcome::Loaded);
  EXPECT_TRUE(run.result.banksStored);
  EXPECT_TRUE(run.result.codesStored);
  EXPECT_EQ(run.guid, kGuid);  // handed back: any packet was welcome
  const Date version = Date::fromYmd(2024, 3, 15);
  EXPECT_EQ(run.date, version);
  EXPECT_EQ(run.count, 4);
  EXPECT_EQ(run.flag, 1);
  const std::string v = std::to_string(version.number());
  EXPECT_EQ(banksStored(),
            (std::vector<std::string>{
                "040173604 30101810200000000604 2 Барнаул Алтайское отделение № 8644 " + v + " 0",
                "044525225 30101810400000000225 1 Москва ПАО Сбербанк " + v + " 0",
                "044525593 30101810200000000593 1 Москва АО \"Альфа-Банк\" " + v + " 0",
                "049205603 30101810600000000603 0  Банк без города " + v + " 0"}));
  EXPECT_EQ(townsStored(), (std::vector<std::string>{"1 Москва", "2 Барнаул"}));
  EXPECT_EQ(codesStored(),
            (std::vector<std::string>{"18210102010011000110 Налог на доходы физических лиц [] 0 0",
                                      "18210301000011000110 НДС на товары [] 0 0",
                                      "18210501011011000110 УСН (доходы) [] 0 0"}));
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  // The bar: limits first, then values within them up to the whole.
  ASSERT_FALSE(run.progress.empty());
  EXPECT_EQ(run.progress.back(), std::make_pair(7L, 7L));
}

TEST_F(BankDirectoryLoad, ReplacesTheBanksAndMergesTheCodesKeepingTheUsersMarks) {
  seed();
  BankArchive(archive, BankXml(banks, codes));
  LoadRun run = load(archive, kGuid, 1);
  EXPECT_EQ(run.messages, std::vector<std::string>{});
  EXPECT_EQ(run.guid, kGuid);
  EXPECT_EQ(run.flag, 0);
  EXPECT_EQ(run.count, 4);
  EXPECT_EQ(townsStored(), (std::vector<std::string>{"1 Москва", "2 Барнаул"}));
  EXPECT_EQ(banksStored().size(), 4u);
  // The name follows the update; the remark, mark and spare fields stay;
  // codes gone from the update go with their marks, the blank one too.
  EXPECT_EQ(codesStored(),
            (std::vector<std::string>{
                "18210102010011000110 Налог на доходы физических лиц [каждый месяц] 1 77",
                "18210301000011000110 НДС на товары [] 0 77", "18210501011011000110 УСН (доходы) [] 0 0"}));
  EXPECT_EQ(tables().size(), 4u + 2u + 3u);
}

TEST_F(BankDirectoryLoad, ValuesAreCutToTheirWidthInCharacters) {
  std::string zh300;
  for (int i = 0; i < 300; ++i) zh300 += "Ж";
  const std::string longTown = "Петропавловск-Камчатский городской округ";  // 40 characters
  BankArchive(archive, BankXml({{"  0445252251234", " 301018104000000002251234 ", longTown,
                                 "Публичное акционерное общество Сбербанк России"},
                                {"044525226", "", longTown + " (другой)", "Ещё один"}},
                               {{"182101020100110001109999", zh300}}));
  LoadRun run = load(archive);
  ASSERT_EQ(run.result.outcome, BankLoadOutcome::Loaded);
  const std::string v = std::to_string(Date::fromYmd(2024, 3, 15).number());
  // One town: both names are the same in their first 25 characters.
  EXPECT_EQ(townsStored(), (std::vector<std::string>{"1 Петропавловск-Камчатский"}));
  EXPECT_EQ(banksStored(),
            (std::vector<std::string>{
                "044525225 30101810400000000225 1 Петропавловск-Камчатский Публичное акционерное "
                "общество Сбербанк " +
                    v + " 0",
                "044525226  1 Петропавловск-Камчатский Ещё один " + v + " 0"}));
  std::vector<std::string> stored = codesStored();
  ASSERT_EQ(stored.size(), 1u);
  std::string expected;
  for (int i = 0; i < 250; ++i) expected += "Ж";
  EXPECT_EQ(stored[0], "18210102010011000110 " + expected + " [] 0 0");
}

TEST_F(BankDirectoryLoad, ADuplicateBikKeepsTheOldBanksWhileTheCodesAreMerged) {
  seed();
  auto before = tables();
  banks.push_back({"044525225", "30101810400000000999", "Тула", "Двойник"});
  BankArchive(archive, BankXml(banks, codes));
  LoadRun run = load(archive);
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0].substr(0, run.messages[0].find('|')), "Ошибка дублирования в ключе");
  EXPECT_FALSE(run.result.banksStored);
  EXPECT_TRUE(run.result.codesStored);
  // Only the codes committed: the caller still learns the date, the (old)
  // bank count and that the lists must reload.
  EXPECT_EQ(run.result.outcome, BankLoadOutcome::Loaded);
  EXPECT_EQ(run.count, 2);
  EXPECT_EQ(run.flag, 1);
  EXPECT_EQ(run.date, Date::fromYmd(2024, 3, 15));
  auto after = tables();
  std::vector<std::string> banksBefore(before.begin(), before.begin() + 3);
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 3), banksBefore);
  EXPECT_EQ(codesStored().size(), 3u);
}

TEST_F(BankDirectoryLoad, AFileWithOnlyOneKindOfRowsLeavesTheOtherDirectoryAlone) {
  seed();
  auto before = tables();
  BankArchive(archive, BankXml({}, codes));
  LoadRun run = load(archive);
  EXPECT_TRUE(run.result.codesStored);
  EXPECT_FALSE(run.result.banksStored);
  auto after = tables();
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 3),
            std::vector<std::string>(before.begin(), before.begin() + 3));

  before = tables();
  BankArchive(archive, BankXml(banks, {}));
  run = load(archive);
  EXPECT_TRUE(run.result.banksStored);
  EXPECT_FALSE(run.result.codesStored);
  EXPECT_EQ(codesStored().size(), 3u);
  after = tables();
  EXPECT_EQ(std::vector<std::string>(after.end() - 3, after.end()),
            std::vector<std::string>(before.end() - 3, before.end()));

  // A title and nothing else: nothing to store, nothing flipped.
  before = tables();
  BankArchive(archive, BankXml({}, {}));
  run = load(archive);
  EXPECT_EQ(run.result.outcome, BankLoadOutcome::EmptyUpdate);
  EXPECT_EQ(run.messages, std::vector<std::string>{});
  EXPECT_EQ(run.flag, 0);
  EXPECT_EQ(run.date, Date(12345));
  EXPECT_EQ(tables(), before);
}

TEST_F(BankDirectoryLoad, AFailedDeleteOfACodeRollsTheCodesBack) {
  seed();
  auto before = tables();
  onThread([] {
    auto& kbk = CodKBK();
    ASSERT_EQ(kbk.open(), Status::Ok);
    std::string table = tableSql(CodKBKTable)->table;
    ASSERT_EQ(refuseWrites(*kbk.file().database(), "keep", "DELETE", table), SQLITE_OK);
    kbk.close();
  });
  BankArchive(archive, BankXml(banks, codes));
  LoadRun run = load(archive);
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0].substr(0, run.messages[0].find('|')), "Ошибка удаления записи");
  EXPECT_TRUE(run.result.banksStored);
  EXPECT_FALSE(run.result.codesStored);
  auto after = tables();
  EXPECT_EQ(std::vector<std::string>(after.end() - 4, after.end()),
            std::vector<std::string>(before.end() - 4, before.end()));
}

// A delete refused in the middle of the merge is offered again once the
// codes' transaction is over: the data is free for another copy of the
// program while the user decides, and Yes merges the codes anew, whole.
TEST_F(BankDirectoryLoad, AFailedDeleteIsOfferedAgainWithTheDataFree) {
  seed();
  auto refusal = [this](bool refuse) {
    onThread([refuse] {
      auto& kbk = CodKBK();
      ASSERT_EQ(kbk.open(), Status::Ok);
      const std::string table = tableSql(CodKBKTable)->table;
      ASSERT_EQ(refuse ? refuseWrites(*kbk.file().database(), "keep", "DELETE", table)
                       : allowWrites(*kbk.file().database(), "keep", table),
                SQLITE_OK);
      kbk.close();
    });
  };
  refusal(true);
  BankArchive(archive, BankXml(banks, codes));
  std::vector<bool> dataFree;
  LoadRun run = load(archive, {}, 0, [&](int) {
    RawStore other(kDatabaseFileName);
    dataFree.push_back(other.holdWriteLock());
    other.release();
    refusal(false);
    return int(ui::button::Yes);
  });
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_EQ(run.messages[0].substr(0, run.messages[0].find('|')), "Ошибка удаления записи");
  EXPECT_EQ(dataFree, std::vector<bool>{true});
  EXPECT_TRUE(run.result.banksStored);
  EXPECT_TRUE(run.result.codesStored);
  EXPECT_EQ(codesStored(),
            (std::vector<std::string>{
                "18210102010011000110 Налог на доходы физических лиц [каждый месяц] 1 77",
                "18210301000011000110 НДС на товары [] 0 77", "18210501011011000110 УСН (доходы) [] 0 0"}));
}

TEST_F(BankDirectoryLoad, AnotherWriterHoldingTheFileChangesNothing) {
  seed();
  auto before = tables();
  BankArchive(archive, BankXml(banks, codes));
  RawStore other(kDatabaseFileName);
  ASSERT_TRUE(other.holdWriteLock());
  LoadRun run = load(archive);
  other.release();
  EXPECT_EQ(run.messages, (std::vector<std::string>{"Сообщение|warning|" + noAccessTold(),
                                                    "Сообщение|warning|" + noAccessTold()}));
  EXPECT_EQ(run.result.outcome, BankLoadOutcome::NothingLoaded);
  EXPECT_EQ(run.flag, 0);
  EXPECT_EQ(run.count, -7);
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// ---- bad input: each refused, the tables as they were, nothing left ---------

struct BadInput {
  const char* what;
  std::function<void(const fs::path& archive)> make;
  BankLoadOutcome outcome;
  const char* message;  // the loader's own, or nullptr when it leaves the telling to its caller
  std::string expectedGuid = kGuid;
};

class BankLoadBadInput : public BankLoadTest, public ::testing::WithParamInterface<BadInput> {};

std::string GoodXml() {
  return BankXml({{"044525225", "30101810400000000225", "Москва", "ПАО Сбербанк"}},
                 {{"18210102010011000110", "НДФЛ"}});
}

TEST_P(BankLoadBadInput, IsRefusedChangingNothing) {
  const BadInput& c = GetParam();
  onThread([] {
    auto& bik = BIKCode();
    ASSERT_EQ(bik.open(), Status::Ok);
    bik.clear();
    bik.rec.NEWNUM = "045004641";
    bik.rec.NAMEP = "Старый банк";
    ASSERT_EQ(bik.insert(), Status::Ok);
    auto& kbk = CodKBK();
    ASSERT_EQ(kbk.open(), Status::Ok);
    kbk.clear();
    kbk.rec.NUMBER = "39210202010061000160";
    kbk.rec.MARK = 1;
    ASSERT_EQ(kbk.insert(), Status::Ok);
    kbk.close();
    bik.close();
  });
  auto before = tables();
  fs::path archive = files.path() / "bankkvx.zip";
  c.make(archive);
  LoadRun run = load(archive, kGuid);
  EXPECT_EQ(run.result.outcome, c.outcome);
  if (c.message)
    EXPECT_EQ(run.messages, std::vector<std::string>{std::string("Сообщение|warning|") + c.message});
  else EXPECT_EQ(run.messages, std::vector<std::string>{});
  EXPECT_EQ(tables(), before);
  EXPECT_EQ(run.flag, 0);
  EXPECT_EQ(run.date, Date(12345));
  EXPECT_EQ(run.count, -7);
  EXPECT_EQ(run.guid, c.expectedGuid);
  EXPECT_FALSE(fs::exists(archive));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  // Nothing unpacked beside the archive or above it.
  EXPECT_TRUE(fs::is_empty(files.path()));
  EXPECT_FALSE(fs::exists(files.path().parent_path() / "evil.xml"));
}

INSTANTIATE_TEST_SUITE_P(
    Archives, BankLoadBadInput,
    ::testing::Values(
        BadInput{"no archive", [](const fs::path&) {}, BankLoadOutcome::ArchiveMissing, nullptr},
        BadInput{"not a zip", [](const fs::path& a) { WriteWhole(a, "<html>Страница не найдена</html>"); },
                 BankLoadOutcome::ArchiveUnreadable, nullptr},
        BadInput{"empty file", [](const fs::path& a) { WriteWhole(a, ""); },
                 BankLoadOutcome::ArchiveUnreadable, nullptr},
        BadInput{"empty archive", [](const fs::path& a) { MakeZip(a, {}); },
                 BankLoadOutcome::ArchiveUnreadable, nullptr},
        BadInput{"truncated archive",
                 [](const fs::path& a) {
                   BankArchive(a, GoodXml());
                   std::string bytes = ReadWhole(a);
                   WriteWhole(a, bytes.substr(0, bytes.size() / 2));
                 },
                 BankLoadOutcome::ArchiveUnreadable, nullptr},
        BadInput{"crc error",
                 [](const fs::path& a) {
                   MakeZip(a, {{.name = "bankkvx.xml", .data = GoodXml(), .stored = true}});
                   FlipByteAfter(a, "<Num>0445");
                 },
                 BankLoadOutcome::ArchiveUnreadable, nullptr},
        BadInput{
            "name leaving the folder",
            [](const fs::path& a) { BankArchive(a, GoodXml(), {{.name = "../evil.xml", .data = "<x/>"}}); },
            BankLoadOutcome::ArchiveUnreadable, nullptr},
        BadInput{"absolute name",
                 [](const fs::path& a) {
                   BankArchive(
                       a, GoodXml(),
                       {{.name = (a.parent_path().parent_path() / "evil.xml").string(), .data = "<x/>"}});
                 },
                 BankLoadOutcome::ArchiveUnreadable, nullptr},
        BadInput{
            "drive letter",
            [](const fs::path& a) { BankArchive(a, GoodXml(), {{.name = "C:\\evil.xml", .data = "<x/>"}}); },
            BankLoadOutcome::ArchiveUnreadable, nullptr},
        BadInput{"oversized entry",
                 [](const fs::path& a) {
                   MakeZip(a, {{.name = "bankkvx.xml", .data = GoodXml(), .claimedSize = 3'000'000'000ull}});
                 },
                 BankLoadOutcome::ArchiveUnreadable, nullptr},
        BadInput{"no bankkvx.xml",
                 [](const fs::path& a) {
                   MakeZip(a, {{.name = "bank.xml", .data = GoodXml()},
                               {.name = "sub\\bankkvx.xml", .data = GoodXml()}});
                 },
                 BankLoadOutcome::NoXmlFile, nullptr},
        BadInput{"malformed xml", [](const fs::path& a) { BankArchive(a, GoodXml().substr(0, 200)); },
                 BankLoadOutcome::BadXml, "Невозможно загрузить XML документ !"},
        BadInput{"no title",
                 [](const fs::path& a) {
                   BankArchive(a, toCp1251("<ToTallix><Body><BIK><Num>044525225</Num></BIK>"
                                           "</Body></ToTallix>"));
                 },
                 BankLoadOutcome::NoTitle, "Невозможно загрузить заголовок XML файла !"},
        BadInput{"two titles",
                 [](const fs::path& a) {
                   BankArchive(a, BankXml({{"044525225", "", "", "Банк"}}, {}, "15.03.2024", kGuid, 2));
                 },
                 BankLoadOutcome::BadTitle, "Невозможно определить заголовок XML файла !"},
        BadInput{"another packet",
                 [](const fs::path& a) {
                   BankArchive(a, BankXml({{"044525225", "", "", "Банк"}}, {}, "15.03.2024",
                                          "00000000-0000-0000-0000-000000000000"));
                 },
                 BankLoadOutcome::WrongPacket, "Нарушена контрольная сумма XML документа !"},
        BadInput{"a packet without identifier",
                 [](const fs::path& a) {
                   BankArchive(a, BankXml({{"044525225", "", "", "Банк"}}, {}, "15.03.2024", ""));
                 },
                 BankLoadOutcome::WrongPacket, "Нарушена контрольная сумма XML документа !"}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

}  // namespace
