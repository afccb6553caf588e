/*
 * Follows the application's focus and changes the look of the control that has it, then puts the
 * old look back. A focus change or a resize reaches HandleEvent, which calls RestoreControl first
 * and HighlightControl second. That order is required: HighlightControl saves the control's
 * present colour and font in the SC fields and list_, and saving them while the control is still
 * marked would make the highlight its permanent look.
 */
#include "app/theme/focus_highlighter.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QVariant>
#include <QWidget>

#include "app/theme/background.h"
#include "app/theme/control_kind.h"

namespace theme {

namespace {

// A mark drawn on the window beside the highlighted control: the box
// behind it or the indicator in front of it.
class FocusMark : public QWidget {
 public:
  FocusMark(QWidget* parent, QColor fill, QColor border, QString text = {})
      : QWidget(parent), fill_(fill), border_(border), text_(std::move(text)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // An empty text makes this the box, any other text the indicator.
    if (text_.isEmpty()) {
      p.fillRect(rect(), fill_);
      p.setPen(border_);
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    } else {
      p.setPen(border_);
      p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }
  }

 private:
  QColor fill_, border_;
  QString text_;
};

// Kinds that get a box or indicator but no new colour or font. Highlighting and restoring both ask
// this, so that only what was changed is undone.
bool keepsOwnColor(int type) {
  return type == ctype::OtherInput || type == ctype::List || type == ctype::DropList;
}

}  // namespace

FocusHighlighter::FocusHighlighter(QWidget* window) : window_(window) {
  if (qApp) connect(qApp, &QApplication::focusChanged, this, &FocusHighlighter::focusChanged);
  if (!window) return;
  window->installEventFilter(this);
  // It goes when its window has gone, with nothing left to restore.
  connect(window, &QObject::destroyed, this, [this] { delete this; });
}

FocusHighlighter::~FocusHighlighter() {
  if (SCFIELD) RestoreControl();
}

// Call this before a control is highlighted, since RestoreControl reads the same settings to know
// what to undo. A second call replaces the settings but only adds to the exclusions.
void FocusHighlighter::Init(const FocusHighlightSettings& settings) {
  s_ = settings;
  s_.indicator = s_.indicator.left(2);
  for (int type : {1, 2, 3, 4, 5, 6, 7, 10, 13, 18, 25, 32, 35, 270, 128, 19, 20, 22, 24, 37, 38, 39, 9})
    ExcludeControlType(type);
}

void FocusHighlighter::ExcludeControlType(int type) { excludedTypes_.push_back(type & 0xFFFF); }

void FocusHighlighter::HandleEvent(int event, QWidget* control) {
  switch (event) {
    case focusevent::Selected:
    case focusevent::SelectedAlt:
      RestoreControl();
      HighlightControl(control);
      break;
    case focusevent::Resized:
    case focusevent::ResizedAlt:
      RestoreControl();
      HighlightControl(SCFIELD);
      break;
    default: break;
  }
}

bool FocusHighlighter::IsHighlightable(const QWidget* control) const {
  if (!control) return false;
  // Nothing is typed into a read-only or disabled control.
  if (control->property("readOnly").toBool() || !control->isEnabled()) return false;
  int type = controlTypeOf(control);
  if (type == ctype::None) return false;
  if (excludedTypes_.empty()) return true;
  return std::find(excludedTypes_.begin(), excludedTypes_.end(), type & 0xFFFF) == excludedTypes_.end();
}

QWidget* FocusHighlighter::listPartOf(QWidget* control) {
  int type = controlTypeOf(control);
  if (type != ctype::Combo && type != ctype::DropCombo) return nullptr;
  auto* combo = qobject_cast<QComboBox*>(control);
  return combo ? combo->view() : nullptr;
}

void FocusHighlighter::HighlightControl(QWidget* control) {
  // Clearing SCFIELD keeps a later resize or the destructor from restoring a control that is no
  // longer marked.
  if (!IsHighlightable(control)) {
    SCFIELD = nullptr;
    return;
  }
  SCFIELD = control;
  SCSTYLE = control->font().weight();
  ownFont_ = control->testAttribute(Qt::WA_SetFont);
  SCCOLOR = ownBackground(control);
  bool required = control->property("required").toBool();
  if (!keepsOwnColor(controlTypeOf(control)) && s_.changeColor) {
    // Only the edit part of a combo box changes: its list keeps the colour
    // and font it shows now.
    QWidget* list = listPartOf(control);
    if (list) {
      // Filled before the control changes, as it records what the list shows now: ownColor is for
      // restoring, shownColor for holding the look meanwhile.
      list_ = {list, ownBackground(list), list->palette().color(QPalette::Base),
               list->testAttribute(Qt::WA_SetFont), list->font()};
    }
    if (s_.useBoldText) {
      QFont f = control->font();
      f.setWeight(QFont::Bold);
      control->setFont(f);
    }
    setOwnBackground(control, required ? s_.backgroundRequired : s_.background);
    if (list) {
      setOwnBackground(list, list_.shownColor);
      QFont pinned = list_.font;
      // With all properties marked as set, the list takes nothing from a parent's font. list_.font
      // keeps its original mask for the restore.
      pinned.setResolveMask(QFont::AllPropertiesResolved);
      list->setFont(pinned);
    }
  }
  QWidget* parent = control->parentWidget();
  if (parent && s_.displayBox) {
    auto* box = new FocusMark(parent, required ? s_.boxFillRequired : s_.boxFill,
                              required ? s_.boxBorderRequired : s_.boxBorder);
    int d = s_.boxSize;
    // With a box size of 2, a control of 100 by 20 at (10, 10) gets a box of 104 by 24 at (8, 8);
    // stacked under the control, it shows only as a rim.
    box->setGeometry(control->geometry().adjusted(-d, -d, d, d));
    box->stackUnder(control);
    box->show();
    box_ = box;
  }
  if (parent && s_.displayIndicator) {
    auto* mark = new FocusMark(parent, {}, s_.indicatorColor, s_.indicator);
    QRect r = control->geometry();
    // At least as wide as the text, so that a small offset does not cut the indicator off.
    int width = std::max(s_.indicatorOffset, mark->fontMetrics().horizontalAdvance(s_.indicator));
    mark->setGeometry(r.x() - s_.indicatorOffset, r.y(), width, r.height());
    mark->show();
    indicator_ = mark;
  }
  // Installed last, and removed first in RestoreControl, so that changes made to the control in
  // between do not come back through eventFilter as a resize.
  control->installEventFilter(this);
}

void FocusHighlighter::RestoreControl() {
  // SCFIELD stays set after a restore, because HandleEvent hands it back to HighlightControl on a
  // resize.
  if (!SCFIELD) return;
  QWidget* control = SCFIELD;
  control->removeEventFilter(this);
  if (!keepsOwnColor(controlTypeOf(control)) && s_.changeColor) {
    setOwnBackground(control, SCCOLOR);
    if (s_.useBoldText) {
      QFont f = control->font();
      f.setWeight(QFont::Weight(SCSTYLE));
      // A control that followed its window's font follows it again.
      control->setFont(ownFont_ ? f : QFont());
    }
    if (list_.view) {
      setOwnBackground(list_.view, list_.ownColor);
      list_.view->setFont(list_.ownFont ? list_.font : QFont());
    }
    // Emptied because HighlightControl fills it only for a control that has a list; old contents
    // would be applied again at the next restore.
    list_ = {};
  }
  eraseMarks();
}

void FocusHighlighter::eraseMarks() {
  // Both are QPointers, so they read null once the mark is gone, even if its parent deleted it.
  delete box_;
  delete indicator_;
}

void FocusHighlighter::focusChanged(QWidget*, QWidget* now) {
  // When the focus leaves the application or goes to another window, the mark stays on the last
  // control.
  if (!window_ || !now || (now != window_ && !window_->isAncestorOf(now))) return;
  HandleEvent(focusevent::Selected, controlFor(now));
}

bool FocusHighlighter::eventFilter(QObject* watched, QEvent* event) {
  bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move;
  // The marks follow the control when the window's resizing moves it.
  if (moved && watched == SCFIELD && (s_.displayBox || s_.displayIndicator)) HandleEvent(focusevent::Resized);
  else if (event->type() == QEvent::Resize && watched == window_ && SCFIELD) HandleEvent(focusevent::Resized);
  // The events are only watched; the control and the window still receive them.
  return false;
}

// The highlighter deletes itself with the window. Entries, spin boxes and text fields remain
// highlightable after these exclusions.
FocusHighlighter* attachFocusHighlighter(QWidget* window) {
  auto* highlighter = new FocusHighlighter(window);
  highlighter->Init({});
  for (int type : {ctype::Radio, ctype::Check, ctype::Combo, ctype::List, ctype::DropCombo, ctype::DropList})
    highlighter->ExcludeControlType(type);
  return highlighter;
}

}  // namespace theme
