// A backup file made by another program or by hand may hold values that no
// decimal of this program holds: a restore counts each record carrying one
// as a record its table refused, leaves it out and restores the rest.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/program_state.h"
#include "core/save_transfer.h"
#include "tests/service/backup_fixture.h"

namespace fs = std::filesystem;

namespace {

class RestoreValues : public BackupTest {
 protected:
  // A backup file of these counterparties and goods items.
  void writeFile(const fs::path& file, const std::vector<ClientsRecord>& clients,
                 const std::vector<TovarRecord>& goods) {
    onThread([&] {
      SaveFileName = file.string();
      SaveOut out;
      ASSERT_TRUE(out.create());
      backup::HeaderInfo header;
      header.product = "Tallixor Standart";
      backup::EncodeHeader(header, Save().rec, SaveParts());
      ASSERT_TRUE(out.add());
      for (const ClientsRecord& c : clients) {
        backup::Encode(23, &c, false, Save().rec, SaveParts());
        ASSERT_TRUE(out.add());
      }
      for (const TovarRecord& t : goods) {
        backup::Encode(backup::kTovar, &t, false, Save().rec, SaveParts());
        ASSERT_TRUE(out.add());
      }
      ASSERT_TRUE(out.commit());
    });
  }
};

ClientsRecord counterparty(Long number, const char* name, double zr1) {
  ClientsRecord c;
  c.NOMER = number;
  c.PAY = name;
  c.ZR1 = zr1;
  return c;
}

TovarRecord item(Long number, const char* name, double zr2) {
  TovarRecord t;
  t.NUMBER = number;
  t.NAME = name;
  t.ZR2 = zr2;
  return t;
}

TEST_F(RestoreValues, ARealBeyondTheProgramsDecimalsLeavesItsRecordOut) {
  const fs::path file = folder() / "values.tlv";
  writeFile(file,
            {counterparty(1, "ООО Ромашка", 12.5), counterparty(2, "ЗАО Лютик", 1e40),
             counterparty(3, "ИП Сидоров", std::nan(""))},
            {item(1, "Болт", -1e40), item(2, "Гайка", 9.5e24)});
  EXPECT_EQ(restore(file), std::vector<std::string>{}) << "a refused record is left out without a word";
  EXPECT_EQ(stored<ClientsRecord>(Clients, CLI::BY_NUMBER, [](const ClientsRecord& c) { return c.PAY.str(); }),
            std::vector<std::string>{"ООО Ромашка"});
  EXPECT_EQ(stored<TovarRecord>(Tovar, TOV::BY_NUMBER, [](const TovarRecord& t) { return t.NAME.str(); }),
            std::vector<std::string>{"Гайка"});
}

}  // namespace
