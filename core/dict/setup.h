#pragma once
// The settings variants.

#include "platform/store/schema.h"

// A settings variant: the own enterprise, its signing persons, document
// defaults, payment-order options, precision and printing options.
struct SetUpRecord {
  Long NUMBER{};    // record number of the variant; auto-numbered
  Text<40> NAME{};  // name of the variant ("Наименование")
  Byte CURRENTX{};  // 1 = the current variant, 0 = not
  Long PAY{};       // own enterprise: CL2::NOMER of a Clients record ("Предприятие")
  Long VID{};       // default activity kind: VID::NUMBER ("В/деятельности")
  Long CHEM_VID{};  // default payment kind of payment orders: CHE::NUMBER
  // payment orders: number of days by which the date is changed ("Изменять дату на", in days)
  Long INCRIMENT_DATE{};
  Byte QU{};  // payment orders: default payment priority ("Очередность")
  // default report period: 91 year, 92 quarter, 93 month, 94 decade, 95 week, 0 the working date,
  // any other n the last n days
  Long PERIOD{};
  Long KE{};        // payment orders: number of copies printed ("Кол-во экземпляров")
  Dec<7, 2> NDS{};  // VAT rate in percent ("Ставка НДС")
  Long L0{};        // head of the enterprise: LIZ::NUMBER ("Руководитель")
  Long L1{};        // chief accountant: LIZ::NUMBER ("Гл. бухгалтер")
  Long L3{};        // storekeeper: LIZ::NUMBER ("Кладовщик")
  Long L_KA{};      // cashier: LIZ::NUMBER ("Кассир")
  // the person record that stands for no signature: LIZ::NUMBER ("Не печатать")
  Long LNOPRINT{};
  Text<120> DOPOLN{};  // default addition text of documents ("Дополнение")
  Text<120> OSNOVA{};  // default basis text of documents ("Основание")
  Byte NOPRINTVP{};  // payment orders: 1 = print without the payment kind ("Без вида платежа")
  Byte STATUS{};     // payment orders: payer status, two digits ("Статус")
  // payment orders: 1 = fill in the payment term ("Установить срок платежа")
  Byte FLAGSROK{};
  // 1 = check the requisites when payment orders are printed ("Проверять реквизиты")
  Byte CHECKBANK{};
  // default of SHE::F_SALE for new stock documents ("Входит в книгу продаж")
  Byte F_SALE{};
  // default of SHE::F_SF for new stock documents ("Входит в журнал учета с/фактур")
  Byte F_SF{};
  // tax calculation of document lines, one of "Нет", "НДС от цены", "НДС в т.ч. в цене", "НДС в
  // т.ч. в сумме"
  Byte CALC{};
  // precision of quantities ("Точность округления количества"); read by FormatKolvo and the stock
  // forms
  Byte SETKOLVO{};
  Byte SETPRICE{};  // precision of prices ("Точность округления цены"): 0.01, 0.001 or 0.0001
  Byte ENDPOINT{};       // 1 = amounts in words end without a full stop ("Не ставить точку")
  Byte NOTZERROPRINT{};  // 1 = amounts in words omit zero kopecks ("Не печатать '00 копеек'")
  // document lines print with VAT ("Печать позиции с НДС") or without VAT ("Печать позиций без
  // НДС"); chooses which caption set below the invoices and waybills use
  Byte PRINTNDS{};
  Byte FORMATNOMERPP{};  // format of the payment order number ("Формат № платежного поручения")
  // format of the amount in figures on payment orders and cash orders, one of 18 patterns (roubles
  // with or without digit-group commas, kopecks omitted or after a point, comma, dash, blank or
  // equals sign, with or without a closing equals sign)
  Byte FORMATS{};
  // how report copies are made: by printer commands ("Командами принтера") or by copying the report
  // pages ("Копированием листов отчета")
  Byte TYPECOPY{};
  Byte CASSATION{};  // the settings' cash-payment option ("Наличный расчет (для оплаты)")
  // 1 = an issue requires the goods to be in stock ("При списании товаров требовать их наличие на
  // складе")
  Byte REQOST{};
  // format of the date on payment orders, one of 8 patterns from "9.05.2004" to "09 МАЯ 2004"
  Byte FORMATDATE{};
  // first total caption of invoices and waybills when lines print with VAT (default "ИТОГО")
  Text<40> STR_11{};
  Text<40> STR_12{};  // second total caption, lines with VAT (default "НДС В ТОМ ЧИСЛЕ")
  Text<40> STR_13{};  // third total caption, lines with VAT (default "ВСЕГО С НДС")
  // first total caption when lines print without VAT (default "ИТОГО БЕЗ НДС")
  Text<40> STR_21{};
  Text<40> STR_22{};  // second total caption, lines without VAT (default "НДС")
  Text<40> STR_23{};  // third total caption, lines without VAT (default "ВСЕГО С НДС")
  // line thickness in reports ("Толщина линий в отчетах"), "Стандарт" or one of six widths
  Byte LW{};
  // payment orders: text printed when there is no second signature, one of "Вторая подпись не
  // предусмотрена", "С правом одной подписи", "Без второй подписи"
  Byte VPLAT{};
  Byte ZB3{};
  Byte ZB4{};
  Byte ZB5{};
  Byte ZB6{};
  Byte ZB7{};
  Byte ZB8{};
  Byte ZB9{};
  Byte ZB10{};
  Long ZL1{};
  Long ZL2{};
  Long ZL3{};
  Long ZL4{};
  Long ZL5{};
  Long ZL6{};
  Long ZL7{};
  Long ZL8{};
  Long ZL9{};
  Long ZL10{};
  Real ZR1{};
  Real ZR2{};
  Real ZR3{};
  Real ZR4{};
  Real ZR5{};
  Text<40> ZS1{};
  Text<40> ZS2{};
  Text<40> ZS3{};
  Text<40> ZS4{};
  Text<40> ZS5{};
  Text<120> ZS6{};
  Text<120> ZS7{};
  Text<120> ZS8{};
  Text<120> ZS9{};
};

