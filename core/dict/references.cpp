/*
 * Declares three reference lists that other records point to by number: responsible persons,
 * payment kinds and activity kinds. They share one pattern: an auto-numbered primary key gives a
 * record its identity, while further keys that admit duplicates only provide sort orders. A name
 * is therefore not unique, and references have to hold NUMBER. The column lists run parallel to
 * the Field enums of the header, which the keys use to pick their columns.
 */
#include "core/dict/references.h"

#include "core/dict/declare.h"

// BY_VID sorts by kind first and by name within a kind, so own employees (0) come before outsiders
// (1), with names in order inside both groups. recordLength is the sum of the stored widths, 435,
// with a Long taking 4, a Byte 1 and a Text its declared length.
const TableDesc LizaTable DICT_BUILT_FIRST{
    .label = "Liza",
    .prefix = "LIZ",
    .file = "tx13.dat",
    .recordLength = 435,
    .structSize = sizeof(LizaRecord),
    .fields =
        {
            field("NUMBER", &LizaRecord::NUMBER),
            field("NAME", &LizaRecord::NAME),
            field("PASPORT", &LizaRecord::PASPORT),
            field("OUT", &LizaRecord::OUT),
            field("INX", &LizaRecord::INX),
            field("DOLG", &LizaRecord::DOLG),
            field("INN", &LizaRecord::INN),
            field("REMARK", &LizaRecord::REMARK),
            field("VID", &LizaRecord::VID),
            field("ZL1", &LizaRecord::ZL1),
            field("ZL2", &LizaRecord::ZL2),
            field("ZB1", &LizaRecord::ZB1),
            field("ZB2", &LizaRecord::ZB2),
            field("ZS1", &LizaRecord::ZS1),
            field("ZS2", &LizaRecord::ZS2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{LIZ::NUMBER}}, "По номеру", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{LIZ::NAME}}, "По наименованию"),
            key("BY_VID", KeyKind::Duplicates, {{LIZ::VID}, {LIZ::NAME}}, "По виду"),
        },
    .title = "Ответственные лица",
};

// The stored widths give 4 + 40 + 4 + 4 + 1 + 1 + 20 + 40 = 114. ZS1 is half as long as ZS2, so
// the two are not interchangeable.
const TableDesc ChemTable DICT_BUILT_FIRST{
    .label = "Chem",
    .prefix = "CHE",
    .file = "tx04.dat",
    .recordLength = 114,
    .structSize = sizeof(ChemRecord),
    .fields =
        {
            field("NUMBER", &ChemRecord::NUMBER),
            field("NAME", &ChemRecord::NAME),
            field("ZL1", &ChemRecord::ZL1),
            field("ZL2", &ChemRecord::ZL2),
            field("ZB1", &ChemRecord::ZB1),
            field("ZB2", &ChemRecord::ZB2),
            field("ZS1", &ChemRecord::ZS1),
            field("ZS2", &ChemRecord::ZS2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{CHE::NUMBER}}, "Автонумерация", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{CHE::NAME}}, "По наименованию"),
        },
    .title = "Виды платежей",
};

// Two keys number themselves here: NUMBER identifies the record, while PRIORITET only proposes a
// place in the list and may repeat. A Date takes 4 bytes in the 226 of the record.
const TableDesc VidTable DICT_BUILT_FIRST{
    .label = "Vid",
    .prefix = "VID",
    .file = "tx28.dat",
    .recordLength = 226,
    .structSize = sizeof(VidRecord),
    .fields =
        {
            field("NUMBER", &VidRecord::NUMBER),
            field("PRIORITET", &VidRecord::PRIORITET),
            field("NAME", &VidRecord::NAME),
            field("DATE_S", &VidRecord::DATE_S),
            field("DATE_E", &VidRecord::DATE_E),
            field("REMARK", &VidRecord::REMARK),
            field("ZL1", &VidRecord::ZL1),
            field("ZL2", &VidRecord::ZL2),
            field("ZB1", &VidRecord::ZB1),
            field("ZB2", &VidRecord::ZB2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{VID::NUMBER}}, "По уникальному номеру", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{VID::NAME}}, "По наименованию вида"),
            key("BY_PRIORITET", KeyKind::Duplicates, {{VID::PRIORITET}}, "По приоритету", /*autoNumber=*/1),
        },
    .title = "Виды деятельности",
};
