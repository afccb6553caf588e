#pragma once
// The themed look of one window: which of its controls get a themed object,
// the white background of its uncoloured input controls, and the window's
// own background in the theme's window colour (the frame's workspace in the
// frame colour). It is set up only while a visual style is in force; every
// window excludes entries, spin boxes, sheets and lists, so what is themed
// in practice is combo boxes and drop lists.
//
// The window layer calls applyWindowTheming once a window's controls are
// built, and themeEditor for the in-place editor of a list column.

#include <vector>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "app/theme/control_kind.h"
#include "app/theme/themed_control.h"

class QEvent;

namespace theme {

class XPTabClass;
class XPThemeEngine;

class XPWindowTheming : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kProperty = "XPT:WClassAddr";
  // The theming that watches a window, null when none does.
  static XPWindowTheming* find(const QWidget* window);
  // The theming of a window, watching it or not.
  static XPWindowTheming* of(const QWidget* window);

  // One themed control, as attached.
  struct Record {
    QPointer<XPControlClass> object;
    QPointer<QWidget> control;
    bool autoCleanup = false;
    int kind = ctype::None;
  };

  // The theming of `window`; it lives as long as the window unless freed
  // first, and gives everything back when freed early.
  explicit XPWindowTheming(QWidget* window);
  ~XPWindowTheming() override;

  void ExcludeControlType(int type);
  void SetWindowColor(bool on);
  // Qt paints every window through its own buffer, so there is no
  // unbuffered drawing to switch off; the call is kept for its place in the
  // window's set-up.
  void SetForceBuffer();
  void Init(XPThemeEngine& engine, bool noSubclass);
  XPWindowTheming& AddControl(QWidget* control, bool editInPlace);
  void AttachControl(QWidget* control, bool autoCleanup, bool editInPlace);
  XPControlClass* FindControl(const QWidget* control) const;
  void SetAppFrameColor();

  // Default line heights of lists and drop-downs; no window sets them, so
  // they stay 0 (none).
  int NDEFAULTLINEHEIGHT = 0;
  int NDEFAULTDROPLINEHEIGHT = 0;

  const std::vector<Record>& controls() const { return controls_; }
  // True once the window's events are watched (Init, or the first themed
  // control when Init was told not to).
  bool subclassed() const { return subclassed_; }

 protected:
  // The window's events: on a theme change the window takes the new
  // scheme's colour.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RecordControl(XPControlClass* object, QWidget* control, int kind);
  void subclass();
  // What the window's background erase did: the window, when it has no
  // colour of its own, takes the theme's window colour.
  void takeWindowColor();
  void themeSheetContents(XPTabClass* sheet, QWidget* sheetControl);

  static constexpr const char* kOwnerProperty = "themeWindowTheming";
  QPointer<QWidget> window_;
  XPThemeEngine* PGLOBAL = nullptr;
  std::vector<int> excludeTypes_;
  std::vector<Record> controls_;
  std::vector<QPointer<XPTabClass>> sheets_;
  bool BSETWNDCOLOR = false;
  bool BSETAPPFRAMECOLOR = false;
  bool FORCEBUFFER = false;
  int COLORSTYLE = 0;  // 0: window colour 12, frame colour 13; 1: 11 and 14
  bool subclassed_ = false;
  bool colorByTheme_ = false;
};

struct WindowThemingOptions {
  std::vector<int> excludeTypes = {ctype::Entry, ctype::Spin, ctype::Sheet, ctype::List};
  bool windowColor = true;
  bool noSubclass = false;
  bool appFrameColor = false;
  // The frame: not watched by Init, its workspace in the frame colour.
  static WindowThemingOptions frame();
};

// Themes a window as every window is themed when it opens: returns its
// theming, or null (and nothing is changed) while no visual style is in
// force.
XPWindowTheming* applyWindowTheming(QWidget* window, const WindowThemingOptions& options = {},
                                    XPThemeEngine* engine = nullptr);
// Themes the in-place editor of a list column like the window's other
// controls (only a drop-down editor gets a themed object in practice).
void themeEditor(QWidget* editor);

}  // namespace theme
