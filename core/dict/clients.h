#pragma once
// Counterparties and own enterprises (Clients, seen a second time as
// Clients2 wherever a record names the own enterprise) and their kinds.

#include "platform/store/schema.h"

// A counterparty or an own enterprise (HOME 1): one table for both.
struct ClientsRecord {
  Long NOMER{};       // record number of the counterparty; auto-numbered; documents refer to it
  Text<30> INN{};     // taxpayer number ("ИНН")
  Text<30> KPP{};     // tax registration reason code ("КПП")
  Text<250> PAY{};    // full name ("Наименование")
  Text<40> NAME{};    // short name ("Кратко")
  Text<120> BANK{};   // bank name ("Банк")
  Text<30> COUNT1{};  // settlement account ("Расчетн. счет")
  Text<30> COUNT2{};  // correspondent account ("Корресп. счет")
  Text<20> BIK1{};    // bank identification code, BIK ("БИК")
  // second bank field, shown on the form beside the bank lookup and printed beside the
  // correspondent account
  Text<20> BIK2{};
  Text<120> ADRESS{};   // legal address ("Юрид. / адрес")
  Text<120> FADRESS{};  // actual address ("Факт. / адрес")
  Text<120> GRUZ{};     // consignee requisites ("Гр./реквизиты")
  Text<120> REMARK{};   // note ("Примечание")
  Text<120> PASPORT{};  // identity document ("Документ")
  // message shown as a notice when the counterparty is chosen from the list ("Сообщение")
  Text<80> MESSAGEX{};
  // 1 = in the black list: not offered for new documents ("В "черном списке"")
  Byte BLACKLIS{};
  Text<40> PHONE_1{};  // telephone ("Телефон")
  Text<40> PHONE_2{};  // fax ("Факс")
  Text<40> EMAIL_1{};  // e-mail address ("EMail")
  Text<40> OKONH{};    // activity classification code ("ОКВЭД")
  Text<40> OKPO{};     // OKPO code ("ОКПО")
  // 1 = an own enterprise, whose requisites the program uses as the issuer ("Предприятие")
  Byte HOME{};
  Long CVID{};     // counterparty kind (group): CVI::NUMBER ("Группа")
  Long L0{};       // head: LIZ::NUMBER ("Руководитель")
  Long L1{};       // chief accountant: LIZ::NUMBER ("Гл/бухгалтер")
  Byte NOSTAMP{};  // 1 = works without a seal, for payment orders ("Без печати")
  // 1 = works without a second signature, for payment orders ("Без второй подписи")
  Byte NO2SEAL{};
  Byte FIZIK{};         // 1 = a natural person ("Физическое лицо")
  Dec<7, 2> PROCENT{};  // discount in percent ("Скидка")
  Long ZL1{};           // reserve (copied by exchange)
  Long ZL2{};           // reserve (copied by exchange)
  Long ZL3{};           // reserve (copied by exchange)
  Long ZL4{};           // reserve (copied by exchange)
  Byte ZB1{};
  Byte ZB2{};
  Byte ZB3{};
  Byte ZB4{};
  Real ZR1{};
  Real ZR2{};
  Text<40> L2{};  // responsible person, as text ("Ответств. лицо")
  Text<40> ZS2{};
  Text<40> ZS3{};
  Text<120> ZS4{};
};

namespace CLI {
enum Field : int {
  NOMER,
  INN,
  KPP,
  PAY,
  NAME,
  BANK,
  COUNT1,
  COUNT2,
  BIK1,
  BIK2,
  ADRESS,
  FADRESS,
  GRUZ,
  REMARK,
  PASPORT,
  MESSAGEX,
  BLACKLIS,
  PHONE_1,
  PHONE_2,
  EMAIL_1,
  OKONH,
  OKPO,
  HOME,
  CVID,
  L0,
  L1,
  NOSTAMP,
  NO2SEAL,
  FIZIK,
  PROCENT,
  ZL1,
  ZL2,
  ZL3,
  ZL4,
  ZB1,
  ZB2,
  ZB3,
  ZB4,
  ZR1,
  ZR2,
  L2,
  ZS2,
  ZS3,
  ZS4,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
  BY_VID,
  BY_BLACKLIST,
  BY_HOME,
  BY_SHORT,
  BY_LIZO,
};
}  // namespace CLI

// Clients2 is tx05.dat opened a second time, with its own buffer and position:
// the own enterprise (PAY fields) beside the counterparty (POTREB) of a document.
namespace CL2 = CLI;

extern const TableDesc ClientsTable;
extern const TableDesc Clients2Table;  // the second view, aliasOf = &ClientsTable

// A kind (group) of counterparties.
struct CVidRecord {
  Long NUMBER{};       // record number of the kind; auto-numbered
  Text<40> NAME{};     // name of the kind
  Long PRIORITET{};    // position in the list; auto-numbered as highest + 1
  Text<120> REMARK{};  // note
  Long ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
};

namespace CVI {
enum Field : int {
  NUMBER,
  NAME,
  PRIORITET,
  REMARK,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
  BY_PRIORITET,
};
}  // namespace CVI

extern const TableDesc CVidTable;
