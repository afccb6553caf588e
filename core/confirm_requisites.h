#pragma once
// Before a payment order is printed: the requisites of both its parties and
// its budget classification code are checked, and for each fault the user is
// asked whether to go on.

#include <string_view>

#include "platform/store/schema.h"

// `check` 0 checks nothing and answers 1. Otherwise the own enterprise (this
// thread's Clients2 buffer, when `ownNumber` is not 0), the counterparty (the
// Clients buffer, when `counterpartyNumber` is not 0) and a budget code that
// is not blank (against CodKBK, when it holds codes) are checked in this
// order; each fault asks "go on?" (Yes and No, No the default) and any answer
// but Yes stops there with 0. 1 means go on preparing the document.
Byte ConfirmRequisites(Byte check, Long ownNumber, Long counterpartyNumber, std::string_view budgetCode);
