#pragma once
// The activity kinds as the documents' drop lists offer them: in their
// order, each with the date it was opened, a closed one marked.

#include <vector>

#include "platform/ui/spec.h"

std::vector<ui::Item> ActivityKindItems();
