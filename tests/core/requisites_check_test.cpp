/*
 * Checks a counterparty's bank and tax requisites and expects the text of the first fault found,
 * or an empty string when there is none. Tests start from a sound record, change a few fields and
 * pass it to FindRequisitesFault with a separator style and a callback that answers for the bank
 * directory. The checks go from the form of the accounts and BIK to the bank's standing, the
 * control keys, the taxpayer number and the registration code. A record with two faults therefore
 * shows which check comes first.
 */
#include "core/requisites_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

// Sound requisites of a counterparty at an ordinary bank (BIK 044525225),
// and of one at a settlement centre of the Bank of Russia (BIK …002), which
// has no correspondent account.
ClientsRecord soundParty() {
  // The fault tables rely on every field here being right, so that a case's own change decides the
  // message. The settlement account is keyed by the BIK's last three digits, the correspondent
  // account by "0" and the BIK's fifth and sixth; with weights 7, 1, 3 repeating, "225" and "025"
  // before the accounts give 120 and 110, both ending in 0. Changing one digit here means working
  // these sums out again.
  ClientsRecord p;
  p.BIK1 = "044525225";
  p.COUNT1 = "40702810200000000001";
  p.COUNT2 = "30101810400000000225";
  p.INN = "7707083893";
  p.KPP = "770701001";
  return p;
}

ClientsRecord settlementCentreParty() {
  ClientsRecord p = soundParty();
  p.BIK1 = "044501002";
  // At a centre the settlement account is keyed by "0" and the BIK's fifth and sixth digits, so
  // "001" goes before this number and the weighted sum is 120. The ordinary bank's account would
  // give 92 here and fail.
  p.COUNT1 = "40101810600000010041";
  p.COUNT2 = "";
  return p;
}

// Ignores the BIK it is given, for tests where the directory's answer is not the point.
BankStanding knownBank(std::string_view) { return BankStanding::Known; }

// The name labels the case in failures, and spoil edits a fresh sound record in place. Rows that
// leave bank out get Known, so only the directory cases need to set it.
struct FaultCase {
  const char* name;
  std::function<void(ClientsRecord&)> spoil;
  const char* fault;  // with a blank between the parts of a two-part message
  BankStanding bank = BankStanding::Known;
};
std::ostream& operator<<(std::ostream& os, const FaultCase& c) { return os << c.name; }

class RequisitesFault : public testing::TestWithParam<FaultCase> {};

TEST_P(RequisitesFault, IsToldAlone) {
  const FaultCase& c = GetParam();
  ClientsRecord party = soundParty();
  c.spoil(party);
  // The expected text is matched byte for byte, so a Latin "c" and the Cyrillic letter that looks
  // like it count as different. The callback gives the case's standing whatever BIK is asked
  // about.
  EXPECT_EQ(FindRequisitesFault(party, FaultSeparator::Blank, [&](std::string_view) { return c.bank; }),
            c.fault);
}

// One fault each, in the order the checks run.
INSTANTIATE_TEST_SUITE_P(
    Form, RequisitesFault,
    testing::Values(
        FaultCase{"SettlementAccountLetters", [](auto& p) { p.COUNT1 = "4070281020000000000A"; },
                  "р/c должен состоять из цифр"},
        FaultCase{"CorrespondentAccountLetters", [](auto& p) { p.COUNT2 = "30101810-00000000225"; },
                  "к/c должен состоять из цифр"},
        FaultCase{"SettlementAccountShort", [](auto& p) { p.COUNT1 = "4070281020000000001"; },
                  "р/с должен быть 20-значным"},
        // An account is checked whole: its first 20 digits being sound does not help.
        FaultCase{"SettlementAccountOf24Digits", [](auto& p) { p.COUNT1 = "407028102000000000011234"; },
                  "р/с должен быть 20-значным"},
        FaultCase{"CorrespondentAccountOf24Digits", [](auto& p) { p.COUNT2 = "301018104000000002251234"; },
                  "к/с должен быть 20-значным"},
        FaultCase{"BikLetters", [](auto& p) { p.BIK1 = "04452522Б"; }, "БИК должен состоять из цифр"},
        FaultCase{"BikShort", [](auto& p) { p.BIK1 = "04452522"; }, "БИК должен быть 9-значным"},
        FaultCase{"CorrespondentWithoutSettlement", [](auto& p) { p.COUNT1 = ""; }, "Есть к/c - нет р/c"},
        FaultCase{"AccountsWithoutBik", [](auto& p) { p.BIK1 = ""; }, "Есть счета (р/c или к/c) - нет БИК"},
        FaultCase{"BikWithoutAccounts",
                  [](auto& p) {
                    // Both accounts have to go: with only the settlement account cleared, the
                    // leftover correspondent account brings the message of
                    // CorrespondentWithoutSettlement instead.
                    p.COUNT1 = "";
                    p.COUNT2 = "";
                  },
                  "Есть БИК - нет р/c счета"},
        FaultCase{"SettlementCentreWithCorrespondent",
                  [](auto& p) {
                    // The correspondent account left from the sound record would fail its key here
                    // as well, since "001" before it sums to 96. Expecting this message fixes that
                    // its mere presence is told before its key.
                    p.BIK1 = "044501002";
                    p.COUNT1 = "40101810600000010041";
                  },
                  "Для РКЦ указан корр. счет"},
        FaultCase{"OrdinaryBankWithoutCorrespondent", [](auto& p) { p.COUNT2 = ""; },
                  "Есть БИК - нет к/c счета"}));

