// The PD-4 receipt: the payee by the statement's direction, its INN with
// or without KPP, the amount split exactly into roubles and kopecks, and
// both halves of the form on the page.
#include <regex>
#include <string>

#include "core/tables.h"
#include "printing/pd4_receipt.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

constexpr const char* kJob = "Квитанция (форма № ПД-4)";

class Pd4Receipt : public PrintedFormTest {
 protected:
  void SetUp() override {
    PrintedFormTest::SetUp();
    own = addClient("ООО Своя фирма", [](ClientsRecord& c) {
      c.INN = "7707083893";  // no KPP
      c.COUNT1 = "40702810200000000001";
      c.COUNT2 = "30101810400000000225";
      c.BIK1 = "044525225";
      c.BANK = "ПАО Надежный банк";
    });
    counterparty = addClient("ЗАО Лютик", [](ClientsRecord& c) {
      c.INN = "7702000002";
      c.KPP = "770201001";
      c.COUNT1 = "40702810900000000002";
      c.COUNT2 = "30101810100000000777";
      c.BIK1 = "044525777";
      c.BANK = "АО Дальний банк";
    });
    addSetUp([&](SetUpRecord& s) { s.PAY = own; });
  }
  BankRecord statement(Byte direction, const char* amount) {
    BankRecord b{};
    b.ACTIONX = direction;
    b.PAY = own;
    b.POTREB = counterparty;
    b.S1 = *Decimal::parse(amount);
    b.DATEX = Date::fromYmd(2024, 3, 15);
    b.RS2 = "Петров П.П., г. Тверь";
    b.RS1 = "л/с 1234567";
    b.NP = "Оплата за обучение";
    return b;
  }
  Pd4Texts texts(const BankRecord& b) {
    Pd4Texts out;
    onThread([&] {
      TableOpen clients(Clients()), enterprises(Clients2());
      out = Pd4ReceiptTexts(b);
    });
    return out;
  }

  Long own = 0, counterparty = 0;
};

