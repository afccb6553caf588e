// A document written by one database and loaded into another: every field
// that travels arrives, cut only where the format cuts it; the receiver's
// own numbers replace the sender's; what does not travel arrives empty.
#include <set>
#include <string_view>

#include "tests/documents/rules/exchange_fixture.h"
#include "tests/support/next_start.h"

namespace {

// Expects every field of two records of a table equal but the named ones.
template <class R>
void ExpectSameFields(const R& sent, const R& arrived, const TableDesc& table,
                      std::set<std::string_view> except) {
  for (const FieldDesc& f : table.fields) {
    if (except.count(f.name)) continue;
    EXPECT_EQ(fieldText(&arrived, f), fieldText(&sent, f)) << table.label << ":" << f.name;
  }
}

// Expects the named fields zero or blank.
template <class R>
void ExpectEmpty(const R& record, const TableDesc& table, std::set<std::string_view> fields) {
  for (const FieldDesc& f : table.fields)
    if (fields.count(f.name)) {
      EXPECT_TRUE(fieldIsZero(&record, f)) << table.label << ":" << f.name;
    }
}

template <class R>
R filled(int seed) {
  R r;
  FillEveryField(
      &r,
      *[] {
        if constexpr (std::is_same_v<R, LizaRecord>) return &LizaTable;
        else if constexpr (std::is_same_v<R, VidRecord>) return &VidTable;
        else if constexpr (std::is_same_v<R, CVidRecord>) return &CVidTable;
        else if constexpr (std::is_same_v<R, ClientsRecord>) return &ClientsTable;
        else if constexpr (std::is_same_v<R, MadeRecord>) return &MadeTable;
        else if constexpr (std::is_same_v<R, TVidRecord>) return &TVidTable;
        else if constexpr (std::is_same_v<R, ScladRecord>) return &ScladTable;
        else if constexpr (std::is_same_v<R, EdinizaRecord>) return &EdinizaTable;
        else if constexpr (std::is_same_v<R, GarantRecord>) return &GarantTable;
        else if constexpr (std::is_same_v<R, TovarRecord>) return &TovarTable;
        else if constexpr (std::is_same_v<R, ShetRecord>) return &ShetTable;
        else return &SpisokTable;
      }(),
      seed);
  return r;
}

class RoundTrip : public ExchangeTest {
 protected:
  // The sender's document: a head and accountant, the storekeeper slot on
  // the settings' "no person"; an activity kind; an own enterprise with a
  // kind and both persons; a counterparty without kind or head; lines with
  // a fully classified goods item, with an item of no directory entry,
  // with no item, and with an item that no longer exists.
  struct Sent {
    Long document = 0;
    ShetRecord doc;
    LizaRecord head, accountant;
    VidRecord activity;
    CVidRecord kind;
    ClientsRecord ownFirm, counterparty;
    MadeRecord maker;
    TVidRecord goodsKind;
    ScladRecord attribute;
    EdinizaRecord unit;
    GarantRecord warranty;
    TovarRecord goods, bareGoods;
    std::vector<SpisokRecord> lines;
  };

