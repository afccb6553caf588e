/*
 * Describes the table of saved list layouts, in which five fields together identify a record.
 */
#include "core/dict/column_layout.h"

#include "core/dict/declare.h"

// The file name is empty here and must be set before the table is opened. KEY_MAIN is the only
// key, and Unique: saving a layout under the same five values has to replace the old record, not
// add another.
const TableDesc CFGTable DICT_BUILT_FIRST{
    .label = "CFG",
    .prefix = "CFG",
    .file = {},  // named at run time
    .recordLength = 7265,
    .structSize = sizeof(CFGRecord),
    .fields =
        {
            field("APPNAME", &CFGRecord::APPNAME),
            field("PROCID", &CFGRecord::PROCID),
            field("USERID", &CFGRecord::USERID),
            field("CTRLID", &CFGRecord::CTRLID),
            field("FORMATID", &CFGRecord::FORMATID),
            field("FORMATNAME", &CFGRecord::FORMATNAME),
            field("FLAG", &CFGRecord::FLAG),
            field("FORMAT", &CFGRecord::FORMAT),
            field("VARLINE", &CFGRecord::VARLINE),
        },
    .keys =
        {
            key("KEY_MAIN", KeyKind::Unique,
                {{CFG::APPNAME}, {CFG::PROCID}, {CFG::USERID}, {CFG::CTRLID}, {CFG::FORMATID}}, {}),
        },
};
