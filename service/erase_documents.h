#pragma once
// "Выполнить удаление документов ?": the documents of the chosen kinds dated
// within a period removed for good, after the confirmation password and a
// warning; the lines of the stock documents go with them, and lines left
// without a document go as well.

void Erase_Document();
