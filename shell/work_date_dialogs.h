#pragma once
// The windows of the working date: the dialog that fixes or frees it and the
// clock window that shows it with the computer's time.

// "Изменение текущей даты работы": follow the computer's date or fix one.
void AskCurDate();

// "Дата и время": the working date and the computer's time, once a second.
void InfoDate();