// The record stays sound in these rows and only the callback's answer differs. NoDirectory is not
// a fault: with nothing to look the bank up in, the requisites still pass.
INSTANTIATE_TEST_SUITE_P(
    BankDirectory, RequisitesFault,
    testing::Values(FaultCase{"UnknownBank", [](auto&) {}, "Неизвестный банк (см. справочник БИК)",
                              BankStanding::Unknown},
                    FaultCase{"RevokedLicence", [](auto&) {},
                              "У банка отозвана лицензия ! (см. справочник БИК)", BankStanding::Revoked},
                    FaultCase{"EmptyDirectory", [](auto&) {}, "", BankStanding::NoDirectory}));

// Raising the ninth digit by one adds 3 to the sum, so the settlement account gives 123 and the
// correspondent account 113. In the last row "226" also makes 123, while the correspondent account
// still passes because the BIK's fifth and sixth digits have not changed.
INSTANTIATE_TEST_SUITE_P(
    ControlKeys, RequisitesFault,
    testing::Values(FaultCase{"SettlementAccountKey", [](auto& p) { p.COUNT1 = "40702810300000000001"; },
                              "Ошибка контрольной суммы в расчетном счете"},
                    FaultCase{"CorrespondentAccountKey", [](auto& p) { p.COUNT2 = "30101810500000000225"; },
                              "Ошибка контрольной суммы в корреспонденском счете"},
                    FaultCase{"BothKeysTellTheCorrespondent",
                              [](auto& p) {
                                // With both keys wrong, the correspondent account is the one
                                // reported, so its key is compared first.
                                p.COUNT1 = "40702810300000000001";
                                p.COUNT2 = "30101810500000000225";
                              },
                              "Ошибка контрольной суммы в корреспонденском счете"},
                    // The same account is sound at one bank and wrong at another.
                    FaultCase{"AccountOfAnotherBank", [](auto& p) { p.BIK1 = "044525226"; },
                              "Ошибка контрольной суммы в расчетном счете"}));

// Length is judged before digits: "G7707083893" has 11 characters and fails on length, while
// "77070838Z3" has 10 and fails on its letter. A leading F is set aside and the rest is held to
// the ordinary rules. Ten digits belong to an entity and twelve to an individual (FIZIK = 1), and
// that match is made before the check digits are computed.
INSTANTIATE_TEST_SUITE_P(
    TaxpayerNumber, RequisitesFault,
    testing::Values(
        FaultCase{"InnOf9", [](auto& p) { p.INN = "770708389"; }, "Ошибка в длине ИНН"},
        FaultCase{"InnOf14", [](auto& p) { p.INN = "77070838931234"; }, "Ошибка в длине ИНН"},
        FaultCase{"ForeignInnWithoutF", [](auto& p) { p.INN = "G7707083893"; }, "Ошибка в длине ИНН"},
        FaultCase{"InnLetters", [](auto& p) { p.INN = "77070838Z3"; }, "ИНН должен быть цифровым"},
        FaultCase{"ForeignInnLetters", [](auto& p) { p.INN = "F77070838Z3"; }, "ИНН должен быть цифровым"},
        FaultCase{"IndividualWithTenDigits", [](auto& p) { p.FIZIK = 1; },
                  "ИНН не соответствует физическому лицу"},
        FaultCase{"IndividualWithForeignTen",
                  [](auto& p) {
                    p.FIZIK = 1;
                    p.INN = "F7707083893";
                  },
                  "ИНН не соответствует физическому лицу"},
        FaultCase{"EntityWithTwelveDigits", [](auto& p) { p.INN = "500123456750"; },
                  "ИНН не соответствует юридическому лицу"},
        FaultCase{"EntityCheckDigit", [](auto& p) { p.INN = "7707083894"; },
                  "Ошибка в 10-ом разряде ИНН организации"},
        FaultCase{"ForeignEntityCheckDigit", [](auto& p) { p.INN = "F7707083894"; },
                  "Ошибка в 10-ом разряде ИНН организации"},
        FaultCase{"IndividualEleventhDigit",
                  [](auto& p) {
                    p.FIZIK = 1;
                    // The eleventh digit should be 5, as the first ten give 214 and 214 mod 11 =
                    // 5. The 6 here also upsets the twelfth digit's sum, so the case shows that
                    // the eleventh is reported first.
                    p.INN = "500123456760";
                  },
                  "Ошибка в 11-ом разряде ИНН физического лица"},
        FaultCase{"IndividualTwelfthDigit",
                  [](auto& p) {
                    p.FIZIK = 1;
                    p.INN = "500123456751";
                  },
                  "Ошибка в 12-ом разряде ИНН физического лица"},
        FaultCase{"ForeignIndividualTwelfthDigit",
                  [](auto& p) {
                    p.FIZIK = 1;
                    p.INN = "F500123456751";
                  },
                  "Ошибка в 12-ом разряде ИНН физического лица"}));

