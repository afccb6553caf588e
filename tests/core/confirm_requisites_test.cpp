/*
 * Checks the control of bank requisites before a document is printed. CheckRequisites examines one
 * party and returns an error mark with a text; ConfirmRequisites goes through the own enterprise,
 * the counterparty and the budget code, asking about each fault whether to go on. The parties are
 * read from the record buffers, Clients2 for the enterprise and Clients for the counterparty, so a
 * test sets a fault by changing a buffer before the call. The last tests cover other functions
 * that read such buffers: the requisites lines and the amount in words.
 */
#include "core/confirm_requisites.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/amount_in_words.h"
#include "core/requisites_check.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "tests/core/tables_fixture.h"

namespace {

// Requisites at an ordinary bank that pass every check.
void fillSound(ClientsRecord& p, const char* name) {
  // Resets the whole record first, so that fields not set below are empty whatever the buffer
  // held.
  p = ClientsRecord{};
  p.NOMER = 1;
  p.PAY = name;
  p.BIK1 = "044525225";
  p.COUNT1 = "40702810200000000001";
  p.COUNT2 = "30101810400000000225";
  p.INN = "7707083893";
  p.KPP = "770701001";
}

class ThreadRequisites : public TablesTest {
 protected:
  // Both parties are only placed in the buffers, never inserted. Each test starts with sound ones
  // and spoils just the field it is about.
  void SetUp() override {
    TablesTest::SetUp();
    fillSound(Clients2().rec, "ООО \"Свои\"");
    fillSound(Clients().rec, "ООО \"Покупатель\"");
  }

  // The first bank added also turns the lookup on: while the directory is empty, no BIK is
  // reported as unknown.
  void addBank(const char* bik, Byte pzn) {
    auto& banks = BIKCode();
    banks.clear();
    banks.rec.NEWNUM = bik;
    banks.rec.PZN = pzn;
    ASSERT_EQ(banks.insert(), Status::Ok);
  }
  void addBudgetCode(const char* code) {
    auto& codes = CodKBK();
    codes.clear();
    codes.rec.NUMBER = code;
    ASSERT_EQ(codes.insert(), Status::Ok);
  }

  struct Checked {
    Byte error;
    std::string text;
  };
  Checked check(Byte separatorStyle, Byte kind, size_t length = 100) {
    // 7 and "leftover" are results no test expects, so a call that failed to set either output
    // would be noticed.
    Checked c{7, "leftover"};
    CheckRequisites(c.error, c.text, length, separatorStyle, kind);
    return c;
  }

