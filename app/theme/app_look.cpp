/*
 * Calls the accessors of the process-wide theme objects in a fixed order, then gives Qt a style
 * built on the engine and the menus.
 */
#include "app/theme/app_look.h"

#include <QApplication>

#include "app/theme/layout_switch_guard.h"
#include "app/theme/menu_style.h"
#include "app/theme/theme_engine.h"
#include "app/theme/xp_style.h"

namespace theme {

void installAppLook(QApplication&) {
  XPMenuClass& menus = AppMenuStyle();
  XPThemeEngine& engine = AppThemeEngine();
  AppLayoutSwitchGuard();
  // QApplication takes ownership of the style, so nothing here deletes it.
  QApplication::setStyle(new XPStyle(engine, &menus));
}

}  // namespace theme