namespace SET {
enum Field : int {
  NUMBER,
  NAME,
  CURRENTX,
  PAY,
  VID,
  CHEM_VID,
  INCRIMENT_DATE,
  QU,
  PERIOD,
  KE,
  NDS,
  L0,
  L1,
  L3,
  L_KA,
  LNOPRINT,
  DOPOLN,
  OSNOVA,
  NOPRINTVP,
  STATUS,
  FLAGSROK,
  CHECKBANK,
  F_SALE,
  F_SF,
  CALC,
  SETKOLVO,
  SETPRICE,
  ENDPOINT,
  NOTZERROPRINT,
  PRINTNDS,
  FORMATNOMERPP,
  FORMATS,
  TYPECOPY,
  CASSATION,
  REQOST,
  FORMATDATE,
  STR_11,
  STR_12,
  STR_13,
  STR_21,
  STR_22,
  STR_23,
  LW,
  VPLAT,
  ZB3,
  ZB4,
  ZB5,
  ZB6,
  ZB7,
  ZB8,
  ZB9,
  ZB10,
  ZL1,
  ZL2,
  ZL3,
  ZL4,
  ZL5,
  ZL6,
  ZL7,
  ZL8,
  ZL9,
  ZL10,
  ZR1,
  ZR2,
  ZR3,
  ZR4,
  ZR5,
  ZS1,
  ZS2,
  ZS3,
  ZS4,
  ZS5,
  ZS6,
  ZS7,
  ZS8,
  ZS9,
};
enum Key : int {
  BY_AUTO,
  BY_CURRENT,
  BY_PAY,
  BY_LIZO,
  BY_CHEM,
  BY_VID,
};
}  // namespace SET

extern const TableDesc SetUpTable;
