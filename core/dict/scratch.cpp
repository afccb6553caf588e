/*
 * Declares two tables that have no keys, so a record cannot be looked up by value or kept unique
 * by the table; a reader goes through the rows in the order they lie in the file. One has a fixed
 * file name, the other receives its name only when it is used. Column order follows the Field
 * enums of the header.
 */
#include "core/dict/scratch.h"

#include "core/dict/declare.h"

// P2 has 15 decimal digits, which with a sign pack two to a byte into 8 bytes; with the 4 of P1
// that makes the 12 of recordLength.
const TableDesc RTestTable DICT_BUILT_FIRST{
    .label = "RTest",
    .prefix = "RTE",
    .file = "tx20.dat",
    .recordLength = 12,
    .structSize = sizeof(RTestRecord),
    .fields =
        {
            field("P1", &RTestRecord::P1),
            field("P2", &RTestRecord::P2),
        },
    .keys = {},  // no key: records are read in file order
    .title = "Диагностика доступа к БД",
};

// With no fixed file name, a caller has to supply one before the table can be opened. The row
// fills 512 bytes exactly: decimals of 13, 15 and 21 digits take 7, 8 and 11 bytes, a Real 8, and
// NAME alone 250. Widening a column or adding one therefore means changing recordLength as well.
const TableDesc WorkFileTable DICT_BUILT_FIRST{
    .label = "WorkFile",
    .prefix = "WOR",
    .file = {},  // named at run time
    .recordLength = 512,
    .structSize = sizeof(WorkFileRecord),
    .fields =
        {
            field("NUMBER", &WorkFileRecord::NUMBER),   field("NAME", &WorkFileRecord::NAME),
            field("VKOLVO", &WorkFileRecord::VKOLVO),   field("PKOLVO", &WorkFileRecord::PKOLVO),
            field("RKOLVO", &WorkFileRecord::RKOLVO),   field("IKOLVO", &WorkFileRecord::IKOLVO),
            field("VSUMMA", &WorkFileRecord::VSUMMA),   field("RSUMMA", &WorkFileRecord::RSUMMA),
            field("PSUMMA", &WorkFileRecord::PSUMMA),   field("ISUMMA", &WorkFileRecord::ISUMMA),
            field("RREAL", &WorkFileRecord::RREAL),     field("NAZENK", &WorkFileRecord::NAZENK),
            field("RNDS", &WorkFileRecord::RNDS),       field("RNSP", &WorkFileRecord::RNSP),
            field("RENT", &WorkFileRecord::RENT),       field("OSNAL", &WorkFileRecord::OSNAL),
            field("OSBNAL", &WorkFileRecord::OSBNAL),   field("OSSCLAD", &WorkFileRecord::OSSCLAD),
            field("MINUS", &WorkFileRecord::MINUS),     field("PLUS", &WorkFileRecord::PLUS),
            field("PNAL", &WorkFileRecord::PNAL),       field("PBNAL", &WorkFileRecord::PBNAL),
            field("PSCLAD", &WorkFileRecord::PSCLAD),   field("RNAL", &WorkFileRecord::RNAL),
            field("RBNAL", &WorkFileRecord::RBNAL),     field("RSCLAD", &WorkFileRecord::RSCLAD),
            field("COUNT", &WorkFileRecord::COUNT),     field("TYPE", &WorkFileRecord::TYPE),
            field("FOBOROT", &WorkFileRecord::FOBOROT), field("DATE", &WorkFileRecord::DATE),
            field("PAY", &WorkFileRecord::PAY),         field("POTREB", &WorkFileRecord::POTREB),
            field("VID", &WorkFileRecord::VID),         field("ACTION", &WorkFileRecord::ACTION),
            field("DATES", &WorkFileRecord::DATES),     field("DATEE", &WorkFileRecord::DATEE),
            field("DATEI", &WorkFileRecord::DATEI),     field("P1", &WorkFileRecord::P1),
            field("P2", &WorkFileRecord::P2),           field("P3", &WorkFileRecord::P3),
            field("P4", &WorkFileRecord::P4),
        },
    .keys = {},  // no key: records are read in file order
};
