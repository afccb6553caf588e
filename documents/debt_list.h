#pragma once
// "Долги": the list of debts by period, direction, posting, activity kind
// and amount, with their totals; posting a debt only flips its flag.

void Browse_Fall();
