#pragma once
// The small directories goods items and document lines refer to, each edited
// in its list: countries of origin, units of measure and warranty periods,
// and the goods classification (kinds, attributes, makers) on three tabs.
//
// Each takes its request from the thread's request code and leaves the
// list's response in the thread's response code. The country and unit lists
// answer a choice (request 4): the caller leaves its value in the table's
// buffer (COU:NAME, EDI:NAME), the list opens there, and "Выбрать" leaves
// the chosen row in the buffer with response 1. Request 6 only shows.

void Browse_Country();
void Browse_Ed();
void Browse_Garant();
void Browse_TClass();
