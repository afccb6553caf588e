#pragma once
// Colours the windows share (0x00BBGGRR, as the controls take them).

#include <cstdint>

namespace ui {

// Text greyed: a closed activity kind, a price held in roubles, a day of
// another month.
constexpr uint32_t kGrey = 0x808080;

}  // namespace ui
