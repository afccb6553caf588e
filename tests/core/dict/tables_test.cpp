/*
 * Checks the table descriptors against layouts written out by hand: record lengths, field order,
 * keys, numbering and names. Parameterised suites go through one row per table, per enumerator or
 * per pair of views, while the plain tests sweep AllTables() and compare what they collect with a
 * full expected list. Such a list fails both when something is added and when something
 * disappears. CFGTable is not in AllTables(), so the sweeps pass it by and it has its own tests at
 * the end.
 */
#include "core/dict/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/codepage.h"

namespace {

// Every table as the program's files know it: file, record length, number of
// fields and keys, and the primary key ("" for none).
struct Layout {
  // The lookup key: the tests find the descriptor in AllTables() by this text.
  const char* label;
  const char* prefix;
  // Empty for Save and WorkFile. Two rows may share a file, as Clients and Clients2 do with
  // tx05.dat.
  const char* file;
  // Length of the record in the file, which is the sum of the field widths and not the size of the
  // C++ struct.
  int recordLength;
  int fields;
  int keys;
  const char* primary;
};
// Lets a failing parameter print as its label.
std::ostream& operator<<(std::ostream& os, const Layout& l) { return os << l.label; }

// The order of the rows matters, because it is also the expected order of AllTables().
const Layout kLayouts[] = {
    {"Bank", "BAN", "tx01.dat", 482, 31, 12, "BY_NUMBER"},
    {"BIKCode", "BIK", "tx02.dat", 201, 14, 5, "BY_BIK"},
    {"BIKTown", "BTO", "tx03.dat", 29, 2, 2, "BYNUMBER"},
    {"Chem", "CHE", "tx04.dat", 114, 8, 2, "BY_NUMBER"},
    {"Clients", "CLI", "tx05.dat", 1751, 44, 7, "BY_NUMBER"},
    {"Clients2", "CL2", "tx05.dat", 1751, 44, 7, "BY_NUMBER"},
    {"Country", "COU", "tx06.dat", 58, 7, 3, "BY_NUMBER"},
    {"Cuue", "CUU", "tx07.dat", 28, 9, 3, "BY_DATE"},
    {"CVid", "CVI", "tx08.dat", 178, 8, 3, "BY_NUMBER"},
    {"Ediniza", "EDI", "tx09.dat", 51, 4, 3, "BY_NUMBER"},
    {"Fall", "FAL", "tx10.dat", 262, 28, 12, "BY_NUMBER"},
    {"Garant", "GAR", "tx11.dat", 182, 9, 3, "BY_NUMBER"},
    {"Kass", "KAS", "tx12.dat", 788, 40, 13, "BY_NUMBER"},
    {"Liza", "LIZ", "tx13.dat", 435, 15, 3, "BY_NUMBER"},
    {"Made", "MAD", "tx14.dat", 58, 7, 3, "BY_NUMBER"},
    {"Nabor", "NAB", "tx15.dat", 58, 7, 3, "BY_NUMBER"},
    {"NamePrice", "NPR", "tx16.dat", 74, 7, 3, "BY_NUMBER"},
    {"Packaging", "PAC", "tx17.dat", 24, 7, 2, "BY_TOVAR"},
    {"Plat", "PLA", "tx18.dat", 1219, 36, 10, "KEY_1"},
    {"PrintNabor", "PNB", "tx19.dat", 17, 8, 1, "BYNUMBER"},
    {"RTest", "RTE", "tx20.dat", 12, 2, 0, ""},
    {"Sclad", "SCL", "tx21.dat", 58, 7, 3, "BY_NUMBER"},
    {"SetUp", "SET", "tx22.dat", 1362, 76, 6, "BY_AUTO"},
    {"Shet", "SHE", "tx23.dat", 1001, 60, 14, "BY_NUMBER"},
    {"Shet2", "SH2", "tx23.dat", 1001, 60, 14, "BY_NUMBER"},
    {"Spisok", "SPI", "tx24.dat", 381, 32, 3, ""},
    {"Tovar", "TOV", "tx25.dat", 713, 44, 10, "BY_NUMBER"},
    {"TovarPrice", "TPR", "tx26.dat", 24, 7, 2, "BY_TPRICE"},
    {"TVid", "TVI", "tx27.dat", 58, 7, 3, "BY_NUMBER"},
    {"Vid", "VID", "tx28.dat", 226, 10, 3, "BY_NUMBER"},
    {"VidPrice", "VPR", "tx29.dat", 313, 13, 2, "BY_PRIORITET"},
    {"CodKBK", "KBK", "tx30.dat", 567, 16, 2, "BYNUMBER"},
    {"Save", "SAV", "", 4871, 167, 0, ""},
    {"WorkFile", "WOR", "", 512, 41, 0, ""},
};

// Adds up the widths in the file and ignores offsets, so padding in the struct has no effect. For
// CFGTable the sum is 30+30+2+2+2+30+1+5120+2048 = 7265.
int widthOfFields(const TableDesc& t) {
  int sum = 0;
  for (const FieldDesc& f : t.fields) sum += f.width;
  return sum;
}

// The prefix is needed because key names repeat between tables: BAN:BY_NUMBER and SHE:BY_NUMBER
// are different keys.
std::string keyName(const TableDesc& t, const KeyDesc& k) {
  return std::string(t.prefix) + ":" + std::string(k.name);
}

// Gives for example "SPI:BY_NUMBER:NPP". The part holds only an index, so the name is taken from
// the field list of the same table.
std::string partName(const TableDesc& t, const KeyDesc& k, const KeyPart& p) {
  return keyName(t, k) + ":" + std::string(t.fields[p.field].name);
}

class TableLayout : public testing::TestWithParam<Layout> {};

TEST_P(TableLayout, MatchesTheFiles) {
  const Layout& l = GetParam();
  auto it = std::find_if(AllTables().begin(), AllTables().end(),
                         [&](const TableDesc* t) { return t->label == l.label; });
  // Ends the test for a label that is not in the list, before the iterator is read.
  ASSERT_NE(it, AllTables().end());
  const TableDesc& t = **it;
  EXPECT_EQ(t.prefix, l.prefix);
  EXPECT_EQ(t.file, l.file);
  EXPECT_EQ(t.recordLength, l.recordLength);
  // Compared with the expected length and not with the descriptor's own, so a wrong width shows up
  // even if recordLength is right.
  EXPECT_EQ(widthOfFields(t), l.recordLength) << "records are packed without gaps";
  EXPECT_EQ(int(t.fields.size()), l.fields);
  EXPECT_EQ(int(t.keys.size()), l.keys);

  // All primary keys are collected instead of the first one found, so a second primary key in a
  // table fails too.
  std::vector<std::string> primaries;
  for (const KeyDesc& k : t.keys)
    if (k.kind == KeyKind::Primary) primaries.emplace_back(k.name);
  // An empty name means that the table must have no primary key, as for Spisok, RTest, Save and
  // WorkFile.
  if (*l.primary) EXPECT_EQ(primaries, std::vector<std::string>{l.primary});
  else EXPECT_TRUE(primaries.empty());
}

TEST_P(TableLayout, FieldsFollowTheRecordStruct) {
  const TableDesc& t = **std::find_if(AllTables().begin(), AllTables().end(),
                                      [&](const TableDesc* t) { return t->label == GetParam().label; });
  std::set<std::string_view> names;
  // Where the previous field ends, counted from the start of the struct. It only grows, so the
  // check below finds both overlapping fields and fields listed out of order.
  size_t end = 0;
  for (const FieldDesc& f : t.fields) {
    EXPECT_TRUE(names.insert(f.name).second) << "field " << f.name << " declared twice";
    // Greater is allowed because the struct may have gaps: after a field of width 4 at offset 4
    // the next one may start at 8 or later, but not at 6.
    EXPECT_GE(f.offset, end) << f.name << " is out of declared order";
    end = f.offset + size_t(f.width);
    EXPECT_LE(end, t.structSize) << f.name;
  }
}

// Both tests of the suite run for each row, so a new table needs only a new row in kLayouts.
INSTANTIATE_TEST_SUITE_P(Dictionary, TableLayout, testing::ValuesIn(kLayouts));

TEST(Dictionary, ListsTheTablesInFileOrder) {
  // Equal sizes are required first, since the loop uses one index for both lists.
  ASSERT_EQ(AllTables().size(), std::size(kLayouts));
  for (size_t i = 0; i < std::size(kLayouts); ++i)
    EXPECT_EQ(AllTables()[i]->label, kLayouts[i].label) << "position " << i;
}

TEST(Dictionary, UsesOnlyTheDecimalShapesOfTheFiles) {
  // Pairs of digits and places. The sets must be equal, so a new shape fails, and so does one that
  // no field uses any longer.
  const std::set<std::pair<int, int>> expected{{5, 2},  {7, 2},  {11, 2}, {11, 3}, {13, 2}, {13, 3}, {13, 4},
                                               {13, 6}, {15, 0}, {15, 2}, {15, 3}, {15, 4}, {21, 3}};
  std::set<std::pair<int, int>> used;
  for (const TableDesc* t : AllTables())
    for (const FieldDesc& f : t->fields)
      if (f.type == FieldType::Decimal) used.insert({f.digits, f.places});
  EXPECT_EQ(used, expected);
}

TEST(Dictionary, KeysAreWellFormed) {
  for (const TableDesc* t : AllTables()) {
    // Created anew for each table: a key name must be unique within its table only.
    std::set<std::string_view> names;
    for (const KeyDesc& k : t->keys) {
      SCOPED_TRACE(keyName(*t, k));
      EXPECT_TRUE(names.insert(k.name).second) << "declared twice";
      // The parts are later read by position, and the relation tests take the first one without
      // asking.
      ASSERT_FALSE(k.parts.empty());
      for (const KeyPart& p : k.parts) {
        // These two stop the test at a bad index, because the same number is used to read the
        // field list.
        ASSERT_GE(p.field, 0);
        ASSERT_LT(p.field, int(t->fields.size()));
      }
      // Counts from one, with 0 for a key that is not numbered. The upper limit is therefore the
      // number of parts itself: in a key of two parts, 2 means the last.
      EXPECT_GE(k.autoNumber, 0);
      EXPECT_LE(k.autoNumber, int(k.parts.size()));
      // The access layer keeps a key's description in 80 characters.
      EXPECT_FALSE(k.description.empty());
      // Counted in characters and not in bytes: a Cyrillic letter takes two bytes in UTF-8, so 80
      // of them fill 160 bytes.
      EXPECT_LE(utf8Length(k.description), 80u);
    }
  }
}

TEST(Dictionary, EveryKeyIsOptionalButOne) {
  // Collecting names instead of counting makes a failure say which key has changed.
  std::vector<std::string> required;
  for (const TableDesc* t : AllTables())
    for (const KeyDesc& k : t->keys)
      if (!k.optional) required.push_back(keyName(*t, k));
  EXPECT_EQ(required, std::vector<std::string>{"PLA:BY_BANK"});
}

TEST(Dictionary, UniqueKeys) {
  std::vector<std::string> unique;
  for (const TableDesc* t : AllTables())
    for (const KeyDesc& k : t->keys)
      if (k.kind == KeyKind::Unique) unique.push_back(keyName(*t, k));
  // Ordered by table and then by key as declared. Primary keys have a kind of their own and do not
  // appear here.
  EXPECT_EQ(unique, (std::vector<std::string>{"BIK:BY_KS", "BIK:BY_TOWN", "BIK:BY_NAME", "BIK:BYVID",
                                              "BTO:BY_NAME", "CUU:BY_CURRENT"}));
}

TEST(Dictionary, DescendingComponents) {
  // One entry per part, because the direction is set for each part of a key and not for the key as
  // a whole.
  std::vector<std::string> descending;
  for (const TableDesc* t : AllTables())
    for (const KeyDesc& k : t->keys)
      for (const KeyPart& p : k.parts)
        if (p.descending) descending.push_back(partName(*t, k, p));
  EXPECT_EQ(descending,
            (std::vector<std::string>{"CUU:BY_DATE:DATEX", "CUU:BY_DATE:TIMEX", "SET:BY_CURRENT:CURRENTX"}));
}

TEST(Dictionary, AutoNumberedComponents) {
  // Bank statements keep the number the user types: BAN:BY_YEAR is not numbered.
  const std::vector<std::string> expected{
      "BAN:BY_NUMBER:NUMBER",
      "CHE:BY_NUMBER:NUMBER",
      "CLI:BY_NUMBER:NOMER",
      "CL2:BY_NUMBER:NOMER",
      "COU:BY_NUMBER:NUMBER",
      "COU:BY_PRIORITET:PRIORITET",
      "CVI:BY_NUMBER:NUMBER",
      "CVI:BY_PRIORITET:PRIORITET",
      "EDI:BY_NUMBER:NUMBER",
      "EDI:BY_PRIORITET:PRIORITET",
      "FAL:BY_NUMBER:NUMBER",
      "FAL:BY_YEAR:NOMER",
      "GAR:BY_NUMBER:NUMBER",
      "GAR:BY_PRIORITET:PRIORITET",
      "KAS:BY_NUMBER:NUMBER",
      "KAS:BY_YEAR:NOMER",
      "LIZ:BY_NUMBER:NUMBER",
      "MAD:BY_NUMBER:NUMBER",
      "MAD:BY_PRIORITET:PRIORITET",
      "NAB:BY_NUMBER:NUMBER",
      "NAB:BYPRIORITET:PRIORITET",
      "NPR:BY_NUMBER:NUMBER",
      "NPR:BY_PRIORITET:PRIORITET",
      "PLA:KEY_1:NUMBER",
      "PLA:KEY_3:NOMER",
      "PNB:BYNUMBER:PRIORITET",
      "SCL:BY_NUMBER:NUMBER",
      "SCL:BY_PRIORITET:PRIORITET",
      "SET:BY_AUTO:NUMBER",
      "SHE:BY_NUMBER:NUMBER",
      "SHE:BY_YEAR:NOMER",
      "SH2:BY_NUMBER:NUMBER",
      "SH2:BY_YEAR:NOMER",
      "SPI:BY_NUMBER:NPP",
      "TOV:BY_NUMBER:NUMBER",
      "TVI:BY_NUMBER:NUMBER",
      "TVI:BY_PRIORITET:PRIORITET",
      "VID:BY_NUMBER:NUMBER",
      "VID:BY_PRIORITET:PRIORITET",
      "VPR:BY_PRIORITET:PRIORITET",
  };
  std::vector<std::string> numbered;
  for (const TableDesc* t : AllTables())
    for (const KeyDesc& k : t->keys)
      if (k.autoNumber) {
        // The number counts from one, hence the minus one. The surrounding test has already left
        // out 0, which would give index -1.
        const FieldDesc& f = t->fields[k.parts[k.autoNumber - 1].field];
        // A numbered part must hold whole numbers, and these are the two field types in use for
        // it.
        EXPECT_TRUE(f.type == FieldType::Long || f.type == FieldType::Byte) << keyName(*t, k);
        numbered.push_back(partName(*t, k, k.parts[k.autoNumber - 1]));
      }
  std::sort(numbered.begin(), numbered.end());
  // Both lists are sorted, so the expected one can stay in an order that is easy to read. It has
  // CLI before CL2, while plain text order puts the digit first.
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(numbered, sorted);
}

// The names the code uses for fields and keys are the indexes of their
// descriptors: the last enumerator of each table names its last field or key.
struct Name {
  const TableDesc* table;
  // Chooses which list the index belongs to. Fields and keys are counted separately, each from 0.
  bool isKey;
  // The value of the enumerator, to be compared with the position of the descriptor that has the
  // given name.
  int index;
  const char* name;
};
std::ostream& operator<<(std::ostream& os, const Name& n) { return os << n.table->prefix << ':' << n.name; }

class EnumeratorNames : public testing::TestWithParam<Name> {};

TEST_P(EnumeratorNames, IndexTheirDescriptors) {
  const Name& n = GetParam();
  if (n.isKey) {
    // Stops before the list is read with an index beyond its end, as happens when an enumerator
    // has no descriptor.
    ASSERT_LT(n.index, int(n.table->keys.size()));
    EXPECT_EQ(n.table->keys[n.index].name, n.name);
    // The way back: looking the name up must return the same index, so an earlier key of the same
    // name would be noticed.
    EXPECT_EQ(n.table->keyIndex(n.name), n.index);
  } else {
    ASSERT_LT(n.index, int(n.table->fields.size()));
    EXPECT_EQ(n.table->fields[n.index].name, n.name);
    EXPECT_EQ(n.table->fieldIndex(n.name), n.index);
  }
}

// Taking the end of an enumeration finds a missing or extra name before it, since that moves all
// the later values. CFG::VARLINE, for example, must be 8, the last of nine fields. RTest, Save and
// WorkFile have no keys and so only a field row. Clients2 is tested with HOME where Clients has
// ZS4; the test asks only that index and name match, not that the field is the last.
INSTANTIATE_TEST_SUITE_P(
    Dictionary, EnumeratorNames,
    testing::Values(
        Name{&BankTable, false, BAN::ZB4, "ZB4"}, Name{&BankTable, true, BAN::BY_FB, "BY_FB"},
        Name{&BIKCodeTable, false, BIK::ZS2, "ZS2"}, Name{&BIKCodeTable, true, BIK::BYVID, "BYVID"},
        Name{&BIKTownTable, false, BTO::NAME, "NAME"}, Name{&BIKTownTable, true, BTO::BY_NAME, "BY_NAME"},
        Name{&ChemTable, false, CHE::ZS2, "ZS2"}, Name{&ChemTable, true, CHE::BY_NAME, "BY_NAME"},
        Name{&ClientsTable, false, CLI::ZS4, "ZS4"}, Name{&ClientsTable, true, CLI::BY_LIZO, "BY_LIZO"},
        Name{&Clients2Table, false, CL2::HOME, "HOME"}, Name{&Clients2Table, true, CL2::BY_HOME, "BY_HOME"},
        Name{&CountryTable, false, COU::ZB2, "ZB2"},
        Name{&CountryTable, true, COU::BY_PRIORITET, "BY_PRIORITET"},
        Name{&CuueTable, false, CUU::ZB2, "ZB2"}, Name{&CuueTable, true, CUU::BY_CURRENT, "BY_CURRENT"},
        Name{&CVidTable, false, CVI::ZB2, "ZB2"}, Name{&CVidTable, true, CVI::BY_PRIORITET, "BY_PRIORITET"},
        Name{&EdinizaTable, false, EDI::PRIORITET, "PRIORITET"},
        Name{&EdinizaTable, true, EDI::BY_PRIORITET, "BY_PRIORITET"},
        Name{&FallTable, false, FAL::ZB4, "ZB4"}, Name{&FallTable, true, FAL::BY_FB, "BY_FB"},
        Name{&GarantTable, false, GAR::ZB2, "ZB2"},
        Name{&GarantTable, true, GAR::BY_PRIORITET, "BY_PRIORITET"}, Name{&KassTable, false, KAS::ZS3, "ZS3"},
        Name{&KassTable, true, KAS::BY_FB, "BY_FB"}, Name{&LizaTable, false, LIZ::ZS2, "ZS2"},
        Name{&LizaTable, true, LIZ::BY_VID, "BY_VID"}, Name{&MadeTable, false, MAD::ZB2, "ZB2"},
        Name{&MadeTable, true, MAD::BY_PRIORITET, "BY_PRIORITET"}, Name{&NaborTable, false, NAB::ZL2, "ZL2"},
        Name{&NaborTable, true, NAB::BYPRIORITET, "BYPRIORITET"},
        Name{&NamePriceTable, false, NPR::ZB2, "ZB2"},
        Name{&NamePriceTable, true, NPR::BY_PRIORITET, "BY_PRIORITET"},
        Name{&PackagingTable, false, PAC::ZB2, "ZB2"},
        Name{&PackagingTable, true, PAC::BY_EDINIZA, "BY_EDINIZA"}, Name{&PlatTable, false, PLA::ZS5, "ZS5"},
        Name{&PlatTable, true, PLA::BY_MARK, "BY_MARK"}, Name{&PrintNaborTable, false, PNB::ZN2, "ZN2"},
        Name{&PrintNaborTable, true, PNB::BYNUMBER, "BYNUMBER"}, Name{&RTestTable, false, RTE::P2, "P2"},
        Name{&ScladTable, false, SCL::ZB2, "ZB2"}, Name{&ScladTable, true, SCL::BY_PRIORITET, "BY_PRIORITET"},
        Name{&SetUpTable, false, SET::ZS9, "ZS9"}, Name{&SetUpTable, true, SET::BY_VID, "BY_VID"},
        Name{&ShetTable, false, SHE::ZS4, "ZS4"}, Name{&ShetTable, true, SHE::BY_MARK, "BY_MARK"},
        Name{&Shet2Table, false, SH2::SOPLATA, "SOPLATA"}, Name{&Shet2Table, true, SH2::BY_YEAR, "BY_YEAR"},
        Name{&SpisokTable, false, SPI::ZB3, "ZB3"}, Name{&SpisokTable, true, SPI::BY_MOVE, "BY_MOVE"},
        Name{&TovarTable, false, TOV::ZS2, "ZS2"}, Name{&TovarTable, true, TOV::BY_USLUGA, "BY_USLUGA"},
        Name{&TovarPriceTable, false, TPR::ZB2, "ZB2"},
        Name{&TovarPriceTable, true, TPR::BY_PTOVAR, "BY_PTOVAR"}, Name{&TVidTable, false, TVI::ZB2, "ZB2"},
        Name{&TVidTable, true, TVI::BY_PRIORITET, "BY_PRIORITET"}, Name{&VidTable, false, VID::ZB2, "ZB2"},
        Name{&VidTable, true, VID::BY_PRIORITET, "BY_PRIORITET"},
        Name{&VidPriceTable, false, VPR::ZS1, "ZS1"}, Name{&VidPriceTable, true, VPR::BY_WORK, "BY_WORK"},
        Name{&CodKBKTable, false, KBK::ZS2, "ZS2"}, Name{&CodKBKTable, true, KBK::BYMARK, "BYMARK"},
        Name{&SaveTable, false, SAV::STRING250_05, "STRING250_05"},
        Name{&WorkFileTable, false, WOR::P4, "P4"}, Name{&CFGTable, false, CFG::VARLINE, "VARLINE"},
        Name{&CFGTable, true, CFG::KEY_MAIN, "KEY_MAIN"}));

// Clients2 and Shet2 are their files seen a second time: everything but the
// label and prefix must be the first view's, or the two would disagree on disk.
class SecondView : public testing::TestWithParam<std::pair<const TableDesc*, const TableDesc*>> {};

// Goes through both descriptors in parallel, field by field and key by key, with the second view
// first in the pair.
TEST_P(SecondView, AgreesWithItsFirstView) {
  const auto [second, first] = GetParam();
  // Compares addresses: the view must point to that very descriptor. The first view points
  // nowhere, so there are no chains of views.
  EXPECT_EQ(second->aliasOf, first);
  EXPECT_EQ(first->aliasOf, nullptr);
  EXPECT_EQ(second->file, first->file);
  EXPECT_EQ(second->recordLength, first->recordLength);
  EXPECT_EQ(second->structSize, first->structSize);
  // Field and key numbers must mean the same in both views, so the lists have to be equally long
  // and are compared by position.
  ASSERT_EQ(second->fields.size(), first->fields.size());
  for (size_t i = 0; i < first->fields.size(); ++i) {
    const FieldDesc &a = second->fields[i], &b = first->fields[i];
    SCOPED_TRACE(b.name);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.digits, b.digits);
    EXPECT_EQ(a.places, b.places);
    // Equal offsets, together with the equal struct size, let one record struct serve both views.
    EXPECT_EQ(a.offset, b.offset);
  }
  ASSERT_EQ(second->keys.size(), first->keys.size());
  for (size_t i = 0; i < first->keys.size(); ++i) {
    const KeyDesc &a = second->keys[i], &b = first->keys[i];
    SCOPED_TRACE(b.name);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.optional, b.optional);
    EXPECT_EQ(a.autoNumber, b.autoNumber);
    EXPECT_EQ(a.description, b.description);
    // Asserted before the loop, which reads both part lists up to the length of the first.
    ASSERT_EQ(a.parts.size(), b.parts.size());
    for (size_t j = 0; j < a.parts.size(); ++j) {
      EXPECT_EQ(a.parts[j].field, b.parts[j].field);
      EXPECT_EQ(a.parts[j].descending, b.parts[j].descending);
    }
  }
}

