#pragma once
// The framework's messages about tables (opening, keys, transactions,
// numbering, deletes with relations) go through the process-wide error
// reporter, with the calling thread's error state filled first.

#include <string_view>

#include "platform/runtime/error_reporter.h"

// Shows the message with %File (the table's label, or the file name of a
// scratch table), %ErrorText (the runtime's error text) and %Message (e.g.
// the description of a key); true when the answer was Yes. A failed add,
// change or transaction whose error is the server's lost connection is told
// as ConnectionLost instead.
bool storeMessage(FrameworkMessage id, std::string_view file, std::string_view errorText = {},
                  std::string_view message = {});

class TableFile;
// The same for a message about `table`, by the name the user knows it by; a
// table of the main data on a server in the database's words.
bool storeMessage(FrameworkMessage id, const TableFile& table, std::string_view errorText = {},
                  std::string_view message = {});
