#pragma once
// "Ответственные лица": the responsible persons whose names the printed
// forms carry, their list and their card.

// The list. Request 4 (a picker) offers "Выбрать", opens at the name in the
// thread's Liza buffer and leaves the chosen person there with response 1;
// request 6 only shows.
void Browse_Liza();

// The card of the person in the thread's Liza buffer, for the request in
// the thread's request code (1 insert, 2 change, 3 delete, 6 view).
void Form_Liza();
