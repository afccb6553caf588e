#pragma once
// Stock documents: the header (Shet, seen a second time as Shet2) and its
// lines (Spisok).

#include "platform/store/schema.h"

// A stock document: one record is at once the invoice for payment, the
// waybill and the VAT invoice of a receipt or an issue.
struct ShetRecord {
  // record number of the document; auto-numbered; lines, payments and print sets refer to it
  Long NUMBER{};
  // document number (number of the invoice for payment); auto-numbered within year and direction
  Long NOMER{};
  Long NOMER_N{};   // waybill number ("Номер накладной")
  Long NOMER_F{};   // VAT invoice number ("Номер счета - фактуры")
  Date DATEX{};     // document date ("Дата счета")
  Date DATE_N{};    // waybill date ("Дата накладной")
  Date DATE_F{};    // VAT invoice date ("Дата счета - фактуры")
  Long YEAR{};      // year of the document, the first component of its number
  Long PAY{};       // own enterprise: CL2::NOMER ("Предприятие")
  Long POTREB{};    // counterparty: CLI::NOMER ("Контрагент")
  Long VID{};       // activity kind: VID::NUMBER
  Byte ACTIONX{};   // direction ("Операция"): 1 issue ("Расход"), 2 receipt ("Приход")
  Byte FLAGBACK{};  // 1 = a return ("Возврат")
  Byte SPISANO{};   // 1 = posted to stock
  Dec<13, 2> S1{};  // document total with VAT: sum of the lines' SPI::VSEGONDS
  Dec<13, 2> S2{};  // sum without VAT of the lines at VAT rate 20 or 18 (SPI::SUMMA_WO)
  Dec<13, 2> S3{};  // VAT of the lines at rate 20 or 18 (SPI::SUM_NDS)
  Dec<13, 2> S4{};  // sum without VAT of the lines at rate 10
  Dec<13, 2> S5{};  // VAT of the lines at rate 10
  Dec<13, 2> S6{};  // total of the lines at rate 0 (SPI::VSEGONDS)
  // paid sum: the amounts of the bank statements and cash orders linked to the document
  Dec<13, 2> SOPLATA{};
  // number of the payment document the VAT invoice refers to ("К п/р док. №")
  Long DOC_N{};
  Date DOC_D{};     // date of that payment document
  Long L0{};        // head: LIZ::NUMBER ("Руководитель")
  Long L1{};        // chief accountant: LIZ::NUMBER ("Гл. бухгалтер")
  Long L3{};        // storekeeper: LIZ::NUMBER ("Кладовщик")
  Date SFOPLATA{};  // date of payment of the VAT invoice ("Дата оплата счета - фактуры")
  Byte CASSATION{};  // 1 = paid in cash ("Наличный расчет")
  Text<40> L2S{};  // responsible person of the counterparty, as text ("Ответственное лицо")
  Text<120> CH_KOGO{};  // through whom ("Через кого")
  Text<120> OSNOVA{};   // basis ("Основание")
  Text<120> DOPOLN{};   // addition printed on the invoice ("Дополнение")
  Long DOV_N{};         // power of attorney number ("Доверенность")
  Date DOV_D{};         // power of attorney date
  Text<40> CH_MEST{};   // number of packages ("Число мест")
  // 1 = included in the sales or purchase book ("Входит в книгу продаж/покупок")
  Byte F_SALE{};
  // 1 = included in the VAT invoice journal ("Входит в журнал учета счетов - фактур")
  Byte F_SF{};
  Long CALCREC{};        // number of lines counted into the totals
  Dec<13, 2> KURS_UE{};  // conventional-unit rate of the document ("Курс УЕ")
  Dec<5, 2> PROC_UE{};   // percent applied to the conventional-unit rate
  Text<120> REMARK{};    // note ("Примечание")
  Byte MARK{};           // 1 = marked; key SHE::BY_MARK ("Отмеченные")
  Dec<13, 2> ZD1{};
  Dec<13, 2> ZD2{};
  Real ZR1{};
  Real ZR2{};
  Byte ZB1{};
  Byte ZB2{};
  Byte ZB3{};
  Byte ZB4{};
  Byte ZB5{};
  Long ZL1{};
  Long ZL2{};
  Long ZL3{};
  Long ZL4{};
  Long ZL5{};
  Text<40> ZS1{};   // reserve (copied by backup and exchange)
  Text<40> ZS2{};   // reserve (copied by backup and exchange)
  Text<40> ZS3{};   // reserve (copied by backup and exchange)
  Text<120> ZS4{};  // reserve (copied by backup and exchange)
};

