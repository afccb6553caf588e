/*
 * Describes the counterparty table, a second view of the same file, and the table of counterparty
 * kinds. The second view takes its file, length, fields and keys from the first, so a change to
 * ClientsTable reaches both and must not be repeated by hand. The kinds are tied to counterparties
 * by number: CVID of a counterparty holds NUMBER of its kind, and the relation between them uses
 * BY_VID. The order of fields and keys must match the enums of the header, which the relations use
 * as numbers.
 */
#include "core/dict/clients.h"

#include "core/dict/declare.h"

// PAY as the second part of BY_VID, BY_BLACKLIST and BY_HOME sorts the records by full name within
// each group. These keys also hold the records whose first part is 0: a counterparty with HOME 0
// and a name in PAY is in BY_HOME, so reading only the own enterprises means limiting the key to
// HOME 1. BY_LIZO has the single part L0, so a record without a head (L0 is 0) is not in it at
// all. Apart from BY_NUMBER the keys admit duplicates, so two counterparties may bear the same
// name.
const TableDesc ClientsTable DICT_BUILT_FIRST{
    .label = "Clients",
    .prefix = "CLI",
    .file = "tx05.dat",
    .recordLength = 1751,
    .structSize = sizeof(ClientsRecord),
    .fields =
        {
            field("NOMER", &ClientsRecord::NOMER),
            field("INN", &ClientsRecord::INN),
            field("KPP", &ClientsRecord::KPP),
            field("PAY", &ClientsRecord::PAY),
            field("NAME", &ClientsRecord::NAME),
            field("BANK", &ClientsRecord::BANK),
            field("COUNT1", &ClientsRecord::COUNT1),
            field("COUNT2", &ClientsRecord::COUNT2),
            field("BIK1", &ClientsRecord::BIK1),
            field("BIK2", &ClientsRecord::BIK2),
            field("ADRESS", &ClientsRecord::ADRESS),
            field("FADRESS", &ClientsRecord::FADRESS),
            field("GRUZ", &ClientsRecord::GRUZ),
            field("REMARK", &ClientsRecord::REMARK),
            field("PASPORT", &ClientsRecord::PASPORT),
            field("MESSAGEX", &ClientsRecord::MESSAGEX),
            field("BLACKLIS", &ClientsRecord::BLACKLIS),
            field("PHONE_1", &ClientsRecord::PHONE_1),
            field("PHONE_2", &ClientsRecord::PHONE_2),
            field("EMAIL_1", &ClientsRecord::EMAIL_1),
            field("OKONH", &ClientsRecord::OKONH),
            field("OKPO", &ClientsRecord::OKPO),
            field("HOME", &ClientsRecord::HOME),
            field("CVID", &ClientsRecord::CVID),
            field("L0", &ClientsRecord::L0),
            field("L1", &ClientsRecord::L1),
            field("NOSTAMP", &ClientsRecord::NOSTAMP),
            field("NO2SEAL", &ClientsRecord::NO2SEAL),
            field("FIZIK", &ClientsRecord::FIZIK),
            field("PROCENT", &ClientsRecord::PROCENT),
            field("ZL1", &ClientsRecord::ZL1),
            field("ZL2", &ClientsRecord::ZL2),
            field("ZL3", &ClientsRecord::ZL3),
            field("ZL4", &ClientsRecord::ZL4),
            field("ZB1", &ClientsRecord::ZB1),
            field("ZB2", &ClientsRecord::ZB2),
            field("ZB3", &ClientsRecord::ZB3),
            field("ZB4", &ClientsRecord::ZB4),
            field("ZR1", &ClientsRecord::ZR1),
            field("ZR2", &ClientsRecord::ZR2),
            field("L2", &ClientsRecord::L2),
            field("ZS2", &ClientsRecord::ZS2),
            field("ZS3", &ClientsRecord::ZS3),
            field("ZS4", &ClientsRecord::ZS4),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{CLI::NOMER}}, "По уникальному номеру", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{CLI::PAY}}, "По наименованию"),
            key("BY_VID", KeyKind::Duplicates, {{CLI::CVID}, {CLI::PAY}}, "По виду клиента"),
            key("BY_BLACKLIST", KeyKind::Duplicates, {{CLI::BLACKLIS}, {CLI::PAY}},
                "По  черному/рабочему списку"),
            key("BY_HOME", KeyKind::Duplicates, {{CLI::HOME}, {CLI::PAY}}, "По своим реквизитам"),
            key("BY_SHORT", KeyKind::Duplicates, {{CLI::NAME}}, "По сокращенному наименованию"),
            key("BY_LIZO", KeyKind::Duplicates, {{CLI::L0}}, "По директору"),
        },
    .title = "Контрагенты",
};

// Defined after ClientsTable in this file, whose fields and keys it copies: within one
// file the order of initialisation is the order of definition.
const TableDesc Clients2Table DICT_BUILT_FIRST{
    .label = "Clients2",
    .prefix = "CL2",
    .file = ClientsTable.file,
    .recordLength = ClientsTable.recordLength,
    .structSize = sizeof(ClientsRecord),
    .fields = ClientsTable.fields,
    .keys = ClientsTable.keys,
    .aliasOf = &ClientsTable,
    .title = "Контрагенты",
};

// Two keys number themselves: NUMBER identifies the kind, while PRIORITET only gives a new kind
// its place in the list. BY_PRIORITET admits duplicates, so two kinds may hold the same position,
// for instance while they are being reordered. The length of 178 is the sum of the fields: 4 + 40
// + 4 + 120 + 4 + 4 + 1 + 1.
const TableDesc CVidTable DICT_BUILT_FIRST{
    .label = "CVid",
    .prefix = "CVI",
    .file = "tx08.dat",
    .recordLength = 178,
    .structSize = sizeof(CVidRecord),
    .fields =
        {
            field("NUMBER", &CVidRecord::NUMBER),
            field("NAME", &CVidRecord::NAME),
            field("PRIORITET", &CVidRecord::PRIORITET),
            field("REMARK", &CVidRecord::REMARK),
            field("ZL1", &CVidRecord::ZL1),
            field("ZL2", &CVidRecord::ZL2),
            field("ZB1", &CVidRecord::ZB1),
            field("ZB2", &CVidRecord::ZB2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{CVI::NUMBER}}, "По уникальному коду", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{CVI::NAME}}, "По наименованию"),
            key("BY_PRIORITET", KeyKind::Duplicates, {{CVI::PRIORITET}}, "По приоритету", /*autoNumber=*/1),
        },
    .title = "Виды контрагентов",
};
