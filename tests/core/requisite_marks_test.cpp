// The marks of wrong requisites in the counterparty list, case by case from
// the list's rules; the weighted sums in the comments are worked out by hand
// (weights 7, 1, 3 from the first of the 23 digits; a key is right when the
// sum ends in 0).
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "core/requisites_check.h"

namespace {

// A legal entity at an ordinary bank, every requisite sound:
//   "225" + 40702810200000000001 → 120; "025" + 30101810400000000225 → 110;
//   INN 7707083893: 2·7+4·7+10·0+3·7+5·0+9·8+4·3+6·8+8·9 = 267, 267 mod 11 = 3.
ClientsRecord sound() {
  ClientsRecord p;
  p.BIK1 = "044525225";
  p.COUNT1 = "40702810200000000001";
  p.COUNT2 = "30101810400000000225";
  p.INN = "7707083893";
  p.KPP = "770701001";
  return p;
}

struct Marked {
  bool inn = false, kpp = false, settlement = false, correspondent = false;
};

struct MarkCase {
  const char* name;
  std::function<void(ClientsRecord&)> change;
  Marked marked;
};
std::ostream& operator<<(std::ostream& os, const MarkCase& c) { return os << c.name; }

class RequisiteMarker : public testing::TestWithParam<MarkCase> {};

TEST_P(RequisiteMarker, MarksExactlyTheWrongColumns) {
  const MarkCase& c = GetParam();
  ClientsRecord party = sound();
  c.change(party);
  const RequisiteMarks m = MarkRequisites(party);
  EXPECT_EQ(m.inn, c.marked.inn) << "ИНН";
  EXPECT_EQ(m.kpp, c.marked.kpp) << "КПП";
  EXPECT_EQ(m.settlement, c.marked.settlement) << "Расчетный счет";
  EXPECT_EQ(m.correspondent, c.marked.correspondent) << "Корр. счет";
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, RequisiteMarker,
    testing::Values(
        MarkCase{"Sound", [](auto&) {}, {}}, MarkCase{"AllBlank", [](auto& p) { p = ClientsRecord{}; }, {}},
        MarkCase{"Settlement19", [](auto& p) { p.COUNT1 = "4070281020000000001"; }, {.settlement = true}},
        MarkCase{"Settlement21", [](auto& p) { p.COUNT1 = "407028102000000000011"; }, {.settlement = true}},
        MarkCase{
            "Correspondent19", [](auto& p) { p.COUNT2 = "3010181040000000022"; }, {.correspondent = true}},
        // The length is wrong whatever the BIK; a 20-digit account is not
        // checked without one, even with a wrong key (… → 121 with "225").
        MarkCase{"Settlement19WithoutBik",
                 [](auto& p) {
                   p.BIK1 = "";
                   p.COUNT1 = "4070281020000000001";
                 },
                 {.settlement = true}},
        MarkCase{"WrongKeyWithoutBik",
                 [](auto& p) {
                   p.BIK1 = "";
                   p.COUNT1 = "40702810200000000002";
                 },
                 {}},
        MarkCase{
            "SettlementKey121", [](auto& p) { p.COUNT1 = "40702810200000000002"; }, {.settlement = true}},
        MarkCase{"CorrespondentKey111",
                 [](auto& p) { p.COUNT2 = "30101810400000000226"; },
                 {.correspondent = true}},
        // A settlement centre's BIK (…000, …001, …002) keys the account with "0"
        // and its 5th and 6th digits: "001" + 40702810800000000001 → 110, while
        // "001" + 40702810700000000001 → 107 although "002" would give 100.
        MarkCase{"CentreEnding002",
                 [](auto& p) {
                   p.BIK1 = "044501002";
                   p.COUNT1 = "40702810800000000001";
                   p.COUNT2 = "";
                 },
                 {}},
        MarkCase{"CentreEnding000",
                 [](auto& p) {
                   p.BIK1 = "044501000";
                   p.COUNT1 = "40702810800000000001";
                   p.COUNT2 = "";
                 },
                 {}},
        MarkCase{"CentreNotByItsLastThree",
                 [](auto& p) {
                   p.BIK1 = "044501002";
                   p.COUNT1 = "40702810700000000001";
                   p.COUNT2 = "";
                 },
                 {.settlement = true}},
        // Any other ending is a credit organisation's, keyed by the last three:
        // "003" + 40702810600000000001 → 110, "003" + 40702810800000000001 → 116.
        MarkCase{"BankEnding003",
                 [](auto& p) {
                   p.BIK1 = "044501003";
                   p.COUNT1 = "40702810600000000001";
                   p.COUNT2 = "";
                 },
                 {}},
        MarkCase{"BankNotByFifthAndSixth",
                 [](auto& p) {
                   p.BIK1 = "044501003";
                   p.COUNT1 = "40702810800000000001";
                   p.COUNT2 = "";
                 },
                 {.settlement = true}},
        // The correspondent account is always keyed by "0" and the 5th and 6th
        // digits, whatever the ending: "001" + 30101810400000000225 → 96.
        MarkCase{"CorrespondentOfAnotherBank",
                 [](auto& p) {
                   p.BIK1 = "044501003";
                   p.COUNT1 = "40702810600000000001";
                 },
                 {.correspondent = true}},
        // A BIK too short to give its digits, or holding a letter, fails both keys.
        MarkCase{
            "ShortBik", [](auto& p) { p.BIK1 = "04452522"; }, {.settlement = true, .correspondent = true}},
        MarkCase{"BikWithALetter",
                 [](auto& p) { p.BIK1 = "04452522Б"; },
                 {.settlement = true, .correspondent = true}},
        MarkCase{
            "AccountWithALetter", [](auto& p) { p.COUNT1 = "4070281020000000000А"; }, {.settlement = true}},
        // Latin letters where, taken as digits ('E' − '0' = 21, 'H' − '0' =
        // 24), the weighted sum would still end in 0: "225" + …0E → 140,
        // "225" + H07… → 260. Not digits, so the key is wrong.
        MarkCase{"LatinLetterLastSummingRight",
                 [](auto& p) { p.COUNT1 = "4070281020000000000E"; },
                 {.settlement = true}},
        MarkCase{"LatinLetterFirstSummingRight",
                 [](auto& p) { p.COUNT1 = "H0702810200000000001"; },
                 {.settlement = true}},
        MarkCase{"AccountWithALetterWithoutBik",
                 [](auto& p) {
                   p.BIK1 = "";
                   p.COUNT1 = "4070281020000000000А";
                   p.COUNT2 = "";
                 },
                 {}}));

// A natural person's 12-digit INN 500601324765: digits 1-10 weighted 7, 2,
// 4, 10, 3, 5, 9, 4, 6, 8 → 204, 204 mod 11 = 6 (the 11th); digits 1-11
// weighted 3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8 → 159, 159 mod 11 = 5 (the 12th).
INSTANTIATE_TEST_SUITE_P(
    TaxpayerNumber, RequisiteMarker,
    testing::Values(MarkCase{"LegalTwelveDigits", [](auto& p) { p.INN = "500601324765"; }, {.inn = true}},
                    MarkCase{"NaturalTwelveDigits",
                             [](auto& p) {
                               p.INN = "500601324765";
                               p.FIZIK = 1;
                             },
                             {}},
                    MarkCase{"NaturalTenDigits", [](auto& p) { p.FIZIK = 1; }, {.inn = true}},
                    MarkCase{"NaturalEleventhWrong",
                             [](auto& p) {
                               p.INN = "500601324775";
                               p.FIZIK = 1;
                             },
                             {.inn = true}},
                    MarkCase{"NaturalTwelfthWrong",
                             [](auto& p) {
                               p.INN = "500601324766";
                               p.FIZIK = 1;
                             },
                             {.inn = true}},
                    MarkCase{"LegalTenthWrong", [](auto& p) { p.INN = "7707083894"; }, {.inn = true}},
                    MarkCase{"ForeignLegal", [](auto& p) { p.INN = "F7707083893"; }, {}},
                    MarkCase{"ForeignNatural",
                             [](auto& p) {
                               p.INN = "F500601324765";
                               p.FIZIK = 1;
                             },
                             {}},
                    MarkCase{"ForeignLegalTwelve", [](auto& p) { p.INN = "F500601324765"; }, {.inn = true}},
                    MarkCase{"OtherLetterThanF", [](auto& p) { p.INN = "G7707083893"; }, {.inn = true}},
                    MarkCase{"ElevenDigits", [](auto& p) { p.INN = "77070838931"; }, {.inn = true}},
                    MarkCase{"NineDigits", [](auto& p) { p.INN = "770708389"; }, {.inn = true}},
                    MarkCase{"LetterInside", [](auto& p) { p.INN = "77070838Б3"; }, {.inn = true}},
                    MarkCase{"LeadingBlanks", [](auto& p) { p.INN = "   7707083893"; }, {}},
                    MarkCase{"Blank", [](auto& p) { p.INN = ""; }, {}}));

INSTANTIATE_TEST_SUITE_P(
    RegistrationCode, RequisiteMarker,
    testing::Values(MarkCase{"Zero", [](auto& p) { p.KPP = "0"; }, {}},
                    MarkCase{"Blank", [](auto& p) { p.KPP = ""; }, {}},
                    MarkCase{"EightCharacters", [](auto& p) { p.KPP = "77070100"; }, {.kpp = true}},
                    MarkCase{"TenCharacters", [](auto& p) { p.KPP = "7707010010"; }, {.kpp = true}},
                    MarkCase{"NineOfAnyKind", [](auto& p) { p.KPP = "КПП-12345"; }, {}},
                    MarkCase{"LeadingBlanks", [](auto& p) { p.KPP = "  770701001"; }, {}}));

}  // namespace
