#pragma once
// The page the registers are printed on: A4 landscape with the registers'
// margins, 10800 wide within them, in small type of `points`.

#include "platform/report/layout.h"

inline report::PageSetup RegisterPage(int points = 8) {
  return {.paper = report::kA4,
          .landscape = true,
          .left = 450,
          .top = 400,
          .right = 400,
          .bottom = 400,
          .font = {.name = "MS Sans Serif", .size = points}};
}
