/*
 * Checks that the table descriptors agree with the C++ record structs they describe. A typed suite
 * runs the same two tests for each pair of struct and table, writing and reading members only
 * through the descriptors. Plain tests then do the same for the long texts and blobs of Save,
 * which are reached by member pointers. The last part copies two descriptor values during static
 * initialisation and looks at the copies later.
 */
#include "core/dict/dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A typed suite passes only types, so the table travels as a pointer in the template argument. One
// struct can then appear twice, as ClientsRecord does for Clients and Clients2.
template <class R, const TableDesc* T>
struct Bound {
  using Record = R;
  static const TableDesc& table() { return *T; }
};

template <class B>
class RecordStruct : public testing::Test {};

using Records = testing::Types<
    Bound<BankRecord, &BankTable>, Bound<BIKCodeRecord, &BIKCodeTable>, Bound<BIKTownRecord, &BIKTownTable>,
    Bound<ChemRecord, &ChemTable>, Bound<ClientsRecord, &ClientsTable>, Bound<ClientsRecord, &Clients2Table>,
    Bound<CountryRecord, &CountryTable>, Bound<CuueRecord, &CuueTable>, Bound<CVidRecord, &CVidTable>,
    Bound<EdinizaRecord, &EdinizaTable>, Bound<FallRecord, &FallTable>, Bound<GarantRecord, &GarantTable>,
    Bound<KassRecord, &KassTable>, Bound<LizaRecord, &LizaTable>, Bound<MadeRecord, &MadeTable>,
    Bound<NaborRecord, &NaborTable>, Bound<NamePriceRecord, &NamePriceTable>,
    Bound<PackagingRecord, &PackagingTable>, Bound<PlatRecord, &PlatTable>,
    Bound<PrintNaborRecord, &PrintNaborTable>, Bound<RTestRecord, &RTestTable>,
    Bound<ScladRecord, &ScladTable>, Bound<SetUpRecord, &SetUpTable>, Bound<ShetRecord, &ShetTable>,
    Bound<ShetRecord, &Shet2Table>, Bound<SpisokRecord, &SpisokTable>, Bound<TovarRecord, &TovarTable>,
    Bound<TovarPriceRecord, &TovarPriceTable>, Bound<TVidRecord, &TVidTable>, Bound<VidRecord, &VidTable>,
    Bound<VidPriceRecord, &VidPriceTable>, Bound<CodKBKRecord, &CodKBKTable>, Bound<SaveRecord, &SaveTable>,
    Bound<WorkFileRecord, &WorkFileTable>, Bound<CFGRecord, &CFGTable>>;

struct LabelOf {
  template <class B>
  static std::string GetName(int) {
    return std::string(B::table().label);
  }
};
TYPED_TEST_SUITE(RecordStruct, Records, LabelOf);

// Generic code (backup, exchange, list columns) reaches members only through
// the descriptors, so a descriptor must land on its own member and nowhere
// else: writing one field through it changes that field alone.
TYPED_TEST(RecordStruct, DescriptorsReachTheirOwnMembers) {
  using R = typename TypeParam::Record;
  const TableDesc& t = TypeParam::table();
  EXPECT_EQ(t.structSize, sizeof(R));
  for (size_t i = 0; i < t.fields.size(); ++i) {
    const FieldDesc& f = t.fields[i];
    SCOPED_TRACE(f.name);
    R r{};
    // The 7 is whole and small, so it fits a Byte field as well as a decimal of five digits and
    // two places.
    if (f.type == FieldType::Text) setFieldText(&r, f, "Я");
    else setFieldDecimal(&r, f, Decimal(7));
    // With i = 2, field 2 must be non-zero and the others still zero. A wrong offset or two
    // overlapping fields break this.
    for (size_t j = 0; j < t.fields.size(); ++j)
      EXPECT_EQ(fieldIsZero(&r, t.fields[j]), i != j) << t.fields[j].name;
  }
}

TYPED_TEST(RecordStruct, ClearedWhenDefaultConstructed) {
  using R = typename TypeParam::Record;
  const TableDesc& t = TypeParam::table();
  // No braces here: R r{} would zero a plain struct by itself and hide a member without an
  // initialiser.
  R r;
  for (const FieldDesc& f : t.fields) EXPECT_TRUE(fieldIsZero(&r, f)) << f.name;
}

TEST(SaveVariableParts, SixLongTextsThenSixBlobs) {
  ASSERT_EQ(SaveVariableLayout.size(), 12u);
  const int textLimits[] = {1000, 1000, 1000, 1000, 5000, 5000};
  for (int i = 0; i < 6; ++i) {
    // Adding i to the first enumerator needs the six names to be consecutive: i = 4 must give
    // MEMO_05, with limit 5000.
    const VariablePartDesc& memo = SaveVariableLayout[SAV::MEMO_01 + i];
    EXPECT_EQ(memo.name, "MEMO_0" + std::to_string(i + 1));
    EXPECT_EQ(memo.type, FieldType::LongText);
    EXPECT_EQ(memo.maxLength, textLimits[i]);
    const VariablePartDesc& blob = SaveVariableLayout[SAV::BLOB_01 + i];
    EXPECT_EQ(blob.name, "BLOB_0" + std::to_string(i + 1));
    EXPECT_EQ(blob.type, FieldType::Blob);
    EXPECT_EQ(blob.maxLength, 0);
  }
}

TEST(SaveVariableParts, DescriptorsReachTheirOwnMembers) {
  SaveVariableParts parts;
  // Each part receives its own name, so two descriptors sharing one member would leave the later
  // name in it.
  for (const VariablePartDesc& d : SaveVariableLayout) parts.*d.member = std::string(d.name);
  EXPECT_EQ(parts.MEMO_01, "MEMO_01");
  EXPECT_EQ(parts.MEMO_05, "MEMO_05");
  EXPECT_EQ(parts.MEMO_06, "MEMO_06");
  EXPECT_EQ(parts.BLOB_01, "BLOB_01");
  EXPECT_EQ(parts.BLOB_06, "BLOB_06");
  // Blobs are any bytes, zero bytes too.
  parts.BLOB_02 = std::string("\0\xff\0", 3);
  // The length 3 is passed because a bare literal would end at its first zero byte.
  EXPECT_EQ(parts.*SaveVariableLayout[SAV::BLOB_02].member, std::string("\0\xff\0", 3));
}

}  // namespace

namespace {

// Read while this file's statics are initialised: the descriptors must be
// complete by then, whatever order the linker gave the files.
const std::string_view kLabelSeenEarly = ShetTable.label;
const size_t kFieldsSeenEarly = SpisokTable.fields.size();

// Reading the tables in the test body would prove nothing, since statics are complete by then.
TEST(Dictionary, DescriptorsAreReadyForOtherStatics) {
  EXPECT_EQ(kLabelSeenEarly, "Shet");
  EXPECT_EQ(kFieldsSeenEarly, 32u);
}

}  // namespace
