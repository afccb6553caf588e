#pragma once
// The price kind a goods window prices by.

#include <string>

#include "platform/runtime/text.h"

// The formula of the price kind of priority `kind` (VPR:FORMULA); empty for
// kind 0, a kind not there, or one that cannot be read (told, naming the
// table), which price as no formula does. Leaves the kind in this thread's
// VidPrice buffer when it was read.
std::string PriceKindFormula(Long kind);
