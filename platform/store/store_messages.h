#pragma once
// The framework's messages about tables (opening, keys, transactions,
// numbering, deletes with relations) go through the process-wide error
// reporter, with the calling thread's error state filled first.
//
// A failure met while this thread holds the data's write lock (a write
// inside a transaction) is kept, and told once the lock is let go: a box
// waiting for the user meanwhile would keep every other writer waiting with
// it (on a server, every other workstation). The kept ones are told in the
// order they were met, before anything the caller tells after its
// transaction.

#include <string_view>

#include "platform/runtime/error_reporter.h"

// Shows the message with %File (the table's label, or the file name of a
// scratch table), %ErrorText (the runtime's error text) and %Message (e.g.
// the description of a key); true when the answer was Yes. A failed add,
// change or transaction whose error is the server's lost connection is told
// as ConnectionLost instead. A failure told while the thread holds the write
// lock is kept (false).
bool storeMessage(FrameworkMessage id, std::string_view file, std::string_view errorText = {},
                  std::string_view message = {});

class TableFile;
// The same for a message about `table`, by the name the user knows it by; a
// table of the main data on a server in the database's words.
bool storeMessage(FrameworkMessage id, const TableFile& table, std::string_view errorText = {},
                  std::string_view message = {});
// Tells the failures kept while the thread held the write lock, once it no
// longer does; the store calls it as a transaction ends.
void tellKeptStoreMessages();