namespace SHE {
enum Field : int {
  NUMBER,
  NOMER,
  NOMER_N,
  NOMER_F,
  DATEX,
  DATE_N,
  DATE_F,
  YEAR,
  PAY,
  POTREB,
  VID,
  ACTIONX,
  FLAGBACK,
  SPISANO,
  S1,
  S2,
  S3,
  S4,
  S5,
  S6,
  SOPLATA,
  DOC_N,
  DOC_D,
  L0,
  L1,
  L3,
  SFOPLATA,
  CASSATION,
  L2S,
  CH_KOGO,
  OSNOVA,
  DOPOLN,
  DOV_N,
  DOV_D,
  CH_MEST,
  F_SALE,
  F_SF,
  CALCREC,
  KURS_UE,
  PROC_UE,
  REMARK,
  MARK,
  ZD1,
  ZD2,
  ZR1,
  ZR2,
  ZB1,
  ZB2,
  ZB3,
  ZB4,
  ZB5,
  ZL1,
  ZL2,
  ZL3,
  ZL4,
  ZL5,
  ZS1,
  ZS2,
  ZS3,
  ZS4,
};
enum Key : int {
  BY_NUMBER,
  BY_DATE,
  BY_YEAR,
  BY_POTREB,
  BY_VID,
  BY_SF,
  BY_SALE,
  BY_SUMMA,
  BY_FB,
  BY_SPISANO,
  BY_PAY,
  BY_LIZO,
  BY_NAKL,
  BY_MARK,
};
}  // namespace SHE

// Shet2 is tx23.dat opened a second time, with its own buffer and position,
// so that a procedure can hold two documents at once.
namespace SH2 = SHE;

extern const TableDesc ShetTable;
extern const TableDesc Shet2Table;  // the second view, aliasOf = &ShetTable

// A line of a stock document. The table has no primary key: a line is
// identified by its document and line number.
struct SpisokRecord {
  Long NUMBER{};     // the document: SHE::NUMBER
  Long NPP{};        // line number within the document; auto-numbered
  Text<120> NAME{};  // name of the goods or service as printed
  // tax calculation of the line, as SET::CALC ("Выполнять расчет налога ?")
  Byte CALC{};
  Long TOVAR{};            // goods item: TOV::NUMBER; 0 = line without a goods item
  Byte ACTIONX{};          // not used in this version
  Dec<15, 3> KOLVO{};      // quantity ("Кол-во")
  Dec<15, 4> PRICE{};      // price
  Dec<15, 4> PR_WO{};      // price without VAT
  Dec<15, 2> SUMMA{};      // sum of the line
  Dec<15, 2> SUMMA_WO{};   // sum without VAT
  Dec<7, 2> NDS{};         // VAT rate in percent
  Dec<15, 2> SUM_NDS{};    // VAT amount ("Сумма НДС")
  Dec<15, 2> SUMMASNDS{};  // sum with VAT before rounding of the total
  Dec<15, 2> VSEGONDS{};   // total of the line with VAT, rounded to kopecks
  Date D_MOVE{};           // date on which the line was posted to stock; 0 = not posted
  Text<40> TD{};           // customs declaration number ("№ ГТД")
  Text<40> COUNTRY{};      // country of origin as text ("Страна")
  Text<3> EDINIZA{};       // unit as text, three characters ("Единица")
  Text<40> OKDP{};         // OKDP classification code
  Byte SERVICE{};          // service flag; copied by backup and exchange only
  Dec<7, 2> NEWNALOG{};    // reserve (copied by exchange)
  Dec<15, 2> NEWSUMMA{};   // reserve (copied by exchange)
  Dec<7, 2> STAVKAAKZ{};   // reserve, excise rate (copied by exchange)
  Dec<15, 2> SUMMAAKZ{};   // reserve, excise sum (copied by exchange)
  Long NEWREZERV1{};       // reserve (copied by backup and exchange)
  Long AUTON{};            // reserve (copied by backup and exchange)
  Real NEWREZERV3{};       // reserve (copied by exchange)
  Real NEWREZERV4{};       // reserve (copied by exchange)
  Byte ZB1{};
  Byte ZB2{};
  Byte ZB3{};
};

namespace SPI {
enum Field : int {
  NUMBER,
  NPP,
  NAME,
  CALC,
  TOVAR,
  ACTIONX,
  KOLVO,
  PRICE,
  PR_WO,
  SUMMA,
  SUMMA_WO,
  NDS,
  SUM_NDS,
  SUMMASNDS,
  VSEGONDS,
  D_MOVE,
  TD,
  COUNTRY,
  EDINIZA,
  OKDP,
  SERVICE,
  NEWNALOG,
  NEWSUMMA,
  STAVKAAKZ,
  SUMMAAKZ,
  NEWREZERV1,
  AUTON,
  NEWREZERV3,
  NEWREZERV4,
  ZB1,
  ZB2,
  ZB3,
};
enum Key : int {
  BY_NUMBER,
  BY_TOVAR,
  BY_MOVE,
};
}  // namespace SPI

extern const TableDesc SpisokTable;
