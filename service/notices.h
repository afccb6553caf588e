#pragma once
// The notices of the service windows: when an operation cannot run or
// failed (caption "Сообщение", the exclamation icon and the one button
// "Отменить"), an error of a file operation (the same with the caption
// "Ошибка"), and what an operation did (caption "Информация", OK).

#include <string>

void ServiceNotice(const std::string& text);
void ServiceError(const std::string& text);
void ServiceInformation(const std::string& text);
