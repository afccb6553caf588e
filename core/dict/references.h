#pragma once
// Responsible persons, payment kinds and activity kinds.

#include "platform/store/schema.h"

// A responsible person: a head, accountant, storekeeper, cashier, or an
// outsider who receives or hands over money.
struct LizaRecord {
  Long NUMBER{};        // record number of the person; auto-numbered
  Text<40> NAME{};      // name of the person ("Наименование")
  Text<120> PASPORT{};  // identity document ("Документ")
  Text<40> OUT{};       // to whom a cash expense order pays, as printed ("Выдать (кому ?)")
  Text<40> INX{};     // from whom a cash receipt order takes, as printed ("Принято (от кого ?)")
  Text<40> DOLG{};    // position ("Должность")
  Text<20> INN{};     // taxpayer number ("ИНН")
  Text<40> REMARK{};  // note ("Примечание")
  Byte VID{};         // kind ("Вид"): 0 own employee ("Свой"), 1 outsider ("Чужой")
  Long ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
  Text<40> ZS1{};
  Text<40> ZS2{};
};

namespace LIZ {
enum Field : int {
  NUMBER,
  NAME,
  PASPORT,
  OUT,
  INX,
  DOLG,
  INN,
  REMARK,
  VID,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
  ZS1,
  ZS2,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
  BY_VID,
};
}  // namespace LIZ

extern const TableDesc LizaTable;

// A payment kind printed on payment orders.
struct ChemRecord {
  Long NUMBER{};    // record number of the payment kind; auto-numbered
  Text<40> NAME{};  // name of the payment kind as printed on payment orders ("Вид платежа")
  Long ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
  Text<20> ZS1{};  // reserve (copied by backup)
  Text<40> ZS2{};  // reserve (copied by backup)
};

namespace CHE {
enum Field : int {
  NUMBER,
  NAME,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
  ZS1,
  ZS2,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
};
}  // namespace CHE

extern const TableDesc ChemTable;

// An activity kind to which documents belong.
struct VidRecord {
  Long NUMBER{};       // record number of the activity kind; auto-numbered
  Long PRIORITET{};    // position in the list ("Приоритет"); auto-numbered as highest + 1
  Text<80> NAME{};     // name ("Наименование")
  Date DATE_S{};       // date opened ("Открыт")
  Date DATE_E{};       // date closed ("Закрыт")
  Text<120> REMARK{};  // note ("Примечание")
  Long ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
};

namespace VID {
enum Field : int {
  NUMBER,
  PRIORITET,
  NAME,
  DATE_S,
  DATE_E,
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
}  // namespace VID

extern const TableDesc VidTable;
