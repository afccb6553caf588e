#pragma once
// The bank's payment receipt "Квитанция (форма № ПД-4)" of one bank
// statement (Report_PD4): the notice and the receipt with the same payee,
// payer, purpose, date and amount, for a payer who pays at a bank counter.
// Parameter: the statement's BAN:NUMBER.

#include <string>

#include "core/dict/payments.h"
#include "core/later_procedures.h"
#include "platform/runtime/decimal.h"

// What the receipt shows besides the statement's own fields.
struct Pd4Texts {
  // The payee: the counterparty of money paid out, the own enterprise of
  // money received, nobody for another direction.
  std::string payee;         // its name
  std::string payeeNumbers;  // "INN / KPP", or the INN alone
  std::string account;       // its settlement account
  std::string bank;
  std::string bankRequisites;  // "к/c: … БИК: …" (a Latin c, as the banks print it)
  // The amount split exactly: whole roubles and the kopecks of their
  // magnitude.
  Decimal roubles;
  Byte kopecks = 0;
};
// For `statement`; its parties are fetched into this thread's Clients
// (counterparty) and Clients2 (own enterprise) buffers.
Pd4Texts Pd4ReceiptTexts(const BankRecord& statement);

void Report_PD4(const PrintedFormRequest& request);
