#pragma once
// The window of a first start in a folder: every table is created and the
// new database filled with its defaults while a progress bar runs.

#include "core/new_base.h"

// Runs its window on the calling thread until the work is done; the window
// closes itself. Called by the frame before its window opens when the
// database has no settings table.
NewBaseOutcome CreateNewBase();
