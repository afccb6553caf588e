#include "platform/ui/qt/window.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QTimer>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sstream>

#include "platform/runtime/picture.h"
#include "platform/runtime/value_text.h"
#include "platform/ui/display.h"
#include "platform/ui/qt/chart.h"
#include "platform/ui/qt/placement.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompt_buddy.h"
#include "platform/ui/qt/drag_drop.h"
#include "platform/ui/qt/icons.h"
#include "platform/ui/qt/image.h"
#include "platform/ui/qt/list.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/qt/picture_validator.h"
#include "platform/ui/qt/program_locale.h"
#include "platform/runtime/qt_values.h"
#include "platform/ui/screen.h"

namespace ui {
namespace {

// Whether a control inside `container` can use whatever height it is given:
// a list, a tree, a text box, a picture or a chart.
bool holdsRoomyControl(const WindowSpec& spec, int container) {
  auto inside = [&](const ControlSpec& c) {
    for (int p = c.parent; p != 0;) {
      if (p == container) return true;
      auto it = std::find_if(spec.controls.begin(), spec.controls.end(),
                             [p](const ControlSpec& x) { return x.id == p; });
      if (it == spec.controls.end()) return false;
      p = it->parent;
    }
    return false;
  };
  for (const ControlSpec& c : spec.controls)
    if ((c.kind == ControlKind::List || c.kind == ControlKind::Tree || c.kind == ControlKind::TextBox ||
         c.kind == ControlKind::Image || c.kind == ControlKind::Chart) &&
        inside(c))
      return true;
  return false;
}

QString withoutEndBlanks(QString text) {
  while (text.endsWith(u' ')) text.chop(1);
  return text;
}

// The window itself: Esc and the close box become user actions on the model
// (which takes what was typed and not yet accepted first, so that a form
// asked to close knows what changed); only the program closes a window.
class WindowDialog : public QDialog {
 public:
  WindowDialog(Screen& screen, int id, QWidget* parent) : QDialog(parent), screen_(screen), id_(id) {}
  // A closed window's dialog only waits to be deleted, perhaps after the
  // window's own object: from then on it reaches nothing of that object.
  void dismiss() { dismissed_ = true; }
  void reject() override {
    if (dismissed_) return;
    screen_.key(id_, key::Esc);
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (dismissed_) return QDialog::closeEvent(e);
    e->ignore();
    screen_.closeBox(id_);
  }
  // A window of its own tells when another window takes the focus from it
  // (an MDI child hears it from its sub-window instead).
  void changeEvent(QEvent* e) override {
    QDialog::changeEvent(e);
    if (e->type() != QEvent::ActivationChange || !isWindow()) return;
    if (isActiveWindow()) {
      active_ = true;
    } else if (active_) {
      active_ = false;
      if (!dismissed_) screen_.deactivate(id_);
    }
  }

 private:
  Screen& screen_;
  int id_;
  bool dismissed_ = false;
  bool active_ = false;
};

// The runtime's control type codes, which the program's look reads.
int controlTypeOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Prompt: return 10;
    case ControlKind::Text: return 2;
    case ControlKind::Entry: return 8;
    case ControlKind::TextBox: return 17;
    case ControlKind::Check: return 12;
    case ControlKind::Options: return 11;
    case ControlKind::Radio: return 21;
    case ControlKind::Spin: return 16;
    case ControlKind::DropList: return 33;
    case ControlKind::Combo: return 34;
    case ControlKind::Button: return 9;
    case ControlKind::Sheet: return 37;
    case ControlKind::Tab: return 38;
    case ControlKind::Group: return 13;
    case ControlKind::Progress: return 35;
    case ControlKind::List:
    case ControlKind::Tree: return 14;
    case ControlKind::Image: return 3;
    default: return 0;
  }
}

// The mouse over controls that track it, and the sizes the program hears
// of: the client area and the rooms of images, reported once the resizing
// has settled rather than at every step of a drag.
class Watcher : public QObject {
 public:
  Watcher(Screen& screen, int window, std::function<void()> report)
      : screen_(screen), window_(window), report_(std::move(report)) {
    timer_.setSingleShot(true);
    timer_.setInterval(40);
    QObject::connect(&timer_, &QTimer::timeout, [this] { report_(); });
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Resize: timer_.start(); break;
      case QEvent::Enter: screen_.hover(window_, o->property("uiControl").toInt()); break;
      case QEvent::Leave: screen_.hover(window_, 0); break;
      default: break;
    }
    return false;
  }

 private:
  Screen& screen_;
  int window_;
  std::function<void()> report_;
  QTimer timer_;
};

// Calls `left` as the focus leaves the widget it watches (not for a context
// menu opening over it): a text box has no signal that its editing ended,
// as an entry has.
class FocusLeft : public QObject {
 public:
  FocusLeft(QObject* parent, std::function<void()> left) : QObject(parent), left_(std::move(left)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
      left_();
    return false;
  }

 private:
  std::function<void()> left_;
};

// A message box over its thread's window centres on that window (Qt would
// centre it on the frame, the window of an MDI child).
void centreOn(QWidget* box, QWidget* over) {
  if (!over || !over->isVisible()) return;
  QRect area(over->mapToGlobal(QPoint(0, 0)), over->size());
  QRect r(QPoint(0, 0), box->frameGeometry().size());
  r.moveCenter(area.center());
  if (QScreen* screen = over->screen()) {
    QRect avail = screen->availableGeometry();
    r.moveLeft(std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() - r.width())));
    r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() - r.height())));
  }
  box->move(r.topLeft());
}

// An entry: the keypad's decimal key types "." in numbers and dates, whatever
// the keyboard layout gives.
class EntryEdit : public QLineEdit {
 public:
  explicit EntryEdit(bool point) : point_(point) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (point_ && (e->modifiers() & Qt::KeypadModifier) &&
        (e->key() == Qt::Key_Period || e->key() == Qt::Key_Comma ||
         (e->key() == Qt::Key_Delete && !e->text().isEmpty()))) {
      insert(".");
      return;
    }
    QLineEdit::keyPressEvent(e);
  }

 private:
  bool point_;
};

// A spin box of dates: each day as the picture shows it, a day a step. The
// range bounds the steps and what may be typed; a picture blank for 0
// takes a cleared box for day 0 as well. What is typed reaches the program
// once finished (Enter, Tab, the focus leaving), never key by key.
class DateSpinBox : public QDoubleSpinBox {
 public:
  explicit DateSpinBox(std::string picture) : picture_(std::move(picture)) {
    setDecimals(0);
    setKeyboardTracking(false);
  }
  void setDays(double least, double most) {
    least_ = least;
    // Day 0 stays within Qt's range: it is the blank a cleared box holds.
    setRange(std::min(0.0, least), most);
  }
  // Typing finished (Enter, the focus leaving, an action on the window):
  // `day` false when the text is no day of the range. Qt would put the old
  // day back without a word; the window has the text judged instead.
  std::function<void(const QString& typed, bool day)> finished;
  QLineEdit* entry() const { return lineEdit(); }
  bool holdsDay() const {
    QString t = text();
    int pos = 0;
    return validate(t, pos) == QValidator::Acceptable;
  }
  QString textFromValue(double v) const override {
    if (v == 0 && Picture(picture_).blankWhenZero()) return {};
    return q(displayText(picture_, ValueKind::Date, std::to_string((long long)v)));
  }
  double valueFromText(const QString& text) const override {
    const auto day = dayOf(text);
    return day ? *day : value();
  }
  void focusOutEvent(QFocusEvent* e) override {
    const QString typed = lineEdit()->text();
    const bool day = holdsDay();
    QDoubleSpinBox::focusOutEvent(e);
    if (!day && finished) lineEdit()->setText(typed);
    if (finished) finished(typed, day);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !holdsDay() && finished) {
      finished(lineEdit()->text(), false);
      e->ignore();  // on to the window's default button, which the refusal holds
      return;
    }
    QDoubleSpinBox::keyPressEvent(e);
  }
  QValidator::State validate(QString& text, int&) const override {
    const auto day = dayOf(text);
    if (!day) return QValidator::Intermediate;
    return (*day == 0 || (*day >= least_ && *day <= maximum())) ? QValidator::Acceptable
                                                                : QValidator::Intermediate;
  }
  // Qt sizes a spin box by the texts of its range's ends, which may be
  // dates of one-figure days; the box must hold any date whole.
  QSize sizeHint() const override { return wideEnough(QDoubleSpinBox::sizeHint()); }
  QSize minimumSizeHint() const override { return wideEnough(QDoubleSpinBox::minimumSizeHint()); }
  void stepBy(int steps) override {
    const double from = value() == 0 ? least_ : value();
    setValue(std::clamp(from + steps, least_, maximum()));
    selectAll();
  }

 protected:
  StepEnabled stepEnabled() const override {
    if (value() == 0) return StepUpEnabled | StepDownEnabled;
    StepEnabled can = StepNone;
    if (value() > least_) can |= StepDownEnabled;
    if (value() < maximum()) can |= StepUpEnabled;
    return can;
  }

 private:
  QSize wideEnough(QSize size) const {
    const QFontMetrics metrics = fontMetrics();
    const int wider = metrics.horizontalAdvance(QStringLiteral("00.00.0000")) -
                      std::max(metrics.horizontalAdvance(textFromValue(minimum())),
                               metrics.horizontalAdvance(textFromValue(maximum())));
    if (wider > 0) size.rwidth() += wider;
    return size;
  }
  std::optional<double> dayOf(const QString& text) const {
    const std::string typed = text.trimmed().toStdString();
    if (typed.empty()) {
      if (Picture(picture_).blankWhenZero()) return 0.0;
      return std::nullopt;
    }
    const auto raw = parseInput(picture_, ValueKind::Date, 0, typed);
    if (!raw) return std::nullopt;
    const auto day = Decimal::parse(*raw);
    return day ? std::optional<double>(day->toDouble()) : std::nullopt;
  }

  std::string picture_;
  double least_ = 0;
};

// The second column of a drop list's item (a unit's short name beside its
// full one, the day an activity kind opened beside its name).
constexpr int kSecondTextRole = Qt::UserRole + 20;

// Blank between a drop list's two columns.
int columnGap(const QFontMetrics& fm) { return fm.averageCharWidth() * 3; }

