#pragma once
// "Банковские идентификационные коды": the bank directory by BIK, by
// correspondent account, by name and within a town, the bank's name
// corrected in the list, and the update of the directory from a file or
// from the update server.

#include "platform/runtime/thread.h"

// Started by the frame with the storage-kind digit, which it keeps.
void Browse_BIK();
