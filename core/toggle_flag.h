#pragma once
// Flipping a mark or a list's reload trigger between 0 and 1.

#include <type_traits>

// Stores 1 when the flag holds 0 and 0 for any other value, so that a flag
// left at some other number by old data still flips to a defined state.
template <class T>
requires std::is_arithmetic_v<T>
void ToggleFlag(T& flag) { flag = flag == 0 ? T(1) : T(0); }