// The last argument names each case by the label of the second view. The framework accepts only
// letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Dictionary, SecondView,
                         testing::Values(std::pair{&Clients2Table, &ClientsTable},
                                         std::pair{&Shet2Table, &ShetTable}),
                         [](const auto& info) { return std::string(info.param.first->label); });

TEST(Dictionary, OnlyClients2AndShet2AreSecondViews) {
  std::vector<std::string_view> aliases;
  // Covers the opposite direction: a table that gained aliasOf without a row in the suite above
  // would show up here.
  for (const TableDesc* t : AllTables())
    if (t->aliasOf) aliases.push_back(t->label);
  EXPECT_EQ(aliases, (std::vector<std::string_view>{"Clients2", "Shet2"}));
}

TEST(Dictionary, ExternalNamesForColumnDrivers) {
  std::vector<std::string> named;
  // Only fields with an external name are collected, so a name given to another field by mistake
  // fails as well.
  for (const TableDesc* t : AllTables())
    for (const FieldDesc& f : t->fields)
      if (!f.externalName.empty())
        named.push_back(std::string(t->prefix) + ":" + std::string(f.name) + "=" +
                        std::string(f.externalName));
  // The external name need not resemble the field's own: CODEREPORT is Zn1 outside. That is why
  // the pairs are written in full.
  EXPECT_EQ(named, (std::vector<std::string>{"NPR:NUMBER=TVidNumber", "NPR:NAME=TVidName", "PNB:NUMBER=UserX",
                                             "PNB:PRIORITET=Prioritet", "PNB:REPORTNAME=ReportName",
                                             "PNB:KOLVO=Kolvo", "PNB:ZR1=ZR1", "PNB:ZR2=ZR2",
                                             "PNB:CODEREPORT=Zn1", "PNB:ZN2=Zn2"}));
  // Keys carry external names too, and the loop above looks at fields only.
  EXPECT_EQ(PrintNaborTable.keys[PNB::BYNUMBER].externalName, "PK_UserX");
}

