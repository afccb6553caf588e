/*
 * Describes the stored layout of goods, goods sets, set contents, price kinds and packagings as
 * constant tables that pair record members with column names and list the sort keys. Key segments
 * are given as enum values from goods.h, which count from 0, so the field lists must stay in the
 * order of the Field enums and the key lists in the order of the Key enums. The struct size
 * follows the compiler, while recordLength is a literal that has to be recalculated by hand when a
 * field is added, dropped or resized.
 */
#include "core/dict/goods.h"

#include "core/dict/declare.h"

// The 713 bytes are the packed sum of the fields: 48 for twelve Long at 4, 560 for the texts at
// their declared lengths, 78 for the decimals, 11 for the Byte fields and 16 for two Real at 8. A
// Dec takes half of its digits plus one, so Dec<15, 4> gives 8 and Dec<7, 2> gives 4. Most
// secondary keys end in NAME, so goods that share a manufacturer, kind or mark come out by name;
// BY_EDIN has no such second segment and sets no order among goods of one unit.
const TableDesc TovarTable DICT_BUILT_FIRST{
    .label = "Tovar",
    .prefix = "TOV",
    .file = "tx25.dat",
    .recordLength = 713,
    .structSize = sizeof(TovarRecord),
    .fields =
        {
            field("NUMBER", &TovarRecord::NUMBER),   field("NAME", &TovarRecord::NAME),
            field("ED", &TovarRecord::ED),           field("SCLAD", &TovarRecord::SCLAD),
            field("TVID", &TovarRecord::TVID),       field("MADE", &TovarRecord::MADE),
            field("GARANT", &TovarRecord::GARANT),   field("LABEL", &TovarRecord::LABEL),
            field("PRICE", &TovarRecord::PRICE),     field("PRICE_UE", &TovarRecord::PRICE_UE),
            field("NDS", &TovarRecord::NDS),         field("KOLVO", &TovarRecord::KOLVO),
            field("REZERV", &TovarRecord::REZERV),   field("SNAZENK", &TovarRecord::SNAZENK),
            field("SSCIDKA", &TovarRecord::SSCIDKA), field("NAZENKA", &TovarRecord::NAZENKA),
            field("SCIDKA", &TovarRecord::SCIDKA),   field("BRUTTO", &TovarRecord::BRUTTO),
            field("NETTO", &TovarRecord::NETTO),     field("TD", &TovarRecord::TD),
            field("COUNTRY", &TovarRecord::COUNTRY), field("FS", &TovarRecord::FS),
            field("FN", &TovarRecord::FN),           field("ARTICUL", &TovarRecord::ARTICUL),
            field("VALUTA", &TovarRecord::VALUTA),   field("CALC", &TovarRecord::CALC),
            field("NGPRICE", &TovarRecord::NGPRICE), field("USLUGA", &TovarRecord::USLUGA),
            field("MARK", &TovarRecord::MARK),       field("REMARK", &TovarRecord::REMARK),
            field("ZL1", &TovarRecord::ZL1),         field("ZL2", &TovarRecord::ZL2),
            field("ZL3", &TovarRecord::ZL3),         field("ZL4", &TovarRecord::ZL4),
            field("ZL5", &TovarRecord::ZL5),         field("COLOR", &TovarRecord::COLOR),
            field("ZB2", &TovarRecord::ZB2),         field("ZB3", &TovarRecord::ZB3),
            field("ZB4", &TovarRecord::ZB4),         field("ZB5", &TovarRecord::ZB5),
            field("ZR1", &TovarRecord::ZR1),         field("ZR2", &TovarRecord::ZR2),
            field("ZS1", &TovarRecord::ZS1),         field("ZS2", &TovarRecord::ZS2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{TOV::NUMBER}}, "По уникальному коду", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{TOV::NAME}}, "По наименованию товара"),
            key("BY_MADE", KeyKind::Duplicates, {{TOV::MADE}, {TOV::NAME}}, "По производителям"),
            key("BY_SCLAD", KeyKind::Duplicates, {{TOV::SCLAD}, {TOV::NAME}}, "По складам"),
            key("BY_TVID", KeyKind::Duplicates, {{TOV::TVID}, {TOV::NAME}}, "По виду товара"),
            key("BY_ARTICUL", KeyKind::Duplicates, {{TOV::ARTICUL}, {TOV::NAME}}, "По артикулу"),
            key("BY_EDIN", KeyKind::Duplicates, {{TOV::ED}}, "По единице измерения"),
            key("BY_GARANT", KeyKind::Duplicates, {{TOV::GARANT}, {TOV::NAME}}, "По гарантийному сроку"),
            key("BY_MARK", KeyKind::Duplicates, {{TOV::MARK}, {TOV::NAME}}, "По отметке"),
            key("BY_USLUGA", KeyKind::Duplicates, {{TOV::USLUGA}, {TOV::NAME}}, "По признаку УСЛУГА"),
        },
    .title = "Товары и услуги",
};

