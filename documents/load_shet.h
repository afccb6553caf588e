#pragma once
// Loading an exchange file into the stock document list's database.

#include <string>

#include "platform/store/schema.h"

// Asks for the file in an open dialog starting in `folder` (the list's
// exchange folder, which then becomes the chosen file's), reads a private
// copy of it in the folder of temporary files (LoadShet) and removes the
// copy. `direction` is the list's (1 issues, 2 receipts); `reload` is the
// list's reload flag.
void OpenShetFile(Byte& reload, Byte direction, std::string& folder);

// The window "Загрузить документ ?": what the file holds, the options
// (delete the file, change the document's sign, keep its number) and the
// password, and the loading in one transaction. The chosen file is deleted
// only after a load was committed, and only when asked. A file whose
// records disagree with its summary (no document, another number of lines)
// is told as damaged, naming it, and neither offered nor deleted.
void LoadShet(const std::string& fileName, const std::string& copyName, Byte direction, Byte& reload);
