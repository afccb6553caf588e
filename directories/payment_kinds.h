#pragma once
// "Виды платежей": the directory of payment kinds, edited in the list.

// Takes its request from the thread's request code (6 views only) and leaves
// the list's response in the thread's response code.
void Browse_Chem();
