/*
 * Describes print sets and their entries to the storage layer; an entry belongs to a set through
 * the set's number. Each description ties column labels to struct members and lists the keys. Keys
 * name columns through the header's Field enums, so the field lists must keep the order of those
 * enums.
 */
#include "core/dict/print_sets.h"

#include "core/dict/declare.h"

// The stored widths add up to recordLength: 4 + 40 + 4 + 1 + 1 + 4 + 4 = 58. BYPRIORITET numbers
// new sets yet admits duplicates, so two sets may share a position.
const TableDesc NaborTable DICT_BUILT_FIRST{
    .label = "Nabor",
    .prefix = "NAB",
    .file = "tx15.dat",
    .recordLength = 58,
    .structSize = sizeof(NaborRecord),
    .fields =
        {
            field("NUMBER", &NaborRecord::NUMBER),
            field("NAME", &NaborRecord::NAME),
            field("PRIORITET", &NaborRecord::PRIORITET),
            field("ZB1", &NaborRecord::ZB1),
            field("ZB2", &NaborRecord::ZB2),
            field("ZL1", &NaborRecord::ZL1),
            field("ZL2", &NaborRecord::ZL2),
        },
    .keys =
        {
            key("BY_NUMBER", KeyKind::Primary, {{NAB::NUMBER}}, "По уникальному коду", /*autoNumber=*/1),
            key("BY_NAME", KeyKind::Duplicates, {{NAB::NAME}}, "По наименованию"),
            key("BYPRIORITET", KeyKind::Duplicates, {{NAB::PRIORITET}}, "По приоритету", /*autoNumber=*/1),
        },
    .title = "Наборы для печати",
};

// autoNumber=2 picks the second key component, PRIORITET, so positions are counted separately
// within each NUMBER. Being a Byte, a position cannot exceed 255.
const TableDesc PrintNaborTable DICT_BUILT_FIRST{
    .label = "PrintNabor",
    .prefix = "PNB",
    .file = "tx19.dat",
    .recordLength = 17,
    .structSize = sizeof(PrintNaborRecord),
    .fields =
        {
            field("NUMBER", &PrintNaborRecord::NUMBER, "UserX"),
            field("PRIORITET", &PrintNaborRecord::PRIORITET, "Prioritet"),
            field("REPORTNAME", &PrintNaborRecord::REPORTNAME, "ReportName"),
            field("KOLVO", &PrintNaborRecord::KOLVO, "Kolvo"),
            field("ZR1", &PrintNaborRecord::ZR1, "ZR1"),
            field("ZR2", &PrintNaborRecord::ZR2, "ZR2"),
            field("CODEREPORT", &PrintNaborRecord::CODEREPORT, "Zn1"),
            field("ZN2", &PrintNaborRecord::ZN2, "Zn2"),
        },
    .keys =
        {
            KeyDesc{"BYNUMBER",
                    KeyKind::Primary,
                    /*optional=*/true,
                    {{PNB::NUMBER}, {PNB::PRIORITET}},
                    /*autoNumber=*/2,
                    "По набору",
                    /*externalName=*/"PK_UserX"},
        },
    .title = "Состав наборов для печати",
};
