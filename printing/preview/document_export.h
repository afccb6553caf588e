#pragma once
// The preview's exports to a Word or a Writer document: each chosen page of
// the report goes over as one picture filling one page of the document,
// built by the office library in an office of its own.
//
// The Writer document is named like a temporary file and lands in the
// program's temporary folder; the Word one, in MS Word's format through the
// office's export filter, under the name the dialog shows. With the load
// flag on the written document opens in the office; with it off a notice
// names it.

#include <functional>
#include <string>

#include "platform/report/page_spool.h"
#include "printing/preview/export_choice.h"

namespace report {

// The pages of the report as the preview holds them.
struct ExportedReport {
  const PageList* pages = nullptr;
  bool landscape = false;  // the document's pages are turned
};

// "Выполнить экспорт отчета в …": the pages and whether to load the
// document; "Да" writes it, "Нет" writes nothing.
void AskReportExport(const ExportedReport& report, int currentPage, DocumentKind kind);

void ExportReportToWriter(const ExportedReport& report, ExportChoice& choice);
void ExportReportToWord(const ExportedReport& report, ExportChoice& choice);

// Opens a written document in the office for the user. The program opens
// it in an office of its own that stays when the library lets go; tests
// install their own.
using OfficeDocumentViewer = std::function<void(const std::string& file)>;
void SetOfficeDocumentViewer(OfficeDocumentViewer viewer);

}  // namespace report
