#include "app/frame_look.h"

#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>

#include "platform/ui/qt/icons.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/program_locale.h"
#include "shell/product.h"
#include "app/theme/app_look.h"
#include "app/theme/focus_highlighter.h"
#include "app/theme/menu_style.h"
#include "app/theme/window_theming.h"

namespace {

// The menu style asks for an icon by resource name: "<name>_ICO", with
// "_cold" or "_gray" before the suffix for the unselected and disabled
// variants. The program's icons have one picture each: the variants are
// left to the style (the plain icon, drawn disabled where needed).
QIcon menuIcon(const QString& resource) {
  QString name = resource;
  if (!name.endsWith(QLatin1String("_ICO"), Qt::CaseInsensitive)) return {};
  name.chop(4);
  if (name.endsWith(QLatin1String("_cold"), Qt::CaseInsensitive) ||
      name.endsWith(QLatin1String("_gray"), Qt::CaseInsensitive))
    return {};
  return ui::programIcon(name.toStdString());
}

void handIconsToStyle(QMenu* menu, QWidget& frame) {
  for (QAction* a : menu->actions()) {
    if (QMenu* inner = a->menu()) {
      handIconsToStyle(inner, frame);
      continue;
    }
    QString icon = a->property("uiIcon").toString();
    if (icon.isEmpty()) continue;
    theme::AppMenuStyle().SetItemIcon(a, &frame, icon + QStringLiteral(".ico"));
    a->setIcon(QIcon());
  }
}

}  // namespace

void InstallLook(QApplication& app) {
  // Qt's own dialogs (files, printing), buttons, numbers and dates in
  // Russian, as the rest, whatever the desktop's locale.
  ui::useLocale(app, QLocale(QLocale::Russian, QLocale::Russia));
  // Every window without a picture of its own shows the program's.
  app.setWindowIcon(ui::programIcon(kProductIcon));
  theme::installAppLook(app);
  theme::AppMenuStyle().setIconLoader(menuIcon);
  // Every window themed as it opens, forms with their focus highlighter.
  ui::setWindowLook({.window =
                         [](QWidget& window, bool focusHighlighter) {
                           theme::applyWindowTheming(&window);
                           if (focusHighlighter) theme::attachFocusHighlighter(&window);
                         },
                     .cellEditor = [](QWidget& editor) { theme::themeEditor(&editor); }});
}

void AttachFrameLook(QWidget& frame) {
  theme::applyWindowTheming(&frame, theme::WindowThemingOptions::frame());
  theme::AppMenuStyle().AttachToFrame(&frame);
  if (auto* bar = frame.findChild<QMenuBar*>())
    for (QAction* a : bar->actions())
      if (QMenu* menu = a->menu()) handIconsToStyle(menu, frame);
}
