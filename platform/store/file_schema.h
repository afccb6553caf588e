#pragma once
// What the embedded file keeps in its own header and schema table, which a
// server's database keeps otherwise: the file's own, done in database.cpp
// alone for the rest of the layer.

#include <string>
#include <vector>

class Database;

// Sets the schema version the file says (PRAGMA user_version); the result
// code.
int setSchemaVersion(Database& db, int version);

// Takes the indexes named out of the file's schema without walking their
// pages (dropping a damaged index fails on them; they stay unused until the
// file is vacuumed), and raises the schema version so that every connection
// reads the schema again; the result code. Inside a transaction.
int unlinkIndexes(Database& db, const std::vector<std::string>& names);
