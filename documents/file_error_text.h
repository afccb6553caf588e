#pragma once
// What the user reads of a failed file operation: the runtime's Russian
// text for the system's error, never the system's own English.

#include <string>

#include "platform/store/save_file.h"

std::string FileErrorText(int osError);
std::string FileErrorText(const SaveFileError& error);
