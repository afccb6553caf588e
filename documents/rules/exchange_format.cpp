/*
 * Converts summaries, documents, persons, activities, clients and document lines to and from one
 * general-purpose Save record. Layout tables say which Save field holds which entry field, and the
 * same table serves both directions. An Encode overload starts a record of its kind, writes the
 * slots, sets the markers that the layouts leave out, and stores the memos last. A Decode overload
 * clears the entry, works out from the markers what is present, and then reads the slots. Changing
 * a place in a layout therefore changes the file format, and records written earlier would be read
 * wrongly.
 */
#include "documents/rules/exchange_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "documents/rules/save_slots.h"

namespace exchange {
namespace {

using namespace save_slots;

// Where a person travels: its absent marker and fields. A few fields share
// one Save field (`Piece`s of it).
struct PersonPlaces {
  // The plain numbers are indexes of Save fields that a value has to itself. `split` takes a
  // second stretch of the passport text beside the place in `pasport`.
  int marker, name, pasport, split, out, inx, dolg;
  // A piece is a Save field with an offset and a length, as in {STRING40_05, 20, 20}. Given only
  // the field, as in the persons record, it leaves the other two at their defaults.
  Piece inn, remark, zs1, zs2;
  int vid, zb1, zb2, zl1, zl2;
};

// Appends one person's slots and passport rebuild to a layout that may already hold other slots.
// `part` is the position of that person's record in the list of parts given to writeSlots and
// decodeWith, so the two orders must agree.
void addPerson(Layout& l, int part, const PersonPlaces& p) {
  // The 0 is the offset within the person's field and `at.at` the offset within the Save field:
  // the piece {STRING120_07, 40, 40} puts the start of ZS1 at characters 40 to 79 of the shared
  // field.
  auto piece = [&](int field, const Piece& at) {
    l.slots.push_back({part, field, at.save, Flow::Both, 0, at.at, at.count});
  };
  // The passport is written twice: to its main place as a full text, and its characters 40 to 79
  // to the start of `split`. The second copy is output only, so that it does not overwrite the
  // full text on reading.
  l.slots.insert(l.slots.end(), {
                                    {part, LIZ::NAME, p.name},
                                    {part, LIZ::PASPORT, p.pasport, Flow::Full},
                                    {part, LIZ::PASPORT, p.split, Flow::Out, 40, 0, 40},
                                    {part, LIZ::OUT, p.out},
                                    {part, LIZ::INX, p.inx},
                                    {part, LIZ::DOLG, p.dolg},
                                    {part, LIZ::VID, p.vid},
                                    {part, LIZ::ZB1, p.zb1},
                                    {part, LIZ::ZB2, p.zb2},
                                    {part, LIZ::ZL1, p.zl1},
                                    {part, LIZ::ZL2, p.zl2},
                                });
  piece(LIZ::INN, p.inn);
  piece(LIZ::REMARK, p.remark);
  piece(LIZ::ZS1, p.zs1);
  piece(LIZ::ZS2, p.zs2);
  // Lists the pieces in text order, main place first, for a record that does not carry full texts.
  // A Flow::Full slot needs such a rebuild, or its field would have no source in those records.
  l.rebuilds.push_back({part, LIZ::PASPORT, {{p.pasport}, {p.split}}});
}

using namespace SAV;

// ---- the record kinds ---------------------------------------------------------

const TableDesc SummaryTable{
    .label = "Summary",
    .prefix = "SUM",
    .file = {},
    .recordLength = 4 * 5 + 7 + 1 + 4 * 120 + 40,
    .structSize = sizeof(SummaryRecord),
    .fields =
        {
            field("NOMER", &SummaryRecord::NOMER),
            field("DATEX", &SummaryRecord::DATEX),
            field("CALCREC", &SummaryRecord::CALCREC),
            field("WDATE", &SummaryRecord::WDATE),
            field("WTIME", &SummaryRecord::WTIME),
            field("S1", &SummaryRecord::S1),
            field("ACTIONX", &SummaryRecord::ACTIONX),
            field("OWNFIRM", &SummaryRecord::OWNFIRM),
            field("CLIENT", &SummaryRecord::CLIENT),
            field("OSNOVA", &SummaryRecord::OSNOVA),
            field("ACTIVITY", &SummaryRecord::ACTIVITY),
            field("PASSWORD", &SummaryRecord::PASSWORD),
        },
    .keys = {},
};

// Positions in SummaryTable's field list, used as field indexes by summaryLayout. The order must
// match that list exactly: S1_ is 5 because S1 is its sixth entry. A field inserted in one place
// only would shift the ones after it into wrong Save fields.
enum SummaryField {
  NOMER_,
  DATEX_,
  CALCREC_,
  WDATE_,
  WTIME_,
  S1_,
  ACTIONX_,
  OWNFIRM_,
  CLIENT_,
  OSNOVA_,
  ACTIVITY_,
  PASSWORD_
};

// Built once on the first call and shared afterwards. It has no full-text slots and no rebuilds,
// which is why the summary's Decode can pass true for full texts without looking at BYTE_44.
const Layout& summaryLayout() {
  static const Layout l{{
                            {0, NOMER_, LONG_01},
                            {0, DATEX_, LONG_02},
                            {0, CALCREC_, LONG_03},
                            {0, WDATE_, LONG_04},
                            {0, WTIME_, LONG_05},
                            {0, S1_, REAL_01},
                            {0, ACTIONX_, BYTE_01},
                            {0, OWNFIRM_, STRING120_01},
                            {0, CLIENT_, STRING120_02},
                            {0, OSNOVA_, STRING120_03},
                            {0, ACTIVITY_, STRING120_04},
                            {0, PASSWORD_, STRING40_01},
                        },
                        {}};
  return l;
}

// The Flow::Out slots, such as NUMBER, YEAR and PAY, are written for readers of the record but not
// taken back, so a decoded document keeps the cleared values there. SHE::VID is qualified because
// VID is also the name of a namespace.
const Layout& documentLayout() {
  using namespace SHE;
  // REMARK goes both to STRING120_05 as the full text and to the memo kT1 as output only. The
  // rebuild at the end takes it from kT1 when the record has no full texts. BYTE_13 and BYTE_44
  // have no slot here, since Encode sets them itself.
  static const Layout l{{
                            {0, NUMBER, LONG_01, Flow::Out},
                            {0, NOMER, LONG_02},
                            {0, NOMER_N, LONG_03},
                            {0, NOMER_F, LONG_04},
                            {0, DATEX, LONG_05},
                            {0, DATE_N, LONG_06},
                            {0, DATE_F, LONG_07},
                            {0, YEAR, LONG_08, Flow::Out},
                            {0, PAY, LONG_09, Flow::Out},
                            {0, POTREB, LONG_10, Flow::Out},
                            {0, SHE::VID, LONG_11, Flow::Out},
                            {0, DOC_N, LONG_12},
                            {0, DOC_D, LONG_13},
                            {0, L0, LONG_14, Flow::Out},
                            {0, L1, LONG_15, Flow::Out},
                            {0, CASSATION, LONG_16},
                            {0, L3, LONG_17, Flow::Out},
                            {0, DOV_N, LONG_18},
                            {0, DOV_D, LONG_19},
                            {0, SFOPLATA, LONG_20},
                            {0, CALCREC, LONG_21},
                            {0, F_SALE, BYTE_01},
                            {0, F_SF, BYTE_02},
                            {0, FLAGBACK, BYTE_06},
                            {0, ACTIONX, BYTE_09},
                            {0, MARK, BYTE_14},
                            {0, S1, REAL_01},
                            {0, S2, REAL_02},
                            {0, S3, REAL_03},
                            {0, S4, REAL_04},
                            {0, S5, REAL_05},
                            {0, S6, REAL_06},
                            {0, KURS_UE, REAL_08},
                            {0, PROC_UE, REAL_09},
                            {0, OSNOVA, STRING120_03},
                            {0, DOPOLN, STRING120_04},
                            {0, REMARK, STRING120_05, Flow::Full},
                            {0, ZS4, STRING120_06},
                            {0, L2S, STRING40_01},
                            {0, CH_KOGO, STRING40_02},
                            {0, CH_MEST, STRING40_05},
                            {0, ZS1, STRING40_08},
                            {0, ZS2, STRING40_09},
                            {0, ZS3, STRING40_10},
                            {0, REMARK, kT1, Flow::Out},
                        },
                        {
                            {0, REMARK, {{kT1}}},
                        }};
  return l;
}

// Markers of the persons record's slots, and of the two persons of a
// client record.
constexpr int kPersonsMarkers[3] = {LONG_01, LONG_11, LONG_21};
// Indexes into SaveTable.fields, in the order of ClientEntry's persons. They must stay the same as
// the first place given for kPersonA and kPersonB in clientLayout, and no slot may use them, or
// the value would be taken for a marker.
constexpr int kClientMarkers[2] = {LONG_07, LONG_08};

// A lambda fills the table because addPerson appends to an existing layout, which a plain
// initializer list cannot do. Parts 0, 1 and 2 follow the order in which Encode and Decode push
// the three persons.
const Layout& personsLayout() {
  static const Layout l = [] {
    Layout l;
    // The three persons use separate Save fields throughout. The first has BYTE_01 to BYTE_03 and
    // STRING40_20 to STRING40_23, and the next two continue each run, so a new place must be
    // checked against all three lists.
    addPerson(l, 0,
              {LONG_01,
               STRING40_01,
               STRING120_01,
               STRING40_04,
               STRING40_05,
               STRING40_06,
               STRING40_13,
               {STRING40_20},
               {STRING40_21},
               {STRING40_22},
               {STRING40_23},
               BYTE_01,
               BYTE_02,
               BYTE_03,
               LONG_30,
               LONG_31});
    // The second person's flags continue at BYTE_04 and its short texts at STRING40_24.
    addPerson(l, 1,
              {LONG_11,
               STRING40_02,
               STRING120_02,
               STRING40_07,
               STRING40_08,
               STRING40_09,
               STRING40_14,
               {STRING40_24},
               {STRING40_25},
               {STRING40_26},
               {STRING40_27},
               BYTE_04,
               BYTE_05,
               BYTE_06,
               LONG_32,
               LONG_33});
    // The third person's run ends at BYTE_09, STRING40_31 and LONG_35.
    addPerson(l, 2,
              {LONG_21,
               STRING40_03,
               STRING120_03,
               STRING40_10,
               STRING40_11,
               STRING40_12,
               STRING40_15,
               {STRING40_28},
               {STRING40_29},
               {STRING40_30},
               {STRING40_31},
               BYTE_07,
               BYTE_08,
               BYTE_09,
               LONG_34,
               LONG_35});
    return l;
  }();
  return l;
}

// REMARK is written to both STRING120_02 and the memo kT1 but read back from the memo alone, so
// the shorter field cannot cut the text. With no Flow::Full slot, no rebuild is needed.
const Layout& activityLayout() {
  using namespace VID;
  static const Layout l{{
                            {0, NAME, STRING120_01},
                            {0, NUMBER, LONG_01, Flow::Out},
                            {0, DATE_S, LONG_02},
                            {0, DATE_E, LONG_03},
                            {0, PRIORITET, LONG_04},
                            {0, ZL1, LONG_05},
                            {0, ZL2, LONG_06},
                            {0, ZB1, BYTE_01},
                            {0, ZB2, BYTE_02},
                            {0, REMARK, STRING120_02, Flow::Out},
                            {0, REMARK, kT1},
                        },
                        {}};
  return l;
}

// Parts of a client entry.
enum { kClientPart, kKindPart, kPersonA, kPersonB };

// Own firms and counterparties share this table except for L2, which goes to STRING120_13 for an
// own firm and to STRING40_13 otherwise. Reading with the wrong kind would look for L2 in a field
// that was not written.
Layout clientLayout(Kind kind) {
  using namespace CLI;
  // The three numbers after the flow are the offset in the source, the offset in the Save field,
  // and the length. PAY thus goes whole to STRING250_01, with characters 40 to 79 also in
  // STRING40_03 and 80 to 119 in STRING40_04. In kT1, REMARK takes 0 to 119, the second 60
  // characters of GRUZ take 360 to 419, and PASPORT takes 420 to 499. The rebuilds must repeat
  // these positions exactly.
  Layout l{{
               {kClientPart, NOMER, LONG_01, Flow::Out},
               {kClientPart, CVID, LONG_06, Flow::Out},
               {kClientPart, INN, STRING40_01},
               {kClientPart, PAY, STRING250_01, Flow::Full},
               {kClientPart, PAY, STRING40_03, Flow::Out, 40, 0, 40},
               {kClientPart, PAY, STRING40_04, Flow::Out, 80, 0, 40},
               {kClientPart, BANK, STRING120_05, Flow::Full},
               {kClientPart, BANK, STRING40_06, Flow::Out, 40, 0, 40},
               {kClientPart, COUNT1, STRING40_07},
               {kClientPart, COUNT2, STRING40_08},
               {kClientPart, BIK1, STRING40_09},
               {kClientPart, BIK2, STRING40_10},
               {kClientPart, ADRESS, STRING120_06},
               {kClientPart, GRUZ, STRING120_01, Flow::Full},
               {kClientPart, MESSAGEX, STRING120_02},
               {kClientPart, EMAIL_1, STRING40_29},
               {kClientPart, PHONE_1, STRING40_02},
               {kClientPart, PHONE_2, STRING40_14},
               {kClientPart, KPP, STRING40_19},
               {kClientPart, OKONH, STRING40_20},
               {kClientPart, OKPO, STRING40_21},
               {kClientPart, REMARK, STRING120_09, Flow::Full},
               {kClientPart, PASPORT, STRING120_10, Flow::Full},
               {kClientPart, NAME, STRING120_11},
               {kClientPart, FADRESS, STRING120_12},
               {kClientPart, L2, kind == kOwnFirm ? STRING120_13 : STRING40_13},
               {kClientPart, ZS2, STRING120_14},
               {kClientPart, ZS3, STRING120_15},
               {kClientPart, ZS4, STRING120_16},
               // One block of 500 characters for readers without full texts.
               {kClientPart, REMARK, kT1, Flow::Out, 0, 0, 120},
               {kClientPart, GRUZ, kT1, Flow::Out, 60, 360, 60},
               {kClientPart, PASPORT, kT1, Flow::Out, 0, 420, 80},
               {kClientPart, BLACKLIS, BYTE_01},
               {kClientPart, HOME, BYTE_02},
               {kClientPart, NOSTAMP, BYTE_03},
               {kClientPart, NO2SEAL, BYTE_04},
               {kClientPart, FIZIK, BYTE_05},
               {kClientPart, ZB1, BYTE_17},
               {kClientPart, ZB2, BYTE_18},
               {kClientPart, ZB3, BYTE_19},
               {kClientPart, ZB4, BYTE_20},
               {kClientPart, PROCENT, REAL_01},
               {kClientPart, ZR1, REAL_02},
               {kClientPart, ZR2, REAL_03},
               {kClientPart, ZL1, LONG_34},
               {kClientPart, ZL2, LONG_35},
               {kClientPart, ZL3, LONG_36},
               {kClientPart, ZL4, LONG_37},
               {kKindPart, CVI::NAME, STRING40_22},
               {kKindPart, CVI::REMARK, STRING250_02},
           },
           {
               {kClientPart, PAY, {{STRING250_01}, {STRING40_03}, {STRING40_04}}},
               {kClientPart, BANK, {{STRING120_05}, {STRING40_06}}},
               {kClientPart, REMARK, {{kT1, 0, 120}}},
               {kClientPart, PASPORT, {{kT1, 420, 80}}},
               {kClientPart, GRUZ, {{STRING120_01, 0, 60}, {kT1, 360, 60}}},
           }};
  // The two persons share STRING40_05: this one's INN has its first 20 characters. REMARK, ZS1 and
  // ZS2 lie side by side in STRING120_07 at 0, 40 and 80, so each gets 40 characters there.
  addPerson(l, kPersonA,
            {LONG_07,
             STRING40_23,
             STRING120_03,
             STRING40_11,
             STRING40_12,
             STRING40_25,
             STRING40_31,
             {STRING40_05, 0, 20},
             {STRING120_07, 0, 40},
             {STRING120_07, 40, 40},
             {STRING120_07, 80, 40},
             BYTE_11,
             BYTE_12,
             BYTE_13,
             LONG_30,
             LONG_31});
  // The INN takes characters 20 to 39 of STRING40_05, after person A's. The longer texts are
  // packed in the same way, but into STRING120_08.
  addPerson(l, kPersonB,
            {LONG_08,
             STRING40_24,
             STRING120_04,
             STRING40_26,
             STRING40_27,
             STRING40_28,
             STRING40_32,
             {STRING40_05, 20, 20},
             {STRING120_08, 0, 40},
             {STRING120_08, 40, 40},
             {STRING120_08, 80, 40},
             BYTE_14,
             BYTE_15,
             BYTE_16,
             LONG_32,
             LONG_33});
  return l;
}

// Kept as a separate static from counterpartyLayout because the place of L2 depends on the kind.
// The reference stays valid for later calls.
const Layout& ownFirmLayout() {
  static const Layout l = clientLayout(kOwnFirm);
  return l;
}

// Built with kClient; Encode and Decode use it for whatever kind is not kOwnFirm.
const Layout& counterpartyLayout() {
  static const Layout l = clientLayout(kClient);
  return l;
}

// Parts of a line entry.
enum { kLinePart, kGoodsPart, kMakerPart, kGoodsKindPart, kAttributePart, kUnitPart, kWarrantyPart };

// Holds only the line's own fields, among them its name, unit and country, so a line remains
// readable without the goods block. It shares no Save field with goodsLayout, which lets both be
// written into one record, and neither has a slot for LONG_03, the goods marker.
const Layout& lineLayout() {
  static const Layout l{{
                            {kLinePart, SPI::NEWREZERV1, LONG_02},  {kLinePart, SPI::NPP, LONG_10},
                            {kLinePart, SPI::AUTON, LONG_11},       {kLinePart, SPI::CALC, BYTE_02},
                            {kLinePart, SPI::SERVICE, BYTE_06},     {kLinePart, SPI::ZB1, BYTE_23},
                            {kLinePart, SPI::ZB2, BYTE_24},         {kLinePart, SPI::ZB3, BYTE_25},
                            {kLinePart, SPI::KOLVO, REAL_01},       {kLinePart, SPI::PRICE, REAL_02},
                            {kLinePart, SPI::PR_WO, REAL_03},       {kLinePart, SPI::SUMMASNDS, REAL_04},
                            {kLinePart, SPI::SUMMA, REAL_05},       {kLinePart, SPI::SUMMA_WO, REAL_06},
                            {kLinePart, SPI::NDS, REAL_08},         {kLinePart, SPI::SUM_NDS, REAL_09},
                            {kLinePart, SPI::VSEGONDS, REAL_10},    {kLinePart, SPI::NEWNALOG, REAL_12},
                            {kLinePart, SPI::NEWSUMMA, REAL_13},    {kLinePart, SPI::NEWREZERV3, REAL_24},
                            {kLinePart, SPI::NEWREZERV4, REAL_25},  {kLinePart, SPI::NAME, STRING120_01},
                            {kLinePart, SPI::TD, STRING40_02},      {kLinePart, SPI::COUNTRY, STRING40_03},
                            {kLinePart, SPI::EDINIZA, STRING40_04}, {kLinePart, SPI::OKDP, STRING40_05},
                        },
                        {}};
  return l;
}

// The goods block of a line record, present when L03 holds the marker.
const Layout& goodsLayout() {
  using namespace TOV;
  // Maker, goods kind, attribute, unit and warranty come from their own parts and travel by name,
  // not by number. REMARK is read back from the memo kT2, while STRING120_03 receives an
  // output-only copy.
  static const Layout l{{
                            {kGoodsPart, NAME, STRING120_02},
                            {kGoodsPart, ARTICUL, STRING40_06},
                            {kMakerPart, MAD::NAME, STRING40_07},
                            {kGoodsKindPart, TVI::NAME, STRING40_08},
                            {kAttributePart, SCL::NAME, STRING40_09},
                            {kUnitPart, EDI::FULLNAME, STRING40_10},
                            {kUnitPart, EDI::NAME, STRING40_11},
                            {kWarrantyPart, GAR::NAME, STRING40_12},
                            {kWarrantyPart, GAR::DAYS, LONG_01},
                            {kWarrantyPart, GAR::REMARK, STRING120_05},
                            {kGoodsPart, NGPRICE, LONG_13},
                            {kGoodsPart, ZL1, LONG_15},
                            {kGoodsPart, ZL2, LONG_16},
                            {kGoodsPart, ZL3, LONG_17},
                            {kGoodsPart, ZL4, LONG_18},
                            {kGoodsPart, ZL5, LONG_19},
                            {kGoodsPart, FN, BYTE_12},
                            {kGoodsPart, FS, BYTE_13},
                            {kGoodsPart, VALUTA, BYTE_14},
                            {kGoodsPart, USLUGA, BYTE_15},
                            {kGoodsPart, CALC, BYTE_17},
                            {kGoodsPart, ZB2, BYTE_19},
                            {kGoodsPart, ZB3, BYTE_20},
                            {kGoodsPart, ZB4, BYTE_21},
                            {kGoodsPart, ZB5, BYTE_22},
                            {kGoodsPart, MARK, BYTE_26},
                            {kGoodsPart, COLOR, BYTE_31},
                            {kGoodsPart, REMARK, kT2},
                            {kGoodsPart, REMARK, STRING120_03, Flow::Out},
                            {kGoodsPart, ZS1, STRING120_04},
                            {kGoodsPart, LABEL, STRING40_14},
                            {kGoodsPart, TD, STRING40_15},
                            {kGoodsPart, COUNTRY, STRING40_16},
                            {kGoodsPart, ZS2, STRING40_17},
                            {kGoodsPart, SNAZENK, REAL_14},
                            {kGoodsPart, SSCIDKA, REAL_15},
                            {kGoodsPart, SCIDKA, REAL_16},
                            {kGoodsPart, NAZENKA, REAL_17},
                            {kGoodsPart, NDS, REAL_18},
                            {kGoodsPart, PRICE, REAL_20},
                            {kGoodsPart, PRICE_UE, REAL_21},
                            {kGoodsPart, ZR1, REAL_22},
                            {kGoodsPart, ZR2, REAL_23},
                        },
                        {}};
  return l;
}

}  // namespace

// ---- writing ----------------------------------------------------------------

bool Encode(const SummaryRecord& e, SaveRecord& rec, SaveVariableParts& parts, const FieldDesc** refused) {
  // The image collects what the slots write, memo texts included, so storeMemos has to follow the
  // last writeSlots. A false result does not stop the work: the record is still completed, and the
  // caller must check the result before using it.
  Image image = startRecord(kSummary, rec, parts);
  const bool fits = writeSlots(summaryLayout(), {partOf(SummaryTable, &e)}, image, refused);
  image.storeMemos(parts);
  return fits;
}

bool Encode(const DocumentEntry& e, SaveRecord& rec, SaveVariableParts& parts, const FieldDesc** refused) {
  Image image = startRecord(kDocument, rec, parts);
  const bool fits = writeSlots(documentLayout(), {partOf(ShetTable, &e.doc)}, image, refused);
  rec.BYTE_13 = 0;  // the loaded document is never posted
  // Tells Decode that the Flow::Full slots hold complete texts, so that it reads them instead of
  // the rebuild pieces.
  rec.BYTE_44 = 1;
  image.storeMemos(parts);
  return fits;
}

// Each person is passed on with its `present` flag, and the order of the parts is the order of
// personsLayout. The markers are set after the slots, for missing persons only.
bool Encode(const PersonsEntry& e, SaveRecord& rec, SaveVariableParts& parts, const FieldDesc** refused) {
  Image image = startRecord(kPersons, rec, parts);
  std::vector<Part> ps;
  for (const Person& p : e.persons) ps.push_back(partOf(LizaTable, &p.rec, p.present));
  const bool fits = writeSlots(personsLayout(), ps, image, refused);
  // The marker is an index, so it is reached through the field's description, not as a member.
  // With only the second person missing, LONG_11 gets kAbsent and the other two markers are left
  // alone.
  for (int i = 0; i < 3; ++i)
    if (!e.persons[i].present) setFieldDecimal(&rec, SaveTable.fields[size_t(kPersonsMarkers[i])], kAbsent);
  rec.BYTE_44 = 1;
  image.storeMemos(parts);
  return fits;
}

// BYTE_44 is not set, since activityLayout has no full-text slot and the matching Decode does not
// look at it.
bool Encode(const ActivityEntry& e, SaveRecord& rec, SaveVariableParts& parts, const FieldDesc** refused) {
  Image image = startRecord(kActivity, rec, parts);
  const bool fits = writeSlots(activityLayout(), {partOf(VidTable, &e.vid)}, image, refused);
  image.storeMemos(parts);
  return fits;
}

// `kind` goes both into startRecord and into the choice of layout, and Decode makes the same
// choice from rec.FILE. The parts must be listed in the order of the enum kClientPart, kKindPart,
// kPersonA, kPersonB.
bool Encode(Kind kind, const ClientEntry& e, SaveRecord& rec, SaveVariableParts& parts,
            const FieldDesc** refused) {
  Image image = startRecord(kind, rec, parts);
  const bool fits = writeSlots(kind == kOwnFirm ? ownFirmLayout() : counterpartyLayout(),
                               {partOf(ClientsTable, &e.client), partOf(CVidTable, &e.kind),
                                partOf(LizaTable, &e.persons[0].rec, e.persons[0].present),
                                partOf(LizaTable, &e.persons[1].rec, e.persons[1].present)},
                               image, refused);
  // A missing person is marked in LONG_07 or LONG_08, the fields that Decode tests before it reads
  // the persons.
  for (int i = 0; i < 2; ++i)
    if (!e.persons[i].present) setFieldDecimal(&rec, SaveTable.fields[size_t(kClientMarkers[i])], kAbsent);
  rec.LONG_20 = 1;
  rec.BYTE_44 = 1;
  image.storeMemos(parts);
  return fits;
}

// The parts stand in the order of the enum from kLinePart to kWarrantyPart. One list serves both
// layouts, although lineLayout uses only the first part.
bool Encode(const LineEntry& e, SaveRecord& rec, SaveVariableParts& parts, const FieldDesc** refused) {
  Image image = startRecord(kLine, rec, parts);
  std::vector<Part> ps{partOf(SpisokTable, &e.line),     partOf(TovarTable, &e.goods),
                       partOf(MadeTable, &e.maker),      partOf(TVidTable, &e.goodsKind),
                       partOf(ScladTable, &e.attribute), partOf(EdinizaTable, &e.unit),
                       partOf(GarantTable, &e.warranty)};
  bool fits = writeSlots(lineLayout(), ps, image, refused);
  if (e.hasGoods) {
    // The call stands before `&& fits` so that the goods block is written even when the line did
    // not fit; the other way round it would be skipped. If the line has already failed, nullptr is
    // passed, so the field reported for the line is not replaced by one from the goods.
    fits = writeSlots(goodsLayout(), ps, image, fits ? refused : nullptr) && fits;
    // Here kAbsent means that the goods block is present, the opposite of its sense in the person
    // markers.
    rec.LONG_03 = kAbsent;
  }
  image.storeMemos(parts);
  return fits;
}

// ---- reading ------------------------------------------------------------------

namespace {

// For person markers only. The line's LONG_03 uses the same value with the opposite meaning and is
// compared directly.
bool absent(const SaveRecord& rec, int marker) {
  return fieldDecimal(&rec, SaveTable.fields[size_t(marker)]) == kAbsent;
}

}  // namespace

// The entry is cleared first, so fields without a readable slot do not keep values from an earlier
// use. The same holds for the other Decode overloads.
bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, SummaryRecord& e) {
  e = SummaryRecord{};
  return decodeWith(summaryLayout(), {partOf(SummaryTable, &e)}, rec, parts, true);
}

bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, DocumentEntry& e) {
  e = DocumentEntry{};
  // Zero means that the record has no full texts, and REMARK is then put together from kT1. The
  // flag also stays in the entry for the caller.
  e.fullText = rec.BYTE_44 != 0;
  return decodeWith(documentLayout(), {partOf(ShetTable, &e.doc)}, rec, parts, e.fullText);
}

bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, PersonsEntry& e) {
  e = PersonsEntry{};
  e.fullText = rec.BYTE_44 != 0;
  std::vector<Part> ps;
  // `present` must be set before partOf is called, because its value at that moment goes into the
  // part. The addresses point into `e`, so the decoded fields land directly in the entry.
  for (int i = 0; i < 3; ++i) {
    e.persons[i].present = !absent(rec, kPersonsMarkers[i]);
    ps.push_back(partOf(LizaTable, &e.persons[i].rec, e.persons[i].present));
  }
  return decodeWith(personsLayout(), ps, rec, parts, e.fullText);
}

// Passes true without a test, as every slot of an activity can be read the same way from any
// record.
bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, ActivityEntry& e) {
  e = ActivityEntry{};
  return decodeWith(activityLayout(), {partOf(VidTable, &e.vid)}, rec, parts, true);
}

// Both presence flags are set before the parts are listed. The layout follows rec.FILE, so L2 is
// looked for where Encode put it for that kind.
bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, ClientEntry& e) {
  e = ClientEntry{};
  e.fullText = rec.BYTE_44 != 0;
  for (int i = 0; i < 2; ++i) e.persons[i].present = !absent(rec, kClientMarkers[i]);
  bool ok = decodeWith(rec.FILE == kOwnFirm ? ownFirmLayout() : counterpartyLayout(),
                       {partOf(ClientsTable, &e.client), partOf(CVidTable, &e.kind),
                        partOf(LizaTable, &e.persons[0].rec, e.persons[0].present),
                        partOf(LizaTable, &e.persons[1].rec, e.persons[1].present)},
                       rec, parts, e.fullText);
  // A counterparty without a short name is called by its full name.
  if (e.client.NAME.isBlank()) e.client.NAME.setBytes(e.client.PAY.bytes().substr(0, 40));
  // The fallback name needs PAY, so it comes after decoding. It takes the first 40 bytes: a
  // 60-byte full name loses its last 20. It does not depend on `ok`.
  return ok;
}

