#pragma once
// "Карточка фасовки": one packaging of a goods item — the unit it is also
// sold in and how much of the item one such unit holds.
//
// Called by the goods card's packaging list on its thread with the request
// in the thread's request code (1 insert, 2 change, 3 delete, 6 view) and
// the packaging in the thread's Packaging buffer (a new one primed with
// PAC:TOVAR set); leaves the response in the thread's response code.
void Form_Packaging();