TEST(ColumnLayoutStore, RecordAndKey) {
  const TableDesc& t = CFGTable;
  EXPECT_EQ(t.file, "");  // named at run time from the build date
  EXPECT_EQ(t.recordLength, 7265);
  EXPECT_EQ(widthOfFields(t), 7265);
  // The loop below runs over the nine expected rows, so this count also keeps its index within the
  // field list.
  ASSERT_EQ(t.fields.size(), 9u);
  struct Expected {
    const char* name;
    FieldType type;
    int width;
  };
  const Expected expected[] = {
      {"APPNAME", FieldType::Text, 30},   {"PROCID", FieldType::Text, 30},
      {"USERID", FieldType::Short, 2},    {"CTRLID", FieldType::Short, 2},
      {"FORMATID", FieldType::Short, 2},  {"FORMATNAME", FieldType::Text, 30},
      {"FLAG", FieldType::Byte, 1},       {"FORMAT", FieldType::Text, 5120},
      {"VARLINE", FieldType::Text, 2048},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(t.fields[i].name, expected[i].name);
    EXPECT_EQ(t.fields[i].type, expected[i].type) << expected[i].name;
    EXPECT_EQ(t.fields[i].width, expected[i].width) << expected[i].name;
  }
  ASSERT_EQ(t.keys.size(), 1u);
  // Unique and not primary, although it is the only key of the table.
  EXPECT_EQ(t.keys[CFG::KEY_MAIN].kind, KeyKind::Unique);
  // The field numbers are kept in the order of the parts, because the order decides how the key
  // sorts. FORMATNAME and what follows it are not part of the key.
  std::vector<int> parts;
  for (const KeyPart& p : t.keys[CFG::KEY_MAIN].parts) parts.push_back(p.field);
  EXPECT_EQ(parts, (std::vector<int>{CFG::APPNAME, CFG::PROCID, CFG::USERID, CFG::CTRLID, CFG::FORMATID}));
  // Keeps the table out of the common list. Adding it there would also break the sweeps, for
  // instance the list of unique keys, which does not name KEY_MAIN.
  EXPECT_EQ(std::find(AllTables().begin(), AllTables().end(), &CFGTable), AllTables().end());
}

TEST(ColumnLayoutStore, SignedShortNumbersThroughTheirDescriptors) {
  CFGRecord r;
  // A negative value shows whether the sign survives: the same 16 bits read as unsigned would be
  // 65534.
  setFieldDecimal(&r, CFGTable.fields[CFG::USERID], Decimal(-2));
  // The largest value that a signed 16-bit number can hold.
  setFieldDecimal(&r, CFGTable.fields[CFG::FORMATID], Decimal(32767));
  EXPECT_EQ(r.USERID, -2);
  EXPECT_EQ(r.FORMATID, 32767);
  // CTRLID is declared between the two fields just written, so a write that was too wide or
  // misplaced would show here.
  EXPECT_EQ(r.CTRLID, 0);
  // Reads back through the descriptor as well, since the lines above look at the members directly
  // and prove only the writing.
  EXPECT_EQ(fieldDecimal(&r, CFGTable.fields[CFG::USERID]), Decimal(-2));
  EXPECT_EQ(fieldText(&r, CFGTable.fields[CFG::FORMATID]), "32767");
}

}  // namespace
