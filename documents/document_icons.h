#pragma once
// The row icons the document lists share: a document's or a payment's
// direction, whether it is posted, whether it is a return.

#include "platform/runtime/text.h"

// Posted: out or in; a posted return: its own pair; not posted: a lighter
// pair. Nothing for a direction other than 1 (out) or 2 (in).
inline const char* MovementIcon(bool posted, bool isReturn, Byte action) {
  if (action != 1 && action != 2) return "";
  const bool out = action == 1;
  if (!posted) return out ? "list-remove" : "list-add";
  if (isReturn) return out ? "edit-undo" : "edit-redo";
  return out ? "go-up" : "go-down";
}

inline constexpr const char* kMarkedIcon = "mark";
