#pragma once
// "Реквизиты контрагента": the card of one counterparty or own enterprise.

// Works on the thread's Clients buffer for the request in the thread's
// request code (1 insert, 2 change, 3 delete, 6 view) and leaves 1 completed
// or 2 cancelled in its response code; after a completed insert or change
// the buffer holds the record as written. Nothing typed is checked: the
// list marks wrong requisites, the register of errors lists them.
void Form_Client();
