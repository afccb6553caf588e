#pragma once
// "Коды бюджетной классификации (КБК)": the budget classification codes
// with their names, remarks and the user's marks, found by a search text,
// edited in the list, and the update of the bank and budget-code
// directories from a file or from the update server. Payment orders pick
// a code from it.

#include <string_view>

#include "platform/runtime/thread.h"

// The list. Started by the frame with the storage-kind digit, which it
// keeps. As a picker it is called on the caller's thread with request 4
// and the code the caller holds in the thread's CodKBK buffer; it answers
// 1 with the chosen code in that buffer, 2 when closed without a choice.
void Browse_KBK();

// Whether the code in the thread's CodKBK buffer passes the search text:
// the text (trailing blanks dropped) found in its code, name or remark,
// letters compared without case. A blank text passes every code.
bool FKBK(std::string_view text);
