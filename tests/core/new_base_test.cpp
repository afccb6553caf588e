#include "core/new_base.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/dict/dictionary.h"
#include "platform/store/table_file.h"
#include "tests/core/database_folder.h"

namespace {

int64_t countOf(const TableDesc& t) {
  std::vector<std::max_align_t> buffer(t.structSize / sizeof(std::max_align_t) + 1);
  TableFile f(t, buffer.data());
  EXPECT_EQ(f.open(), Status::Ok) << t.label;
  return f.records();
}

struct TableCount {
  const TableDesc* table;
  int64_t records;
};

// Every table of the database and how many records a new one holds.
const std::vector<TableCount> kNewBaseCounts = {
    {&VidPriceTable, 6}, {&SetUpTable, 1},    {&CVidTable, 3},       {&ClientsTable, 4},
    {&VidTable, 4},      {&LizaTable, 5},     {&TVidTable, 3},       {&MadeTable, 3},
    {&ScladTable, 3},    {&CountryTable, 4},  {&EdinizaTable, 3},    {&ChemTable, 3},
    {&CuueTable, 3},     {&GarantTable, 3},   {&NamePriceTable, 3},  {&NaborTable, 3},
    {&PrintNaborTable, 9}, {&TovarTable, 3},  {&TovarPriceTable, 5}, {&PackagingTable, 4},
    {&PlatTable, 0},     {&KassTable, 0},     {&BankTable, 0},       {&FallTable, 0},
    {&ShetTable, 0},     {&SpisokTable, 0},   {&BIKCodeTable, 0},    {&BIKTownTable, 0},
    {&CodKBKTable, 0},   {&RTestTable, 0},
};

class NewBase : public DatabaseFolder {
 protected:
  std::vector<int64_t> counts() {
    std::vector<int64_t> out;
    for (const TableCount& c : kNewBaseCounts) out.push_back(countOf(*c.table));
    return out;
  }
};

TEST_F(NewBase, EmptyFolderGetsExactlyTheDefaultRecords) {
  ASSERT_TRUE(NewBaseNeeded());
  int steps = 0;
  ASSERT_EQ(FillNewBase([&] { ++steps; }), NewBaseOutcome::Filled) << testing::PrintToString(messages());
  EXPECT_EQ(steps, 20);
  EXPECT_FALSE(NewBaseNeeded());
  for (const TableCount& c : kNewBaseCounts)
    EXPECT_EQ(countOf(*c.table), c.records) << c.table->label;
  EXPECT_TRUE(messages().empty());
}

TEST_F(NewBase, SecondStartAddsNothing) {
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  const std::vector<int64_t> before = counts();
  int steps = 0;
  EXPECT_EQ(FillNewBase([&] { ++steps; }), NewBaseOutcome::NotEmpty);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(counts(), before);
}

TEST_F(NewBase, CurrentVariantNamesTheSamples) {
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  SetUpRecord s;
  TableFile setup(SetUpTable, &s);
  ASSERT_EQ(setup.open(), Status::Ok);
  s.CURRENTX = 1;
  ASSERT_EQ(setup.get(SET::BY_CURRENT), Status::Ok);
  EXPECT_EQ(s.NUMBER, 1);
  EXPECT_EQ(s.NAME, "Текущая настройка");
  EXPECT_EQ(s.KE, 2);
  EXPECT_EQ(s.PERIOD, 91);

  ClientsRecord c;
  TableFile clients(Clients2Table, &c);
  ASSERT_EQ(clients.open(), Status::Ok);
  c.NOMER = s.PAY;
  ASSERT_EQ(clients.get(CL2::BY_NUMBER), Status::Ok);
  EXPECT_EQ(c.PAY, "Свои реквизиты (Предприятие)");
  EXPECT_EQ(c.HOME, 1);

  VidRecord v;
  TableFile vid(VidTable, &v);
  ASSERT_EQ(vid.open(), Status::Ok);
  v.NUMBER = s.VID;
  ASSERT_EQ(vid.get(VID::BY_NUMBER), Status::Ok);
  EXPECT_EQ(v.NAME, "Торговля");

  ChemRecord ch;
  TableFile chem(ChemTable, &ch);
  ASSERT_EQ(chem.open(), Status::Ok);
  ch.NUMBER = s.CHEM_VID;
  ASSERT_EQ(chem.get(CHE::BY_NUMBER), Status::Ok);
  EXPECT_EQ(ch.NAME, "Почтой");

  LizaRecord l;
  TableFile liza(LizaTable, &l);
  ASSERT_EQ(liza.open(), Status::Ok);
  for (Long n : {s.L0, s.L1, s.L3, s.L_KA, s.LNOPRINT}) {
    l.NUMBER = n;
    EXPECT_EQ(liza.get(LIZ::BY_NUMBER), Status::Ok) << n;
  }
  EXPECT_EQ(l.NAME, "_НЕТ");
}

TEST_F(NewBase, TheCurrentRateIsTheLastOfThreeRatesOfTheWorkingDate) {
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  CuueRecord r;
  TableFile cuue(CuueTable, &r);
  ASSERT_EQ(cuue.open(), Status::Ok);
  r.CURRENTX = 1;
  ASSERT_EQ(cuue.get(CUU::BY_CURRENT), Status::Ok);
  EXPECT_EQ(r.KURS_UE.value(), *Decimal::parse("29.6"));
  EXPECT_EQ(r.PROC_UE.value(), Decimal(3));
  // Newest first in the date-and-time order: the current rate leads.
  cuue.setOrder(CUU::BY_DATE);
  ASSERT_EQ(cuue.next(), Status::Ok);
  EXPECT_EQ(r.CURRENTX, 1);
}

TEST_F(NewBase, ActivityKindsAppearInTheirPriorityOrder) {
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  VidRecord v;
  TableFile vid(VidTable, &v);
  ASSERT_EQ(vid.open(), Status::Ok);
  vid.setOrder(VID::BY_PRIORITET);
  std::vector<std::string> names;
  while (vid.next() == Status::Ok) names.push_back(v.NAME.str());
  EXPECT_EQ(names, (std::vector<std::string>{"Основная деятельность предприятия", "Доставка",
                                             "Торговля", "Консигнация"}));
}

TEST_F(NewBase, UnitsKeepTheirNumbers) {
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  EdinizaRecord e;
  TableFile units(EdinizaTable, &e);
  ASSERT_EQ(units.open(), Status::Ok);
  e.NUMBER = 3;
  ASSERT_EQ(units.get(EDI::BY_NUMBER), Status::Ok);
  EXPECT_EQ(e.NAME, "шт.");
  EXPECT_EQ(e.PRIORITET, 1);
}

// The settings table gone but documents present: nothing is written.
struct DocumentCase {
  const char* name;
  std::function<void()> write;
};
std::ostream& operator<<(std::ostream& os, const DocumentCase& c) { return os << c.name; }

class NewBaseOverDocuments : public NewBase, public testing::WithParamInterface<DocumentCase> {};

TEST_P(NewBaseOverDocuments, WritesNothing) {
  GetParam().write();
  EXPECT_TRUE(NewBaseNeeded());
  EXPECT_EQ(FillNewBase(), NewBaseOutcome::NotEmpty);
  EXPECT_EQ(countOf(SetUpTable), 0);
  EXPECT_EQ(countOf(VidPriceTable), 0);
  EXPECT_EQ(countOf(ClientsTable), 0);
}

template <class R>
std::function<void()> addOne(const TableDesc& t, std::function<void(R&)> fill) {
  return [&t, fill] {
    R r;
    fill(r);
    TableFile f(t, &r);
    ASSERT_EQ(f.open(), Status::Ok);
    ASSERT_EQ(f.add(), Status::Ok);
  };
}

INSTANTIATE_TEST_SUITE_P(Documents, NewBaseOverDocuments, testing::Values(
    DocumentCase{"StockDocument", addOne<ShetRecord>(ShetTable, [](auto& r) { r.NUMBER = 1; })},
    DocumentCase{"PaymentOrder", addOne<PlatRecord>(PlatTable, [](auto& r) { r.NUMBER = 1; })},
    DocumentCase{"BankStatement", addOne<BankRecord>(BankTable, [](auto& r) { r.NUMBER = 1; })},
    DocumentCase{"CashOrder", addOne<KassRecord>(KassTable, [](auto& r) { r.NUMBER = 1; })},
    DocumentCase{"Goods", addOne<TovarRecord>(TovarTable, [](auto& r) { r.NUMBER = 7; })}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
