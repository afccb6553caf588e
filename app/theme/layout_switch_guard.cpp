/*
 * Holds one process-wide guard, made on first use without a Windows version and therefore
 * inactive.
 */
#include "app/theme/layout_switch_guard.h"

namespace theme {

LayoutSwitchGuard::LayoutSwitchGuard(std::optional<int> windowsMajorVersion)
    : active_(windowsMajorVersion && *windowsMajorVersion <= 5) {}

LayoutSwitchGuard& AppLayoutSwitchGuard() {
  static LayoutSwitchGuard guard;
  return guard;
}

}  // namespace theme