TEST_F(Pd4Receipt, ThePayeeByTheDirection) {
  struct Case {
    Byte direction;
    const char* payee;
    const char* numbers;
    const char* account;
    const char* bank;
    const char* requisites;
  };
  const Case cases[] = {
      {1, "ЗАО Лютик", "7702000002 / 770201001", "40702810900000000002", "АО Дальний банк",
       "к/c: 30101810100000000777  БИК: 044525777"},
      {2, "ООО Своя фирма", "7707083893", "40702810200000000001", "ПАО Надежный банк",
       "к/c: 30101810400000000225  БИК: 044525225"},
      {3, "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.direction));
    const Pd4Texts t = texts(statement(c.direction, "10.00"));
    EXPECT_EQ(t.payee, c.payee);
    EXPECT_EQ(t.payeeNumbers, c.numbers);
    EXPECT_EQ(t.account, c.account);
    EXPECT_EQ(t.bank, c.bank);
    EXPECT_EQ(t.bankRequisites, c.requisites);
  }
}

// The kopecks come from the amount itself: 0.29 × 100 in floating point
// is 28.999…, which a whole part would make 28.
TEST_F(Pd4Receipt, RoublesAndKopecksExactly) {
  struct Case {
    const char* amount;
    const char* roubles;
    int kopecks;
  };
  const Case cases[] = {
      {"1234.05", "1234", 5}, {"0.29", "0", 29}, {"1.13", "1", 13}, {"4.35", "4", 35},
      {"100.10", "100", 10},  {"7.00", "7", 0},  {"0.01", "0", 1},  {"9999999999999.99", "9999999999999", 99},
      {"-12.34", "-12", 34},
  };
  for (const Case& c : cases) {
    const Pd4Texts t = texts(statement(1, c.amount));
    EXPECT_EQ(t.roubles.toString(), c.roubles) << c.amount;
    EXPECT_EQ(int(t.kopecks), c.kopecks) << c.amount;
  }
}

TEST_F(Pd4Receipt, BothHalvesOnThePage) {
  const Long number = add<BankRecord>(Bank, [&](BankRecord& b) { b = statement(1, "1234.05"); }).NUMBER;
  const int shown = preview(Report_PD4, {.number = number}, kJob);
  EXPECT_EQ(pages(shown), "Лист 1 из 1");
  const std::string text = savedText(shown);
  expectIn(text, {"ИЗВЕЩЕНИЕ", "КВИТАНЦИЯ", "Кассир", "Форма № ПД-4", "(наименование получателя платежа)"});
  // Every value twice, once in each half.
  for (const char* value : {"ЗАО Лютик", "7702000002 / 770201001", "40702810900000000002", "АО Дальний банк",
                            "к/c: 30101810100000000777 БИК: 044525777", "Петров П.П., г. Тверь",
                            "л/с 1234567", "Оплата за обучение", "15.03.2024"}) {
    const size_t first = text.find(value);
    ASSERT_NE(first, std::string::npos) << value << "\n" << text;
    EXPECT_NE(text.find(value, first + 1), std::string::npos) << value;
  }
  const std::string amount = lineWith(text, "Сумма");
  EXPECT_TRUE(std::regex_search(amount, std::regex("Сумма +1234 +руб\\. +05 +коп\\."))) << amount;
}

TEST_F(Pd4Receipt, AMissingStatementPrintsNoPage) {
  start(Report_PD4, {.number = 999});
  EXPECT_EQ(notice(), " Форма «Квитанция (форма № ПД-4)» не печатается:\nвыписка из банка не найдена !");
  EXPECT_TRUE(endedWithoutPages());
}

using Pd4Pages = PrintedFormTest;

TEST_F(Pd4Pages, PagesPassThePageCheck) {
  const StressDocuments docs = addStressDocuments();
  EXPECT_TRUE(PassPageCheck(laidOut(Report_PD4, {.number = docs.statement})));
}

// The cutting line stands where the form puts it, a little below and to
// the right of the frame, in even dashes, however far a long payee's name
// on two or more lines has pushed the frame's foot down.
TEST_F(Pd4Pages, TheCuttingLineKeepsToTheFrameInEvenDashes) {
  const StressDocuments docs = addStressDocuments();
  const Long shortPayee = add<BankRecord>(Bank, [&](BankRecord& b) {
                            b.ACTIONX = 2;
                            b.PAY = docs.counterparty;  // the payee, by a name of one line
                            b.S1 = Decimal(100);
                          }).NUMBER;
  onThread([&] {
    auto& c = Clients();
    TableOpen open(c);
    c.clear();
    c.rec.NOMER = docs.counterparty;
    ASSERT_EQ(c.tryFetch(CLI::BY_NUMBER), Status::Ok);
    c.rec.PAY = "ЗАО Лютик";
    c.rec.BANK = "АО Дальний банк";
    ASSERT_EQ(c.tryUpdate(), Status::Ok);
  });
  for (Long statement : {shortPayee, docs.statement}) {
    const std::vector<report::Page> pages = laidOut(Report_PD4, {.number = statement});
    ASSERT_EQ(pages.size(), 1u) << statement;
    const report::Page& page = pages[0];
    // The frame: the rules at its left and right, from its top to its foot.
    constexpr report::Mil left = 250 + 365, cutX = 250 + 6563;
    report::Rect frame{};
    std::vector<report::Rect> down, across;
    for (const report::Item& it : page.items) {
      if (it.kind != report::ItemKind::Line) continue;
      if (it.box.x == left && it.box.width == 0 && it.box.height > frame.height) frame = it.box;
      if (it.box.x == cutX && it.box.width == 0) down.push_back(it.box);
    }
    ASSERT_GT(frame.height, 0);
    const report::Mil cutY = frame.bottom() + 260;
    for (const report::Item& it : page.items)
      if (it.kind == report::ItemKind::Line && it.box.height == 0 && it.box.y > frame.bottom())
        across.push_back(it.box);
    ASSERT_FALSE(down.empty());
    ASSERT_FALSE(across.empty());
    EXPECT_EQ(down.front().y, frame.y) << statement;
    EXPECT_EQ(down.back().bottom(), cutY) << statement;
    for (size_t i = 0; i < down.size(); ++i) {
      EXPECT_EQ(down[i].y, frame.y + report::Mil(i) * 200) << statement << " dash " << i;
      EXPECT_LE(down[i].height, 120) << statement << " dash " << i;
    }
    EXPECT_EQ(across.front().x, left) << statement;
    for (size_t i = 0; i < across.size(); ++i) {
      EXPECT_EQ(across[i].y, cutY) << statement << " dash " << i;
      EXPECT_EQ(across[i].x, left + report::Mil(i) * 200) << statement << " dash " << i;
      EXPECT_LE(across[i].width, 120) << statement << " dash " << i;
    }
  }
}

}  // namespace
