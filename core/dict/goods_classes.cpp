/*
 * Describes the stored layout of the small directories behind a goods item: units, warranty
 * periods, manufacturers, feature classes, kinds and countries. They share one key pattern: a
 * unique auto-numbered NUMBER that identifies the record, a name key, and an auto-numbered
 * PRIORITET for the list order. The last two allow duplicates, so neither a name nor a position is
 * enough to identify a record. Field and key lists must keep the order of the enums in
 * goods_classes.h, because the key segments are given as those enum values.
 */
#include "core/dict/goods_classes.h"

#include "core/dict/declare.h"

// BY_NAME sorts by FULLNAME, not by the three-character NAME. The record has no reserve fields, so
// its 51 bytes (4 + 40 + 3 + 4) are fully used and a new field would lengthen it.
const TableDesc EdinizaTable DICT_BUILT_FIRST{
    .label = "Ediniza",
    .prefix = "EDI",
    .file = "tx09.dat",
    .recordLength = 51,
    .structSize = sizeof(EdinizaRecord),
    .fields =
        {
            field("NUMBER", &EdinizaRecord::NUMBER),
            field("FULLNAME", &EdinizaRecord::FULLNAME),
            field("NAME", &EdinizaRecord::NAME),
            field("PRIORITET", &EdinizaRecord::PRIORITET),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{EDI::NUMBER}}, "По уникальному коду", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{EDI::FULLNAME}}, "По наименованию"),
            key("BY_PRIORITET", KeyKind::Duplicates, {{EDI::PRIORITET}}, "По приоритету", /*autoNumber=*/1),
        },
    .title = "Единицы измерения",
};

// PRIORITET comes before NAME here, unlike in the other directories. GAR::PRIORITET is therefore
// 1, a value that means NAME in MAD, SCL, TVI and COU, so key lines copied between tables need
// their enum prefix changed.
const TableDesc GarantTable DICT_BUILT_FIRST{
    .label = "Garant",
    .prefix = "GAR",
    .file = "tx11.dat",
    .recordLength = 182,
    .structSize = sizeof(GarantRecord),
    .fields =
        {
            field("NUMBER", &GarantRecord::NUMBER),
            field("PRIORITET", &GarantRecord::PRIORITET),
            field("NAME", &GarantRecord::NAME),
            field("REMARK", &GarantRecord::REMARK),
            field("DAYS", &GarantRecord::DAYS),
            field("ZL1", &GarantRecord::ZL1),
            field("ZL2", &GarantRecord::ZL2),
            field("ZB1", &GarantRecord::ZB1),
            field("ZB2", &GarantRecord::ZB2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{GAR::NUMBER}}, "По уникальному номеру", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{GAR::NAME}}, "По наименованию вида"),
            key("BY_PRIORITET", KeyKind::Duplicates, {{GAR::PRIORITET}}, "По приоритету", /*autoNumber=*/1),
        },
    .title = "Гарантийные сроки",
};

// The 58 bytes are four Long at 4, a 40-byte name and two Byte fields.
const TableDesc MadeTable DICT_BUILT_FIRST{
    .label = "Made",
    .prefix = "MAD",
    .file = "tx14.dat",
    .recordLength = 58,
    .structSize = sizeof(MadeRecord),
    .fields =
        {
            field("NUMBER", &MadeRecord::NUMBER),
            field("NAME", &MadeRecord::NAME),
            field("PRIORITET", &MadeRecord::PRIORITET),
            field("ZL1", &MadeRecord::ZL1),
            field("ZL2", &MadeRecord::ZL2),
            field("ZB1", &MadeRecord::ZB1),
            field("ZB2", &MadeRecord::ZB2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{MAD::NUMBER}}, "По уникальному коду", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{MAD::NAME}}, "По наименованию"),
            key("BY_PRIORITET", KeyKind::Duplicates, {{MAD::PRIORITET}}, "По приоритету", /*autoNumber=*/1),
        },
    .title = "Производители товаров",
};

// The title reads as warehouses, but TovarRecord::SCLAD refers to these records as the feature
// class of an item. The length equals that of Made, TVid and Country, so a mixed-up file name
// would not show as a difference in record length.
const TableDesc ScladTable DICT_BUILT_FIRST{
    .label = "Sclad",
    .prefix = "SCL",
    .file = "tx21.dat",
    .recordLength = 58,
    .structSize = sizeof(ScladRecord),
    .fields =
        {
            field("NUMBER", &ScladRecord::NUMBER),
            field("NAME", &ScladRecord::NAME),
            field("PRIORITET", &ScladRecord::PRIORITET),
            field("ZL1", &ScladRecord::ZL1),
            field("ZL2", &ScladRecord::ZL2),
            field("ZB1", &ScladRecord::ZB1),
            field("ZB2", &ScladRecord::ZB2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{SCL::NUMBER}}, "По уникальному коду", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{SCL::NAME}}, "По наименованию товара"),
            key("BY_PRIORITET", KeyKind::Duplicates, {{SCL::PRIORITET}}, "По приоритету", /*autoNumber=*/1),
        },
    .title = "Склады",
};

// Goods refer to a kind by NUMBER, so renaming or moving a kind leaves them attached to it;
// TOV::BY_TVID lists the goods of one kind.
const TableDesc TVidTable DICT_BUILT_FIRST{
    .label = "TVid",
    .prefix = "TVI",
    .file = "tx27.dat",
    .recordLength = 58,
    .structSize = sizeof(TVidRecord),
    .fields =
        {
            field("NUMBER", &TVidRecord::NUMBER),
            field("NAME", &TVidRecord::NAME),
            field("PRIORITET", &TVidRecord::PRIORITET),
            field("ZL1", &TVidRecord::ZL1),
            field("ZL2", &TVidRecord::ZL2),
            field("ZB1", &TVidRecord::ZB1),
            field("ZB2", &TVidRecord::ZB2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{TVI::NUMBER}}, "По уникальному коду", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{TVI::NAME}}, "По наименованию товара"),
            key("BY_PRIORITET", KeyKind::Duplicates, {{TVI::PRIORITET}}, "По приоритету", /*autoNumber=*/1),
        },
    .title = "Виды товаров",
};

// Goods hold the country as text and not as COU::NUMBER, so renaming a country here does not reach
// goods already filled in. Both texts are 40 characters long, so a name fits whole, and the two
// lengths should change together.
const TableDesc CountryTable DICT_BUILT_FIRST{
    .label = "Country",
    .prefix = "COU",
    .file = "tx06.dat",
    .recordLength = 58,
    .structSize = sizeof(CountryRecord),
    .fields =
        {
            field("NUMBER", &CountryRecord::NUMBER),
            field("NAME", &CountryRecord::NAME),
            field("PRIORITET", &CountryRecord::PRIORITET),
            field("ZL1", &CountryRecord::ZL1),
            field("ZL2", &CountryRecord::ZL2),
            field("ZB1", &CountryRecord::ZB1),
            field("ZB2", &CountryRecord::ZB2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{COU::NUMBER}}, "По уникальному коду", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{COU::NAME}}, "По наименованию"),
            key("BY_PRIORITET", KeyKind::Duplicates, {{COU::PRIORITET}}, "По приоритету", /*autoNumber=*/1),
        },
    .title = "Страны происхождения",
};