// A registration code that is filled in needs nine characters; SoundRequisites covers the accepted
// exceptions, "0" and blank.
INSTANTIATE_TEST_SUITE_P(
    RegistrationCode, RequisitesFault,
    testing::Values(FaultCase{"KppOf8", [](auto& p) { p.KPP = "77070100"; }, "Ошибка в длине КПП"},
                    FaultCase{"KppOf10", [](auto& p) { p.KPP = "7707010011"; }, "Ошибка в длине КПП"}));

// Requisites that pass every check.
struct SoundCase {
  const char* name;
  std::function<void(ClientsRecord&)> change;
};
std::ostream& operator<<(std::ostream& os, const SoundCase& c) { return os << c.name; }

class SoundRequisites : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundRequisites, PassEveryCheck) {
  ClientsRecord party = soundParty();
  GetParam().change(party);
  // LineBreak makes no difference for a sound record, as there is no message to split.
  EXPECT_EQ(FindRequisitesFault(party, FaultSeparator::LineBreak, knownBank), "");
}

INSTANTIATE_TEST_SUITE_P(Parties, SoundRequisites,
                         testing::Values(SoundCase{"OrdinaryBank", [](auto&) {}},
                                         SoundCase{"AllBlank", [](auto& p) { p = ClientsRecord{}; }},
                                         SoundCase{"SettlementCentre",
                                                   [](auto& p) { p = settlementCentreParty(); }},
                                         SoundCase{"ForeignEntity", [](auto& p) { p.INN = "F7707083893"; }},
                                         SoundCase{"Individual",
                                                   [](auto& p) {
                                                     p.FIZIK = 1;
                                                     // The twelfth digit covers a special case: the first
                                                     // eleven give 219, and 219 mod 11 = 10, which is
                                                     // written as 0.
                                                     p.INN = "500123456750";
                                                     p.KPP = "";
                                                   }},
                                         SoundCase{"ForeignIndividual",
                                                   [](auto& p) {
                                                     p.FIZIK = 1;
                                                     // The KPP of the sound record is kept here, so an
                                                     // individual may have one or, as in the case above,
                                                     // leave it blank.
                                                     p.INN = "F500123456750";
                                                   }},
                                         SoundCase{"KppZero", [](auto& p) { p.KPP = "0"; }},
                                         SoundCase{"NoTaxCodes",
                                                   [](auto& p) {
                                                     p.INN = "";
                                                     p.KPP = "";
                                                   }},
                                         // The samples a new database carries.
                                         SoundCase{"SampleEnterprise",
                                                   [](auto& p) {
                                                     // The check digit holds: the first nine digits give
                                                     // 184, and 184 mod 11 = 8, the tenth digit.
                                                     p.INN = "9905123478";
                                                     p.KPP = "990501001";
                                                   }},
                                         SoundCase{"SampleClient",
                                                   [](auto& p) {
                                                     p.INN = "9908315509";
                                                     p.KPP = "0";
                                                   }},
                                         SoundCase{"SampleSupplier", [](auto& p) { p.INN = "9907440264"; }}));

// Only the joint between the two parts changes: "\r\n" stands where the Blank style puts a space,
// and the hyphen opens the second line.
TEST(RequisitesFaultText, TwoPartMessageBreaksTheLineWhenAsked) {
  ClientsRecord party = soundParty();
  party.BIK1 = "";
  EXPECT_EQ(FindRequisitesFault(party, FaultSeparator::LineBreak, knownBank),
            "Есть счета (р/c или к/c)\r\n- нет БИК");
}

TEST(RequisitesFaultText, FirstFaultWins) {
  ClientsRecord party = soundParty();
  // Each of the three values is wrong on its own, so the result depends purely on the order of the
  // checks.
  party.COUNT1 = "4070281020000000000A";  // form
  party.INN = "123";                      // taxpayer number
  party.KPP = "1";                        // registration code
  EXPECT_EQ(FindRequisitesFault(party, FaultSeparator::Blank, knownBank), "р/c должен состоять из цифр");
}

TEST(RequisitesFaultText, BankDirectoryIsAskedOnlyWithAWellFormedBik) {
  int asked = 0;
  // Captures the counter by reference, so the calls are still counted in the test's own variable
  // if the callback is copied on the way.
  auto count = [&](std::string_view bik) {
    ++asked;
    EXPECT_EQ(bik, "044525225");
    return BankStanding::Known;
  };
  ClientsRecord party = soundParty();
  FindRequisitesFault(party, FaultSeparator::Blank, count);
  // Four digits fail the length check, and the blank record below has no BIK to look up, so
  // neither reaches the directory and the count stays at the one call made for the sound record.
  party.BIK1 = "0445";
  FindRequisitesFault(party, FaultSeparator::Blank, count);
  party = ClientsRecord{};
  FindRequisitesFault(party, FaultSeparator::Blank, count);
  EXPECT_EQ(asked, 1);
}

}  // namespace
