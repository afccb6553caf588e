#pragma once
// Print sets: named lists of printed forms with their copies, printed
// together for one stock document or for every document marked in its list.
//
// The choice window (Browse_PrintNabor) is called by the stock document and
// bank statement lists; a chosen set is printed on a thread of its own
// (AskRunPrintSet), one form after another without their dialogs and
// previews. The forms are called through the program's table of printed
// forms (`Later().reports`, `Later().PrintCashOrder`), by kind.

#include <string>

#include "platform/runtime/text.h"

// The name of a form kind as the sets list it ("Счет-фактура"); "??? - 005"
// for a kind the sets do not print.
std::string PrintReportKindName(Byte kind);

// Prints set `set` for stock document `document`: each form of the set in its
// order, with its copies; kinds 12 and 13 the document's first cash expense
// or receipt order, which prints every order of that direction.
void RunPrintSet(Long set, Long document);

// A print run as the choice window hands it to its thread.
struct PrintSetRun {
  Long set = 0, document = 0;
  std::string marks = {};                   // the marked-documents text; empty for the one document
  std::string name = {}, description = {};  // of the set and of what it prints, for the question
  bool ask = true;                          // the question before printing
};

// The print run, on a thread of its own.
void AskRunPrintSet(const PrintSetRun& run);

// The choice window for document `document` (and the marked documents of
// `marks`, "ZX" + count in 8 + a number in 10 per document); `reset` is set
// when the caller is to drop its marks after printing.
void Browse_PrintNabor(Long document, const std::string& marks, Byte& reset);

// The update forms of a set (with its list of forms) and of one form in a set.
void Form_Nabor();
void Form_PrintN();
