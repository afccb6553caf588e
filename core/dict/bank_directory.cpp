/*
 * Describes three tables to the store, each descriptor tying a record struct to its data file,
 * fields and keys. The entries of .fields stand in the order of the header's Field enum, and those
 * of .keys in the order of its Key enum, because keys and relations refer to them by those
 * numbers: BIK::NEWNUM is 3, and NEWNUM is the fourth field here. A field added or moved must
 * therefore change in the struct, the enum and the list together.
 */
#include "core/dict/bank_directory.h"

#include "core/dict/declare.h"

// The four keys after BY_BIK end in NEWNUM, so two banks with the same name, town or kind still
// give different entries and a Unique key takes both. TOWN leads BY_TOWN because the relation from
// BIKTownTable finds the banks of a town through that key.
const TableDesc BIKCodeTable DICT_BUILT_FIRST{
    .label = "BIKCode",
    .prefix = "BIK",
    .file = "tx02.dat",
    .recordLength = 201,
    .structSize = sizeof(BIKCodeRecord),
    .fields =
        {
            field("REAL", &BIKCodeRecord::REAL),
            field("PZN", &BIKCodeRecord::PZN),
            field("NAMEP", &BIKCodeRecord::NAMEP),
            field("NEWNUM", &BIKCodeRecord::NEWNUM),
            field("OKPO", &BIKCodeRecord::OKPO),
            field("KSNP", &BIKCodeRecord::KSNP),
            field("TOWN", &BIKCodeRecord::TOWN),
            field("NTOWN", &BIKCodeRecord::NTOWN),
            field("ZL1", &BIKCodeRecord::ZL1),
            field("ZL2", &BIKCodeRecord::ZL2),
            field("ZB1", &BIKCodeRecord::ZB1),
            field("ZB2", &BIKCodeRecord::ZB2),
            field("ZS1", &BIKCodeRecord::ZS1),
            field("ZS2", &BIKCodeRecord::ZS2),
        },
    .keys =
        {
            key("BY_BIK", KeyKind::Primary, {{BIK::NEWNUM}}, "По БИК"),
            key("BY_KS", KeyKind::Unique, {{BIK::KSNP}, {BIK::NEWNUM}}, "По корсчету"),
            key("BY_TOWN", KeyKind::Unique, {{BIK::TOWN}, {BIK::NEWNUM}}, "По городу"),
            key("BY_NAME", KeyKind::Unique, {{BIK::NAMEP}, {BIK::NEWNUM}}, "По наименованию банка"),
            key("BYVID", KeyKind::Unique, {{BIK::PZN}, {BIK::NEWNUM}}, "По виду"),
        },
    .title = "Банки и коды (БИК)",
};

// The record length is that of the fields laid end to end: 4 bytes of NUMBER and 25 of NAME make
// 29. BY_NAME is Unique on NAME alone, so two towns cannot share a name; blank names stay out of
// the key and do not clash.
const TableDesc BIKTownTable DICT_BUILT_FIRST{
    .label = "BIKTown",
    .prefix = "BTO",
    .file = "tx03.dat",
    .recordLength = 29,
    .structSize = sizeof(BIKTownRecord),
    .fields =
        {
            field("NUMBER", &BIKTownRecord::NUMBER),
            field("NAME", &BIKTownRecord::NAME),
        },
    .keys =
        {
            key("BYNUMBER", KeyKind::Primary, {{BTO::NUMBER}}, "По уникальному №"),
            key("BY_NAME", KeyKind::Unique, {{BTO::NAME}}, "По наименованию города"),
        },
    .title = "Города банков",
};

// NUMBER as the second part of BYMARK sorts the codes within each mark. A code with MARK 0 is
// still in this key, since a record is left out only when all the components are empty.
const TableDesc CodKBKTable DICT_BUILT_FIRST{
    .label = "CodKBK",
    .prefix = "KBK",
    .file = "tx30.dat",
    .recordLength = 567,
    .structSize = sizeof(CodKBKRecord),
    .fields =
        {
            field("NUMBER", &CodKBKRecord::NUMBER),
            field("NAME", &CodKBKRecord::NAME),
            field("REMARK", &CodKBKRecord::REMARK),
            field("MARK", &CodKBKRecord::MARK),
            field("ZB1", &CodKBKRecord::ZB1),
            field("ZB2", &CodKBKRecord::ZB2),
            field("ZB3", &CodKBKRecord::ZB3),
            field("ZB4", &CodKBKRecord::ZB4),
            field("ZL1", &CodKBKRecord::ZL1),
            field("ZL2", &CodKBKRecord::ZL2),
            field("ZL3", &CodKBKRecord::ZL3),
            field("ZL4", &CodKBKRecord::ZL4),
            field("ZR1", &CodKBKRecord::ZR1),
            field("ZR2", &CodKBKRecord::ZR2),
            field("ZS1", &CodKBKRecord::ZS1),
            field("ZS2", &CodKBKRecord::ZS2),
        },
    .keys =
        {
            key("BYNUMBER", KeyKind::Primary, {{KBK::NUMBER}}, "По уникальному №"),
            key("BYMARK", KeyKind::Duplicates, {{KBK::MARK}, {KBK::NUMBER}}, "По отметке"),
        },
    .title = "Бюджетные коды (КБК)",
};
