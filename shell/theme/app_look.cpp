#include "shell/theme/app_look.h"

#include <QApplication>

#include "shell/theme/layout_switch_guard.h"
#include "shell/theme/menu_style.h"
#include "shell/theme/theme_engine.h"
#include "shell/theme/xp_style.h"

namespace theme {

void installAppLook(QApplication&) {
  XPMenuClass& menus = AppMenuStyle();
  XPThemeEngine& engine = AppThemeEngine();
  AppLayoutSwitchGuard();
  QApplication::setStyle(new XPStyle(engine, &menus));
}

}  // namespace theme
