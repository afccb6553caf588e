/*
 * Describes the table of rates, whose keys give both the newest rate and the one marked current.
 */
#include "core/dict/currency.h"

#include "core/dict/declare.h"

// BY_DATE runs backwards, so the latest rate comes first: 11 March, then 10 March 15:00, then 10
// March 09:00. BY_CURRENT leaves out records with CURRENTX 0, so many may be unmarked but only one
// can hold 1; clear the old mark before setting a new one.
const TableDesc CuueTable DICT_BUILT_FIRST{
    .label = "Cuue",
    .prefix = "CUU",
    .file = "tx07.dat",
    .recordLength = 28,
    .structSize = sizeof(CuueRecord),
    .fields =
        {
            field("DATEX", &CuueRecord::DATEX),
            field("TIMEX", &CuueRecord::TIMEX),
            field("KURS_UE", &CuueRecord::KURS_UE),
            field("PROC_UE", &CuueRecord::PROC_UE),
            field("CURRENTX", &CuueRecord::CURRENTX),
            field("ZL1", &CuueRecord::ZL1),
            field("ZL2", &CuueRecord::ZL2),
            field("ZB1", &CuueRecord::ZB1),
            field("ZB2", &CuueRecord::ZB2),
        },
    .keys =
        {
            key("BY_DATE", KeyKind::Primary,
                {{.field = CUU::DATEX, .descending = true}, {.field = CUU::TIMEX, .descending = true}},
                "По дате и времени"),
            key("BY_ONLY_DATE", KeyKind::Duplicates, {{CUU::DATEX}}, "Только по дате"),
            key("BY_CURRENT", KeyKind::Unique, {{CUU::CURRENTX}}, "Для определения текущего курса"),
        },
    .title = "Курсы условных единиц расчета",
};
