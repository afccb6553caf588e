#pragma once
// Goods and services, goods sets, price kinds and packagings.

#include "platform/store/schema.h"

// A goods item or service with its prices, VAT treatment, stock and reserve.
struct TovarRecord {
  // record number of the goods item; auto-numbered; lines, prices and packagings refer to it
  Long NUMBER{};
  Text<120> NAME{};       // name ("Наименование")
  Long ED{};              // unit: EDI::NUMBER ("Единица")
  Long SCLAD{};           // feature class: SCL::NUMBER ("Признак")
  Long TVID{};            // goods kind: TVI::NUMBER ("Вид")
  Long MADE{};            // manufacturer: MAD::NUMBER ("Производитель")
  Long GARANT{};          // warranty period: GAR::NUMBER ("Гарантия")
  Text<40> LABEL{};       // marking ("Маркировка")
  Dec<15, 4> PRICE{};     // base price in roubles
  Dec<15, 4> PRICE_UE{};  // base price in conventional units
  Dec<7, 2> NDS{};        // VAT rate of the item in percent ("Ставка налога")
  Dec<13, 3> KOLVO{};   // current stock ("Текущий остаток"); changed by posting stock documents
  Dec<13, 3> REZERV{};  // quantity reserved at the warehouse ("Резерв на складе")
  Dec<15, 4> SNAZENK{};  // markup as an amount in roubles
  Dec<15, 4> SSCIDKA{};  // discount as an amount in roubles
  Dec<13, 6> NAZENKA{};  // markup in percent
  Dec<13, 6> SCIDKA{};   // discount in percent
  Dec<13, 3> BRUTTO{};   // gross weight ("Вес брутто")
  Dec<13, 3> NETTO{};    // net weight ("Вес нетто")
  Text<40> TD{};         // customs declaration number ("№ ГТД")
  Text<40> COUNTRY{};    // country of origin as text ("Страна")
  Byte FS{};             // discount given as a percent ("Процент") or as roubles ("Рубли")
  Byte FN{};             // markup given as a percent ("Процент") or as roubles ("Рубли")
  Text<40> ARTICUL{};    // article code ("Артикул")
  Byte VALUTA{};         // the price is set in conventional units ("УЕ") or in roubles ("Рублях")
  // VAT calculation of the item ("Способ расчета НДС"): 2 from the price ("От цены"), 3 included in
  // the price ("В т.ч. в цене"), 4 included in the sum ("В т.ч. в сумме"); 1, as in SET::CALC, none
  Byte CALC{};
  Long NGPRICE{};  // category number ("№ категории")
  // 1 = a service or work, only invoiced and never stocked ("Только выписка  (услуга, работа)")
  Byte USLUGA{};
  Byte MARK{};         // 1 = marked in the list ("Отмечен в списке")
  Text<120> REMARK{};  // note ("Примечание")
  Long ZL1{};          // reserve (copied by exchange)
  Long ZL2{};          // reserve (copied by exchange)
  Long ZL3{};          // reserve (copied by exchange)
  Long ZL4{};          // reserve (copied by exchange)
  Long ZL5{};          // reserve (copied by exchange)
  Byte COLOR{};        // reserve byte (copied by exchange)
  Byte ZB2{};
  Byte ZB3{};
  Byte ZB4{};
  Byte ZB5{};
  Real ZR1{};
  Real ZR2{};
  Text<120> ZS1{};
  Text<40> ZS2{};
};

namespace TOV {
enum Field : int {
  NUMBER,
  NAME,
  ED,
  SCLAD,
  TVID,
  MADE,
  GARANT,
  LABEL,
  PRICE,
  PRICE_UE,
  NDS,
  KOLVO,
  REZERV,
  SNAZENK,
  SSCIDKA,
  NAZENKA,
  SCIDKA,
  BRUTTO,
  NETTO,
  TD,
  COUNTRY,
  FS,
  FN,
  ARTICUL,
  VALUTA,
  CALC,
  NGPRICE,
  USLUGA,
  MARK,
  REMARK,
  ZL1,
  ZL2,
  ZL3,
  ZL4,
  ZL5,
  COLOR,
  ZB2,
  ZB3,
  ZB4,
  ZB5,
  ZR1,
  ZR2,
  ZS1,
  ZS2,
};
enum Key : int {
  BY_NUMBER,
  BY_NAME,
  BY_MADE,
  BY_SCLAD,
  BY_TVID,
  BY_ARTICUL,
  BY_EDIN,
  BY_GARANT,
  BY_MARK,
  BY_USLUGA,
};
}  // namespace TOV