// An item of two columns: the first at the left, the second standing whole
// at the right, the first cut where they would meet.
class TwoColumnDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(o, index);
    const QString second = index.data(kSecondTextRole).toString();
    if (!second.isEmpty())
      s.setWidth(s.width() + columnGap(o.fontMetrics) + o.fontMetrics.horizontalAdvance(second));
    return s;
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    const QString second = index.data(kSecondTextRole).toString();
    if (second.isEmpty()) return QStyledItemDelegate::paint(p, o, index);
    QStyleOptionViewItem first = o;
    initStyleOption(&first, index);
    const int secondWidth = o.fontMetrics.horizontalAdvance(second);
    const QRect text = o.rect.adjusted(0, 0, -4, 0);
    QRect right(text.right() - secondWidth, text.top(), secondWidth + 1, text.height());
    first.rect.setRight(right.left() - columnGap(o.fontMetrics));
    // The row's selection runs under both columns.
    QStyleOptionViewItem back = o;
    initStyleOption(&back, index);
    back.text.clear();
    back.icon = QIcon();
    const QWidget* w = o.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &back, p, w);
    first.state &= ~QStyle::State_HasFocus;
    first.backgroundBrush = Qt::NoBrush;
    first.state &= ~QStyle::State_Selected;
    first.palette.setColor(QPalette::Text, o.state & QStyle::State_Selected
                                               ? o.palette.color(QPalette::HighlightedText)
                                               : o.palette.color(QPalette::Text));
    style->drawControl(QStyle::CE_ItemViewItem, &first, p, w);
    p->save();
    p->setFont(o.font);
    p->setPen(o.state & QStyle::State_Selected ? o.palette.color(QPalette::HighlightedText)
                                               : o.palette.color(QPalette::Text));
    p->drawText(right, Qt::AlignRight | Qt::AlignVCenter, second);
    p->restore();
  }
};

// A drop list or combo of a declared width: that width is its size hint,
// the least it takes being its own. Items of two columns show both apart,
// the second whole, in the box and in its popup, which is as wide as its
// widest item needs.
class ComboBox : public QComboBox {
 public:
  QSize sizeHint() const override {
    QSize size = QComboBox::sizeHint();
    if (wanted > 0) size.setWidth(wanted);
    return size;
  }
  int wanted = 0;

  void showPopup() override {
    // Qt makes the popup as wide as the box, or as its widest text where
    // the box adjusts to its contents: an item's second column counts too.
    int widest = 0;
    for (int i = 0; i < count(); ++i)
      widest = std::max(widest, view()->sizeHintForIndex(model()->index(i, modelColumn())).width());
    widest += view()->verticalScrollBar()->sizeHint().width() + 2 * view()->frameWidth() + 8;
    QComboBox::showPopup();
    if (QWidget* popup = view()->window(); popup && popup->width() < widest) {
      QRect r = popup->geometry();
      r.setWidth(widest);
      if (QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        if (r.right() > room.right()) r.moveRight(room.right());
        if (r.left() < room.left()) r.setLeft(room.left());
      }
      popup->setGeometry(r);
    }
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    const QString second =
        currentIndex() < 0 ? QString() : itemData(currentIndex(), kSecondTextRole).toString();
    if (second.isEmpty() || isEditable()) return QComboBox::paintEvent(e);
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    const int secondWidth = fontMetrics().horizontalAdvance(second);
    QRect right(field.right() - secondWidth - 2, field.top(), secondWidth + 1, field.height());
    opt.currentText =
        fontMetrics().elidedText(opt.currentText, Qt::ElideRight,
                                 std::max(0, right.left() - columnGap(fontMetrics()) - field.left() -
                                                 (opt.currentIcon.isNull() ? 0 : opt.iconSize.width() + 4)));
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(right, Qt::AlignRight | Qt::AlignVCenter, second);
  }
};

// Whether the user types into the widget: an entry, a text box, a spin box.
bool typedInto(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

// A spin box of numbers written as the program's pictures write them, a
// point before the decimals, whatever the program's locale.
QDoubleSpinBox* newNumberSpin() {
  auto* box = new QDoubleSpinBox;
  box->setLocale(QLocale::c());
  return box;
}

// A control's own colours; buttons take them from a style sheet, since a
// flat button paints no background of its own. A field that takes nothing
// typed stands on the window's colour, as the system draws a read-only
// edit, unless it has a background of its own: white, it would look like
// any field and silently ignore what is typed.
void applyColors(QWidget* w, const ControlSpec& c) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    QString sheet;
    if (c.color != kNoColor) sheet += "color: " + colorOf(c.color).name() + ";";
    if (c.background != kNoColor)
      sheet += "background-color: " + colorOf(c.background).name() + "; border: none;";
    b->setStyleSheet(sheet.isEmpty() ? QString() : "QAbstractButton {" + sheet + "}");
    return;
  }
  QPalette p = QApplication::palette(w);
  if (c.color != kNoColor) {
    p.setColor(QPalette::WindowText, colorOf(c.color));
    p.setColor(QPalette::Text, colorOf(c.color));
    p.setColor(QPalette::ButtonText, colorOf(c.color));
  }
  if (c.background != kNoColor) {
    p.setColor(QPalette::Window, colorOf(c.background));
    p.setColor(QPalette::Base, colorOf(c.background));
  } else if (c.readOnly && typedInto(w)) {
    for (auto group : {QPalette::Active, QPalette::Inactive})
      p.setColor(group, QPalette::Base, p.color(group, QPalette::Window));
  }
  w->setPalette(p);
  w->setAutoFillBackground(c.background != kNoColor);
}

// A field showing text it refused: the text itself (the property), drawn in
// red until the field takes a value.
constexpr const char* kRefusedText = "refusedText";
// How many events the window had sent its procedure when a key was last
// typed into a field.
constexpr const char* kTypedWhenTold = "typedWhenTold";

void markRefused(QWidget* w, const ControlSpec& c, bool refused) {
  if (!refused) {
    if (!w->property(kRefusedText).isValid()) return;
    w->setProperty(kRefusedText, QVariant());
    applyColors(w, c);
    return;
  }
  QPalette p = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive})
    p.setColor(group, QPalette::Text, QColor(0xc0, 0, 0));
  w->setPalette(p);
}

// A read-only field can still be clicked into, to select and copy it, but
// Tab passes it by as it takes nothing typed.
void setReadOnly(QWidget* w, const ControlSpec& c) {
  auto* spin = qobject_cast<QAbstractSpinBox*>(w);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(c.readOnly);
  else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->setReadOnly(c.readOnly);
  else if (spin) spin->setReadOnly(c.readOnly);
  else return;
  w->setFocusPolicy(c.readOnly ? Qt::ClickFocus : spin ? Qt::WheelFocus : Qt::StrongFocus);
  applyColors(w, c);
}

// The cell editor of a list, if one is open.
QWidget* cellEditorOf(QTreeWidget* list) {
  for (auto* w : list->findChildren<QWidget*>())
    if (w->property("cellEditor").toBool() && !w->property("retired").toBool()) return w;
  return nullptr;
}

// What a cell editor holds, as typed.
QString editorText(QWidget* editor) {
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) return spin->cleanText();
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
  return {};
}

QTreeWidget* listAbove(QObject* o) {
  for (; o; o = o->parent())
    if (auto* list = qobject_cast<QTreeWidget*>(o)) return list;
  return nullptr;
}

// Keys of a list: past the page's edge they ask the program for rows, and
// Insert, Delete and Ctrl+Enter go to the program. In a cell editor the keys
// that end typing go to the program with the text, and so does the focus
// moving out of the list; a click on the list while a cell is edited goes to
// the program (with the text) instead of moving the list's selection, so
// that the row is saved or the editor moves within it.
class ListKeys : public QObject {
 public:
  ListKeys(Screen& screen, int window, int control, QObject* parent)
      : QObject(parent), screen_(screen), window_(window), control_(control) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress: return keyPress(o, static_cast<QKeyEvent*>(e));
      case QEvent::FocusOut: focusOut(o); return false;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: return mousePress(o, static_cast<QMouseEvent*>(e));
      default: return false;
    }
  }

 private:
  QWidget* editorOf(QObject* o) const {
    for (; o; o = o->parent())
      if (o->property("cellEditor").toBool()) return static_cast<QWidget*>(o);
    return nullptr;
  }

  bool keyPress(QObject* o, QKeyEvent* k) {
    if (QWidget* editor = editorOf(o)) {
      int code = 0;
      switch (k->key()) {
        case Qt::Key_Return: code = key::Enter; break;
        case Qt::Key_Enter: code = key::KeypadEnter; break;
        case Qt::Key_Escape: code = key::Esc; break;
        case Qt::Key_Tab: code = key::Tab; break;
        case Qt::Key_Backtab: code = key::Backtab; break;
        case Qt::Key_Up: code = key::Up; break;
        case Qt::Key_Down: code = key::Down; break;
        default: return false;
      }
      if (!screen_.editCell(window_, control_, editorText(editor).toStdString(), code)) QApplication::beep();
      return true;
    }
    auto* list = qobject_cast<QTreeWidget*>(o);
    if (!list) return false;
    // Typing goes to the program's locator, not to Qt's search of the page.
    if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      if (k->key() == Qt::Key_Backspace) return screen_.locate(window_, control_, {}, true), true;
      QString text = k->text();
      if (!text.isEmpty() && text[0].isPrint()) {
        screen_.locate(window_, control_, text.toStdString());
        return true;
      }
    }
    QTreeWidgetItem* current = list->currentItem();
    int rows = list->topLevelItemCount();
    int at = current ? list->indexOfTopLevelItem(current) : -1;
    int request = 0;
    if (k->key() == Qt::Key_Down && at == rows - 1) request = scroll::LineDown;
    else if (k->key() == Qt::Key_Up && at == 0) request = scroll::LineUp;
    else if (k->key() == Qt::Key_PageDown && at == rows - 1) request = scroll::PageDown;
    else if (k->key() == Qt::Key_PageUp && at == 0) request = scroll::PageUp;
    else if (k->key() == Qt::Key_Home && (k->modifiers() & Qt::ControlModifier)) request = scroll::Top;
    else if (k->key() == Qt::Key_End && (k->modifiers() & Qt::ControlModifier)) request = scroll::Bottom;
    if (!request) return false;
    screen_.scroll(window_, control_, request);
    return true;
  }

  // The focus leaving the list for another control: what was typed is the
  // row's, to be saved when the user acts.
  void focusOut(QObject* o) {
    QWidget* editor = editorOf(o);
    if (!editor || editor->property("retired").toBool()) return;
    QTreeWidget* list = listAbove(editor);
    QWidget* now = QApplication::focusWidget();
    if (!list || !now || list->isAncestorOf(now) || now == list) return;
    screen_.editCell(window_, control_, editorText(editor).toStdString(), key::MouseLeft);
  }

  bool mousePress(QObject* o, QMouseEvent* m) {
    auto* viewport = qobject_cast<QWidget*>(o);
    QTreeWidget* list = viewport ? qobject_cast<QTreeWidget*>(viewport->parent()) : nullptr;
    QWidget* editor = list ? cellEditorOf(list) : nullptr;
    if (!editor) return false;
    QModelIndex index = list->indexAt(m->position().toPoint());
    QTreeWidgetItem* item = list->itemFromIndex(index);
    if (m->button() == Qt::LeftButton && item) {
      int row = item->data(0, Qt::UserRole).toInt();
      if (!screen_.clickCell(window_, control_, row, index.column() + 1, editorText(editor).toStdString()))
        QApplication::beep();
    }
    return true;
  }

  Screen& screen_;
  int window_, control_;
};

