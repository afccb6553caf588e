#pragma once
// Money documents: cash orders, bank statement entries, payment orders and
// debts. Direction 1 is outgoing ("Расход"), 2 incoming ("Приход"), as in Shet.

#include "platform/store/schema.h"

// A cash receipt or expense order.
struct KassRecord {
  Long NUMBER{};       // record number of the cash order; auto-numbered
  Date DATEX{};        // date of the order ("Дата ордера")
  Long YEAR{};         // year of the order, the first component of its number
  Long NOMER{};        // order number ("Номер ордера"); auto-numbered within year and direction
  Long PAY{};          // own enterprise: CL2::NOMER
  Long POTREB{};       // counterparty: CLI::NOMER
  Long VID{};          // activity kind: VID::NUMBER ("Вид деятельности")
  Dec<13, 2> SUMMA{};  // amount of the order ("Сумма")
  // direction ("Операция"): 1 expense order ("Расход"), 2 receipt order ("Приход")
  Byte ACTIONX{};
  Text<40> KS{};          // corresponding account ("Счет")
  Text<40> SHIFRAN{};     // analytical accounting code ("Шифр ан/учета")
  Text<40> SHIFRZN{};     // purpose code ("Шифр цел/назн.")
  Text<120> OSNOVA_1{};   // basis ("Основание")
  Text<120> PRIL_1{};     // enclosure ("Приложение")
  Long CHIF{};            // head: LIZ::NUMBER ("Руководитель")
  Long LIZ{};             // person who pays or receives the money: LIZ::NUMBER ("Лицо")
  Long L_GB{};            // chief accountant: LIZ::NUMBER ("Гл. бухгалтер")
  Long L_KA{};            // cashier: LIZ::NUMBER ("Кассир")
  Byte CALCNDS{};         // 1 = the printed order states the VAT contained in the amount ("НДС")
  Dec<13, 2> SUMMANDS{};  // VAT contained in the amount
  // 1 = posted (counted into the paid sum of its stock document and into the cash registers)
  Byte SPISANO{};
  Long SHET{};      // the stock document paid: SHE::NUMBER; 0 = none
  Byte FLAGBACK{};  // 1 = a return ("Возврат")
  Byte MARK{};      // 1 = marked; key KAS::BY_MARK
  Long NEWREZERV2{};
  Real NEWREZERV3{};
  Real NEWREZERV4{};
  Byte NEWREZERV7{};
  Text<120> REMARK{};  // note ("Примечание")
  Byte ZB1{};
  Byte ZB2{};
  Byte ZB3{};
  Byte ZB4{};
  Long ZL1{};
  Long ZL2{};
  Long ZL3{};
  Long ZL4{};
  Text<40> ZS1{};   // reserve (copied by backup)
  Text<40> ZS2{};   // reserve (copied by backup)
  Text<120> ZS3{};  // reserve (copied by backup)
};

namespace KAS {
enum Field : int {
  NUMBER,
  DATEX,
  YEAR,
  NOMER,
  PAY,
  POTREB,
  VID,
  SUMMA,
  ACTIONX,
  KS,
  SHIFRAN,
  SHIFRZN,
  OSNOVA_1,
  PRIL_1,
  CHIF,
  LIZ,
  L_GB,
  L_KA,
  CALCNDS,
  SUMMANDS,
  SPISANO,
  SHET,
  FLAGBACK,
  MARK,
  NEWREZERV2,
  NEWREZERV3,
  NEWREZERV4,
  NEWREZERV7,
  REMARK,
  ZB1,
  ZB2,
  ZB3,
  ZB4,
  ZL1,
  ZL2,
  ZL3,
  ZL4,
  ZS1,
  ZS2,
  ZS3,
};
enum Key : int {
  BY_NUMBER,
  BY_YEAR,
  BY_DATE,
  BY_POTREB,
  BY_VID,
  BY_SUMMA,
  BY_ACTION,
  BY_SHET,
  BY_LIZA,
  BY_SPISANO,
  BY_MARK,
  BY_PAY,
  BY_FB,
};
}  // namespace KAS

extern const TableDesc KassTable;

