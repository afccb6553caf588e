// A backup file made by another program, by hand or damaged may hold a
// value that its field cannot take: a number beyond the field's digits or
// range, no number at all, a date or time there is none of, a text longer
// than its field. A restore refuses such a file whole, naming the table
// and the record, and leaves every table as it was; the program's own save
// never writes such a value.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "core/program_state.h"
#include "core/save_transfer.h"
#include "tests/service/backup_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A row of a carried table, made by filling its record.
using Row = std::function<void(void*)>;
template <class R>
Row row(std::function<void(R&)> fill) {
  return [fill](void* r) { fill(*static_cast<R*>(r)); };
}

Row counterparty = row<ClientsRecord>([](ClientsRecord& c) {
  c.NOMER = 2;
  c.PAY = "ЗАО Лютик";
  c.NAME = "Лютик";
  c.ZR1 = 12.5;
});
Row document = row<ShetRecord>([](ShetRecord& s) {
  s.NUMBER = 7;
  s.NOMER = 15;
  s.DATEX = Date::fromYmd(2007, 5, 3);
  s.S1 = Decimal::fromUnits(120050, 2);
  s.PROC_UE = Decimal(3);
});
Row line = row<SpisokRecord>([](SpisokRecord& l) {
  l.NUMBER = 7;
  l.NPP = 3;
  l.NAME = "Болт";
  l.KOLVO = Decimal(2);
  l.PRICE = Decimal::fromUnits(60025, 2);
  l.SUMMA = Decimal::fromUnits(120050, 2);
  l.NDS = Decimal(20);
  l.D_MOVE = Date::fromYmd(2007, 5, 3);
});
Row goods = row<TovarRecord>([](TovarRecord& t) {
  t.NUMBER = 4;
  t.NAME = "Гайка М8";
  t.BRUTTO = Decimal::fromUnits(150, 3);
  t.REMARK = "Поставка по договору";
});
Row rate = row<CuueRecord>([](CuueRecord& c) {
  c.DATEX = Date::fromYmd(2007, 3, 1);
  c.TIMEX = Time::fromHms(9, 30);
  c.KURS_UE = Decimal(29);
});
Row packaging = row<PackagingRecord>([](PackagingRecord& p) {
  p.TOVAR = 4;
  p.EDINIZA = 1;
  p.COEFF = Decimal(12);
});
Row settings = row<SetUpRecord>([](SetUpRecord& s) {
  s.NUMBER = 1;
  s.NAME = "Основной";
  s.VID = 2;
});
Row unit = row<EdinizaRecord>([](EdinizaRecord& e) {
  e.NUMBER = 1;
  e.FULLNAME = "Штука";
  e.NAME = "шт";
});
Row priceKind = row<NamePriceRecord>([](NamePriceRecord& n) {
  n.NUMBER = 1;
  n.NAME = "Оптовая";
  n.ZL1 = "15";
});
Row activity = row<VidRecord>([](VidRecord& v) {
  v.NUMBER = 1;
  v.NAME = "Торговля";
  v.REMARK = "Основной вид";
});

struct Case {
  const char* what;
  Byte type;
  Row fill;
  std::function<void(SaveRecord&, SaveVariableParts&)> spoil;
  const char* named;  // the table and the record, as the message names them
};

using Rec = SaveRecord&;
using Parts = SaveVariableParts&;

const char* const kLutik = "Контрагенты, \"ЗАО Лютик\"";
const char* const kDocument = "Документы склада, № 15 от 03.05.2007";
const char* const kLine = "Позиции документов склада, № 3 \"Болт\"";
const char* const kGoods = "Товары и услуги, \"Гайка М8\"";

