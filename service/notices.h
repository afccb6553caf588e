#pragma once
// The notices of the service windows: when an operation cannot run or
// failed (caption "Сообщение", the exclamation icon and the one button
// "Отменить"), an error of a file operation (the same with the caption
// "Ошибка"), what an operation did (caption "Информация", OK), and the
// warning before one that changes the database beyond undoing.

#include <string>

void ServiceNotice(const std::string& text);
void ServiceError(const std::string& text);
void ServiceInformation(const std::string& text);

// The warning (caption "Предупреждение", Yes and No) before a restore, an
// erase or an import: true on Yes. No is the default, so that Enter pressed
// once more after the dialog's own "Да" changes nothing.
bool ServiceWarningAccepted(const std::string& text);
