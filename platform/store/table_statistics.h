#pragma once
// What the engine knows of a table's records to plan its reads by, made
// anew after the table was filled anew whole (a restore, a move of the file
// to a server). A server plans by what ANALYZE gathered of a table, which a
// load never gathers (nor its own daemon for a minute, or ever where it is
// off): the first lists after the load would read a page by a scan of the
// table. Run inside the loading transaction, it goes with it. The file plans
// by its keys alone: nothing is done there.

#include "platform/store/table_file.h"

// The table must be open on this thread. A failure is the file's last one.
Status RefreshStatistics(TableFile& table);