Qt::Alignment alignmentOf(const ControlSpec& c) {
  switch (c.align) {
    case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Center: return Qt::AlignCenter;
    case Align::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case Align::Default: break;
  }
  if (c.valueKind == ValueKind::Number) return Qt::AlignRight | Qt::AlignVCenter;
  if (!c.picture.empty() && Picture(c.picture).kind() == Picture::Kind::Number)
    return Qt::AlignRight | Qt::AlignVCenter;
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Characters an entry shows: its picture's width, else its variable's.
int charsOf(const ControlSpec& c) {
  int chars = c.picture.empty() ? 0 : Picture(c.picture).width();
  if (chars <= 0) chars = c.maxChars;
  if (chars <= 0) chars = c.valueKind == ValueKind::Text ? 30 : 12;
  return std::min(chars, 60);
}

QString fileFilter(const std::string& runtimeFilter) {
  // "Описание|*.ext|Другое|*.a;*.b" → "Описание (*.ext);;Другое (*.a *.b)"
  QStringList parts = q(runtimeFilter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
  return out.join(";;");
}

}  // namespace

QtWindow::QtWindow(Screen& screen, const WindowSpec& spec, QWidget* parent, QMdiArea* mdi)
    : screen_(screen), id_(spec.id), kind_(spec.kind), procedure_(spec.procedure) {
  for (const auto& c : spec.controls) specs_[c.id] = c;
  switch (spec.kind) {
    case WindowKind::Message: buildMessage(spec, parent); break;
    case WindowKind::FileOpen:
    case WindowKind::FileSave: buildFileDialog(spec, parent); break;
    case WindowKind::Menu: buildMenu(spec, parent); break;
    default: buildWindow(spec, parent, mdi); break;
  }
}

QtWindow::~QtWindow() { dismiss(); }

void QtWindow::dismiss() {
  if (dismissed_) return;
  dismissed_ = true;
  if (auto* dialog = dynamic_cast<WindowDialog*>(content_.data())) dialog->dismiss();
  if (top_) {
    top_->hide();
    top_->deleteLater();
  }
}

QWidget* QtWindow::top() const { return top_; }

QWidget* QtWindow::widget(int control) const {
  auto it = widgets_.find(control);
  return it == widgets_.end() ? nullptr : it->second.data();
}

int QtWindow::controlOf(const QWidget* w) const {
  for (; w; w = w->parentWidget())
    for (auto& [id, widget] : widgets_)
      if (widget == w) return id;
  return 0;
}

const ControlSpec* QtWindow::spec(int control) const {
  auto it = specs_.find(control);
  return it == specs_.end() ? nullptr : &it->second;
}

namespace {

// The focus as Tab gives it: an entry's text comes selected, so that what
// the user types next replaces it (Qt selects only for Tab itself, and not
// for a window opening or an entry that has the focus already).
void giveFocus(QWidget* w) {
  w->setFocus(Qt::TabFocusReason);
  QLineEdit* line = qobject_cast<QLineEdit*>(w);
  if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) line = spin->findChild<QLineEdit*>();
  if (line) line->selectAll();
}

}  // namespace

double QtWindow::unitX() const { return content_ ? content_->fontMetrics().averageCharWidth() / 4.0 : 1.75; }

double QtWindow::unitY() const { return content_ ? content_->fontMetrics().height() / 8.0 : 2.0; }

// ---- building ----

void QtWindow::buildWindow(const WindowSpec& spec, QWidget* parent, QMdiArea* mdi) {
  bool child = mdi && spec.kind == WindowKind::Window;
  auto* dialog = new WindowDialog(screen_, id_, child ? nullptr : parent);
  dialog->setProperty("uiWindow", id_);
  dialog->setWindowTitle(q(spec.title));
  dialog->setWindowIcon(programIcon(spec.icon));
  dialog->setSizeGripEnabled(spec.resizable);
  if (!spec.font.family.empty() || spec.font.size) {
    QFont f = dialog->font();
    if (!spec.font.family.empty()) f.setFamily(q(spec.font.family));
    if (spec.font.size) f.setPointSize(spec.font.size);
    dialog->setFont(f);
  }
  content_ = dialog;
  // The controls sit on a body of their own, so that blocking the window
  // disables them and not the dialogs shown over it (children of the dialog).
  auto* outer = new QGridLayout(dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  body_ = new QWidget;
  body_->setObjectName("body");
  outer->addWidget(body_, 0, 0);
  auto* root = new QVBoxLayout(body_);
  // A window of fields made taller keeps them at the top, as tall as they
  // are; a list, a graph or a text among them takes the room instead.
  root->setAlignment(Qt::AlignTop);
  layouts_[0] = root;
  watcher_ = new Watcher(screen_, id_, [this] { reportSizes(); });
  watcher_->setParent(&guard_);
  for (const auto& c : spec.controls) {
    if (c.kind == ControlKind::Menu && c.parent == 0 && !menuBar_) {
      menuBar_ = new QMenuBar;
      outer->setMenuBar(menuBar_);
    }
    QWidget* w = build(c, dialog);
    if (w) widgets_[c.id] = w;
  }
  for (const auto& c : spec.controls) showValue(c);
  watchTabs(spec);
  setBuddies(spec);
  watchSize(body_, 0);
  // A sheet whose tabs hold nothing (the tabs of a list's sort orders) is
  // only its strip of tabs.
  for (const auto& c : spec.controls) {
    if (c.kind != ControlKind::Sheet) continue;
    bool empty = true;
    for (const auto& x : spec.controls)
      if (x.kind == ControlKind::Tab && x.parent == c.id)
        for (const auto& y : spec.controls) empty = empty && y.parent != x.id;
    auto* tabs = qobject_cast<QTabWidget*>(widget(c.id));
    if (!tabs) continue;
    if (empty) {
      tabs->setDocumentMode(true);
      tabs->setMaximumHeight(tabs->tabBar()->sizeHint().height());
    } else if (!holdsRoomyControl(spec, c.id)) {
      // Tabs of a few fields over a list (a filter on one of the list's
      // tabs) keep their height: a window made taller gives it to the list.
      QSizePolicy p = tabs->sizePolicy();
      p.setVerticalPolicy(QSizePolicy::Maximum);
      tabs->setSizePolicy(p);
    }
  }
  // A declared minimum is a strut sharing the body's cell: the window keeps
  // the larger of it and what the controls need, as they change. (A minimum
  // set on the window by hand would stop Qt from enforcing the controls'.)
  if (spec.minSize.width || spec.minSize.height)
    outer->addItem(new QSpacerItem(int(spec.minSize.width * unitX()), int(spec.minSize.height * unitY()),
                                   QSizePolicy::Minimum, QSizePolicy::Minimum),
                   0, 0);
  if (child) {
    QMdiSubWindow* sub = mdi->addSubWindow(dialog);
    sub->setProperty("uiWindow", id_);
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // Another child or the frame taking the focus from this one. A click on
    // the active child's title, its border or where it has no control
    // leaves the keyboard where it is, as a window's frame does: taken by
    // the child itself, then handed back, it would end the typing in a
    // field half-way (a date "31.12" made a day of this year). A click on
    // an inactive child's still activates it.
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, &guard_,
                     [this, sub](Qt::WindowStates old, Qt::WindowStates now) {
                       sub->setFocusPolicy(now & Qt::WindowActive ? Qt::TabFocus : Qt::StrongFocus);
                       if ((old & Qt::WindowActive) && !(now & Qt::WindowActive) && !dismissed_)
                         screen_.deactivate(id_);
                     });
    top_ = sub;
  } else {
    dialog->setWindowFlag(Qt::Dialog, true);
    if (spec.noKeyboard) {
      dialog->setAttribute(Qt::WA_ShowWithoutActivating);
      dialog->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    }
    top_ = dialog;
  }
  if (const auto& look = windowLook(); look.window) look.window(*dialog, spec.focusHighlighter);
  // A dialog is wide enough for its whole title in the title bar: the
  // title, the icon and the three buttons beside it.
  if (!child) {
    QFont bold = dialog->font();
    bold.setBold(true);
    body_->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(q(spec.title)) + 120);
  }
  // A window that cannot be resized takes exactly the room its controls ask.
  if (!spec.resizable) dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
  top_->adjustSize();
  // adjustSize keeps a dialog within two thirds of the screen; one that asks
  // for more would grow later, as the tabs it holds are first shown. It
  // opens at the size its controls ask, as far as the screen allows.
  if (!child) {
    QSize wanted = top_->sizeHint();
    if (QScreen* screen = top_->screen())
      wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(20, 60));
    top_->resize(top_->size().expandedTo(wanted));
  }
  if (spec.atMouse) top_->move(QCursor::pos());
}

// A control shown once the window is open needs room its window may not
// have: a top-level window grows by itself, a window inside the frame does
// not, and its controls would be squeezed over one another. Grown, it is
// moved back inside the room it has.
void QtWindow::growToHoldControls() {
  if (!top_) return;
  const QSize least = top_->minimumSizeHint().expandedTo(top_->minimumSize());
  if (top_->width() >= least.width() && top_->height() >= least.height()) return;
  top_->resize(top_->size().expandedTo(least));
  keepInside(top_);
}

void QtWindow::show(const WindowSpec& spec) {
  if (spec.hidden || !body_) return;  // shown when the program asks
  top_->show();
  // The look reaches the controls as they are first shown, and with it
  // the room they need.
  growToHoldControls();
  if (spec.noKeyboard) return;
  // A window opens active, as the runtime's do, also where no window
  // manager hands it the focus.
  if (!qobject_cast<QMdiSubWindow*>(top_.data())) top_->activateWindow();
  // The first control that takes the focus gets it, its text selected.
  for (const auto& c : spec.controls)
    if (QWidget* w = widget(c.id);
        w && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && c.kind != ControlKind::Sheet) {
      if (c.kind == ControlKind::Button || c.kind == ControlKind::Entry || c.kind == ControlKind::List ||
          c.kind == ControlKind::Tree || c.kind == ControlKind::Spin || c.kind == ControlKind::Check ||
          c.kind == ControlKind::DropList) {
        giveFocus(w);
        break;
      }
    }
}