  // Builds the whole expected question from its three changing parts, with the bars kept just as
  // they reach the reporter.
  static std::string question(const char* heading, const char* name, const char* fault) {
    return std::string(heading) + name + "||" + " Обнаружена ошибка:| " + fault + "||" +
           " Продолжить подготовку документа к печати ?|";
  }
};

TEST_F(ThreadRequisites, SoundPartiesPassWithAnEmptyBankDirectory) {
  EXPECT_EQ(check(1, 1).error, 0);
  EXPECT_EQ(check(1, 2).text, "");
  Clients().rec.BIK1 = "999999999";  // unknown, but there is no directory to know it
  Clients().rec.COUNT1 = "";
  Clients().rec.COUNT2 = "";
  EXPECT_EQ(check(1, 2).text, "Есть БИК - нет р/c счета");
}

// Bank 044525226 is marked 100 and is told as revoked, while 0 passes. The separator style shows
// as well: 1 puts a line break between the two parts of a message, 0 a blank.
TEST_F(ThreadRequisites, BankDirectoryTellsUnknownAndRevokedBanks) {
  addBank("044525225", 0);
  addBank("044525226", 100);
  EXPECT_EQ(check(1, 2).error, 0);
  Clients().rec.BIK1 = "044525999";
  Checked unknown = check(1, 2);
  EXPECT_EQ(unknown.error, 1);
  EXPECT_EQ(unknown.text, "Неизвестный банк\r\n(см. справочник БИК)");
  Clients2().rec.BIK1 = "044525226";
  EXPECT_EQ(check(0, 1).text, "У банка отозвана лицензия ! (см. справочник БИК)");
  // The fetch leaves the directory's buffer holding the bank found.
  EXPECT_EQ(BIKCode().rec.PZN, 100);
}

// The KPP has eight digits where the sound one has nine. Kind 1 reads Clients2 and does not see
// it, kind 2 reads Clients and does; kind 3 reads neither, but still clears both outputs.
TEST_F(ThreadRequisites, KindChoosesTheBufferAndOtherKindsCheckNothing) {
  Clients().rec.KPP = "12345678";
  EXPECT_EQ(check(1, 1).error, 0);
  EXPECT_EQ(check(1, 2).text, "Ошибка в длине КПП");
  Checked none = check(1, 3);
  EXPECT_EQ(none.error, 0);
  EXPECT_EQ(none.text, "");
}

// The length counts characters: "Ошибка" is six letters but twelve bytes.
TEST_F(ThreadRequisites, TextIsCutToTheCallersLength) {
  Clients().rec.INN = "123";
  EXPECT_EQ(check(1, 2, 6).text, "Ошибка");
}

// A first argument of 0 turns the control off, and the result is 1, go on, although the INN is
// wrong.
TEST_F(ThreadRequisites, ConfirmWithoutTheCheckSwitchAsksNothing) {
  Clients2().rec.INN = "123";
  EXPECT_EQ(ConfirmRequisites(0, 1, 1, "18210102010011000110"), 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ThreadRequisites, ConfirmWithSoundRequisitesAsksNothing) {
  addBudgetCode("18210102010011000110");
  // The blanks around the code must be trimmed before the lookup, or the code in the directory
  // would not be found.
  EXPECT_EQ(ConfirmRequisites(1, 1, 1, "  18210102010011000110  "), 1);
  EXPECT_TRUE(messages().empty());
}

// Both parties are faulty, yet one question is asked: No ends the control at once with 0.
TEST_F(ThreadRequisites, NoToTheOwnEnterpriseStopsBeforeTheCounterparty) {
  Clients2().rec.INN = "123";
  Clients().rec.KPP = "1";
  answerQuestions(ErrorReporter::No);
  EXPECT_EQ(ConfirmRequisites(1, 1, 1, ""), 0);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(messages()[0], "Сообщение");
  EXPECT_EQ(texts()[0],
            question(" В банковских реквизитах предприятия:| ", "ООО \"Свои\"", "Ошибка в длине ИНН"));
}

// Yes to all three questions gives 1, and the texts must come in the order enterprise,
// counterparty, budget code.
TEST_F(ThreadRequisites, YesGoesOnToTheNextCheck) {
  Clients2().rec.BIK1 = "";  // a two-part message, joined by a blank here
  Clients().rec.KPP = "1";
  addBudgetCode("18210102010011000110");
  answerQuestions(ErrorReporter::Yes);
  EXPECT_EQ(ConfirmRequisites(1, 1, 1, "39210202010061000160"), 1);
  ASSERT_EQ(texts().size(), 3u);
  EXPECT_EQ(texts()[0], question(" В банковских реквизитах предприятия:| ", "ООО \"Свои\"",
                                 "Есть счета (р/c или к/c) - нет БИК"));
  EXPECT_EQ(texts()[1],
            question(" В банковских реквизитах контрагента:| ", "ООО \"Покупатель\"", "Ошибка в длине КПП"));
  EXPECT_EQ(texts()[2],
            " Указанный в документе код КБК: 39210202010061000160|"
            " ошибочен или отсутствует в справочнике кодов бюджета !||"
            " Продолжить подготовку документа к печати ?|");
}

// The second and third arguments are the numbers of the enterprise and the counterparty. Zero
// skips that party, even though its buffer holds a wrong INN.
TEST_F(ThreadRequisites, PartiesNumberedZeroAreNotChecked) {
  Clients2().rec.INN = "123";
  Clients().rec.INN = "123";
  EXPECT_EQ(ConfirmRequisites(1, 0, 0, ""), 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ThreadRequisites, BudgetCodeIsCheckedOnlyAgainstADirectory) {
  EXPECT_EQ(ConfirmRequisites(1, 1, 1, "39210202010061000160"), 1);
  EXPECT_TRUE(messages().empty());
  addBudgetCode("18210102010011000110");
  EXPECT_EQ(ConfirmRequisites(1, 1, 1, "   "), 1);
  EXPECT_TRUE(messages().empty());
  // Once the directory has a code, one it does not hold is asked about. No answer was set
  // beforehand, and the result 0 shows that such a question counts as refused.
  EXPECT_EQ(ConfirmRequisites(1, 1, 1, "39210202010061000160"), 0);
  EXPECT_EQ(messages().size(), 1u);
}

// The name is 70 two-byte letters, so a limit counted in bytes would show only 30 of them.
TEST_F(ThreadRequisites, OnlyTheFirstSixtyCharactersOfTheNameAreShown) {
  std::string sixty, rest;
  for (int i = 0; i < 70; ++i) (i < 60 ? sixty : rest) += "Я";
  Clients2().rec.PAY = sixty + rest;
  Clients2().rec.INN = "123";
  EXPECT_EQ(ConfirmRequisites(1, 1, 0, ""), 0);
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_EQ(texts()[0],
            question(" В банковских реквизитах предприятия:| ", sixty.c_str(), "Ошибка в длине ИНН"));
}

// The two buffers share the same INN, so the name alone tells which one a line was built from.
TEST_F(ThreadRequisites, LinesReadTheirOwnBuffers) {
  EXPECT_EQ(ClientRequisitesLine(2), "ИНН 7707083893 ООО \"Покупатель\"");
  EXPECT_EQ(Client2RequisitesLine(2), "ИНН 7707083893 ООО \"Свои\"");
}

// Called without options, AmountInWords takes its switches from the settings record. NOTZERROPRINT
// 1 leaves out zero kopecks, and ENDPOINT 1 drops the final point, while 2 keeps it just as 0
// does.
TEST_F(ThreadRequisites, AmountInWordsFollowsTheSettingsBuffer) {
  struct Case {
    Byte notZero, endPoint;
    const char* text;
  };
  for (const Case& c : {Case{0, 0, "Один рубль 00 копеек."}, Case{1, 0, "Один рубль."},
                        Case{1, 1, "Один рубль"}, Case{0, 2, "Один рубль 00 копеек."}}) {
    ::SetUp().rec.NOTZERROPRINT = c.notZero;
    ::SetUp().rec.ENDPOINT = c.endPoint;
    // Set anew for each case, since the call rounds the amount it is given.
    Decimal amount = 1;
    std::string out;
    AmountInWords(amount, out, 255);
    EXPECT_EQ(out, c.text) << int(c.notZero) << ' ' << int(c.endPoint);
  }
}

}  // namespace
