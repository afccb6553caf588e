#pragma once
// The notice the service windows show when an operation cannot run or
// failed: caption "Сообщение", the exclamation icon and the one button
// "Отменить".

void ServiceNotice(const char* text);