void QtWindow::buildMessage(const WindowSpec& spec, QWidget* parent) {
  auto* box = new QMessageBox(parent);
  box->setProperty("uiWindow", id_);
  box->setWindowModality(Qt::NonModal);
  box->setWindowTitle(q(spec.title));
  if (spec.messageIcon == "information") box->setIcon(QMessageBox::Information);
  else if (spec.messageIcon == "warning") box->setIcon(QMessageBox::Warning);
  else if (spec.messageIcon == "question") box->setIcon(QMessageBox::Question);
  else if (spec.messageIcon == "error") box->setIcon(QMessageBox::Critical);
  for (const auto& c : spec.controls) {
    if (c.kind == ControlKind::Prompt) {
      box->setText(q(c.text));
      continue;
    }
    auto* b = box->addButton(q(c.text), c.isCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    widgets_[c.id] = b;
    if (c.isDefault) box->setDefaultButton(b);
    if (c.isCancel) box->setEscapeButton(b);
  }
  QObject::connect(box, &QMessageBox::buttonClicked, &guard_,
                   [this](QAbstractButton* b) { result_ = screen_.press(id_, controlOf(b)); });
  content_ = box;
  top_ = box;
  box->show();
  centreOn(box, parent);
  box->activateWindow();
}

void QtWindow::buildFileDialog(const WindowSpec& spec, QWidget* parent) {
  auto* dialog = new QFileDialog(parent, q(spec.title), q(spec.path), fileFilter(spec.filter));
  dialog->setProperty("uiWindow", id_);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setProxyModel(localFileColumns(dialog));
  dialog->setWindowModality(Qt::NonModal);
  if (spec.kind == WindowKind::FileSave) {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
  } else {
    dialog->setFileMode(QFileDialog::ExistingFile);
  }
  QObject::connect(dialog, &QFileDialog::fileSelected, &guard_,
                   [this](const QString& path) { screen_.answerFile(id_, path.toStdString()); });
  QObject::connect(dialog, &QFileDialog::rejected, &guard_, [this] {
    if (!dismissed_) screen_.answerFile(id_, {});
  });
  content_ = dialog;
  top_ = dialog;
  dialog->show();
  dialog->activateWindow();
}

void QtWindow::buildMenu(const WindowSpec& spec, QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setProperty("uiWindow", id_);
  for (const auto& c : spec.controls) {
    if (c.kind == ControlKind::Prompt) {
      menu->addSeparator();
      continue;
    }
    QString text = q(c.text);
    if (!c.tip.empty()) text += "\t" + q(c.tip);
    QAction* action = menu->addAction(programIcon(c.icon), text);
    action->setEnabled(!c.disabled);
    if (!c.optionValue.empty()) {
      action->setCheckable(true);
      action->setChecked(true);
    }
    action->setData(c.id);
    menuActions_[c.id] = action;
  }
  QObject::connect(menu, &QMenu::triggered, &guard_,
                   [this](QAction* a) { result_ = screen_.press(id_, a->data().toInt()); });
  // Hidden without a choice: the choice, if any, comes right after the hide.
  QObject::connect(menu, &QMenu::aboutToHide, &guard_, [this] {
    QTimer::singleShot(0, [screen = &screen_, id = id_] { screen->closeBox(id); });
  });
  content_ = menu;
  top_ = menu;
  menu->popup(QCursor::pos());
}

QLayout* QtWindow::layoutOf(int control) const {
  auto it = layouts_.find(control);
  return it == layouts_.end() ? layouts_.at(0) : it->second;
}

void QtWindow::addToParent(const ControlSpec& c, QWidget* w) {
  const ControlSpec* parent = spec(c.parent);
  if (parent && parent->kind == ControlKind::Sheet) {
    auto* tabs = static_cast<QTabWidget*>(widget(parent->id));
    int index = tabs->addTab(w, programIcon(c.icon), q(c.text));
    tabs->setTabVisible(index, !c.hidden);
    tabs->setTabEnabled(index, !c.disabled);
    return;
  }
  if (parent && parent->kind == ControlKind::Grid) {
    auto* grid = static_cast<QGridLayout*>(layoutOf(c.parent));
    // Captions sit level with the middle of their field; spin boxes and
    // check boxes keep their own width, other fields take the column's.
    Qt::Alignment align = c.kind == ControlKind::Prompt ? Qt::AlignLeft | Qt::AlignVCenter
                          : c.kind == ControlKind::Check || c.kind == ControlKind::Spin ? Qt::AlignLeft
                                                                                        : Qt::Alignment();
    grid->addWidget(w, c.gridRow, c.gridColumn, 1, c.gridSpan, align);
    return;
  }
  layoutOf(c.parent)->addWidget(w);
}

// The layout a container's children go into.
void QtWindow::containerLayout(const ControlSpec& c, QWidget* holder, bool horizontal) {
  QBoxLayout* l = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(holder))
                             : static_cast<QBoxLayout*>(new QVBoxLayout(holder));
  if (c.kind == ControlKind::Row || c.kind == ControlKind::Column) l->setContentsMargins(0, 0, 0, 0);
  // A column beside a taller neighbour keeps its fields together at the top.
  if (c.kind == ControlKind::Column) l->setAlignment(Qt::AlignTop);
  layouts_[c.id] = l;
}

QWidget* QtWindow::buildPrompt(const ControlSpec& c) {
  auto* label = new QLabel(q(c.text));
  label->setAlignment(alignmentOf(c));
  label->setWordWrap(c.text.find('\n') != std::string::npos);
  if (c.width) label->setFixedWidth(int(c.width * unitX()));
  return label;
}

QWidget* QtWindow::buildText(const ControlSpec& c) {
  auto* label = new QLabel;
  label->setAlignment(alignmentOf(c));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (c.width) label->setFixedWidth(int(c.width * unitX()));
  return label;
}

QWidget* QtWindow::buildEntry(const ControlSpec& c) {
  const int id = c.id;
  bool point = c.valueKind != ValueKind::Text ||
               (!c.picture.empty() && Picture(c.picture).kind() != Picture::Kind::String);
  auto* edit = new EntryEdit(point);
  edit->setAlignment(alignmentOf(c));
  setReadOnly(edit, c);
  if (c.password) edit->setEchoMode(QLineEdit::Password);
  if (c.valueKind == ValueKind::Text) {
    int chars = c.picture.empty() ? c.maxChars : Picture(c.picture).width();
    if (chars > 0) edit->setMaxLength(chars);
  }
  if (QValidator* v = pictureValidator(c.picture, edit)) edit->setValidator(v);
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * (charsOf(c) + 2));
  if (c.width) edit->setMinimumWidth(int(c.width * unitX()));
  if (effectivePicker(c) != Picker::None) edit->setContextMenuPolicy(Qt::NoContextMenu);
  QObject::connect(edit, &QLineEdit::editingFinished, &guard_, [this, id] { commitEdit(id); });
  if (c.immediate) QObject::connect(edit, &QLineEdit::textEdited, &guard_, [this, id] { commitEdit(id); });
  else
    QObject::connect(edit, &QLineEdit::textEdited, &guard_,
                     [this, edit] { edit->setProperty(kTypedWhenTold, QVariant::fromValue(screen_.told(id_))); });
  return edit;
}

QWidget* QtWindow::buildTextBox(const ControlSpec& c) {
  const int id = c.id;
  auto* edit = new QPlainTextEdit;
  setReadOnly(edit, c);
  // Tab moves on to the next control, as from every other field.
  edit->setTabChangesFocus(true);
  edit->installEventFilter(new FocusLeft(&guard_, [this, id] { commitEdit(id); }));
  return edit;
}

QWidget* QtWindow::buildCheck(const ControlSpec& c) {
  const int id = c.id;
  auto* box = new QCheckBox(q(c.text));
  QObject::connect(box, &QCheckBox::clicked, &guard_, [this, id] {
    result_ = screen_.press(id_, id);
    if (const ControlSpec* s = spec(id)) showValue(*s);
  });
  return box;
}

QWidget* QtWindow::buildGroup(const ControlSpec& c) {
  auto* group = new QGroupBox(q(c.text));
  containerLayout(c, group, false);
  return group;
}

QWidget* QtWindow::buildRadio(const ControlSpec& c) {
  const int id = c.id;
  auto* radio = new QRadioButton(q(c.text));
  radio->setAutoExclusive(true);
  // Tab enters a choice at its chosen option, as the desktop's dialogs do,
  // so that the arrows then move the choice: Qt keeps the tab stop on the
  // option that last had the focus, or on the first, often one not chosen,
  // where the arrows move the focus alone.
  QObject::connect(radio, &QRadioButton::toggled, radio, [radio](bool on) {
    if (!on || !radio->parentWidget()) return;
    for (auto* option : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
      option->setFocusPolicy(option == radio ? Qt::FocusPolicy(option->focusPolicy() | Qt::TabFocus)
                                             : Qt::FocusPolicy(option->focusPolicy() & ~Qt::TabFocus));
  });
  QObject::connect(radio, &QRadioButton::clicked, &guard_, [this, id] {
    result_ = screen_.press(id_, id);
    if (const ControlSpec* s = spec(id)) showValue(*spec(s->parent));
  });
  return radio;
}

QWidget* QtWindow::buildSpin(const ControlSpec& c) {
  const int id = c.id;
  auto lo = Decimal::parse(c.min), hi = Decimal::parse(c.max), step = Decimal::parse(c.step);
  QDoubleSpinBox* box;
  if (c.valueKind == ValueKind::Date) {
    auto* days = new DateSpinBox(c.picture);
    days->setDays(lo ? lo->toDouble() : 0, hi ? hi->toDouble() : 1e7);
    days->finished = [this, id](const QString& typed, bool day) { finishDays(id, typed, day); };
    box = days;
  } else {
    box = newNumberSpin();
    int places = c.picture.empty() ? 0 : std::max(0, Picture(c.picture).places());
    box->setDecimals(places);
    box->setRange(lo ? lo->toDouble() : -1e12, hi ? hi->toDouble() : 1e12);
  }
  box->setSingleStep(step && !step->isZero() ? step->toDouble() : 1.0);
  box->setAlignment(Qt::AlignRight);
  box->setKeyboardTracking(false);
  if (c.readOnly) setReadOnly(box, c);
  if (c.width) box->setFixedWidth(int(c.width * unitX()));
  QObject::connect(box, &QDoubleSpinBox::valueChanged, &guard_, [this, id, box] {
    if (box->signalsBlocked()) return;
    result_ = screen_.edit(id_, id, box->cleanText().toStdString());
    if (const ControlSpec* s = spec(id); s && result_) markRefused(box, *s, false);
  });
  return box;
}

QWidget* QtWindow::buildCombo(const ControlSpec& c) {
  const int id = c.id;
  auto* combo = new ComboBox;
  combo->setEditable(c.kind == ControlKind::Combo);
  if (c.itemColumns > 1) combo->setItemDelegate(new TwoColumnDelegate(combo));
  combo->setMinimumContentsLength(std::min(40, std::max(8, c.maxChars)));
  // The declared width is what the list wants; a row short of room
  // narrows it down to its drop arrow and a few letters (its popup
  // still shows whole names) rather than lay it over its neighbours.
  if (c.width) {
    const int wanted = int(c.width * unitX());
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    const int arrow =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo).width();
    combo->wanted = wanted;
    combo->setMaximumWidth(wanted);
    combo->setMinimumWidth(std::min(wanted, arrow + combo->fontMetrics().averageCharWidth() * 6 + 8));
  }
  QObject::connect(combo, &QComboBox::activated, &guard_,
                   [this, id](int index) { result_ = screen_.choose(id_, id, index + 1); });
  return combo;
}

