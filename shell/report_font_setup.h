#pragma once
// The default font of reports: a window where the user picks the face and
// colour that every report offers first.

// "Изменить шрифт по умолчанию для отчетов ?": shows the stored face and
// colour on three samples; "Да" stores the choice, "Нет" leaves the store as
// it was.
void SetupReportFont();
