// How loading finds the receiver's entries for what the file names, and
// when it makes new ones: one case per rule, each with what the receiver
// holds before and what the loaded document must point at.
#include <functional>
#include <ostream>

#include "tests/documents/rules/exchange_fixture.h"

namespace {

using X = ExchangeTest;

// What a case sees after the load.
struct Loaded {
  ShetRecord doc;
  SpisokRecord line;
  TovarRecord goods;
  ClientsRecord counterparty;
};

struct MatchCase {
  const char* name;
  std::function<void()> prepare;  // the receiver's entries before the load
  std::function<void(const Loaded&)> check;
  friend std::ostream& operator<<(std::ostream& os, const MatchCase& c) { return os << c.name; }
};

// The first record of a table whose field `f` reads `text`.
template <class R>
int countNamed(Table<R>& table, int field, const std::string& text) {
  int n = 0;
  for (const R& r : X::all(table)) n += fieldText(&r, table.desc().fields[size_t(field)]) == text;
  return n;
}

template <class R>
Long numberNamed(Table<R>& table, int field, const std::string& text) {
  for (const R& r : X::all(table))
    if (fieldText(&r, table.desc().fields[size_t(field)]) == text)
      return Long(fieldDecimal(&r, table.desc().fields[0]).toInt());
  return 0;
}

Long addClient(const char* pay, const char* inn, const char* address = "") {
  ClientsRecord c = X::client(pay, inn);
  c.ADRESS = address;
  return X::add(Clients(), c);
}

Long addGoods(const char* articul, const char* name, int stock = 0) {
  TovarRecord t;
  t.ARTICUL = articul;
  t.NAME = name;
  t.KOLVO = stock;
  return X::add(Tovar(), t);
}

Long addUnit(const char* full, const char* shortName) {
  EdinizaRecord e;
  e.FULLNAME = full;
  e.NAME = shortName;
  return X::add(Ediniza(), e);
}

Long addWarranty(const char* name, Long days) {
  GarantRecord g;
  g.NAME = name;
  g.DAYS = days;
  return X::add(Garant(), g);
}

Long addActivity(const char* name, Date start, Date end) {
  VidRecord v;
  v.NAME = name;
  v.DATE_S = start;
  v.DATE_E = end;
  return X::add(Vid(), v);
}

const Date kOpened = Date::fromYmd(2005, 1, 1), kClosed = Date::fromYmd(2009, 12, 31);

// Numbers the receiver's entries got in `prepare`, for `check` to compare.
Long prepared = 0;

class Matching : public ExchangeTest, public ::testing::WithParamInterface<MatchCase> {
 protected:
  // The sender's document: own enterprise "ООО Ромашка" (INN 7701), the
  // counterparty "ЗАО Лютик" (INN 7702) of the kind "Оптовики" with head
  // "Петров", the document's head "Иванов" and no accountant, the activity
  // "Торговля", and one line of "Гвозди" (articul А-1) by "Завод", kind
  // "Метизы", attribute "Склад 1", unit "штука"/"шт", warranty "Год" of 365
  // days.
  void SetUp() override {
    ExchangeTest::SetUp();
    const Long noPerson = addPerson("Без подписи");
    useDatabase(sender, noPerson);
    ShetRecord d;
    d.L0 = addPerson("Иванов");
    d.L1 = noPerson;
    d.VID = addActivity("Торговля", kOpened, kClosed);
    d.PAY = add(Clients2(), client("ООО Ромашка", "7701"));
    CVidRecord kind;
    kind.NAME = "Оптовики";
    ClientsRecord c = client("ЗАО Лютик", "7702");
    c.CVID = add(CVid(), kind);
    c.L0 = addPerson("Петров");
    c.L1 = noPerson;
    c.ADRESS = "Адрес отправителя";
    d.POTREB = add(Clients(), c);
    TovarRecord t;
    t.ARTICUL = "А-1";
    t.NAME = "Гвозди";
    t.KOLVO = 100;
    MadeRecord maker;
    maker.NAME = "Завод";
    t.MADE = add(Made(), maker);
    TVidRecord goodsKind;
    goodsKind.NAME = "Метизы";
    t.TVID = add(TVid(), goodsKind);
    ScladRecord attribute;
    attribute.NAME = "Склад 1";
    t.SCLAD = add(Sclad(), attribute);
    t.ED = addUnit("штука", "шт");
    t.GARANT = addWarranty("Год", 365);
    Long document = addDocument(d);
    SpisokRecord l;
    l.TOVAR = add(Tovar(), t);
    l.KOLVO = 2;
    l.PRICE = 10;
    addLine(document, l);
    finish(document);
    write(document);

    const Long receiverNoPerson = 77;
    useDatabase(receiver, receiverNoPerson);
    prepared = 0;
  }
};

TEST_P(Matching, FindsOrMakesTheReceiversEntries) {
  const MatchCase& c = GetParam();
  c.prepare();
  Loaded loaded;
  loaded.doc = byNumber(Shet(), load());
  std::vector<SpisokRecord> lines = linesOf(loaded.doc.NUMBER);
  ASSERT_EQ(lines.size(), 1u);
  loaded.line = lines[0];
  loaded.goods = byNumber(Tovar(), loaded.line.TOVAR);
  loaded.counterparty = byNumber(Clients(), loaded.doc.POTREB);
  c.check(loaded);
  EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Matching,
    ::testing::Values(
        MatchCase{"CounterpartyOfTheSameNameAndInnIsReusedWithItsOwnData",
                  [] { prepared = addClient("ЗАО Лютик", "7702", "Свой адрес"); },
                  [](const Loaded& l) {
                    EXPECT_EQ(l.doc.POTREB, prepared);
                    EXPECT_EQ(l.counterparty.ADRESS, "Свой адрес");
                    EXPECT_EQ(countNamed(Clients(), CLI::PAY, "ЗАО Лютик"), 1);
                  }},
        MatchCase{"CounterpartyOfAnotherInnIsASecondEntryOfThatName",
                  [] { prepared = addClient("ЗАО Лютик", "9999"); },
                  [](const Loaded& l) {
                    EXPECT_NE(l.doc.POTREB, prepared);
                    EXPECT_EQ(l.counterparty.INN, "7702");
                    EXPECT_EQ(l.counterparty.ADRESS, "Адрес отправителя");
                    EXPECT_EQ(countNamed(Clients(), CLI::PAY, "ЗАО Лютик"), 2);
                  }},
        MatchCase{"OwnEnterpriseKeepsItsRole", [] { prepared = addClient("ООО Ромашка", "7701"); },
                  [](const Loaded& l) { EXPECT_EQ(l.doc.PAY, prepared); }},
        MatchCase{"NewCounterpartyTakesTheKindOfThatName",
                  [] {
                    CVidRecord k;
                    k.NAME = "Оптовики";
                    prepared = X::add(CVid(), k);
                  },
                  [](const Loaded& l) {
                    EXPECT_EQ(l.counterparty.CVID, prepared);
                    EXPECT_EQ(countNamed(CVid(), CVI::NAME, "Оптовики"), 1);
                  }},
        MatchCase{"NewCounterpartyMakesItsKindAndHead", [] {},
                  [](const Loaded& l) {
                    EXPECT_EQ(X::byNumber(CVid(), l.counterparty.CVID).NAME, "Оптовики");
                    EXPECT_EQ(X::byNumber(Liza(), l.counterparty.L0).NAME, "Петров");
                    EXPECT_EQ(l.counterparty.L1, 77) << "absent: the receiver's \"no person\"";
                  }},
        MatchCase{"PersonOfTheSameNameIsReused", [] { prepared = X::addPerson("Иванов"); },
                  [](const Loaded& l) {
                    EXPECT_EQ(l.doc.L0, prepared);
                    EXPECT_EQ(countNamed(Liza(), LIZ::NAME, "Иванов"), 1);
                  }},
        MatchCase{"AbsentPersonSlotIsTheSettingsNoPerson", [] {},
                  [](const Loaded& l) {
                    EXPECT_EQ(l.doc.L1, 77);
                    EXPECT_EQ(l.doc.L3, 77);
                    EXPECT_EQ(countNamed(Liza(), LIZ::NAME, ""), 0) << "no person without a name";
                  }},
        MatchCase{"ActivityKindOfTheSameNameAndDatesIsReused",
                  [] { prepared = addActivity("Торговля", kOpened, kClosed); },
                  [](const Loaded& l) { EXPECT_EQ(l.doc.VID, prepared); }},
        MatchCase{"ActivityKindOfOtherDatesIsAdded",
                  [] { prepared = addActivity("Торговля", kOpened, Date()); },
                  [](const Loaded& l) {
                    EXPECT_NE(l.doc.VID, prepared);
                    EXPECT_EQ(countNamed(Vid(), VID::NAME, "Торговля"), 2);
                  }},
        MatchCase{"GoodsItemOfTheSameArticulAndNameIsReusedWithItsStock",
                  [] { prepared = addGoods("А-1", "Гвозди", 5); },
                  [](const Loaded& l) {
                    EXPECT_EQ(l.line.TOVAR, prepared);
                    EXPECT_EQ(Decimal(l.goods.KOLVO), Decimal(5));
                  }},
        MatchCase{"GoodsItemOfAnotherArticulIsAddedWithoutStock",
                  [] { prepared = addGoods("А-2", "Гвозди", 5); },
                  [](const Loaded& l) {
                    EXPECT_NE(l.line.TOVAR, prepared);
                    EXPECT_TRUE(Decimal(l.goods.KOLVO).isZero()) << "the sender's stock stays there";
                    EXPECT_EQ(l.goods.ARTICUL, "А-1");
                  }},
        MatchCase{"MakerKindAndAttributeAreKnownByNameAlone",
                  [] {
                    MadeRecord m;
                    m.NAME = "Завод";
                    prepared = X::add(Made(), m);
                    TVidRecord k;
                    k.NAME = "Метизы";
                    X::add(TVid(), k);
                    ScladRecord a;
                    a.NAME = "Склад 1";
                    X::add(Sclad(), a);
                  },
                  [](const Loaded& l) {
                    EXPECT_EQ(l.goods.MADE, prepared);
                    EXPECT_EQ(l.goods.TVID, numberNamed(TVid(), TVI::NAME, "Метизы"));
                    EXPECT_EQ(l.goods.SCLAD, numberNamed(Sclad(), SCL::NAME, "Склад 1"));
                    EXPECT_EQ(X::all(Made()).size() + X::all(TVid()).size() + X::all(Sclad()).size(), 3u);
                  }},
        MatchCase{"UnitOfBothNamesIsReused",
                  [] {
                    addUnit("штука", "шт.");
                    prepared = addUnit("штука", "шт");
                  },
                  [](const Loaded& l) { EXPECT_EQ(l.goods.ED, prepared); }},
        MatchCase{"UnitOfAnotherShortNameIsAdded", [] { prepared = addUnit("штука", "шт."); },
                  [](const Loaded& l) {
                    EXPECT_NE(l.goods.ED, prepared);
                    EXPECT_EQ(countNamed(Ediniza(), EDI::FULLNAME, "штука"), 2);
                  }},
        MatchCase{"WarrantyOfTheSameNameAndDaysIsReused",
                  [] {
                    addWarranty("Год", 366);
                    prepared = addWarranty("Год", 365);
                  },
                  [](const Loaded& l) { EXPECT_EQ(l.goods.GARANT, prepared); }},
        MatchCase{"WarrantyOfOtherDaysIsAdded", [] { prepared = addWarranty("Год", 366); },
                  [](const Loaded& l) {
                    EXPECT_NE(l.goods.GARANT, prepared);
                    EXPECT_EQ(X::byNumber(Garant(), l.goods.GARANT).DAYS, 365);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