QWidget* QtWindow::buildButton(const ControlSpec& c) {
  const int id = c.id;
  auto* button = new QPushButton(programIcon(c.icon), q(c.text));
  button->setDefault(c.isDefault);
  button->setAutoDefault(c.isDefault);
  button->setFlat(c.flat);
  if (c.width) button->setFixedWidth(int(c.width * unitX()));  // not the style's 80 px
  QObject::connect(button, &QPushButton::clicked, &guard_, [this, id] { result_ = screen_.press(id_, id); });
  return button;
}

QWidget* QtWindow::buildGrid(const ControlSpec& c) {
  const int id = c.id;
  auto* holder = new QWidget;
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setColumnStretch(1, 1);  // the fields take the width the captions leave
  layouts_[id] = grid;
  return holder;
}

QWidget* QtWindow::buildBox(const ControlSpec& c) {
  auto* holder = new QWidget;
  containerLayout(c, holder, c.kind == ControlKind::Row);
  return holder;
}

QWidget* QtWindow::buildProgress(const ControlSpec& c) {
  auto* bar = new QProgressBar;
  bar->setRange(0, 100);
  if (c.width) bar->setMinimumWidth(int(c.width * unitX()));
  return bar;
}

// A list or a tree of a page's rows under its column headers.
QWidget* QtWindow::buildList(const ControlSpec& c) {
  const int id = c.id;
  auto* list = new ListWidget(screen_, id_, c, unitX());
  list->setRootIsDecorated(c.kind == ControlKind::Tree);
  list->setUniformRowHeights(true);
  list->setAlternatingRowColors(false);
  list->setAllColumnsShowFocus(true);
  QStringList titles;
  for (auto& col : c.columns) titles << q(col.title);
  list->setHeaderLabels(titles);
  // Each header stands over its column as the column's texts stand.
  for (int i = 0; i < int(c.columns.size()); ++i) {
    Align a = c.columns[size_t(i)].align;
    Qt::Alignment h = a == Align::Right    ? Qt::AlignRight
                      : a == Align::Center ? Qt::AlignHCenter
                                           : Qt::AlignLeft;
    list->headerItem()->setTextAlignment(i, h | Qt::AlignVCenter);
  }
  list->setHeaderHidden(titles.join("").isEmpty());
  for (int i = 0; i < int(c.columns.size()); ++i)
    if (c.columns[size_t(i)].width) list->setColumnWidth(i, int(c.columns[size_t(i)].width * unitX()));
  QObject::connect(list, &QTreeWidget::currentItemChanged, &guard_, [this, id, list](QTreeWidgetItem* item) {
    if (list->signalsBlocked() || !item) return;
    result_ = screen_.choose(id_, id, item->data(0, Qt::UserRole).toInt());
  });
  QObject::connect(list, &QTreeWidget::itemActivated, &guard_, [this, id](QTreeWidgetItem* item) {
    result_ = screen_.activate(id_, id, item->data(0, Qt::UserRole).toInt());
  });
  QObject::connect(list, &QTreeWidget::itemExpanded, &guard_, [this, id](QTreeWidgetItem* item) {
    screen_.expand(id_, id, item->data(0, Qt::UserRole).toInt(), true);
  });
  QObject::connect(list, &QTreeWidget::itemCollapsed, &guard_, [this, id](QTreeWidgetItem* item) {
    screen_.expand(id_, id, item->data(0, Qt::UserRole).toInt(), false);
  });
  if (c.height) list->setMinimumHeight(int(c.height * unitY()));
  // The list opens at the width its window gives it, else wide enough
  // for its columns as far as the screen shows them; the user may still
  // make it narrower.
  int columnsWidth = 0;
  for (auto& col : c.columns)
    if (col.width)
      columnsWidth += std::max(int(col.width * unitX()),
                               list->header()->fontMetrics().horizontalAdvance(q(col.title)) + 16);
  if (c.width) {
    list->setPreferredWidth(int(c.width * unitX()));
  } else if (columnsWidth) {
    QScreen* shown = QGuiApplication::primaryScreen();
    int room = shown ? shown->availableGeometry().width() * 4 / 5 : int(420 * unitX());
    list->setPreferredWidth(std::min(columnsWidth + 24, room));
  }
  list->installEventFilter(new ListKeys(screen_, id_, id, list));
  list->viewport()->installEventFilter(new ListKeys(screen_, id_, id, list));
  list->header()->setSectionsClickable(true);
  QObject::connect(list->header(), &QHeaderView::sectionClicked, &guard_,
                   [this, id](int section) { screen_.headerClick(id_, id, section + 1); });
  return list;
}

QWidget* QtWindow::buildImage(const ControlSpec& c) {
  const int id = c.id;
  if (!c.icon.empty() && c.file.empty() && !c.bitmap) {  // a program icon
    auto* label = new QLabel;
    label->setPixmap(programIcon(c.icon).pixmap(c.width ? int(c.width * unitX()) : 32));
    return label;
  }
  auto* view = new ImageView;
  view->setFit(c.fit, c.zoom);
  view->setPicture(c.bitmap ? ImageView::fromBitmap(c.bitmap) : ImageView::fromFile(c.file));
  view->onClick([this, id](int x, int y, int button) { result_ = screen_.click(id_, id, x, y, button); });
  if (c.background != kNoColor) {
    QPalette p = view->palette();
    p.setColor(QPalette::Window, colorOf(c.background));
    view->setPalette(p);
    view->setBackgroundRole(QPalette::Window);
  } else {
    view->setBackgroundRole(QPalette::Dark);
  }
  if (c.width) view->setMinimumWidth(int(c.width * unitX()));
  if (c.height) view->setMinimumHeight(int(c.height * unitY()));
  watchSize(view->viewport(), id);
  return view;
}

QWidget* QtWindow::buildChart(const ControlSpec& c) {
  auto* view = new ChartView;
  view->setChart(c.chart);
  if (c.width) view->setMinimumWidth(int(c.width * unitX()));
  if (c.height) view->setMinimumHeight(int(c.height * unitY()));
  return view;
}

// A tab of a sheet: a page, put into its sheet at once.
QWidget* QtWindow::buildTab(const ControlSpec& c) {
  auto* page = new QWidget;
  containerLayout(c, page, false);
  widgets_[c.id] = page;
  addToParent(c, page);
  return page;
}

// A menu of a window's menu bar, or a submenu of another.
QWidget* QtWindow::buildSubmenu(const ControlSpec& c) {
  auto* menu = new QMenu(q(c.text));
  menu->setProperty("uiControl", c.id);
  if (auto* into = qobject_cast<QMenu*>(widget(c.parent))) into->addMenu(menu);
  else if (menuBar_) menuBar_->addMenu(menu);
  menu->menuAction()->setVisible(!c.hidden);
  menu->setEnabled(!c.disabled);
  widgets_[c.id] = menu;
  return menu;
}

// What every control takes whatever its kind: its number, what the look
// reads, drag and drop, its tip, font and colours.
void QtWindow::dressControl(const ControlSpec& c, QWidget* w) {
  const int id = c.id;
  w->setProperty("uiControl", id);
  // What the program's look reads of a control.
  if (int type = controlTypeOf(c.kind)) w->setProperty("controlType", type);
  w->setProperty("required", c.required);
  if (!c.dragId.empty()) makeDragSource(w, c.dragId);
  if (!c.dropIds.empty())
    makeDropTarget(w, c.dropIds,
                   [this, id](const std::string& dragId) { return screen_.drop(id_, id, dragId); });
  if (c.trackMouse) {
    w->setAttribute(Qt::WA_Hover);
    w->installEventFilter(watcher_);
  }
  if (!c.tip.empty()) w->setToolTip(q(c.tip));
  if (!c.font.family.empty() || c.font.size || c.font.bold || c.font.italic) {
    QFont f = w->font();
    if (!c.font.family.empty()) f.setFamily(q(c.font.family));
    if (c.font.size) f.setPointSize(c.font.size);
    f.setBold(c.font.bold);
    f.setItalic(c.font.italic);
    w->setFont(f);
  }
  if (c.color != kNoColor || c.background != kNoColor) applyColors(w, c);
  w->setEnabled(!c.disabled);
}

