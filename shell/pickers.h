#pragma once
// Hands the calendar and the calculator to the window layer, which opens
// them from date and amount entries (right mouse button, keypad plus).
// Called once at start-up.

void InstallPickers();
