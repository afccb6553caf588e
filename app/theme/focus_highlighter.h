#pragma once
// Marks the control that holds the focus in a form, so that the user sees
// where typing goes: another background colour (another one again for a
// required field), optionally bold text, a box around the control and an
// indicator in front of it. When the focus moves on, the control gets its
// own colour back, "none" included, and the marks go.
//
// A field is required when its widget's "required" property is true. The
// window layer attaches one to every form with attachFocusHighlighter.

#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QEvent;

namespace theme {

struct FocusHighlightSettings {
  bool changeColor = true;
  QColor background{255, 255, 192};
  bool useBoldText = false;
  int indicatorOffset = 8;
  QColor indicatorColor{128, 128, 128};
  bool displayIndicator = false;
  QColor boxBorderRequired{0, 0, 0};
  QColor boxFillRequired{255, 255, 0};
  int boxSize = 2;
  QColor boxBorder{0, 0, 0};
  QColor boxFill{255, 255, 0};
  bool displayBox = false;
  QColor backgroundRequired{255, 192, 192};
  QString indicator = QStringLiteral("»");
};

// Event numbers HandleEvent acts on.
namespace focusevent {
constexpr int Selected = 257;
constexpr int SelectedAlt = 21;
constexpr int Resized = 563;
constexpr int ResizedAlt = 1023;
}  // namespace focusevent

class FocusHighlighter : public QObject {
  Q_OBJECT
 public:
  // Watches `window` (its focus changes and its resizing); it goes with the
  // window.
  explicit FocusHighlighter(QWidget* window);
  ~FocusHighlighter() override;

  // Stores the settings and excludes the kinds that never take typing.
  void Init(const FocusHighlightSettings& settings);
  void ExcludeControlType(int type);

  void HandleEvent(int event, QWidget* control = nullptr);
  virtual bool IsHighlightable(const QWidget* control) const;
  virtual void HighlightControl(QWidget* control);
  virtual void RestoreControl();

  // The control now highlighted (SCFIELD); null for none.
  QWidget* highlighted() const { return SCFIELD; }
  // The marks on the window while a box or indicator is shown.
  QWidget* boxMark() const { return box_; }
  QWidget* indicatorMark() const { return indicator_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focusChanged(QWidget* old, QWidget* now);
  // The list of a combo box, which keeps its look while the box is marked.
  static QWidget* listPartOf(QWidget* control);
  void eraseMarks();

  QPointer<QWidget> window_;
  FocusHighlightSettings s_;
  std::vector<int> excludedTypes_;
  QPointer<QWidget> SCFIELD;
  std::optional<QColor> SCCOLOR;
  int SCSTYLE = 400;
  bool ownFont_ = false;
  QPointer<QWidget> box_, indicator_;
  struct ListPart {
    QPointer<QWidget> view;
    std::optional<QColor> ownColor;
    QColor shownColor;
    bool ownFont = false;
    QFont font;
  } list_;
};

// A form's highlighter with the colours every form of the program uses;
// radio buttons, check boxes, combo boxes, lists, drop combos and drop
// lists are never highlighted.
FocusHighlighter* attachFocusHighlighter(QWidget* window);

}  // namespace theme
