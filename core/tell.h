#pragma once
// The program's notice: `text` under the caption "Сообщение" with the
// exclamation icon, as the windows tell what stops an action.

#include <string>
#include <string_view>

void Tell(std::string_view text);

// The program's question: `text` under the caption "Вопрос" with the buttons
// "Да" and "Нет", "Нет" the default; true when the answer is "Да".
bool Ask(std::string_view text);

// " Нет доступа к данным для выполнения операции !": a write of this thread
// could not begin. On a server, with what keeps the data as the server told
// it ("… выполняется пересчет остатков").
std::string NoAccessText();