// An entry of a bank statement, with the data of the PD-4 receipt.
struct BankRecord {
  Long NUMBER{};  // record number of the bank statement entry; auto-numbered
  Date DATEX{};   // date of the payment document ("Дата платежного документа")
  Long YEAR{};    // year of the payment document
  // number of the payment document ("Номер платежного документа"), entered by the user
  Long NOMER{};
  Long PAY{};      // own enterprise: CL2::NOMER
  Long POTREB{};   // counterparty: CLI::NOMER
  Long VID{};      // activity kind: VID::NUMBER
  Byte ACTIONX{};  // direction ("Операция"): 1 money out ("Расход"), 2 money in ("Приход")
  // 1 = posted (counted into the paid sum of its stock document and into the registers)
  Byte PROVODKA{};
  Dec<15, 2> S1{};  // amount ("Сумма")
  Long SHET{};      // the stock document paid: SHE::NUMBER; 0 = none
  Byte MARK{};      // 1 = marked; key BAN::BY_MARK
  Byte FLAGBACK{};  // 1 = a return ("Возврат")
  Byte RB3{};
  Text<120> REMARK{};  // note ("Примечание")
  Text<120> NP{};      // name of the payment for the PD-4 receipt ("Наименование")
  Byte RB4{};
  Long RL1{};
  Long RL2{};
  Long RL3{};
  Long RL4{};
  Real RR1{};
  Real RR2{};
  Text<40> RS1{};  // further text of the PD-4 receipt, shown in the list and the form
  Text<40> RS2{};  // payer for the PD-4 receipt ("Плательщик")
  Text<40> ZS1{};  // reserve (copied by backup)
  Text<40> ZS2{};  // reserve (copied by backup)
  Byte ZB1{};
  Byte ZB2{};
  Byte ZB3{};
  Byte ZB4{};
};

namespace BAN {
enum Field : int {
  NUMBER,
  DATEX,
  YEAR,
  NOMER,
  PAY,
  POTREB,
  VID,
  ACTIONX,
  PROVODKA,
  S1,
  SHET,
  MARK,
  FLAGBACK,
  RB3,
  REMARK,
  NP,
  RB4,
  RL1,
  RL2,
  RL3,
  RL4,
  RR1,
  RR2,
  RS1,
  RS2,
  ZS1,
  ZS2,
  ZB1,
  ZB2,
  ZB3,
  ZB4,
};
enum Key : int {
  BY_NUMBER,
  BY_YEAR,
  BY_DATE,
  BY_VID,
  BY_POTREB,
  BY_PAY,
  BY_SUMMA,
  BY_ACTION,
  BY_PROVODKA,
  BY_SHET,
  BY_MARK,
  BY_FB,
};
}  // namespace BAN

extern const TableDesc BankTable;

// A payment order to the bank.
struct PlatRecord {
  Long NUMBER{};    // record number of the payment order; auto-numbered
  Date DATEX{};     // date of the payment order ("от даты")
  Long YEAR{};      // year of the payment order, the first component of its number
  Long NOMER{};     // number of the payment order ("Номер"); auto-numbered within the year
  Long PAY{};       // own enterprise, the payer: CL2::NOMER
  Long POTREB{};    // counterparty, the recipient: CLI::NOMER
  Dec<13, 2> S1{};  // amount ("Сумма")
  // date on which the payment passed the bank by its statement ("Дата по выписке"); 0 = not yet
  Date D_BANK{};
  Date SR1{};          // payment term ("Срок платежа")
  Long VID{};          // activity kind: VID::NUMBER ("В/деятельности")
  Long CHEM_VID{};     // payment kind: CHE::NUMBER
  Byte QU1{};          // payment priority ("Очередность")
  Text<20> CODPLAT{};  // code ("Код")
  Byte NOCHEM{};       // 1 = printed without the payment kind ("Без вида платежа")
  Byte KE{};           // number of copies printed ("Кол-во экземпляров")
  Byte STATUS{};       // payer status ("Статус")
  Text<120> REMARK{};  // note ("Примечание")
  Text<250> NP{};      // purpose of payment ("Назначение платежа")
  // the tax indicators of the order (budget classification code, OKATO code, basis, tax period,
  // document number, document date, payment type) kept together as text by the payment-order form
  Text<250> CODNU{};
  Byte MARK{};  // 1 = marked; key PLA::BY_MARK
  Byte ZB1{};
  Byte ZB2{};
  Byte ZB3{};
  Byte ZB4{};
  Byte ZB5{};
  Long ZL1{};
  Long ZL2{};
  Long ZL3{};
  Long ZL4{};
  Real ZR1{};
  Real ZR2{};
  Text<250> ZS1{};
  Text<120> ZS2{};  // reserve (copied by backup)
  Text<40> ZS3{};   // reserve (copied by backup)
  Text<40> ZS4{};   // reserve (copied by backup)
  Text<40> ZS5{};   // reserve (copied by backup)
};

