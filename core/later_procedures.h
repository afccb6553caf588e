#pragma once
// The procedures windows call that parts of the program above them
// provide: the counterparty card the settings list shows, and the document
// form, the goods card, the payment forms, the print sets, the
// recalculation and the printed forms the document windows call. Each is
// named here once; the program registers those it has at start-up, before
// any window opens, and a window greys the command whose procedure is
// missing. Tests register stand-ins to see what each one is given.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"
#include "platform/runtime/thread.h"

// The printed forms the windows start on threads of their own. A window
// names its form by this handle, so that a form nobody declared is a fault
// the compiler finds rather than a command greyed in silence.
enum class PrintedForm : unsigned char {
  SF,
  Shet,
  Shet2,
  TNakl,
  Nakl,
  Nakl2,
  TCheck,
  AktWork,
  Garant,
  Dover,
  Plat,
  PD4
};
inline constexpr PrintedForm kPrintedForms[] = {
    PrintedForm::SF,     PrintedForm::Shet,  PrintedForm::Shet2,  PrintedForm::TNakl,
    PrintedForm::Nakl,   PrintedForm::Nakl2, PrintedForm::TCheck, PrintedForm::AktWork,
    PrintedForm::Garant, PrintedForm::Dover, PrintedForm::Plat,   PrintedForm::PD4};
// Its procedure's name ("Report_SF").
std::string_view PrintedFormName(PrintedForm form);

// What a printed form is started with.
struct PrintedFormRequest {
  Long number = 0;  // the record number of the document (order, statement) to print
  // Printed at once, without the parameter dialog; 0: the dialog asks.
  Byte copies = 0;
  int variant = 0;  // Report_Nakl: 1 "Накладная", 2 "Транспортная накладная", else "Товарный чек"
  // Report_KIn, Report_KOut: the stock document whose orders all print
  // instead of order `number`; 0: none.
  Long document = 0;
};
using PrintedFormProcedure = std::function<void(const PrintedFormRequest&)>;

// The procedures of the printed forms the program has, by form.
using PrintedForms = std::map<PrintedForm, PrintedFormProcedure>;

// Starts `form` on a thread of its own, handed `request`; the thread's number.
inline int StartPrintedForm(PrintedFormProcedure form, const PrintedFormRequest& request) {
  return startThread([form = std::move(form), request] { form(request); }, kProcedureStack);
}

struct LaterProcedures {
  // Window procedures called on the caller's thread with the request in
  // PendingRequest (ui::callProcedure).
  // The document form: the list's price kind, which the form may change,
  // and whether the record in the Shet buffer is a copy of another.
  std::function<void(Long& priceKind, bool copy)> Form_Sclad;
  std::function<void()> Form_Client;  // the counterparty card of the Clients buffer
  std::function<void()> Form_Tovar;   // the goods card of the Tovar buffer
  std::function<void()> Form_Kass;    // the cash order of the Kass buffer
  std::function<void()> Form_Bank;    // the bank statement of the Bank buffer
  // The print sets of document `number`, or of the documents of the
  // marked-documents string; `ran` set when a set was printed.
  std::function<void(Long number, const std::string& marks, Byte& ran)> Browse_PrintNabor;
  // Recalculation of the document in the Shet buffer by the counterparty's
  // percent; `option` kept between calls.
  std::function<void(Byte& reload, Decimal& percent, Byte& option)> AskReCalcShet;
  // A cash order's printed form: kind 1 expense, 2 receipt.
  std::function<void(Byte kind, Long& order, Long document, Byte copies)> PrintCashOrder;
  // Printed forms started on threads of their own.
  PrintedForms reports;
};

// The process's table.
LaterProcedures& Later();