extern const TableDesc TovarTable;

// A goods item in a goods set, with its quantity.
struct TovarPriceRecord {
  Long TOVAR{};        // goods item: TOV::NUMBER
  Long PRICE{};        // goods set: NPR::NUMBER
  Dec<11, 3> KOLVO{};  // quantity of the item in the set ("Количество в наборе")
  Long ZL1{};          // reserve (copied by backup)
  Long ZL2{};          // reserve (copied by backup)
  Byte ZB1{};          // reserve (copied by backup)
  Byte ZB2{};          // reserve (copied by backup)
};

namespace TPR {
enum Field : int {
  TOVAR,
  PRICE,
  KOLVO,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
};
enum Key : int {
  BY_TPRICE,
  BY_PTOVAR,
};
}  // namespace TPR

extern const TableDesc TovarPriceTable;

// A goods set. Its first two fields carry the column names of the TVid
// layout for drivers that store columns by name.
struct NamePriceRecord {
  Long NUMBER{};     // record number of the goods set; auto-numbered (external name TVidNumber)
  Text<40> NAME{};   // name of the set (external name TVidName)
  Long PRIORITET{};  // position in the list; auto-numbered as highest + 1
  Text<20> ZL1{};
  Long ZL2{};
  Byte ZB1{};
  Byte ZB2{};
};

namespace NPR {
enum Field : int {
  NUMBER,
  NAME,
  PRIORITET,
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
}  // namespace NPR

extern const TableDesc NamePriceTable;

// A price kind with its price formula. Its position is its identity, so
// price kinds are numbered 1, 2, 3 … in the order they are created.
struct VidPriceRecord {
  Long PRIORITET{};     // number of the price kind and its position ("Приоритет"); auto-numbered
  Text<40> NAME{};      // name ("Наименование")
  Text<120> FORMULA{};  // price formula of the kind, evaluated for a goods item by CalcPriceVid
  Byte CLOSE{};  // 1 = the price kind is closed for work ("Вид цены закрыт для работы")
  Real CONST1{};  // reserve number (copied by backup)
  Real CONST2{};  // reserve number (copied by backup)
  Byte ZB1{};     // reserve (copied by backup)
  Byte ZB2{};     // reserve (copied by backup)
  Byte ZB3{};     // reserve (copied by backup)
  Byte ZB4{};
  Long ZL1{};
  Long ZL2{};
  Text<120> ZS1{};  // reserve (copied by backup)
};

namespace VPR {
enum Field : int {
  PRIORITET,
  NAME,
  FORMULA,
  CLOSE,
  CONST1,
  CONST2,
  ZB1,
  ZB2,
  ZB3,
  ZB4,
  ZL1,
  ZL2,
  ZS1,
};
enum Key : int {
  BY_PRIORITET,
  BY_WORK,
};
}  // namespace VPR

extern const TableDesc VidPriceTable;

// Another unit a goods item is packed in, with how many of the item's own
// units it holds. Not numbered: the item and the coefficient identify it.
struct PackagingRecord {
  Long TOVAR{};        // goods item: TOV::NUMBER
  Long EDINIZA{};      // unit of the packaging: EDI::NUMBER
  Dec<11, 3> COEFF{};  // number of the item's own units in one packaging ("Коэффициент")
  Long ZL1{};          // reserve (copied by backup)
  Long ZL2{};          // reserve (copied by backup)
  Byte ZB1{};          // reserve (copied by backup)
  Byte ZB2{};          // reserve (copied by backup)
};

namespace PAC {
enum Field : int {
  TOVAR,
  EDINIZA,
  COEFF,
  ZL1,
  ZL2,
  ZB1,
  ZB2,
};
enum Key : int {
  BY_TOVAR,
  BY_EDINIZA,
};
}  // namespace PAC

extern const TableDesc PackagingTable;