QWidget* QtWindow::build(const ControlSpec& c, QWidget* into) {
  QWidget* w = nullptr;
  switch (c.kind) {
    case ControlKind::Prompt: w = buildPrompt(c); break;
    case ControlKind::Text: w = buildText(c); break;
    case ControlKind::Entry: w = buildEntry(c); break;
    case ControlKind::TextBox: w = buildTextBox(c); break;
    case ControlKind::Check: w = buildCheck(c); break;
    case ControlKind::Options:
    case ControlKind::Group: w = buildGroup(c); break;
    case ControlKind::Radio: w = buildRadio(c); break;
    case ControlKind::Spin: w = buildSpin(c); break;
    case ControlKind::DropList:
    case ControlKind::Combo: w = buildCombo(c); break;
    case ControlKind::Button: w = buildButton(c); break;
    // Its changes are heard once its tabs are in (watchTabs).
    case ControlKind::Sheet: w = new QTabWidget; break;
    case ControlKind::Grid: w = buildGrid(c); break;
    case ControlKind::Row:
    case ControlKind::Column: w = buildBox(c); break;
    case ControlKind::Progress: w = buildProgress(c); break;
    case ControlKind::List:
    case ControlKind::Tree: w = buildList(c); break;
    case ControlKind::Image: w = buildImage(c); break;
    case ControlKind::Chart: w = buildChart(c); break;
    // These are in their place once made, and take no look of a control.
    case ControlKind::Tab: return buildTab(c);
    case ControlKind::Menu: return buildSubmenu(c);
    case ControlKind::MenuItem: buildMenuItem(c); return nullptr;
    case ControlKind::Stretch:
      if (auto* box = qobject_cast<QBoxLayout*>(layoutOf(c.parent))) box->addStretch(1);
      return nullptr;
  }
  (void)into;
  dressControl(c, w);
  // Shown once it is a child: a widget shown with no parent yet is a window
  // of its own, which the display creates, maps and destroys again.
  addToParent(c, w);
  w->setVisible(!c.hidden);
  return w;
}

// ---- the model's changes ----

void QtWindow::showItems(const ControlSpec& c) {
  auto* combo = qobject_cast<QComboBox*>(widget(c.id));
  if (!combo) return;
  QSignalBlocker block(combo);
  combo->clear();
  for (auto& item : c.items) {
    combo->addItem(programIcon(item.icon), q(item.text));
    if (c.itemColumns > 1) combo->setItemData(combo->count() - 1, q(item.text2), kSecondTextRole);
  }
}

namespace {

// The texts and colours of a page's row in its item. An item made for the
// page takes only what the row has; one that showed another row has every
// look of that row taken back.
void fillItem(QTreeWidgetItem* item, int index, const Row& row, const std::vector<Column>& columns,
              const QFont& listFont, bool fresh) {
  item->setData(0, Qt::UserRole, index);
  const int count = fresh ? int(row.cells.size()) : std::max(int(row.cells.size()), item->columnCount());
  const Cell none;
  auto set = [&](int col, int role, bool has, auto value) {
    if (has) item->setData(col, role, value());
    else if (!fresh) item->setData(col, role, QVariant());
  };
  for (int col = 0; col < count; ++col) {
    const Cell& cell = col < int(row.cells.size()) ? row.cells[size_t(col)] : none;
    item->setText(col, q(cell.text));
    set(col, Qt::DecorationRole, !cell.icon.empty(), [&] { return QVariant(programIcon(cell.icon)); });
    set(col, Qt::ForegroundRole, cell.color != kNoColor,
        [&] { return QVariant(QBrush(colorOf(cell.color))); });
    set(col, Qt::BackgroundRole, cell.background != kNoColor,
        [&] { return QVariant(QBrush(colorOf(cell.background))); });
    set(col, kSelectedColorRole, cell.selectedColor != kNoColor,
        [&] { return QVariant(colorOf(cell.selectedColor)); });
    set(col, kSelectedBackgroundRole, cell.selectedBackground != kNoColor,
        [&] { return QVariant(colorOf(cell.selectedBackground)); });
    set(col, Qt::FontRole, cell.bold, [&] {
      QFont bold = listFont;
      bold.setBold(true);
      return QVariant(bold);
    });
    const bool right = col < int(columns.size()) && columns[size_t(col)].align == Align::Right;
    set(col, Qt::TextAlignmentRole, right, [] { return QVariant(int(Qt::AlignRight | Qt::AlignVCenter)); });
  }
}

}  // namespace

// A page of as many plain rows as the list shows (a page down, a row on)
// goes into the rows that are there: the model keeps quiet while they
// change and then tells the view once, so that the list is neither laid out
// nor measured again and is repainted once. False when the page needs rows
// made anew (another count, a tree, a cell editor).
bool QtWindow::refillPage(QTreeWidget* list, const ControlSpec& c) {
  const int rows = int(c.page.rows.size());
  if (c.kind == ControlKind::Tree || rows == 0 || list->topLevelItemCount() != rows || c.page.editor.row >= 1)
    return false;
  for (const Row& r : c.page.rows)
    if (r.hasChildren || std::abs(r.level) > 1) return false;
  for (int i = 0; i < rows; ++i)
    if (list->topLevelItem(i)->childIndicatorPolicy() != QTreeWidgetItem::DontShowIndicatorWhenChildless)
      return false;
  QAbstractItemModel* model = list->model();
  {
    QSignalBlocker quiet(model);
    for (int i = 0; i < rows; ++i)
      fillItem(list->topLevelItem(i), i + 1, c.page.rows[size_t(i)], c.columns, list->font(), false);
  }
  emit model->dataChanged(model->index(0, 0), model->index(rows - 1, std::max(0, list->columnCount() - 1)));
  return true;
}

void QtWindow::showPage(const ControlSpec& c) {
  auto* list = qobject_cast<QTreeWidget*>(widget(c.id));
  if (!list) return;
  QSignalBlocker block(list);
  // An editor that goes with the keyboard, or with its window's keyboard
  // while another window is active, hands it back to its list: Qt would pass
  // it to the next control (a tab bar, a button), or, in a window not
  // active, leave it with the editor, which gets it back, its row gone, when
  // the window is activated again.
  bool editing = false;
  QWidget* old = cellEditorOf(list);
  if (old) {
    old->setProperty("retired", true);
    QWidget* focus = old->window()->focusWidget();
    editing = focus && (focus == old || old->isAncestorOf(focus));
  }
  QTreeWidgetItem* selected = nullptr;
  // The rows of an editor's page go with it, and the editor with them.
  if (!old && refillPage(list, c)) {
    if (c.page.selected >= 1) {
      selected = list->topLevelItem(c.page.selected - 1);
    } else {
      list->setCurrentItem(nullptr);
      list->clearSelection();
    }
  } else {
    list->clear();
    // Each row is made whole before the rows go into the list together: a
    // change to a row the list shows is a change notice, and each notice
    // about its first row lays that row's texts out again to measure it.
    QList<QTreeWidgetItem*> top;
    std::vector<QTreeWidgetItem*> parents, expanded;
    int index = 0;
    for (auto& row : c.page.rows) {
      ++index;
      int level = std::max(1, std::abs(row.level));
      QTreeWidgetItem* item;
      if (c.kind == ControlKind::Tree && level > 1 && int(parents.size()) >= level - 1) {
        item = new QTreeWidgetItem(parents[size_t(level - 2)]);
      } else {
        item = new QTreeWidgetItem;
        top.append(item);
      }
      parents.resize(size_t(level));
      parents[size_t(level - 1)] = item;
      fillItem(item, index, row, c.columns, list->font(), true);
      if (row.hasChildren) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
      if (row.level > 0 && row.hasChildren) expanded.push_back(item);
      if (index == c.page.selected) selected = item;
    }
    list->addTopLevelItems(top);
    for (QTreeWidgetItem* item : expanded) item->setExpanded(true);
  }
  if (selected) list->setCurrentItem(selected);
  list->header()->setSortIndicatorShown(c.page.sortColumn > 0);
  if (c.page.sortColumn > 0)
    list->header()->setSortIndicator(c.page.sortColumn - 1,
                                     c.page.sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
  if (auto* paged = qobject_cast<ListWidget*>(list)) paged->showPage(c);
  // The cell editor, over its cell. The one the rebuilt page dropped has
  // nothing more to say.
  const CellEditor& ed = c.page.editor;
  if (ed.row >= 1 && ed.row <= int(c.page.rows.size())) {
    QTreeWidgetItemIterator it(list);
    for (; *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toInt() == ed.row) break;
    if (*it) {
      ControlSpec as;
      as.kind = ControlKind::Entry;
      as.picture = ed.picture;
      as.valueKind = ed.valueKind;
      as.maxChars = ed.maxChars;
      QWidget* editor;
      QLineEdit* line;
      if (ed.spin) {
        auto* spin = newNumberSpin();
        spin->setDecimals(ed.picture.empty() ? 0 : std::max(0, Picture(ed.picture).places()));
        auto lo = Decimal::parse(ed.min), hi = Decimal::parse(ed.max), v = Decimal::parse(ed.value);
        spin->setRange(lo ? lo->toDouble() : -1e12, hi ? hi->toDouble() : 1e12);
        spin->setValue(v ? v->toDouble() : 0.0);
        line = spin->findChild<QLineEdit*>();
        editor = spin;
      } else {
        line = new EntryEdit(ed.valueKind != ValueKind::Text);
        int chars = ed.picture.empty() ? ed.maxChars : Picture(ed.picture).width();
        if (chars > 0 && ed.valueKind == ValueKind::Text) line->setMaxLength(chars);
        line->setText(q(displayText(as, ed.value)));
        editor = line;
      }
      editor->setProperty("uiControl", c.id);
      editor->setProperty("cellEditor", true);
      editor->installEventFilter(new ListKeys(screen_, id_, c.id, editor));
      if (line && line != editor) line->installEventFilter(new ListKeys(screen_, id_, c.id, editor));
      list->setItemWidget(*it, ed.column - 1, editor);
      if (const auto& look = windowLook(); look.cellEditor) look.cellEditor(*editor);
      giveFocus(editor);
      return;
    }
  }
  if (editing) list->setFocus(Qt::OtherFocusReason);
}

// Only the current row moved; the rows stay as they are. This comes back
// while Qt is still telling its own parts of the user's move (the header
// among them): rows rebuilt here would be deleted under them.
void QtWindow::showSelection(const ControlSpec& c) {
  auto* list = qobject_cast<QTreeWidget*>(widget(c.id));
  if (!list) return;
  for (QTreeWidgetItemIterator it(list); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).toInt() != c.page.selected) continue;
    if (list->currentItem() != *it) {
      QSignalBlocker block(list);
      list->setCurrentItem(*it);
    }
    return;
  }
  showPage(c);
}

