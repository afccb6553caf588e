#pragma once
// The payment order on the bank's form 0401060 (Report_Plat): one order by
// its record number, in as many copies as the order asks for, after the
// settings' check of both parties' requisites and its budget code.
// Parameters: the order's PLA:NUMBER and a group, always empty.

#include <array>
#include <string>

#include "core/later_procedures.h"
#include "platform/runtime/date.h"
#include "platform/runtime/text.h"

// "ПЛАТЕЖНОЕ  ПОРУЧЕНИЕ  №  0012": the order's number as the settings'
// number format (SET:FORMATNOMERPP) writes it: 1 without leading zeros, 2
// the last three digits zero-padded (blank for a thousand), any other four
// digits zero-padded.
std::string PaymentOrderTitle(Long number, Byte format);

// The order's date as the settings' date format (SET:FORMATDATE) writes
// it, 1 "5.03.2007" … 8 "05 марта 2007", another format as 1; empty for
// no date.
std::string PaymentOrderDate(Date date, Byte format);

// The payment term's picture under that date format.
const char* PaymentTermPicture(Byte format);

// What the signatures say when the payer signs alone, by SET:VPLAT.
std::string SecondSignatureNote(Byte kind);

// What the form shows besides the order's own fields, worked out for the
// order in this thread's Plat buffer, its payer in Clients2 and the
// settings variant loaded.
struct PaymentOrderTexts {
  std::string title, date;
  std::string amount, amountInWords;
  std::string stamp;  // "М.П.", or "Без печати" for a payer without a seal
  std::string seal;   // the second-signature note of a payer who signs alone
  // The budget code, OKATO, basis, period, document number and date, and
  // payment type.
  std::array<std::string, 7> indicators;
};
PaymentOrderTexts PaymentOrderFormTexts();

void Report_Plat(const PrintedFormRequest& request);
