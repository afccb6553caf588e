#pragma once
// The register of found documents (Report_Request): the rows of a document
// search, all of them or those of one kind, with their amounts under
// "Приход" or "Расход" and both summed at the end.
//
// Parameters: the search window's tab ("1" all rows, "2" to "6" the kinds
// 1 to 5), the file name of the search's WorkFile, and the period as two
// day numbers in fields of 10 characters, which only names the register.

#include "platform/runtime/thread.h"

void Report_Request(const ThreadParams& params);
