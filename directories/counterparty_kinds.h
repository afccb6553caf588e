#pragma once
// "Виды контрагентов": the directory of counterparty kinds, edited in the
// list; the priority orders the kinds in the counterparty tree.

// Takes its request from the thread's request code (6 views only) and leaves
// the list's response in the thread's response code.
void Browse_CVid();
