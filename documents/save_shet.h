#pragma once
// Writing the current document of the stock document list into an
// exchange file, optionally protected by a password and mailed at once.

#include <string>

#include "core/save_transfer.h"
#include "platform/store/schema.h"

// Asks for the file in a save dialog starting in `folder` (the list's
// exchange folder, which then becomes the chosen file's), proposing
// "nnnnn-dd.nkl" from the document's number and day, and writes the
// document in this thread's Shet buffer there (SaveShet).
void WriteShetFile(Long number, Long fileNumber, Byte day, std::string& folder);

// The window "Записать документ ?": the password, whether and where to mail
// the file, and the writing with its progress. The chosen file is replaced
// only by a complete file.
void SaveShet(const std::string& fileName);

// Puts a completely written file in place of `fileName`, or gives up an
// unfinished one (`written` 0). A failure to put it in place is told, and
// `written` becomes 0 so that nothing is mailed.
void FileError(Byte& written, const std::string& fileName, SaveOut& file);