const Case kCases[] = {
    // A REAL field takes what the program's decimals can work with.
    {"a REAL of 1e40", 23, counterparty, [](Rec r, Parts) { r.REAL_02 = 1e40; }, kLutik},
    {"a REAL of -1e40", 23, counterparty, [](Rec r, Parts) { r.REAL_02 = -1e40; }, kLutik},
    {"a REAL of 1e25", 23, counterparty, [](Rec r, Parts) { r.REAL_02 = 1e25; }, kLutik},
    {"a REAL that is no number", 23, counterparty, [](Rec r, Parts) { r.REAL_02 = std::nan(""); }, kLutik},
    {"a REAL of infinity", 23, counterparty, [](Rec r, Parts) { r.REAL_02 = kInf; }, kLutik},
    {"a REAL of minus infinity", 23, counterparty, [](Rec r, Parts) { r.REAL_02 = -kInf; }, kLutik},
    // A decimal of each width in the table, one past its largest value.
    {"dec(5,2) past 999.99", 21, document, [](Rec r, Parts) { r.REAL_09 = 1000; }, kDocument},
    {"dec(7,2) past 99999.99", 22, line, [](Rec r, Parts) { r.REAL_08 = 100000; }, kLine},
    {"dec(7,2) rounding up past it", 22, line, [](Rec r, Parts) { r.REAL_08 = 99999.995; }, kLine},
    {"dec(11,2) past its digits", 12, rate, [](Rec r, Parts) { r.REAL_01 = 1e9; },
     "Курсы условных единиц расчета, от 01.03.2007"},
    {"dec(11,3) past its digits", 9, packaging, [](Rec r, Parts) { r.REAL_01 = -1e8; },
     "Фасовка товаров, запись 1"},
    {"dec(13,2) past its digits", 21, document, [](Rec r, Parts) { r.REAL_01 = 1e11; }, kDocument},
    {"dec(13,3) past its digits", 25, goods, [](Rec r, Parts) { r.REAL_06 = 1e10; }, kGoods},
    {"dec(13,6) past its digits", 25, goods, [](Rec r, Parts) { r.REAL_11 = 1e7; }, kGoods},
    {"dec(15,2) past its digits", 22, line, [](Rec r, Parts) { r.REAL_05 = 1e13; }, kLine},
    {"dec(15,3) past its digits", 22, line, [](Rec r, Parts) { r.REAL_01 = -1e12; }, kLine},
    {"dec(15,4) past its digits", 22, line, [](Rec r, Parts) { r.REAL_02 = 1e11; }, kLine},
    {"dec(15,4) rounding up past it", 22, line, [](Rec r, Parts) { r.REAL_02 = 99999999999.99999; }, kLine},
    {"a decimal that is no number", 22, line, [](Rec r, Parts) { r.REAL_05 = std::nan(""); }, kLine},
    {"a decimal of infinity", 21, document, [](Rec r, Parts) { r.REAL_01 = -kInf; }, kDocument},
    // Whole numbers in a field narrower than their slot.
    {"a byte of 256", 21, document, [](Rec r, Parts) { r.LONG_16 = 256; }, kDocument},
    {"a byte of -1", 24, settings, [](Rec r, Parts) { r.LONG_09 = -1; }, "Настройки программы, \"Основной\""},
    {"a LONG beyond its range", 24, settings, [](Rec r, Parts) { r.REAL_01 = 3e9; },
     "Настройки программы, \"Основной\""},
    {"a LONG that is no number", 24, settings, [](Rec r, Parts) { r.REAL_01 = std::nan(""); },
     "Настройки программы, \"Основной\""},
    {"a percent of the older layout past its digits", 23, counterparty,
     [](Rec r, Parts) {
       r.BYTE_44 = 0;
       r.LONG_09 = 10'000'000;
     },
     kLutik},
    // Dates and times that there are none of.
    {"a date before any", 21, document, [](Rec r, Parts) { r.LONG_06 = -1; }, kDocument},
    {"a date in 1800", 22, line, [](Rec r, Parts) { r.LONG_05 = 1; }, kLine},
    {"a date after 9999", 21, document, [](Rec r, Parts) { r.LONG_06 = Date::fromYmd(10000, 1, 1).number(); },
     kDocument},
    {"a time past the end of the day", 12, rate, [](Rec r, Parts) { r.LONG_02 = Time::kPerDay + 1; },
     "Курсы условных единиц расчета, от 01.03.2007"},
    {"a time before the day", 12, rate, [](Rec r, Parts) { r.LONG_02 = -1; },
     "Курсы условных единиц расчета, от 01.03.2007"},
    // Texts longer than their field would lose their end.
    {"a unit's short name of four letters", 4, unit, [](Rec r, Parts) { r.STRING40_02 = "штук"; },
     "Единицы измерения, \"Штука\""},
    {"an INN of 35 characters", 23, counterparty,
     [](Rec r, Parts) { r.STRING40_01 = "77021234567890123456789012345678901"; }, kLutik},
    {"a price kind's text of 21 characters", 29, priceKind,
     [](Rec r, Parts) { r.STRING40_31 = "123456789012345678901"; }, "Наборы товаров, \"Оптовая\""},
    {"a remark of 121 characters", 15, activity,
     [](Rec, Parts p) { p.MEMO_01 = std::string(120, 'x') + "y"; }, "Виды деятельности, \"Торговля\""},
    {"a goods remark of 200 characters", 25, goods, [](Rec, Parts p) { p.MEMO_01 = std::string(200, 'z'); },
     kGoods},
};