bool Decode(const SaveRecord& rec, const SaveVariableParts& parts, LineEntry& e) {
  e = LineEntry{};
  // Equality means that goods are present, matching what Encode writes to LONG_03.
  e.hasGoods = rec.LONG_03 == kAbsent;
  std::vector<Part> ps{partOf(SpisokTable, &e.line),     partOf(TovarTable, &e.goods),
                       partOf(MadeTable, &e.maker),      partOf(TVidTable, &e.goodsKind),
                       partOf(ScladTable, &e.attribute), partOf(EdinizaTable, &e.unit),
                       partOf(GarantTable, &e.warranty)};
  // A failure in the line's own fields ends the reading, and the goods parts stay cleared.
  if (!decodeWith(lineLayout(), ps, rec, parts, true)) return false;
  // A line without goods succeeds here, with its goods, maker, unit and other parts left empty.
  return !e.hasGoods || decodeWith(goodsLayout(), ps, rec, parts, true);
}

// Checks a record against its own table description, stopping at the first decimal that does not
// fit. `record` has no type, so the caller must pass the structure that `table` describes. A table
// without decimal fields gives true.
bool DecimalsFit(const void* record, const TableDesc& table) {
  for (const FieldDesc& f : table.fields)
    if (f.type == FieldType::Decimal && !decimalFits(record, f)) return false;
  return true;
}

}  // namespace exchange
