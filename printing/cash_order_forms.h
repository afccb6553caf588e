#pragma once
// The cash orders on their unified forms: the receipt order KO-1 with its
// tear-off receipt (Report_KIn) and the expense order KO-2 (Report_KOut).
// Parameters of both: the order's record number, the stock document whose
// orders of that direction are all printed instead (0 for none),
// the copies (0: ask; given, the form prints at once without asking).

#include <string>

#include "core/later_procedures.h"
#include "platform/runtime/text.h"

// What a form shows besides the order's own fields, worked out for the
// cash order in this thread's Kass buffer with the settings variant loaded:
// the parties, the persons by the forms' rules, the amount in figures and
// words and the VAT line.
struct CashOrderTexts {
  std::string enterprise;       // KO-1: "ИНН …" and the name; KO-2: its requisites line
  std::string counterpartyInn;  // KO-1: "ИНН …" of the counterparty, blank without one
  std::string counterparty;     // KO-1: the name; KO-2: its requisites line
  std::string okpo;
  std::string person;                // KO-1: from whom taken; KO-2: to whom paid
  std::string personName, passport;  // KO-2: the receiver's name and identity document
  std::string head, chiefAccountant, cashier;
  std::string amount, amountInWords;
  // KO-1: "НДС  18 % : 15.25 руб.", "НДС : 15.25 руб." (no one rate) or "НДС не облагается"
  std::string vat;
  std::string dateInWords, fromDateInWords;  // KO-1's receipt
  std::string basis, attachment, account, analytic, purpose;
};
// `receipt`: KO-1's texts, else KO-2's.
CashOrderTexts CashOrderFormTexts(bool receipt);

void Report_KIn(const PrintedFormRequest& request);
void Report_KOut(const PrintedFormRequest& request);

// The single entry of the lists and print sets: kind 1 starts the expense
// order's form, 2 the receipt order's, each on a thread of its own; any
// other kind nothing.
void PrintCashOrder(Byte kind, Long& order, Long document, Byte copies);
