#pragma once
// The activity kinds a drop list offers: in their priority order, a closed
// one marked. A document list or form shows beside each the day it was
// opened; the registers' filters show the name alone.

#include <vector>

#include "platform/ui/spec.h"

enum class OpeningDay { Shown, Hidden };
std::vector<ui::Item> ActivityKindItems(OpeningDay day = OpeningDay::Shown);
