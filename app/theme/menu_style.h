#pragma once
// The frame's themed menus: popups with a white text area, an icon bar in
// the menu-bar colour, a framed highlight, a 16×16 icon per item in the
// state's variant and check marks drawn as icons, and menu-bar items
// highlighted alike, the one a popup drops from drawn as a tab. Only the
// frame's menu bar and the popups dropping from it take this look; every
// other menu keeps the plain one. The program's style does the drawing from
// what this object holds.
//
// While the program is the active application, menu animation and fading
// are off; leaving it, or closing the frame, puts them back as they were.
//
// Item icons are resources named after their icon file with the extension
// replaced by "_ICO" ("z_ok.ico" is "z_ok_ICO", its variants "z_ok_cold_ICO"
// and "z_ok_gray_ICO"); the default loader finds "z_ok_ICO" as the Qt
// resource ":/icons/z_ok.png" (or .svg), names compared without case.

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/theme/callback.h"

class QAction;

namespace theme {

struct MenuStyleSettings {
  int MENUITEMHEIGHT = 20;
  int ICONBARWIDTH = 23;
  int TEXTINDENT = 4;
  QColor BACKGROUNDCOLOR{255, 255, 255};
  QColor SELECTEDCOLOR{191, 191, 223};
  QColor BORDERCOLOR{0, 0, 128};
  QColor SEPARATORCOLOR;  // invalid: the menu-bar colour
  bool USESTDICONBACKGROUND = true;
  bool RAISESELECTEDICON = false;
  QString ICONCHECK = QStringLiteral("XXPP_ON.ICO");
  QString ICONCHECKCOLD = QStringLiteral("XXPP_ONC.ICO");
};

struct MenuFontSetup {
  QColor FONTCOLOR;  // invalid: none
  int FONTSIZE = 0;  // points
  bool FONTBOLD = false, FONTITALIC = false, FONTUNDERLINE = false, FONTSTRIKEOUT = false;
  QString FONTFACE;  // empty: the menu font's face
};

// What is registered for one item, found by the item's path.
struct MenuItemSetup {
  QPointer<QAction> item;
  QPointer<QWidget> window;
  const QObject* windowKey = nullptr;  // the window's identity, after it is gone too
  QString path;
  QString iconName;  // the icon file name without its extension
  bool overrideDefaultFont = false;
  MenuFontSetup font;
};

class XPMenuClass : public XPCallbackClass {
  Q_OBJECT
 public:
  // Watches the application (activation, popups) from now on.
  XPMenuClass();
  ~XPMenuClass() override;

  void AttachToFrame(QWidget* frame);
  void DetachFromFrame();
  void SetItemIcon(QAction* item, QWidget* window, const QString& iconFile);
  virtual void SetDefaultStyle();
  // The font an item is drawn in when a font set-up applies.
  virtual QFont SetupFont(const MenuFontSetup& setup, const QFont& menuFont) const;
  // The colour of an item's text; none leaves the painter's colour.
  virtual std::optional<QColor> SetItemTextColor(const QAction* item) const;

  bool ISINITIALIZE = false;
  MenuStyleSettings MENUSTYLE;
  bool OVERRIDEDEFAULTFONT = false;
  MenuFontSetup FONTSETUP;

  QWidget* frame() const { return HFRAME; }
  QMenuBar* menuBar() const { return menuBar_; }
  QMdiArea* mdiClient() const { return HMDICLIENT; }
  // The frame's menu bar, or a popup that drops from it at any depth.
  bool isFrameMenu(const QWidget* w) const;
  // "\#" and the text of each menu from the menu bar down to the item; a
  // separator's last part is "-".
  static QString ItemPath(const QAction* item);
  const MenuItemSetup* itemSetup(const QString& path) const;
  const std::vector<MenuItemSetup>& itemSetups() const { return ITEMSSETUP; }

  // An icon resource by name, null when there is none.
  QIcon icon(const QString& resourceName) const;
  void setIconLoader(std::function<QIcon(const QString&)> loader);

  int popupCount() const { return POPUPWNDCOUNTER; }
  void SaveMenuEffects();
  void RestoreMenuEffects();

 protected:
  bool WindowProc(QObject* window, QEvent* event) override;

 private:
  class Hooks;
  void installHooks();
  void removeHooks();
  bool hookEvent(QObject* watched, QEvent* event);

  QPointer<QWidget> HFRAME;
  QPointer<QMdiArea> HMDICLIENT;
  QPointer<QMenuBar> menuBar_;
  std::vector<MenuItemSetup> ITEMSSETUP;
  std::function<QIcon(const QString&)> loader_;
  Hooks* hooks_ = nullptr;
  int POPUPWNDCOUNTER = 0;
  int MENUANIMATION = -1;
  int MENUFADE = -1;
  bool effectsSaved_ = false;
};

// The process-wide menu style.
XPMenuClass& AppMenuStyle();

}  // namespace theme