void QtWindow::showValue(const ControlSpec& c) {
  QWidget* w = widget(c.id);
  if (!w) return;
  switch (c.kind) {
    case ControlKind::Text: static_cast<QLabel*>(w)->setText(q(displayText(c, c.value))); break;
    case ControlKind::Entry: {
      auto* edit = static_cast<QLineEdit*>(w);
      if (typingUnseen(edit)) break;
      QString shown = q(displayText(c, c.value));
      // The program's value replaces a text the field refused.
      if (w->property(kRefusedText).isValid()) {
        markRefused(w, c, false);
        edit->setText(shown);
      }
      // A text holds no blanks at its end, but one the user has just typed
      // belongs to what comes next: the entry keeps it.
      if (edit->text() != shown &&
          !(c.valueKind == ValueKind::Text && withoutEndBlanks(edit->text()) == shown)) {
        // A field Tab brought the user to comes with its text selected, for
        // what is typed to replace it: a value put in meanwhile stays so.
        const bool whole = edit->hasSelectedText() && edit->selectedText() == edit->text();
        edit->setText(shown);
        if (whole) edit->selectAll();
        // A value only shown reads from its start, as a label's does; a
        // long one put in whole showed its end alone.
        if (edit->isReadOnly()) edit->setCursorPosition(0);
      }
      break;
    }
    case ControlKind::TextBox: {
      auto* edit = static_cast<QPlainTextEdit*>(w);
      if (edit->toPlainText() != q(c.value)) edit->setPlainText(q(c.value));
      break;
    }
    case ControlKind::Check: static_cast<QCheckBox*>(w)->setChecked(c.value == "1"); break;
    case ControlKind::Options:
      for (auto& [id, s] : specs_)
        if (s.parent == c.id && s.kind == ControlKind::Radio)
          if (auto* radio = qobject_cast<QRadioButton*>(widget(id)))
            radio->setChecked(s.optionValue == c.value);
      break;
    case ControlKind::Spin: {
      auto* box = static_cast<QDoubleSpinBox*>(w);
      markRefused(box, c, false);
      QSignalBlocker block(box);
      auto v = Decimal::parse(c.value);
      box->setValue(v ? v->toDouble() : 0.0);
      break;
    }
    case ControlKind::DropList:
    case ControlKind::Combo: {
      auto* combo = static_cast<QComboBox*>(w);
      QSignalBlocker block(combo);
      if (combo->count() != int(c.items.size())) showItems(c);
      int found = -1;
      for (int i = 0; i < int(c.items.size()); ++i) {
        const Item& item = c.items[size_t(i)];
        if ((item.value.empty() ? item.text : item.value) == c.value) found = i;
      }
      combo->setCurrentIndex(found);
      if (c.kind == ControlKind::Combo && found < 0) combo->setEditText(q(c.value));
      break;
    }
    case ControlKind::Sheet: {
      auto* tabs = static_cast<QTabWidget*>(w);
      QSignalBlocker block(tabs);
      int n = std::atoi(c.value.c_str());
      if (n >= 1 && n <= tabs->count()) tabs->setCurrentIndex(n - 1);
      break;
    }
    case ControlKind::Progress: static_cast<QProgressBar*>(w)->setValue(std::atoi(c.value.c_str())); break;
    case ControlKind::List:
    case ControlKind::Tree: showPage(c); break;
    default: break;
  }
}

void QtWindow::changed(const WindowSpec& spec, const Change& ch) {
  if (dismissed_) return;
  if (ch.control == 0) {
    if (ch.prop == Prop::Title && content_) content_->setWindowTitle(q(spec.title));
    if (ch.prop == Prop::Icon && content_) content_->setWindowIcon(programIcon(spec.icon));
    if (ch.prop == Prop::Zoom && top_ && kind_ == WindowKind::Window)
      top_->setWindowState(top_->windowState() ^ Qt::WindowMaximized);
    if (ch.prop == Prop::Hidden && top_ && kind_ != WindowKind::Menu) {
      top_->setVisible(!spec.hidden);
      if (!spec.hidden) {
        top_->raise();
        if (top_->isWindow()) top_->activateWindow();
      }
    }
    return;
  }
  const ControlSpec* now = nullptr;
  for (auto& c : spec.controls)
    if (c.id == ch.control) now = &c;
  if (!now) return;
  specs_[now->id] = *now;
  const ControlSpec& c = specs_[now->id];
  if (c.kind == ControlKind::MenuItem || c.kind == ControlKind::Menu) return changedMenuItem(c, ch);
  QWidget* w = widget(c.id);
  if (!w) return;
  if (auto* chart = dynamic_cast<ChartView*>(w); chart && ch.prop == Prop::Chart) {
    chart->setChart(c.chart);
    return;
  }
  if (auto* view = dynamic_cast<ImageView*>(w)) {
    switch (ch.prop) {
      case Prop::Image:
        view->setPicture(c.bitmap ? ImageView::fromBitmap(c.bitmap) : ImageView::fromFile(c.file));
        return;
      case Prop::Fit: view->setFit(c.fit, c.zoom); return;
      case Prop::Scroll: view->scrollTo(c.scrollX, c.scrollY); return;
      case Prop::ScrollBy: {
        int dx = 0, dy = 0;
        std::istringstream(ch.text) >> dx >> dy;
        view->scrollBy(dx, dy);
        return;
      }
      default: break;
    }
  }
  const ControlSpec* parent = spec.controls.empty() ? nullptr : this->spec(c.parent);
  auto* tabs =
      parent && parent->kind == ControlKind::Sheet ? qobject_cast<QTabWidget*>(widget(parent->id)) : nullptr;
  switch (ch.prop) {
    case Prop::Select:
      if (c.kind == ControlKind::List || c.kind == ControlKind::Tree) showSelection(c);
      else showValue(c);
      break;
    case Prop::Value:
    case Prop::Page: showValue(c); break;
    case Prop::Items:
      showItems(c);
      showValue(c);
      break;
    case Prop::Text:
      if (tabs) tabs->setTabText(tabs->indexOf(w), q(c.text));
      else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(q(c.text));
      else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(q(c.text));
      else if (auto* l = qobject_cast<QLabel*>(w); l && c.kind == ControlKind::Prompt)
        l->setText(l->buddy() ? q(c.text) : q(plainCaption(c.text)));
      break;
    // Qt's own move off a tab the program hides or greys is not the user's.
    case Prop::Hidden:
      if (tabs) {
        QSignalBlocker quiet(tabs);
        tabs->setTabVisible(tabs->indexOf(w), !c.hidden);
      } else {
        w->setVisible(!c.hidden);
        if (!c.hidden) growToHoldControls();
      }
      break;
    case Prop::Disabled:
      if (tabs) {
        QSignalBlocker quiet(tabs);
        tabs->setTabEnabled(tabs->indexOf(w), !c.disabled);
      } else {
        w->setEnabled(!c.disabled);
      }
      break;
    case Prop::ReadOnly: setReadOnly(w, c); break;
    case Prop::Color:
    case Prop::Background: applyColors(w, c); break;
    case Prop::Font: {
      QFont f = w->font();
      if (!c.font.family.empty()) f.setFamily(q(c.font.family));
      if (c.font.size) f.setPointSize(c.font.size);
      f.setBold(c.font.bold);
      f.setItalic(c.font.italic);
      w->setFont(f);
      break;
    }
    case Prop::Icon:
      if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setIcon(programIcon(c.icon));
      else if (auto* l = qobject_cast<QLabel*>(w)) l->setPixmap(programIcon(c.icon).pixmap(32));
      break;
    case Prop::Image:  // a file given to an icon's image
      if (auto* l = qobject_cast<QLabel*>(w))
        l->setPixmap(
            QPixmap::fromImage(c.bitmap ? ImageView::fromBitmap(c.bitmap) : ImageView::fromFile(c.file)));
      break;
    case Prop::Fit:
    case Prop::Scroll:
    case Prop::ScrollBy: break;
    case Prop::Tip: w->setToolTip(q(c.tip)); break;
    case Prop::Range: {
      if (auto* box = qobject_cast<QDoubleSpinBox*>(w)) {
        QSignalBlocker block(box);
        auto lo = Decimal::parse(c.min), hi = Decimal::parse(c.max);
        if (auto* days = dynamic_cast<DateSpinBox*>(box))
          days->setDays(lo ? lo->toDouble() : 0, hi ? hi->toDouble() : 1e7);
        else box->setRange(lo ? lo->toDouble() : -1e12, hi ? hi->toDouble() : 1e12);
      }
      break;
    }
    case Prop::Focus: giveFocus(w); break;
    case Prop::Required: w->setProperty("required", c.required); break;
    case Prop::Title:
    case Prop::AlertKeys:
    case Prop::Toolbar:
    case Prop::Chart:
    case Prop::Zoom: break;
    case Prop::Layout:
      if (auto* l = qobject_cast<ListWidget*>(w)) l->showLayout(c);
      break;
  }
}

void QtWindow::buildMenuItem(const ControlSpec& c) {
  auto* menu = qobject_cast<QMenu*>(widget(c.parent));
  if (!menu) return;
  if (c.text == "-") {
    menu->addSeparator();
    return;
  }
  QAction* action = menu->addAction(programIcon(c.icon), q(c.text));
  if (!c.tip.empty()) action->setStatusTip(q(c.tip));
  action->setCheckable(!c.optionValue.empty());
  action->setChecked(c.value == "1");
  action->setEnabled(!c.disabled);
  action->setVisible(!c.hidden);
  menuActions_[c.id] = action;
  QObject::connect(action, &QAction::triggered, &guard_, [this, id = c.id] {
    result_ = screen_.press(id_, id);
    // The check mark follows the program's flag, not Qt's own toggling.
    if (const ControlSpec* s = spec(id); s && menuActions_[id]) menuActions_[id]->setChecked(s->value == "1");
  });
}

void QtWindow::changedMenuItem(const ControlSpec& c, const Change& ch) {
  QAction* action = nullptr;
  if (auto it = menuActions_.find(c.id); it != menuActions_.end()) action = it->second;
  else if (auto* menu = qobject_cast<QMenu*>(widget(c.id))) action = menu->menuAction();
  if (!action) return;
  switch (ch.prop) {
    case Prop::Text: action->setText(q(c.text)); break;
    case Prop::Hidden: action->setVisible(!c.hidden); break;
    case Prop::Disabled: action->setEnabled(!c.disabled); break;
    case Prop::Value: action->setChecked(c.value == "1"); break;
    case Prop::Icon: action->setIcon(programIcon(c.icon)); break;
    case Prop::Tip: action->setStatusTip(q(c.tip)); break;
    default: break;
  }
}

void QtWindow::setBuddies(const WindowSpec& spec) {
  // A prompt's hot key moves the focus to the control after it; a prompt
  // with nothing to move to shows its caption without the mark.
  for (const auto& c : spec.controls) {
    if (c.kind != ControlKind::Prompt) continue;
    auto* label = qobject_cast<QLabel*>(widget(c.id));
    if (!label) continue;
    if (QWidget* buddy = widget(promptBuddy(spec, c.id))) label->setBuddy(buddy);
    else label->setText(q(plainCaption(c.text)));
  }
}

