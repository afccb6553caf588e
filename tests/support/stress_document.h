#pragma once
// Documents as real customers make them, for the printed forms' page check:
// legal names of 160 to 250 characters («Общество с ограниченной
// ответственностью «…»»), persons with their full three-part names,
// addresses with telephone and fax, bank names that fill their field, a
// Cyrillic letter typed into an INN, a document of 25 lines whose names wrap
// over one to five lines with a line of 10 000 000.00 roubles and a price
// of 100 000.0000; beside it a document of one short line, and the money
// documents of the same parties (a cash order each way, a payment order, a
// bank statement).
//
//   onThread([&] { docs = AddStressDocuments(); });  // on a thread of the test's database

#include "platform/runtime/text.h"

struct StressDocuments {
  Long own = 0, counterparty = 0;  // Clients: the own enterprise and its customer
  Long document = 0;               // Shet: the issue of 25 lines, numbered 1024 from 25.12.2024
  Long oneLine = 0;                // Shet: an issue of one short line
  Long receipt = 0;                // Shet: the 25 lines as a receipt from the counterparty
  Long cashIn = 0, cashOut = 0;    // Kass: a receipt and an expense order of the document
  Long paymentOrder = 0;           // Plat
  Long statement = 0;              // Bank: money received from the counterparty
};

// Adds the records through the program's own access objects on the calling
// thread, with the current settings variant (prices of 4 decimals,
// quantities of 3, prices with VAT). Posted, as the registers take them:
// the stock documents posted and in both books with their lines moved on
// their day, the cash orders posted, the payment order and the statement
// through the bank.
StressDocuments AddStressDocuments(bool posted = false);

// The texts the stress documents hold, for a test to look for.
namespace stress {
extern const char* const kOwnName;           // 236 characters
extern const char* const kCounterpartyName;  // 169 characters
extern const char* const kCounterpartyInn;   // with a Cyrillic "О" for a zero
extern const char* const kDirector;  // "Преображенская Александра Владимировна"
extern const char* const kAccountant;
extern const char* const kStorekeeper;
extern const char* const kCounterpartyPerson;  // SHE:L2S
extern const char* const kGoods[25];           // the 25 lines' names, one to five lines long
}  // namespace stress
