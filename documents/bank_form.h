#pragma once
// "Выписка из банка": the form of one bank statement, on the calling
// window's thread with its Bank buffer and request.

void Form_Bank();
