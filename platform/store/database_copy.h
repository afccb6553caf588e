#pragma once
// A whole copy of a database file, beside the program's own use of it.

#include <string>

// Copies the database file at `path` whole to `copy` (replaced if there),
// as it stands at one instant, without writing to it: another copy of the
// program may go on writing meanwhile. 0, or the runtime's error code;
// nothing of the copy is left when it failed.
int copyDatabaseFile(const std::string& path, const std::string& copy);

// Removes a copy and whatever SQLite keeps beside it (its journal, log).
void removeDatabaseCopy(const std::string& copy);