void QtWindow::watchSize(QWidget* w, int control) {
  if (!w || !watcher_) return;
  sized_[control] = w;
  w->installEventFilter(watcher_);
}

void QtWindow::reportSizes() {
  if (dismissed_) return;
  std::vector<std::pair<int, QSize>> changed;
  for (auto& [control, w] : sized_) {
    if (!w) continue;
    QSize size = w->size();
    if (auto* view = dynamic_cast<ImageView*>(w->parentWidget())) size = view->maximumViewportSize();
    if (sentSizes_[control] == size) continue;
    sentSizes_[control] = size;
    changed.emplace_back(control, size);
  }
  // Telling the model closes the window when its thread has ended, and this
  // object goes with it: nothing of it is touched after the first call.
  Screen& screen = screen_;
  const int window = id_;
  for (const auto& [control, size] : changed)
    if (!screen.resize(window, control, size.width(), size.height())) break;
}

void QtWindow::setBlocked(bool blocked) {
  if (body_) body_->setEnabled(!blocked);
  else if (content_) content_->setEnabled(!blocked);
  if (menuBar_) menuBar_->setEnabled(!blocked);
}

bool QtWindow::blocked() const { return body_ ? !body_->isEnabled() : false; }

// ---- user actions ----

void QtWindow::takeTyped() {
  for (auto& [id, widget] : widgets_) {
    if (qobject_cast<QLineEdit*>(widget.data()) || qobject_cast<QPlainTextEdit*>(widget.data()))
      commitEdit(id);
    else if (auto* days = dynamic_cast<DateSpinBox*>(widget.data()))
      finishDays(id, days->entry()->text(), days->holdsDay());
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget.data())) spin->interpretText();
  }
}

// A date spin box's typing finished: a day goes to the program as Qt's own
// spin box gives it (the text retyped as the day it showed too, which ends
// a refusal); anything else stays there, refused, as in an entry.
void QtWindow::finishDays(int control, const QString& typed, bool day) {
  const ControlSpec* c = spec(control);
  auto* days = dynamic_cast<DateSpinBox*>(widget(control));
  if (!c || !days || dismissed_) return;
  if (day) {
    days->interpretText();
    if (days->property(kRefusedText).isValid() &&
        screen_.edit(id_, control, days->cleanText().toStdString()))
      markRefused(days, *c, false);
    return;
  }
  if (const QVariant refused = days->property(kRefusedText); refused.isValid() && refused.toString() == typed)
    return;
  screen_.edit(id_, control, typed.trimmed().toStdString());
  if (!screen_.refusedText(id_, control)) return;
  QApplication::beep();
  days->setProperty(kRefusedText, typed);
  markRefused(days, *c, true);
  days->setFocus();
  days->entry()->setText(typed);
  days->entry()->selectAll();
}

// Keys typed into the focused field since the window last spoke to its
// procedure are news to it: a value it shows meanwhile answers what it was
// told before (the other date of a period following the one just left) and
// must not take them. Leaving the field judges them.
bool QtWindow::typingUnseen(const QLineEdit* edit) const {
  const QVariant when = edit->property(kTypedWhenTold);
  return edit->isModified() && when.isValid() && edit->window()->focusWidget() == edit &&
         when.toULongLong() == screen_.told(id_);
}

bool QtWindow::commitEdit(int control) {
  const ControlSpec* c = spec(control);
  QWidget* w = widget(control);
  auto* line = qobject_cast<QLineEdit*>(w);
  auto* box = qobject_cast<QPlainTextEdit*>(w);
  if (!c || !(line || box) || dismissed_) return false;
  const QString shown = q(displayText(*c, c->value));
  QString typed = line ? line->text() : box->toPlainText();
  const QVariant refused = w->property(kRefusedText);
  if (typed == shown && !refused.isValid()) {  // nothing to accept
    if (line) line->setModified(false);
    return true;
  }
  // Refused as it stands, and told so: the focus leaving for the message
  // box, or the next action, judges it again to no end.
  if (refused.isValid() && typed == refused.toString()) return false;
  bool taken = screen_.edit(id_, control, typed.toStdString());
  if (taken) {
    markRefused(w, *c, false);
  } else if (screen_.refusedText(id_, control)) {
    // The text stays, marked, with the focus, for the user to mend.
    QApplication::beep();
    w->setProperty(kRefusedText, typed);
    markRefused(w, *c, true);
    w->setFocus();
    if (line) line->selectAll();
  } else {
    QApplication::beep();
    if (!c->immediate) {
      if (line) line->setText(shown);
      else box->setPlainText(shown);
      w->setFocus();
    }
  }
  return taken;
}

bool QtWindow::edit(int control, const QString& typed) {
  QWidget* w = widget(control);
  if (!w || !w->isEnabled() || !w->isVisibleTo(content_)) return false;
  result_ = false;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->isReadOnly()) return false;
    e->setText(typed);
    result_ = commitEdit(control);
  } else if (qobject_cast<QDoubleSpinBox*>(w)) {
    result_ = screen_.edit(id_, control, typed.toStdString());
    auto* days = dynamic_cast<DateSpinBox*>(w);
    if (days && !result_ && screen_.refusedText(id_, control)) {
      days->entry()->setText(typed);
      finishDays(control, typed, false);
    } else if (const ControlSpec* c = spec(control)) {
      showValue(*c);
    }
  } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
    t->setPlainText(typed);
    result_ = screen_.edit(id_, control, typed.toStdString());
  } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable()) {
    combo->setEditText(typed);
    result_ = screen_.edit(id_, control, typed.toStdString());
  }
  return result_;
}

bool QtWindow::press(int control) {
  if (auto it = menuActions_.find(control); it != menuActions_.end()) {
    if (!it->second || !it->second->isEnabled()) return false;
    result_ = false;
    it->second->trigger();
    return result_;
  }
  auto* b = qobject_cast<QAbstractButton*>(widget(control));
  if (!b || !b->isEnabled() || !b->isVisibleTo(content_) || blocked()) return false;
  result_ = false;
  b->click();
  return result_;
}

// A tab chosen in any way (a click, its hot key, Ctrl+Tab, the arrows on the
// tab strip) is the program's choice to make: the model hears of it, and a
// refused choice puts the tab back.
void QtWindow::watchTabs(const WindowSpec& window) {
  for (const auto& c : window.controls) {
    if (c.kind != ControlKind::Sheet) continue;
    auto* tabs = qobject_cast<QTabWidget*>(widget(c.id));
    if (!tabs) continue;
    QObject::connect(tabs, &QTabWidget::currentChanged, &guard_, [this, id = c.id](int index) {
      if (index >= 0) result_ = screen_.choose(id_, id, index + 1);
      if (const ControlSpec* s = this->spec(id)) showValue(*s);
    });
  }
}

bool QtWindow::choose(int control, int index) {
  QWidget* w = widget(control);
  if (!w || !w->isEnabled() || blocked()) return false;
  result_ = false;
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
    if (index < 1 || index > tabs->count() || !tabs->isTabVisible(index - 1) ||
        !tabs->isTabEnabled(index - 1))
      return false;
    if (tabs->currentIndex() == index - 1) result_ = screen_.choose(id_, control, index);
    else tabs->setCurrentIndex(index - 1);
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (index < 1 || index > combo->count()) return false;
    combo->setCurrentIndex(index - 1);
    emit combo->activated(index - 1);
  } else if (auto* list = qobject_cast<QTreeWidget*>(w)) {
    QTreeWidgetItemIterator it(list);
    for (; *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toInt() == index) {
        if (list->currentItem() == *it) result_ = screen_.choose(id_, control, index);
        else list->setCurrentItem(*it);
        break;
      }
  } else if (qobject_cast<QGroupBox*>(w)) {
    int n = 0;
    for (auto& [id, s] : specs_)
      if (s.parent == control && s.kind == ControlKind::Radio && ++n == index) return press(id);
  } else if (qobject_cast<QMenu*>(w)) {  // the index-th item, separators not counted
    int n = 0;
    for (auto& [id, s] : specs_)
      if (s.parent == control && s.kind == ControlKind::MenuItem && s.text != "-" && ++n == index)
        return press(id);
  }
  return result_;
}

bool QtWindow::activate(int control, int row) {
  auto* list = qobject_cast<QTreeWidget*>(widget(control));
  if (!list || !list->isEnabled() || blocked()) return false;
  result_ = false;
  QTreeWidgetItemIterator it(list);
  for (; *it; ++it)
    if ((*it)->data(0, Qt::UserRole).toInt() == row) {
      list->setCurrentItem(*it);
      emit list->itemActivated(*it, 0);
      break;
    }
  return result_;
}

bool QtWindow::click(int control, int x, int y, int button) {
  auto* view = dynamic_cast<ImageView*>(widget(control));
  if (!view || !view->isEnabled() || blocked() || view->picture().isNull()) return false;
  if (x < 0 || y < 0 || x >= view->picture().width() || y >= view->picture().height()) return false;
  // Where that point of the picture is drawn, clicked there.
  QWidget* canvas = view->widget();
  QPointF at((x + 0.5) * canvas->width() / view->picture().width(),
             (y + 0.5) * canvas->height() / view->picture().height());
  QPointF global = canvas->mapToGlobal(at);
  Qt::MouseButton b = button == key::MouseRight ? Qt::RightButton : Qt::LeftButton;
  result_ = false;
  QMouseEvent press(button == key::MouseDouble ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at,
                    global, b, b, Qt::NoModifier);
  QApplication::sendEvent(canvas, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, b, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &release);
  return result_;
}

bool QtWindow::hover(int control) {
  // The mouse leaves what it was over and comes over the control, as Qt
  // tells a widget.
  if (hovered_ && hovered_ != control)
    if (QWidget* old = widget(hovered_)) {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(old, &leave);
    }
  hovered_ = control;
  QWidget* w = widget(control);
  if (!control || !w) return screen_.hover(id_, control);
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(w, &enter);
  return screen_.hover(id_, control);
}

bool QtWindow::resize(int control, int width, int height) {
  if (!top_) return false;
  QSize now;
  if (control == 0) {
    if (!body_) return false;
    now = body_->size();
  } else {
    auto* view = dynamic_cast<ImageView*>(widget(control));
    if (!view) return false;
    now = view->maximumViewportSize();
  }
  top_->resize(top_->size() + QSize(width, height) - now);
  return true;
}

bool QtWindow::answerFile(const QString& path) {
  auto* dialog = qobject_cast<QFileDialog*>(content_.data());
  if (!dialog) return false;
  return screen_.answerFile(id_, path.toStdString());
}

}  // namespace ui