namespace PLA {
enum Field : int {
  NUMBER,
  DATEX,
  YEAR,
  NOMER,
  PAY,
  POTREB,
  S1,
  D_BANK,
  SR1,
  VID,
  CHEM_VID,
  QU1,
  CODPLAT,
  NOCHEM,
  KE,
  STATUS,
  REMARK,
  NP,
  CODNU,
  MARK,
  ZB1,
  ZB2,
  ZB3,
  ZB4,
  ZB5,
  ZL1,
  ZL2,
  ZL3,
  ZL4,
  ZR1,
  ZR2,
  ZS1,
  ZS2,
  ZS3,
  ZS4,
  ZS5,
};
enum Key : int {
  KEY_1,
  KEY_3,
  BY_DATE,
  BY_VID,
  BY_PAY,
  BY_POTREB,
  BY_BANK,
  BY_SUMMA,
  BYCHEM,
  BY_MARK,
};
}  // namespace PLA

extern const TableDesc PlatTable;

// A debt.
struct FallRecord {
  Long NUMBER{};       // record number of the debt; auto-numbered
  Date DATEX{};        // date of the document ("Дата платежного документа")
  Long YEAR{};         // year of the document, the first component of its number
  Long NOMER{};        // document number ("№ документа"); auto-numbered within the year
  Long PAY{};          // own enterprise: CL2::NOMER
  Long POTREB{};       // counterparty: CLI::NOMER
  Long VID{};          // activity kind: VID::NUMBER
  Byte ACTIONX{};      // direction ("Операция"): 1 "Расход", 2 "Приход"
  Byte PROVODKA{};     // 1 = posted
  Dec<15, 2> S1{};     // amount ("Сумма")
  Long SHET{};         // the stock document concerned: SHE::NUMBER; 0 = none
  Byte MARK{};         // 1 = marked; key FAL::BY_MARK
  Byte FLAGBACK{};     // 1 = a return ("Возврат")
  Text<120> REMARK{};  // note ("Примечание")
  Byte RB3{};
  Byte RB4{};
  Long RL1{};
  Long RL2{};
  Long RL3{};
  Long RL4{};
  Real RR1{};
  Real RR2{};
  Text<20> RS1{};
  Text<40> RS2{};  // reserve (copied by backup)
  Byte ZB1{};
  Byte ZB2{};
  Byte ZB3{};
  Byte ZB4{};
};

namespace FAL {
enum Field : int {
  NUMBER,
  DATEX,
  YEAR,
  NOMER,
  PAY,
  POTREB,
  VID,
  ACTIONX,
  PROVODKA,
  S1,
  SHET,
  MARK,
  FLAGBACK,
  REMARK,
  RB3,
  RB4,
  RL1,
  RL2,
  RL3,
  RL4,
  RR1,
  RR2,
  RS1,
  RS2,
  ZB1,
  ZB2,
  ZB3,
  ZB4,
};
enum Key : int {
  BY_NUMBER,
  BY_YEAR,
  BY_DATE,
  BY_VID,
  BY_POTREB,
  BY_PAY,
  BY_SUMMA,
  BY_ACTION,
  BY_MARK,
  BY_PROVODKA,
  BY_SHET,
  BY_FB,
};
}  // namespace FAL

extern const TableDesc FallTable;
