#pragma once
// The goods and counterparty directories as spreadsheets, written and read
// by the office library (officedoc/): ODS as the office keeps it, XLS
// through the office's MS Excel 97 filter. Row 1 holds the headings, a
// record a row from row 2 on; the rows go to and come from the office a
// block at a time. A control character of a text (a tab) is in its cell as
// its picture of Unicode's Control Pictures ("␉"), which the office keeps.

#include <functional>
#include <string>

#include "service/directory_columns.h"

// Shows `file` in the office, left running for the user; nothing more.
void ViewSpreadsheet(ExchangeFormat format, const std::string& file);

// The header row alone (a template), or with every record of the directory
// in the order of its names (`rows`); the written file is then shown.
void ExportSpreadsheet(ExchangeFormat format, ExchangeKind kind, const std::string& file, bool rows,
                       const ExchangeProgress& progress = {});

// The file's rows added to the directory in one transaction: the rows from
// row 2 to the first whose name is empty, all read before the first is
// written. A file the office cannot read to its end adds nothing.
void ImportSpreadsheet(ExchangeFormat format, ExchangeKind kind, const std::string& file, bool skipDuplicates,
                       const ExchangeProgress& progress = {});

// What shows a written or chosen file: the office, left running with the
// file on the screen. Tests put a recorder in its place.
using SpreadsheetViewer = std::function<void(ExchangeFormat, const std::string& file)>;
void SetSpreadsheetViewer(SpreadsheetViewer viewer);
