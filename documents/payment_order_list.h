#pragma once
// "Платежные документы в банк": the payment orders sent to the bank, by
// period, bank passage, mark, counterparty, activity kind or amount, with
// their totals and the bank balance, the form, the copy, the mark and the
// bank passage mark.

// The storage kind of the database (1 … 4), passed on to the form.
void Browse_Plat(int storageKind);
