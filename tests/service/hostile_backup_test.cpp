// Backup files made to hurt: lengths written longer than they need, a long
// text or blob that really inflates to hundreds of megabytes from a file of
// a few hundred kilobytes, a long text of more characters than its field. Each is
// refused as damaged with one message, the tables stay as they were, and
// the refusal costs little memory whatever the file claims.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/save_transfer.h"
#include "platform/store/record_image.h"
#include "tests/service/backup_fixture.h"
#include "tests/support/forged_save_file.h"
#include "tests/support/memory_growth.h"

namespace fs = std::filesystem;

namespace {

const std::string kOwnerPassword = "Kelvorun73";

// The stream of one Save record: its fixed image (tag 1), no parts.
std::string recordOf(const SaveRecord& rec) {
  const std::string image = *packRecord(SaveTable, &rec);
  return "\x01" + ForgedSaveFile::varint(image.size()) + image + std::string(2, '\0');
}

// A backup's header, then a counterparty, as the program writes them.
std::string header() {
  SaveRecord rec;
  SaveVariableParts parts;
  backup::EncodeHeader({"Tallixor Standart", Date(), Date(), Time()}, rec, parts);
  return recordOf(rec);
}

SaveRecord counterparty() {
  ClientsRecord c;
  c.NOMER = 2;
  c.PAY = "ЗАО Лютик";
  SaveRecord rec;
  SaveVariableParts parts;
  backup::Encode(23, &c, false, rec, parts);
  return rec;
}

std::string fixedImage() {
  const SaveRecord rec = counterparty();
  return *packRecord(SaveTable, &rec);
}

std::string end(uint64_t records) { return std::string(1, '\0') + ForgedSaveFile::varint(records); }

struct Hostile {
  const char* name;
  std::function<void(ForgedSaveFile&)> write;  // after the header
  friend std::ostream& operator<<(std::ostream& os, const Hostile& h) { return os << h.name; }
};

const Hostile kFiles[] = {
    {"ALengthWrittenLongerThanItNeeds",
     [](ForgedSaveFile& f) {
       const std::string image = fixedImage();  // 4871: 87 26, here 87 A6 80 00
       f.add(std::string("\x01\x87\xA6\x80\x00", 5) + image + std::string(2, '\0') + end(2));
     }},
    {"ALengthOfTenBytes",
     [](ForgedSaveFile& f) {
       const std::string image = fixedImage();  // 4871 in ten bytes, as nobody writes it
       f.add(std::string("\x01\x87\xA6\x80\x80\x80\x80\x80\x80\x80\x00", 11) + image + std::string(2, '\0') +
             end(2));
     }},
    {"ARecordCountWrittenLongerThanItNeeds",
     [](ForgedSaveFile& f) { f.add(recordOf(counterparty()) + std::string("\x00\x82\x00", 3)); }},
    {"ALongTextInflatingToThreeHundredMegabytes",
     [](ForgedSaveFile& f) {
       const std::string image = fixedImage();
       f.add("\x01" + ForgedSaveFile::varint(image.size()) + image + std::string("\x01\x00", 2) +
             ForgedSaveFile::varint(300 << 20));
       f.addZeros(300 << 20);
       f.add(end(2));
     }},
    {"ABlobInflatingToThreeHundredMegabytes",
     [](ForgedSaveFile& f) {
       const std::string image = fixedImage();
       f.add("\x01" + ForgedSaveFile::varint(image.size()) + image + std::string("\x40\x00", 2) +
             ForgedSaveFile::varint(300 << 20));
       f.addZeros(300 << 20);
       f.add(end(2));
     }},
    {"ALongTextOfMoreCharactersThanItsField",
     [](ForgedSaveFile& f) {
       const std::string image = fixedImage();
       f.add("\x01" + ForgedSaveFile::varint(image.size()) + image + std::string("\x01\x00", 2) +
             ForgedSaveFile::varint(1001) + std::string(1001, 'x') + end(2));
     }},
};

class HostileBackup : public BackupTest, public testing::WithParamInterface<Hostile> {};

TEST_P(HostileBackup, IsRefusedAsDamagedWithoutChangingAnythingOrCostingMemory) {
  addClient("ООО Ромашка");
  addPerson("Иванов");
  const Tables before = readAll();
  const fs::path file = folder() / "hostile.tlv";
  {
    ForgedSaveFile f(file.string(), kOwnerPassword);
    f.add(header());
    GetParam().write(f);
    f.finish();
  }
  MemoryGrowth growth;
  EXPECT_EQ(restore(file), std::vector<std::string>{" Файл " + file.string() +
                                                    "\n поврежден - восстановление данных невозможно !"});
  EXPECT_LT(growth.kb(), 64 * 1024);
  EXPECT_EQ(differences(before, readAll()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, HostileBackup, testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

class ForgedBackup : public BackupTest {};

// The same stream with honest lengths is a backup that restores: what the
// cases above change is what refuses them.
TEST_F(ForgedBackup, WithHonestLengthsRestores) {
  const fs::path file = folder() / "honest.tlv";
  {
    ForgedSaveFile f(file.string(), kOwnerPassword);
    f.add(header() + recordOf(counterparty()) + end(2));
    f.finish();
  }
  EXPECT_EQ(restore(file), std::vector<std::string>{});
  EXPECT_EQ(
      stored<ClientsRecord>(Clients, CLI::BY_NUMBER, [](const ClientsRecord& c) { return c.PAY.str(); }),
      std::vector<std::string>{"ЗАО Лютик"});
}

}  // namespace
