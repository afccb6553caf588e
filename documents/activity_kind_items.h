#pragma once
// The activity kinds a document list or form offers in its drop list: in
// their priority order, each with the day it was opened, a closed one
// marked.

#include <vector>

#include "platform/ui/spec.h"

std::vector<ui::Item> ActivityKindItems();
