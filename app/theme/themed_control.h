#pragma once
// The themed control objects. One object wraps one control of a window and
// is found again from it under "PXPControlClassAddr"; the program's style
// draws a control in the themed look only while it carries an object of the
// right class and a visual style is in force. The object watches its control
// (hover, enabling, theme changes) and holds what the drawing needs beyond
// the control's own state.
//
// Objects made with auto-clean-up go with their control; the others belong
// to the window theming that made them.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QEvent;

namespace theme {

class XPThemeEngine;
class XPWindowTheming;
class XPTabClass;

class XPControlClass : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kProperty = "PXPControlClassAddr";
  static XPControlClass* find(const QWidget* control);

  ~XPControlClass() override;

  // Filled by the creator before Init.
  bool AUTOCLEANUP = false;
  const XPThemeEngine* PGLOBAL = nullptr;
  QPointer<XPWindowTheming> PWINDOW;
  bool ISEIP = false;  // the in-place editor of a list column

  // Themes the control; false leaves it plain and unwatched.
  virtual bool Init(QWidget* control) = 0;
  virtual void Kill();
  virtual void Invalidate();
  virtual void OpenTheme();

  QWidget* control() const { return HWND; }
  const QString& themeClass() const { return BTHEMENAME; }

 protected:
  bool InitControl(QWidget* control, const QString& themeClass);
  // The object's handling of its control's events; true consumes one.
  virtual bool WindowProc(QObject* watched, QEvent* event);
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Makes the control take the style's measures again (frame widths, the
  // place of its buttons).
  static void restyle(QWidget* w);

  QPointer<QWidget> HWND;
  QString BTHEMENAME;

 private:
  bool hadHover_ = false;
};

// The themed edit frame of an entry.
class XPEntryClass : public XPControlClass {
  Q_OBJECT
 public:
  bool Init(QWidget* control) override;
};

// A drop list or drop combo: the themed edit frame and drop-down button.
class XPComboClass : public XPControlClass {
  Q_OBJECT
 public:
  bool Init(QWidget* control) override;
  bool ISCOMBO = false;  // takes typing; opens only from its button
};

// A spin box: the themed edit frame and two themed buttons.
class XPSpinClass : public XPControlClass {
  Q_OBJECT
 public:
  bool Init(QWidget* control) override;
};

// A check box or radio button lying on a themed sheet.
class XPButtonClass : public XPControlClass {
  Q_OBJECT
 public:
  bool Init(QWidget* control) override;
  QPointer<XPTabClass> PSHEET;  // set by the creator
  int BUTTONTYPE = 2;           // 2 radio button, 3 check box
};

// A list: the themed border and column header.
class XPListClass : public XPControlClass {
  Q_OBJECT
 public:
  bool Init(QWidget* control) override;
  void Kill() override;
  int NDEFAULTLINEHEIGHT = 0;  // from the window, 0 for none
  bool BTRN = false;           // transparent: no themed border
};

}  // namespace theme
