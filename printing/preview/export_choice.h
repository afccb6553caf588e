#pragma once
// What the preview's document exports take: the pages chosen in the export
// dialog, the names of the documents they write, and whether the document
// opens in the office once written.

#include <random>
#include <string>

namespace report {

// Which programs' document an export writes.
enum class DocumentKind { Word = 1, Writer = 2 };

// The pages of an export, as the dialog leaves them.
enum class ExportPages { All = 1, Current = 2, Range = 3, Even = 4, Odd = 5 };

struct ExportChoice {
  int option = int(ExportPages::All);  // an ExportPages value; any other takes every page
  int from = 1, to = 1;                // the range, both pages taken
  int current = 1;                     // the preview's current page
  int entries = 0;                     // of the page list; copies repeat pages
  std::string fileName{};
  int taken = 0;  // CountExportPages
};

// Whether page `n` (a 1-based position in the page list) goes into the document.
bool PageTaken(const ExportChoice& choice, int n);

// Sets `taken` to the number of pages the document gets.
void CountExportPages(ExportChoice& choice);

// A Writer document's name in `folder` (which ends with its separator):
// 36 characters shaped 8-4-4-4-12 and ".odt".
std::string WriterFileName(const std::string& folder, std::mt19937& random);
std::string WriterFileNameOf(const std::string& folder, int a, int b, int c, int d, int e);

// The name a Word export's dialog offers: two numbers from 1 to 9999 with
// four digits each, and ".doc".
std::string WordFileName(std::mt19937& random);

// Where a Word document goes: a name without a folder lands in `folder`
// (the user's documents folder), and a name without an extension gets
// ".doc", as the word processor saves it.
std::string WordFilePath(const std::string& typed, const std::string& folder);

// The name a report's save dialog offers: the report's name as the caption
// shows it, its runs of blanks one blank, without the characters a file
// name cannot hold and without a point of its own before the extension
// ("Товарная накладная № 1 от 14.12.2026 г.pdf"); "report" for none.
std::string ReportFileName(const std::string& report, const std::string& extension);

// Whether a written document is opened in the office: one value for the
// whole program, kept from one export to the next; on at the start.
bool LoadExportedDocument();
void SetLoadExportedDocument(bool load);

}  // namespace report