class RestoreValues : public BackupTest {
 protected:
  // A backup of `rows` (type and row), the record of `spoilt` spoilt so.
  void writeFile(const fs::path& file, const std::vector<std::pair<Byte, Row>>& rows,
                 size_t spoilt = SIZE_MAX,
                 const std::function<void(SaveRecord&, SaveVariableParts&)>& spoil = {}) {
    onThread([&] {
      SaveFileName = file.string();
      SaveOut out;
      ASSERT_TRUE(out.create());
      backup::HeaderInfo header;
      header.product = "Tallixor Standart";
      backup::EncodeHeader(header, Save().rec, SaveParts());
      ASSERT_TRUE(out.add());
      for (size_t i = 0; i < rows.size(); ++i) {
        const auto& [type, fill] = rows[i];
        std::vector<char> r(backup::CarriedType(type)->table->structSize);
        clearFields(r.data(), *backup::CarriedType(type)->table);
        fill(r.data());
        ASSERT_TRUE(backup::Encode(type, r.data(), false, Save().rec, SaveParts()));
        if (i == spoilt) {
          // The record as written comes back; spoilt, it does not.
          std::vector<char> back(r.size());
          ASSERT_TRUE(backup::Decode(type, Save().rec, SaveParts(), false, back.data()));
          spoil(Save().rec, SaveParts());
        }
        ASSERT_TRUE(out.add());
      }
      ASSERT_TRUE(out.commit());
    });
  }

  static std::string refusal(const fs::path& file, const std::string& named) {
    return " Файл " + file.string() + "\n содержит значение, которое не помещается в поле:\n " + named +
           " - восстановление данных невозможно !";
  }
};

TEST_F(RestoreValues, AValueItsFieldCannotTakeRefusesTheFileWholeNamingTheRecord) {
  fillAll();
  const Tables before = readAll();
  const fs::path file = folder() / "values.tlv";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // A good record of another table before the spoilt one, and one after:
    // neither is restored without it.
    writeFile(file,
              {{6, row<ChemRecord>([](ChemRecord& r) { r.NUMBER = 1, r.NAME = "Наличные"; })},
               {c.type, c.fill},
               {23, row<ClientsRecord>([](ClientsRecord& r) { r.NOMER = 9, r.PAY = "ИП Сидоров"; })}},
              1, c.spoil);
    EXPECT_EQ(restore(file), std::vector<std::string>{refusal(file, c.named)});
    EXPECT_EQ(differences(before, readAll()), std::vector<std::string>{});
  }
}

// A unique key's value twice in a file: the second record is not left out
// without a word either.
TEST_F(RestoreValues, ARepeatedRecordRefusesTheFileWhole) {
  fillAll();
  const Tables before = readAll();
  const fs::path file = folder() / "twice.tlv";
  writeFile(file, {{23, counterparty}, {22, line}, {23, counterparty}});
  EXPECT_EQ(restore(file),
            std::vector<std::string>{" Файл " + file.string() + "\n содержит повторную запись:\n " + kLutik +
                                     " - восстановление данных невозможно !"});
  EXPECT_EQ(differences(before, readAll()), std::vector<std::string>{});
}

// What the save cannot write so that it comes back stops it, naming the
// row; the earlier file of the name stays as it was. A counterparty whose
// reserve holds 1e25 was saved and then lost by the restore.
TEST_F(RestoreValues, TheSaveStopsAtAValueItsRestoreWouldRefuse) {
  const fs::path file = folder() / "saved.tlv";
  addClient("ООО Ромашка");
  ASSERT_EQ(save(file), std::vector<std::string>{});
  auto bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string earlier = bytes();
  auto stops = [&](const std::string& named) {
    EXPECT_EQ(save(file),
              std::vector<std::string>{" Файл " + file.string() + " не записан: значение в записи\n " +
                                       named + "\n не может быть восстановлено из файла !"});
    EXPECT_EQ(bytes(), earlier);
    EXPECT_EQ(filesEndingWith(".tmp"), 0);
  };

  const Long lutik = addClient("ЗАО Лютик", [](ClientsRecord& c) { c.ZR1 = 1e25; });
  stops(kLutik);
  onThread([&] {
    auto& clients = Clients();
    clients.clear();
    clients.rec.NOMER = lutik;
    ASSERT_EQ(clients.tryFetch(CLI::BY_NUMBER), Status::Ok);
    ASSERT_EQ(clients.file().erase(), Status::Ok);
  });
  ASSERT_EQ(save(file), std::vector<std::string>{}) << "the rest is saved";
  earlier = bytes();

  add<VidRecord>(Vid, [](VidRecord& v) {
    v.NAME = "Торговля";
    v.DATE_S = Date::fromYmd(1700, 1, 1);
  });
  stops("Виды деятельности, \"Торговля\"");
}

}  // namespace
