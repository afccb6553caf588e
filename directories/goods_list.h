#pragma once
// "Товары и услуги": every goods item and service, on six tabs (all,
// overdraft, one goods set, marked, reserved, services), narrowed by a goods
// kind, attribute and maker, by stock and by a search text, priced by a
// chosen price kind. The card opens for insert, change, view, copy and
// delete; the listed goods are marked, changed all at once, and put into or
// taken out of a goods set.
//
// Takes its request from the thread's request code: 4 offers "Выбрать" and
// answers the chosen item in the Tovar buffer with response 1; 6 only shows.
void Browse_Tovar();
