#pragma once
// The program's style: the plain look of Qt's Fusion style, with the themed
// look drawn over it wherever it applies. A control is drawn themed while a
// visual style is in force and the control carries a themed object of the
// right class (the window theming gives them); the frame's menus are drawn
// in the themed menu look whenever the menu style is attached to the frame.
// Under a Luna colour scheme the application palette takes the scheme's
// desktop colours, as the visual style gives them to every window.

#include <QPointer>
#include <QProxyStyle>

namespace theme {

class XPMenuClass;
class XPThemeEngine;

class XPStyle : public QProxyStyle {
  Q_OBJECT
 public:
  explicit XPStyle(XPThemeEngine& engine, XPMenuClass* menus = nullptr);

  void polish(QPalette& palette) override;
  using QProxyStyle::polish;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
  // A disabled picture is greyed and faded, so that dark one-colour icons
  // read as disabled as plainly as coloured ones.
  QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                              const QStyleOption* option) const override;

  // The title of a group of list columns over the group, above a line that
  // separates it from the column titles (for a header that groups columns).
  static void drawHeaderGroup(QPainter* painter, const QRect& group, const QString& title,
                              const QPalette& palette);

  XPThemeEngine& engine() const { return engine_; }

 private:
  template <class T>
  const T* themed(const QWidget* w) const;
  // The themed sheet whose tab strip (or one of its arrows) `w` is.
  const class XPTabClass* themedSheetOf(const QWidget* w) const;
  bool themedHeader(const QWidget* w) const;
  bool frameMenu(const QWidget* w) const;
  QColor menuBarColor() const;

  void drawMenuItem(const QStyleOption* option, QPainter* p, const QWidget* widget) const;
  void drawMenuBarItem(const QStyleOption* option, QPainter* p, const QWidget* widget) const;
  void drawMenuFrame(const QStyleOption* option, QPainter* p) const;

  XPThemeEngine& engine_;
  QPointer<XPMenuClass> menus_;
};

// Tells every widget that the look changed (the desktop's theme change):
// windows take the new scheme's colours and themed controls redraw.
void broadcastThemeChange();

}  // namespace theme
