#pragma once
// "Контрагенты по видам": the counterparties under their kinds as a tree of
// a root, the kinds in priority order and each kind's counterparties by
// name, read only for the kinds the user opened.

// Inserts into a kind, changes and deletes through Form_Client; opens and
// closes kinds one by one or all at once; shows what other windows changed
// whenever it has the focus again.
void Tree_Client();