// The primary key joins item and set, so an item can stand in a given set once and a larger amount
// belongs in KOLVO, not in a second record. BY_PTOVAR holds the same pair reversed: BY_TPRICE
// finds the sets that contain an item, BY_PTOVAR the items of a set. Neither key is auto-numbered,
// so both numbers must be filled in before a record is added.
const TableDesc TovarPriceTable DICT_BUILT_FIRST{
    .label = "TovarPrice",
    .prefix = "TPR",
    .file = "tx26.dat",
    .recordLength = 24,
    .structSize = sizeof(TovarPriceRecord),
    .fields =
        {
            field("TOVAR", &TovarPriceRecord::TOVAR),
            field("PRICE", &TovarPriceRecord::PRICE),
            field("KOLVO", &TovarPriceRecord::KOLVO),
            field("ZL1", &TovarPriceRecord::ZL1),
            field("ZL2", &TovarPriceRecord::ZL2),
            field("ZB1", &TovarPriceRecord::ZB1),
            field("ZB2", &TovarPriceRecord::ZB2),
        },
    .keys =
        {
            key("BY_TPRICE", KeyKind::Primary, {{TPR::TOVAR}, {TPR::PRICE}}, "По товару"),
            key("BY_PTOVAR", KeyKind::Duplicates, {{TPR::PRICE}, {TPR::TOVAR}}, "По набору товаров"),
        },
    .title = "Вхождение товаров в наборы",
};

// The third argument of the first two fields is the external column name, so changing it would
// break access to existing columns in a store that finds them by name. The layout is not that of
// TVid: ZL1 is a 20-byte text here instead of a 4-byte Long, which makes the record 74 bytes long
// instead of 58.
const TableDesc NamePriceTable DICT_BUILT_FIRST{
    .label = "NamePrice",
    .prefix = "NPR",
    .file = "tx16.dat",
    .recordLength = 74,
    .structSize = sizeof(NamePriceRecord),
    .fields =
        {
            field("NUMBER", &NamePriceRecord::NUMBER, "TVidNumber"),
            field("NAME", &NamePriceRecord::NAME, "TVidName"),
            field("PRIORITET", &NamePriceRecord::PRIORITET),
            field("ZL1", &NamePriceRecord::ZL1),
            field("ZL2", &NamePriceRecord::ZL2),
            field("ZB1", &NamePriceRecord::ZB1),
            field("ZB2", &NamePriceRecord::ZB2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{NPR::NUMBER}}, "По уникальному коду", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{NPR::NAME}}, "По наименованию товара"),
            key("BY_PRIORITET", KeyKind::Duplicates, {{NPR::PRIORITET}}, "По приоритету", /*autoNumber=*/1),
        },
    .title = "Наборы товаров",
};

// There is no separate NUMBER, so changing PRIORITET changes which price kind a record is, and two
// kinds cannot share a position. BY_WORK puts CLOSE first to keep the open kinds together: with
// kinds 1, 2 and 3 of which 2 is closed, the ascending order is 1, 3, 2.
const TableDesc VidPriceTable DICT_BUILT_FIRST{
    .label = "VidPrice",
    .prefix = "VPR",
    .file = "tx29.dat",
    .recordLength = 313,
    .structSize = sizeof(VidPriceRecord),
    .fields =
        {
            field("PRIORITET", &VidPriceRecord::PRIORITET),
            field("NAME", &VidPriceRecord::NAME),
            field("FORMULA", &VidPriceRecord::FORMULA),
            field("CLOSE", &VidPriceRecord::CLOSE),
            field("CONST1", &VidPriceRecord::CONST1),
            field("CONST2", &VidPriceRecord::CONST2),
            field("ZB1", &VidPriceRecord::ZB1),
            field("ZB2", &VidPriceRecord::ZB2),
            field("ZB3", &VidPriceRecord::ZB3),
            field("ZB4", &VidPriceRecord::ZB4),
            field("ZL1", &VidPriceRecord::ZL1),
            field("ZL2", &VidPriceRecord::ZL2),
            field("ZS1", &VidPriceRecord::ZS1),
        },
    .keys =
        {
            key("BY_PRIORITET", KeyKind::Primary, {{VPR::PRIORITET}}, "По приоритету", /*autoNumber=*/1),
            key("BY_WORK", KeyKind::Duplicates, {{VPR::CLOSE}, {VPR::PRIORITET}},
                "По признаку (рабочие / не рабочие)"),
        },
    .title = "Виды цен на товары",
};

// The unit is not part of the primary key, so one item cannot have two packagings with the same
// coefficient, even in different units: a box of 12 and a pack of 12 would collide. Within an item
// the packagings are ordered by coefficient.
const TableDesc PackagingTable DICT_BUILT_FIRST{
    .label = "Packaging",
    .prefix = "PAC",
    .file = "tx17.dat",
    .recordLength = 24,
    .structSize = sizeof(PackagingRecord),
    .fields =
        {
            field("TOVAR", &PackagingRecord::TOVAR),
            field("EDINIZA", &PackagingRecord::EDINIZA),
            field("COEFF", &PackagingRecord::COEFF),
            field("ZL1", &PackagingRecord::ZL1),
            field("ZL2", &PackagingRecord::ZL2),
            field("ZB1", &PackagingRecord::ZB1),
            field("ZB2", &PackagingRecord::ZB2),
        },
    .keys =
        {
            key("BY_TOVAR", KeyKind::Primary, {{PAC::TOVAR}, {PAC::COEFF}}, "По коду товара"),
            key("BY_EDINIZA", KeyKind::Duplicates, {{PAC::EDINIZA}}, "По единице измерения"),
        },
    .title = "Фасовка товаров",
};
