#pragma once
// The goods and counterparty directories as dBase IV files: a template of
// blank records, the whole directory written, and a file's records added
// to the directory. Each operation tells the user what went wrong or what
// it did; nothing of the directories changes unless a whole import went in.

#include <string>
#include <vector>

#include "service/dbase_file.h"
#include "service/directory_columns.h"

// The fields of the goods file (35) or the counterparty file (41).
const std::vector<DbfField>& DbfLayout(ExchangeKind kind);

// A file of `records` blank records named `file` (an old one removed
// first), shown in the office afterwards when `open` is set.
bool WriteDbfTemplate(ExchangeKind kind, const std::string& file, long records, bool open,
                      const ExchangeProgress& progress = {});

// The whole directory in the order of its names.
bool ExportDbf(ExchangeKind kind, const std::string& file, bool open, const ExchangeProgress& progress = {});

// The file's records added to the directory in one transaction; rows whose
// name the directory has are skipped when `skipDuplicates` is set.
void ImportDbf(ExchangeKind kind, const std::string& file, bool skipDuplicates,
               const ExchangeProgress& progress = {});
