#include "core/requisites_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

ClientsRecord fullParty() {
  ClientsRecord p;
  p.PAY = "ООО \"Ромашка\"";
  p.INN = "7707083893";
  p.KPP = "770701001";
  p.BANK = "ПАО Сбербанк";
  p.BIK1 = "044525225";
  p.COUNT1 = "40702810200000000001";
  p.COUNT2 = "30101810400000000225";
  p.ADRESS = "Москва, ул. Вавилова, 19";
  p.PHONE_1 = "495-500-55-50";
  p.PHONE_2 = "495-500-55-51";
  return p;
}

// The name and nothing else of what the layouts can add.
ClientsRecord nameOnly() {
  ClientsRecord p;
  p.PAY = "ИП Петров";
  return p;
}

// Every field a layout can write, yet no bank name: the bank part, accounts
// included, is left out.
ClientsRecord withoutBankName() {
  ClientsRecord p = fullParty();
  p.BANK = "";
  return p;
}

enum class Line { Client, Client2 };
enum class Party { Full, NameOnly, NoBankName };

struct LineCase {
  Line line;
  int layout;
  Party party;
  std::string text;
};
std::ostream& operator<<(std::ostream& os, const LineCase& c) {
  static const char* kParty[] = {"full", "name-only", "no-bank-name"};
  return os << (c.line == Line::Client ? "Client" : "Client2") << " layout " << c.layout << ' '
            << kParty[int(c.party)];
}

ClientsRecord partyOf(Party p) {
  switch (p) {
    case Party::Full: return fullParty();
    case Party::NameOnly: return nameOnly();
    case Party::NoBankName: break;
  }
  return withoutBankName();
}

class RequisitesLine : public testing::TestWithParam<LineCase> {};

TEST_P(RequisitesLine, Text) {
  const LineCase& c = GetParam();
  ClientsRecord party = partyOf(c.party);
  std::string line = c.line == Line::Client ? ClientRequisitesLine(party, Byte(c.layout))
                                            : Client2RequisitesLine(party, Byte(c.layout));
  EXPECT_EQ(line, c.text);
}

constexpr const char* kBank =
    ", банк: ПАО Сбербанк, БИК: 044525225, р/c: 40702810200000000001, к/c: 30101810400000000225";
const std::string kFull = std::string("ООО \"Ромашка\", ИНН 7707083893, КПП 770701001") + kBank;

INSTANTIATE_TEST_SUITE_P(
    Counterparty, RequisitesLine,
    testing::Values(
        LineCase{Line::Client, 1, Party::Full, "ООО \"Ромашка\""},
        LineCase{Line::Client, 0, Party::Full, "ООО \"Ромашка\""},
        LineCase{Line::Client, 9, Party::Full, "ООО \"Ромашка\""},
        LineCase{Line::Client, 2, Party::Full, "ИНН 7707083893 ООО \"Ромашка\""},
        LineCase{Line::Client, 2, Party::NameOnly, "ИП Петров"},
        LineCase{Line::Client, 3, Party::Full, "ИНН 7707083893\r\nООО \"Ромашка\""},
        LineCase{Line::Client, 3, Party::NameOnly, "ИП Петров"},
        LineCase{Line::Client, 4, Party::Full, "ООО \"Ромашка\" ИНН 7707083893"},
        LineCase{Line::Client, 4, Party::NameOnly, "ИП Петров"},
        LineCase{Line::Client, 5, Party::Full, "ИНН 7707083893 ООО \"Ромашка\", Москва, ул. Вавилова, 19"},
        LineCase{Line::Client, 6, Party::Full, "ИНН 7707083893 КПП 770701001 \r\nООО \"Ромашка\""},
        LineCase{Line::Client, 6, Party::NameOnly, "ИП Петров"},
        LineCase{Line::Client, 7, Party::Full, kFull + ", Москва, ул. Вавилова, 19"},
        LineCase{Line::Client, 7, Party::NoBankName,
                 "ООО \"Ромашка\", ИНН 7707083893, КПП 770701001, Москва, ул. Вавилова, 19"},
        LineCase{Line::Client, 8, Party::Full,
                 "ИНН 7707083893 ООО \"Ромашка\", тел.: 495-500-55-50, факс: 495-500-55-51"},
        LineCase{Line::Client, 8, Party::NameOnly, "ИП Петров"}));

INSTANTIATE_TEST_SUITE_P(
    OwnEnterprise, RequisitesLine,
    testing::Values(
        LineCase{Line::Client2, 1, Party::Full, "ООО \"Ромашка\""},
        LineCase{Line::Client2, 7, Party::Full, "ООО \"Ромашка\""},
        LineCase{Line::Client2, 2, Party::Full, "ИНН 7707083893 ООО \"Ромашка\""},
        LineCase{Line::Client2, 3, Party::Full, "ИНН 7707083893\r\nООО \"Ромашка\""},
        LineCase{Line::Client2, 4, Party::Full, "ИНН 7707083893 ООО \"Ромашка\", Москва, ул. Вавилова, 19"},
        LineCase{Line::Client2, 4, Party::NameOnly, "ИП Петров"},
        LineCase{Line::Client2, 5, Party::Full, "ИНН 7707083893 КПП 770701001 ООО \"Ромашка\""},
        LineCase{Line::Client2, 5, Party::NameOnly, "ИП Петров"},
        LineCase{Line::Client2, 6, Party::Full, kFull},
        LineCase{Line::Client2, 6, Party::NoBankName, "ООО \"Ромашка\", ИНН 7707083893, КПП 770701001"},
        LineCase{Line::Client2, 6, Party::NameOnly, "ИП Петров"}));

TEST(RequisitesLineBlank, EveryLayoutOfABlankPartyIsEmpty) {
  for (int layout = 0; layout <= 9; ++layout) {
    EXPECT_EQ(ClientRequisitesLine(ClientsRecord{}, Byte(layout)), "") << layout;
    EXPECT_EQ(Client2RequisitesLine(ClientsRecord{}, Byte(layout)), "") << layout;
  }
}

TEST(RequisitesLineBlank, OwnEnterpriseLayoutFourIsCounterpartyLayoutFive) {
  for (const ClientsRecord& p : {fullParty(), nameOnly(), withoutBankName()})
    EXPECT_EQ(Client2RequisitesLine(p, 4), ClientRequisitesLine(p, 5));
}

}  // namespace
