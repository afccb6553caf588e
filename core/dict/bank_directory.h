#pragma once
// The bank directory (banks by BIK and their towns) and the budget
// classification codes.

#include "platform/store/schema.h"

// A Russian bank by its BIK. Not auto-numbered: the BIK is the identity.
struct BIKCodeRecord {
  // status code of the bank from the central bank's directory; left blank by the update from the
  // XML file
  Text<4> REAL{};
  // kind code of the bank; 100 marks a bank whose licence has been revoked; key BIK::BYVID
  Byte PZN{};
  Text<40> NAMEP{};  // name of the bank
  Text<9> NEWNUM{};  // BIK, nine digits; the record identity
  Text<8> OKPO{};    // OKPO code of the bank; left blank by the update
  Text<20> KSNP{};   // correspondent account of the bank
  Long TOWN{};       // town: BTO::NUMBER
  Text<25> NTOWN{};  // name of the town as text
  // in the first record of the file: the date of the directory version, read by the bank list
  Long ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
  Text<40> ZS1{};
  Text<40> ZS2{};
};

namespace BIK {
enum Field : int {
  REAL,
  PZN,
  NAMEP,
  NEWNUM,
  OKPO,
  KSNP,
  TOWN,
  NTOWN,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
  ZS1,
  ZS2,
};
enum Key : int {
  BY_BIK,
  BY_KS,
  BY_TOWN,
  BY_NAME,
  BYVID,
};
}  // namespace BIK

extern const TableDesc BIKCodeTable;

// A town of the bank directory.
struct BIKTownRecord {
  Long NUMBER{};    // code of the town; the record identity (not auto-numbered)
  Text<25> NAME{};  // name of the town
};

namespace BTO {
enum Field : int {
  NUMBER,
  NAME,
};
enum Key : int {
  BYNUMBER,
  BY_NAME,
};
}  // namespace BTO

extern const TableDesc BIKTownTable;

// A budget classification code for tax payment orders.
struct CodKBKRecord {
  Text<40> NUMBER{};  // the budget classification code; the record identity
  Text<250> NAME{};   // name of the code
  Text<80> REMARK{};  // note
  Byte MARK{};        // 1 = marked; key KBK::BYMARK
  Byte ZB1{};
  Byte ZB2{};
  Byte ZB3{};
  Byte ZB4{};
  Long ZL1{};
  Long ZL2{};
  Long ZL3{};
  Long ZL4{};
  Real ZR1{};
  Real ZR2{};
  Text<40> ZS1{};
  Text<120> ZS2{};
};

namespace KBK {
enum Field : int {
  NUMBER,
  NAME,
  REMARK,
  MARK,
  ZB1,
  ZB2,
  ZB3,
  ZB4,
  ZL1,
  ZL2,
  ZL3,
  ZL4,
  ZR1,
  ZR2,
  ZS1,
  ZS2,
};
enum Key : int {
  BYNUMBER,
  BYMARK,
};
}  // namespace KBK

extern const TableDesc CodKBKTable;