  Sent makeSent() {
    Sent s;
    const Long noPerson = addPerson("Не печатать");
    useDatabase(sender, noPerson);
    s.head = filled<LizaRecord>(1);
    s.head.NUMBER = add(Liza(), s.head);
    s.accountant = filled<LizaRecord>(2);
    s.accountant.NUMBER = add(Liza(), s.accountant);
    s.activity = filled<VidRecord>(3);
    s.activity.NUMBER = add(Vid(), s.activity);
    s.activity = byNumber(Vid(), s.activity.NUMBER);
    s.kind = filled<CVidRecord>(4);
    s.kind.NUMBER = add(CVid(), s.kind);
    s.ownFirm = filled<ClientsRecord>(5);
    s.ownFirm.HOME = 1;
    s.ownFirm.CVID = s.kind.NUMBER;
    s.ownFirm.L0 = s.head.NUMBER;
    s.ownFirm.L1 = s.accountant.NUMBER;
    s.ownFirm.NOMER = add(Clients2(), s.ownFirm);
    s.counterparty = filled<ClientsRecord>(6);
    s.counterparty.HOME = 0;
    s.counterparty.CVID = 0;
    s.counterparty.L0 = noPerson;
    s.counterparty.L1 = s.accountant.NUMBER;
    s.counterparty.NOMER = add(Clients(), s.counterparty);
    s.maker = filled<MadeRecord>(7);
    s.maker.NUMBER = add(Made(), s.maker);
    s.goodsKind = filled<TVidRecord>(8);
    s.goodsKind.NUMBER = add(TVid(), s.goodsKind);
    s.attribute = filled<ScladRecord>(9);
    s.attribute.NUMBER = add(Sclad(), s.attribute);
    s.unit = filled<EdinizaRecord>(10);
    s.unit.NUMBER = add(Ediniza(), s.unit);
    s.warranty = filled<GarantRecord>(11);
    s.warranty.NUMBER = add(Garant(), s.warranty);
    s.goods = filled<TovarRecord>(12);
    s.goods.MADE = s.maker.NUMBER;
    s.goods.TVID = s.goodsKind.NUMBER;
    s.goods.SCLAD = s.attribute.NUMBER;
    s.goods.ED = s.unit.NUMBER;
    s.goods.GARANT = s.warranty.NUMBER;
    s.goods.NUMBER = add(Tovar(), s.goods);
    s.bareGoods = filled<TovarRecord>(13);
    s.bareGoods.MADE = s.bareGoods.TVID = s.bareGoods.SCLAD = s.bareGoods.ED = 0;
    s.bareGoods.GARANT = 0;
    s.bareGoods.NUMBER = add(Tovar(), s.bareGoods);

    s.doc = filled<ShetRecord>(14);
    s.doc.ACTIONX = 1;
    s.doc.DATEX = Date::fromYmd(2007, 11, 5);
    s.doc.NOMER = 17;
    s.doc.VID = s.activity.NUMBER;
    s.doc.PAY = s.ownFirm.NOMER;
    s.doc.POTREB = s.counterparty.NOMER;
    s.doc.L0 = s.head.NUMBER;
    s.doc.L1 = s.accountant.NUMBER;
    s.doc.L3 = noPerson;
    s.document = addDocument(s.doc);

    const Long items[] = {s.goods.NUMBER, s.bareGoods.NUMBER, 0, 9999};
    for (int i = 0; i < 4; ++i) {
      SpisokRecord l = filled<SpisokRecord>(20 + i);
      l.TOVAR = items[i];
      l.CALC = Byte(1 + i);  // every calculation method
      l.KOLVO = Decimal::fromUnits(3000 + i * 125, 3);
      l.PRICE = Decimal::fromUnits(3333 + i, 2);
      l.NDS = i == 2 ? Decimal(10) : Decimal(18);
      l.NPP = 10 * (i + 1);  // numbers with gaps stay as they are
      // Sums typed by hand (method 1) that fit the document's totals.
      l.PR_WO = l.SUMMA = l.SUMMA_WO = l.SUMMASNDS = l.VSEGONDS = Decimal::fromUnits(10050 + i, 2);
      l.SUM_NDS = Decimal::fromUnits(1530 + i, 2);
      addLine(s.document, l);
    }
    finish(s.document);
    s.doc = byNumber(Shet(), s.document);
    s.lines = linesOf(s.document);
    return s;
  }
};

TEST_F(RoundTrip, EveryFieldThatTravelsArrivesAndTheReceiverNumbersItsOwnEntries) {
  Sent s = makeSent();
  write(s.document);

  // The receiver has entries of its own first, so that no number matches.
  useDatabase(receiver);
  for (int i = 0; i < 3; ++i) {
    addPerson("Свой " + std::to_string(i));
    add(Clients(), client("Свой контрагент " + std::to_string(i), "1"));
    add(Made(), filled<MadeRecord>(50 + i));
  }
  const Long receiverNoPerson = addPerson("Нет");
  useDatabase(receiver, receiverNoPerson);
  Long number = load();
  ASSERT_NE(number, 0);

  ShetRecord doc = byNumber(Shet(), number);
  ExpectSameFields(
      s.doc, doc, ShetTable,
      {"NUMBER", "PAY", "POTREB", "VID", "L0",  "L1",  "L3",  "SPISANO", "SOPLATA", "ZD1", "ZD2", "ZR1",
       "ZR2",    "ZB1", "ZB2",    "ZB3", "ZB4", "ZB5", "ZL1", "ZL2",     "ZL3",     "ZL4", "ZL5", "CH_KOGO"});
  ExpectEmpty(doc, ShetTable,
              {"SPISANO", "SOPLATA", "ZD1", "ZD2", "ZR1", "ZR2", "ZB1", "ZB2", "ZB3", "ZB4", "ZB5", "ZL1",
               "ZL2", "ZL3", "ZL4", "ZL5"});
  EXPECT_EQ(doc.CH_KOGO.str(), std::string(utf8Left(s.doc.CH_KOGO.str(), 40)));
  EXPECT_EQ(doc.L3, receiverNoPerson) << "the sender's \"no person\" is the receiver's";

  ExpectSameFields(s.head, byNumber(Liza(), doc.L0), LizaTable, {"NUMBER"});
  ExpectSameFields(s.accountant, byNumber(Liza(), doc.L1), LizaTable, {"NUMBER"});
  ExpectSameFields(s.activity, byNumber(Vid(), doc.VID), VidTable, {"NUMBER", "PRIORITET"});

  ClientsRecord own = byNumber(Clients(), doc.PAY);
  ExpectSameFields(s.ownFirm, own, ClientsTable, {"NOMER", "CVID", "L0", "L1"});
  ExpectSameFields(s.kind, byNumber(CVid(), own.CVID), CVidTable,
                   {"NUMBER", "PRIORITET", "ZL1", "ZL2", "ZB1", "ZB2"});
  EXPECT_EQ(own.L0, doc.L0) << "one person of one name";
  EXPECT_EQ(own.L1, doc.L1);

  ClientsRecord counterparty = byNumber(Clients(), doc.POTREB);
  ExpectSameFields(s.counterparty, counterparty, ClientsTable, {"NOMER", "CVID", "L0", "L1"});
  EXPECT_EQ(counterparty.CVID, 0) << "no kind, and no kind without a name made for it";
  EXPECT_EQ(counterparty.L0, receiverNoPerson);
  EXPECT_EQ(counterparty.L1, doc.L1);

  std::vector<SpisokRecord> lines = linesOf(number);
  ASSERT_EQ(lines.size(), s.lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameFields(s.lines[i], lines[i], SpisokTable,
                     {"NUMBER", "TOVAR", "ACTIONX", "D_MOVE", "STAVKAAKZ", "SUMMAAKZ"});
    ExpectEmpty(lines[i], SpisokTable, {"ACTIONX", "D_MOVE", "STAVKAAKZ", "SUMMAAKZ"});
  }
  EXPECT_EQ(lines[2].TOVAR, 0);
  EXPECT_EQ(lines[3].TOVAR, 0) << "an item the sender no longer has travels as none";

  TovarRecord goods = byNumber(Tovar(), lines[0].TOVAR);
  ExpectSameFields(s.goods, goods, TovarTable,
                   {"NUMBER", "ED", "SCLAD", "TVID", "MADE", "GARANT", "KOLVO", "REZERV", "BRUTTO", "NETTO"});
  ExpectEmpty(goods, TovarTable, {"KOLVO", "REZERV", "BRUTTO", "NETTO"});
  EXPECT_EQ(byNumber(Made(), goods.MADE).NAME, s.maker.NAME);
  EXPECT_EQ(byNumber(TVid(), goods.TVID).NAME, s.goodsKind.NAME);
  EXPECT_EQ(byNumber(Sclad(), goods.SCLAD).NAME, s.attribute.NAME);
  EdinizaRecord unit = byNumber(Ediniza(), goods.ED);
  EXPECT_EQ(unit.FULLNAME, s.unit.FULLNAME);
  EXPECT_EQ(unit.NAME, s.unit.NAME);
  GarantRecord warranty = byNumber(Garant(), goods.GARANT);
  ExpectSameFields(s.warranty, warranty, GarantTable, {"NUMBER", "PRIORITET", "ZL1", "ZL2", "ZB1", "ZB2"});

  TovarRecord bare = byNumber(Tovar(), lines[1].TOVAR);
  ExpectSameFields(s.bareGoods, bare, TovarTable,
                   {"NUMBER", "ED", "GARANT", "KOLVO", "REZERV", "BRUTTO", "NETTO"});
  EXPECT_EQ(bare.MADE, 0);
  EXPECT_EQ(bare.TVID, 0);
  EXPECT_EQ(bare.SCLAD, 0);
  // A unit and a warranty are looked for even without names: the item gets
  // a blank one, as its lines print.
  EXPECT_TRUE(byNumber(Ediniza(), bare.ED).FULLNAME.isBlank());
  EXPECT_TRUE(byNumber(Garant(), bare.GARANT).NAME.isBlank());
  EXPECT_TRUE(messages().empty()) << messages().front();
  // Everything the path added is still there when the program starts again.
  EXPECT_EQ(LostAtNextStart(receiver), "");
}

TEST_F(RoundTrip, LoadingTwiceMakesTwoDocumentsOverTheSameEntries) {
  Sent s = makeSent();
  write(s.document);
  useDatabase(receiver);
  Long first = load();
  std::string entries = [&] {
    std::string e;
    for (auto n : {all(Liza()).size(), all(Clients()).size(), all(CVid()).size(), all(Vid()).size(),
                   all(Tovar()).size(), all(Made()).size(), all(TVid()).size(), all(Sclad()).size(),
                   all(Ediniza()).size(), all(Garant()).size()})
      e += std::to_string(n) + " ";
    return e;
  }();
  Long second = load();
  ASSERT_NE(first, second);
  std::string again;
  for (auto n : {all(Liza()).size(), all(Clients()).size(), all(CVid()).size(), all(Vid()).size(),
                 all(Tovar()).size(), all(Made()).size(), all(TVid()).size(), all(Sclad()).size(),
                 all(Ediniza()).size(), all(Garant()).size()})
    again += std::to_string(n) + " ";
  EXPECT_EQ(again, entries);
  ShetRecord a = byNumber(Shet(), first), b = byNumber(Shet(), second);
  EXPECT_EQ(a.PAY, b.PAY);
  EXPECT_EQ(a.POTREB, b.POTREB);
  EXPECT_EQ(a.VID, b.VID);
  EXPECT_EQ(a.L0, b.L0);
  std::vector<SpisokRecord> la = linesOf(first), lb = linesOf(second);
  ASSERT_EQ(la.size(), lb.size());
  for (size_t i = 0; i < la.size(); ++i) EXPECT_EQ(la[i].TOVAR, lb[i].TOVAR);
}

// The direction and the number, as the loading window's options set them.
struct Options {
  const char* name;
  Byte sent;  // 1 issue, 2 receipt
  bool changeSign, keepNumber;
  Byte arrived;
  bool sendersNumber;
  friend std::ostream& operator<<(std::ostream& os, const Options& o) { return os << o.name; }
};

class SignAndNumber : public ExchangeTest, public ::testing::WithParamInterface<Options> {};

TEST_P(SignAndNumber, TheDirectionTurnsWhenAskedAndTheNumberIsKeptWhenAsked) {
  const Options& o = GetParam();
  ShetRecord sent;
  sent.ACTIONX = o.sent;
  Long document = addDocument(sent);
  Shet().rec.NOMER = 40;
  ASSERT_EQ(Shet().tryUpdate(), Status::Ok);
  write(document);
  useDatabase(receiver);
  // The receiver's documents of that year: numbers 1 … 3 and one with 40.
  for (Byte direction : {Byte(1), Byte(2)})
    for (int i = 0; i < 3; ++i) {
      ShetRecord d;
      d.ACTIONX = direction;
      addDocument(d);
    }
  ShetRecord taken;
  taken.ACTIONX = o.arrived;
  taken.NOMER = 40;
  Long takenNumber = addDocument(taken);
  Shet().rec.NOMER = 40;
  ASSERT_EQ(Shet().tryUpdate(), Status::Ok);
  ASSERT_EQ(byNumber(Shet(), takenNumber).NOMER, 40);

  ShetRecord loaded = byNumber(Shet(), load({.changeSign = o.changeSign, .keepNumber = o.keepNumber}));
  EXPECT_EQ(loaded.ACTIONX, o.arrived);
  EXPECT_EQ(loaded.NOMER, o.sendersNumber ? 40 : 41)
      << "kept even where the number is in use; else the next one of its year and direction";
  EXPECT_EQ(loaded.YEAR, 2007);
  EXPECT_EQ(loaded.SPISANO, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignAndNumber,
                         ::testing::Values(Options{"IssueStaysIssue", 1, false, true, 1, true},
                                           Options{"IssueBecomesReceipt", 1, true, true, 2, true},
                                           Options{"ReceiptBecomesIssue", 2, true, false, 1, false},
                                           Options{"NextNumber", 2, false, false, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoundTrip, ADocumentWithoutLinesLoadsWithTotalsZero) {
  ShetRecord d;
  d.S1 = 500;  // stale totals in the sender's record
  d.CALCREC = 3;
  Long document = addDocument(d);
  write(document);
  useDatabase(receiver);
  ShetRecord loaded = byNumber(Shet(), load());
  EXPECT_TRUE(Decimal(loaded.S1).isZero());
  EXPECT_EQ(loaded.CALCREC, 0);
  EXPECT_EQ(loaded.PAY, 0);
  EXPECT_EQ(loaded.POTREB, 0);
  EXPECT_EQ(loaded.VID, 0);
}

TEST_F(RoundTrip, TotalsComeFromTheLinesNotFromTheFile) {
  Long document = addDocument({});
  SpisokRecord l;
  l.KOLVO = 3;
  l.PRICE = Decimal::fromUnits(2825, 2);
  l.NDS = 18;
  l.CALC = 2;
  addLine(document, l);
  finish(document);
  // The sender's stored totals are wrong; the loaded document's are not.
  Shet().rec.S1 = 1;
  Shet().rec.CALCREC = 7;
  ASSERT_EQ(Shet().tryUpdate(), Status::Ok);
  write(document);
  useDatabase(receiver);
  ShetRecord loaded = byNumber(Shet(), load());
  EXPECT_EQ(Decimal(loaded.S1).toString(), "100.01");
  EXPECT_EQ(Decimal(loaded.S2).toString(), "84.75");
  EXPECT_EQ(Decimal(loaded.S3).toString(), "15.26");
  EXPECT_EQ(loaded.CALCREC, 1);
}

}  // namespace
