#pragma once
// "Оплата документа склада": the cash orders and bank statements that pay
// one stock document, what is paid and what is not, and their posting,
// detaching and marking.

#include "platform/runtime/text.h"

// `number` is the document's SHE:NUMBER; `reload` the list's reload flag,
// flipped when the window closes.
void Browse_Oplata(const Long& number, Byte& reload);
