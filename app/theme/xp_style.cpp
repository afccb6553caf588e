/*
 * Draws the themed parts and leaves the rest to Qt's Fusion style. A drawing or measuring call
 * first asks whether its widget carries a themed object of the right class while a visual style is
 * in force, or belongs to the menus that the menu object claims; if not, it ends in the
 * QProxyStyle call at the bottom of the method. The question is asked anew each time, so a
 * switched theme shows at the next paint. Rectangles and sizes given by subControlRect,
 * sizeFromContents and pixelMetric are what the drawing code counts on, so change the two sides
 * together.
 */
#include "app/theme/xp_style.h"

#include <algorithm>
#include <functional>
#include <utility>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIconEngine>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "app/theme/control_rules.h"
#include "app/theme/luna_parts.h"
#include "app/theme/menu_rules.h"
#include "app/theme/menu_style.h"
#include "app/theme/theme_engine.h"
#include "app/theme/themed_control.h"
#include "app/theme/themed_tab.h"

namespace theme {

namespace {

constexpr int kTabHeight = kTabStripHeight + 2;  // the selected tab reaches 2 pixels into the pane
constexpr int kArrowButtonWidth = 16;

// The order is the rule: a disabled part never looks pressed, and a pressed one is not drawn as
// hot. The caller passes pressed itself because a combo box with its list open counts as pressed
// too.
PartState partState(const QStyleOption* o, bool pressed) {
  if (!(o->state & QStyle::State_Enabled)) return PartState::Disabled;
  if (pressed) return PartState::Pressed;
  if (o->state & QStyle::State_MouseOver) return PartState::Hot;
  return PartState::Normal;
}

// A main window's top toolbar as the plain style draws it, with its shading
// lines in solid colours: drawn translucent across the window's width, each
// line is shared out among Qt's painting threads, which made them the
// costliest part of the frame's first drawing.
bool drawTopToolBar(const QStyleOption* option, QPainter* p, const QWidget* widget) {
  // Anything but a horizontal bar in the top area of a main window is refused before the painter
  // is touched, so the caller can hand the element to Fusion instead. No themed object is asked
  // for here.
  auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(option);
  if (!bar || bar->toolBarArea != Qt::TopToolBarArea || !(bar->state & QStyle::State_Horizontal) || !widget ||
      !qobject_cast<const QMainWindow*>(widget->parentWidget()))
    return false;
  const QRect& r = option->rect;
  const QColor window = option->palette.window().color();
  const QColor top = window.lighter(104);
  QLinearGradient gradient(r.topLeft(), r.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, window);
  p->fillRect(r, gradient);
  // The plain style's light and dark shades, laid over the panel.
  auto over = [](const QColor& shade, const QColor& under) {
    // The shade's share is its alpha. On a window channel of 240, light (alpha 90) gives 255 x
    // 90/255 + 240 x 165/255, about 245, and dark (alpha 60) gives 240 x 195/255, about 184. The
    // result is opaque, so nothing has to be blended while painting.
    const double a = shade.alphaF();
    return QColor::fromRgbF(shade.redF() * a + under.redF() * (1 - a),
                            shade.greenF() * a + under.greenF() * (1 - a),
                            shade.blueF() * a + under.blueF() * (1 - a));
  };
  const QColor light(255, 255, 255, 90), dark(0, 0, 0, 60);
  p->save();
  // The last line of toolbars ends in a dark line with a light one below it, like a groove; a bar
  // with more toolbars after it gets the dark line alone at its lower edge.
  if (bar->positionOfLine == QStyleOptionToolBar::End ||
      bar->positionOfLine == QStyleOptionToolBar::OnlyOne) {
    p->setPen(over(light, window));
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->setPen(over(dark, window));
    p->drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
  } else {
    p->setPen(over(dark, window));
    p->drawLine(r.bottomLeft(), r.bottomRight());
  }
  // Blended over top instead of window, because the gradient starts with top at this edge.
  p->setPen(over(light, top));
  p->drawLine(r.topLeft(), r.topRight());
  p->restore();
  return true;
}

// An icon made as it is first drawn or measured.
class DeferredIconEngine : public QIconEngine {
 public:
  explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  QString key() const override { return QStringLiteral("DeferredIconEngine"); }
  // A copy made before the first use still carries make_ and builds an icon of its own; a copy
  // made later shares the finished one.
  QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

 private:
  QIcon& icon() {
    if (make_) {
      made_ = make_();
      make_ = nullptr;
    }
    return made_;
  }

  std::function<QIcon()> make_;
  QIcon made_;
};

}  // namespace

// The engine is kept by reference and must outlive the style, while QProxyStyle takes over the
// Fusion style it is given. menus may be null: frameMenu then answers false, which is what guards
// the uses of menus_ in the menu drawing.
XPStyle::XPStyle(XPThemeEngine& engine, XPMenuClass* menus)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), engine_(engine), menus_(menus) {}

// The cast gives null for an object of another class, so a themed combo box doesn't pass as an
// entry. A null widget, which Qt allows in style calls, counts as not themed.
template <class T>
const T* XPStyle::themed(const QWidget* w) const {
  if (!w || !engine_.IsThemeActive()) return nullptr;
  return qobject_cast<const T*>(XPControlClass::find(w));
}

const XPTabClass* XPStyle::themedSheetOf(const QWidget* w) const {
  if (!w) return nullptr;
  if (qobject_cast<const QTabWidget*>(w)) return themed<XPTabClass>(w);
  // An arrow button of the strip is taken for the strip, and the strip for the sheet above it,
  // because the themed object hangs on the sheet alone. A tool button elsewhere fails the QTabBar
  // test and stays plain.
  if (qobject_cast<const QToolButton*>(w)) w = w->parentWidget();
  if (!qobject_cast<const QTabBar*>(w) || !w->parentWidget()) return nullptr;
  return themed<XPTabClass>(w->parentWidget());
}

bool XPStyle::themedHeader(const QWidget* w) const {
  return qobject_cast<const QHeaderView*>(w) && w->parentWidget() && themed<XPListClass>(w->parentWidget());
}

bool XPStyle::frameMenu(const QWidget* w) const { return menus_ && menus_->isFrameMenu(w); }

QColor XPStyle::menuBarColor() const { return engine_.SystemColor(syscolor::MenuBar); }

void XPStyle::polish(QPalette& palette) {
  QProxyStyle::polish(palette);
  // Without a Luna scheme the palette stays as Fusion made it; with one, the scheme's colours go
  // over it. Disabled takes the face colour but keeps its own highlight.
  if (engine_.currentScheme() == ColorScheme::Classic) return;
  QColor face = engine_.SystemColor(syscolor::ButtonFace);
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, face);
    palette.setColor(group, QPalette::Button, face);
    palette.setColor(group, QPalette::Highlight, engine_.SystemColor(syscolor::Highlight));
  }
  palette.setColor(QPalette::Disabled, QPalette::Window, face);
  palette.setColor(QPalette::Disabled, QPalette::Button, face);
}

// ---------------------------------------------------------------- primitives

void XPStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                            const QWidget* widget) const {
  switch (element) {
    case PE_PanelLineEdit:
      if (themed<XPEntryClass>(widget)) {
        drawEditFrame(p, option->rect, option->palette.color(QPalette::Base), option->state & State_Enabled,
                      engine_);
        return;
      }
      break;
    case PE_FrameLineEdit:
      if (themed<XPEntryClass>(widget)) return;  // drawn with the panel
      break;
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton:
      if (themed<XPButtonClass>(widget)) {
        bool checked = option->state & State_On;
        int state = checkBoxState(checked, option->state & State_Enabled, option->state & State_Sunken,
                                  option->state & State_MouseOver);
        if (element == PE_IndicatorCheckBox) drawCheckBox(p, option->rect, state, engine_);
        else drawRadioButton(p, option->rect, state, engine_);
        return;
      }
      break;
    case PE_FrameTabWidget:
      if (themedSheetOf(widget)) {
        drawTabPane(p, option->rect, engine_);
        return;
      }
      break;
    case PE_FrameTabBarBase:
      if (themedSheetOf(widget)) return;  // the pane's own top edge
      break;
    case PE_IndicatorHeaderArrow:
      if (themedHeader(widget)) {
        if (auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
          // Qt calls an ascending column's indicator "down".
          int mark = header->sortIndicator == QStyleOptionHeader::SortDown ? 1
                     : header->sortIndicator == QStyleOptionHeader::SortUp ? 2
                                                                           : 0;
          drawSortGlyph(p, option->rect, mark);
        }
        return;
      }
      break;
    case PE_PanelMenu:
      if (frameMenu(widget)) {
        p->fillRect(option->rect, menus_->MENUSTYLE.BACKGROUNDCOLOR);
        // This strip meets the icon bar that drawMenuItem paints. Items start 3 pixels in
        // (PM_MenuPanelWidth, no margins); with an ICONBARWIDTH of 24 their bar covers columns 3
        // to 26, and the strip, 25 wide from column 2, covers 2 to 26. Changing one of these
        // numbers alone leaves a visible step.
        if (menus_->MENUSTYLE.USESTDICONBACKGROUND)
          p->fillRect(QRect(option->rect.left() + 2, option->rect.top(), menus_->MENUSTYLE.ICONBARWIDTH + 1,
                            option->rect.height()),
                      menuBarColor());
        return;
      }
      break;
    case PE_FrameMenu:
      if (frameMenu(widget)) {
        drawMenuFrame(option, p);
        return;
      }
      break;
    case PE_PanelMenuBar:
      if (frameMenu(widget)) {
        p->fillRect(option->rect, menuBarColor());
        return;
      }
      break;
    default: break;
  }
  QProxyStyle::drawPrimitive(element, option, p, widget);
}

// ---------------------------------------------------------------- controls

void XPStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                          const QWidget* widget) const {
  switch (element) {
    case CE_ShapedFrame:
      if (auto* list = themed<XPListClass>(widget)) {
        if (!list->BTRN) {
          p->save();
          p->setPen(engine_.ThemeColor(option->state & State_Enabled ? themecolor::EditBorder
                                                                     : themecolor::DisabledBorder));
          // drawRect with a one-pixel pen covers one pixel more in each direction than the
          // rectangle's size, hence the -1: a list of 100 by 50 is outlined from 0,0 to 99,49 and
          // keeps its right and bottom lines.
          p->drawRect(option->rect.adjusted(0, 0, -1, -1));
          p->restore();
        }
        return;
      }
      break;
    case CE_ComboBoxLabel:
      if (themed<XPComboClass>(widget)) {
        auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (combo && !combo->editable && (option->state & State_HasFocus) &&
            (option->state & State_Enabled)) {
          // A focused drop list shows its value selected, as a list does.
          QRect field = subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
          p->fillRect(field.adjusted(-1, 0, 1, 0), option->palette.brush(QPalette::Highlight));
          QStyleOptionComboBox copy = *combo;
          copy.palette.setColor(QPalette::Text, option->palette.color(QPalette::HighlightedText));
          copy.palette.setColor(QPalette::ButtonText, option->palette.color(QPalette::HighlightedText));
          QProxyStyle::drawControl(element, &copy, p, widget);
          return;
        }
      }
      break;
    case CE_CheckBoxLabel:
    case CE_RadioButtonLabel:
      if (themed<XPButtonClass>(widget)) {
        p->save();
        QFont f = p->font();
        // Weight and flags share one number: bold italic is 700 | 0x1000 = 0x12BC. Weights reach
        // at most 1000, below 0x1000, so the flags don't run into them. Only the weight is taken
        // back from the answer; italic, underline and strike-out stay as they are in f.
        FontLook look = fontFromStyle(f.weight() | (f.italic() ? 0x1000 : 0) | (f.underline() ? 0x2000 : 0) |
                                      (f.strikeOut() ? 0x4000 : 0));
        f.setWeight(QFont::Weight(look.weight));
        p->setFont(f);
        QProxyStyle::drawControl(element, option, p, widget);
        p->restore();
        return;
      }
      break;
    case CE_TabBarTabShape:
      if (themedSheetOf(widget)) {
        auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (!tab) break;
        bool selected = option->state & State_Selected;
        // Selected is tested first, so a disabled tab that is still selected keeps the selected
        // shape, while a disabled one beside it never turns hot under the mouse.
        TabLook look = selected                            ? TabLook::Selected
                       : !(option->state & State_Enabled)  ? TabLook::Disabled
                       : (option->state & State_MouseOver) ? TabLook::Hot
                                                           : TabLook::Normal;
        // A selected tab at columns 50 to 89 is drawn from 48 to 90, over both neighbours; the
        // first tab keeps its left edge so that it stays inside the strip. An ordinary tab loses 2
        // rows at the top and 2 at the bottom.
        QRect r = option->rect;
        // Ordinary tabs stand 2 pixels lower; the selected one is wider and
        // reaches down over the pane's edge.
        r = selected ? r.adjusted(tab->position == QStyleOptionTab::Beginning ||
                                          tab->position == QStyleOptionTab::OnlyOneTab
                                      ? 0
                                      : -2,
                                  0, 1, 0)
                     : r.adjusted(0, 2, 0, -2);
        drawTabItem(p, r, look, engine_);
        return;
      }
      break;
    case CE_TabBarTabLabel:
      if (themedSheetOf(widget)) {
        auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (!tab) break;
        QRect r = option->rect;
        // Follows the 2-pixel inset of an ordinary tab's shape so the text moves with it; the next
        // adjustment then sets the label one pixel right and down of the centre.
        if (!(option->state & State_Selected)) r.adjust(0, 2, 0, -2);
        r.adjust(2, 0, 0, 2);
        QColor color = (option->state & State_Enabled) ? option->palette.color(QPalette::WindowText)
                                                       : QColor(0x80, 0x80, 0x80);
        p->save();
        p->setPen(color);
        QString text = p->fontMetrics().elidedText(tab->text, Qt::ElideRight, r.width());
        p->drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, text);
        p->restore();
        return;
      }
      break;
    case CE_HeaderSection:
      if (themedHeader(widget)) {
        drawHeaderItem(p, option->rect, option->state & State_MouseOver, option->state & State_Sunken,
                       engine_);
        return;
      }
      break;
    case CE_HeaderEmptyArea:
      if (themedHeader(widget)) {
        drawHeaderItem(p, option->rect, false, false, engine_);
        return;
      }
      break;
    case CE_HeaderLabel:
      if (themedHeader(widget)) {
        auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (!header) break;
        // The sort mark travels inside the header text and is split off before drawing. A mark
        // other than 0 takes kSortGlyphWidth from the right of the text area, so a long title is
        // cut short before it reaches the glyph.
        SortedTitle title = parseSortMark(header->text);
        QRect r = option->rect.adjusted(3, 0, -2, -2);
        if (title.mark) r.setRight(r.right() - kSortGlyphWidth);
        Qt::Alignment align = header->textAlignment & Qt::AlignHorizontal_Mask;
        if (!(align & (Qt::AlignRight | Qt::AlignHCenter))) align = Qt::AlignLeft;
        p->save();
        p->setPen(option->palette.color(QPalette::ButtonText));
        QString text = p->fontMetrics().elidedText(title.title, Qt::ElideRight, r.width());
        p->drawText(r, int(align) | Qt::AlignVCenter | Qt::TextSingleLine, text);
        p->restore();
        if (title.mark) drawSortGlyph(p, option->rect.adjusted(0, 0, 0, -2), title.mark);
        return;
      }
      break;
    case CE_MenuItem:
      if (frameMenu(widget)) {
        drawMenuItem(option, p, widget);
        return;
      }
      break;
    case CE_MenuEmptyArea:
      if (frameMenu(widget)) return;  // the panel shows through
      break;
    case CE_MenuBarItem:
      if (frameMenu(widget)) {
        drawMenuBarItem(option, p, widget);
        return;
      }
      break;
    case CE_MenuBarEmptyArea:
      if (frameMenu(widget)) {
        p->fillRect(option->rect, menuBarColor());
        return;
      }
      break;
    case CE_ToolBar:
      if (drawTopToolBar(option, p, widget)) return;
      break;
    default: break;
  }
  QProxyStyle::drawControl(element, option, p, widget);
}

// ---------------------------------------------------------------- complex controls

void XPStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* p,
                                 const QWidget* widget) const {
  switch (control) {
    case CC_ComboBox:
      if (themed<XPComboClass>(widget)) {
        bool enabled = option->state & State_Enabled;
        drawEditFrame(p, option->rect, option->palette.color(QPalette::Base), enabled, engine_);
        QRect button = subControlRect(control, option, SC_ComboBoxArrow, widget);
        bool open = option->state & State_On;
        // The arrow stays down while the list is open, wherever the mouse is; otherwise it is down
        // only when the press is on the arrow itself.
        bool pressed =
            open || ((option->state & State_Sunken) && (option->activeSubControls & SC_ComboBoxArrow));
        drawArrowButton(p, button, Qt::DownArrow, partState(option, pressed), engine_);
        return;
      }
      break;
    case CC_SpinBox:
      if (themed<XPSpinClass>(widget)) {
        auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (!spin) break;
        drawEditFrame(p, option->rect, option->palette.color(QPalette::Base), option->state & State_Enabled,
                      engine_);
        for (SubControl sub : {SC_SpinBoxUp, SC_SpinBoxDown}) {
          QStyleOption part = *option;
          // Hover and press are reported for the whole spin box, with activeSubControls naming the
          // half concerned. Without clearing the bits for the other half, both buttons would light
          // up together.
          if (!(spin->activeSubControls & sub)) part.state &= ~(State_MouseOver | State_Sunken);
          drawArrowButton(p, subControlRect(control, option, sub, widget),
                          sub == SC_SpinBoxUp ? Qt::UpArrow : Qt::DownArrow,
                          partState(&part, part.state & State_Sunken), engine_);
        }
        return;
      }
      break;
    case CC_ToolButton:
      if (const XPTabClass* sheet = themedSheetOf(widget)) {
        auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (!tool || (tool->arrowType != Qt::LeftArrow && tool->arrowType != Qt::RightArrow)) break;
        // Whether an arrow leads anywhere is worked out from the tabs and ACTIVETAB, as its click
        // selects a tab. Clearing State_Enabled is enough, since partState tests it before press
        // and hover.
        ArrowsDisabled off = arrowsDisabled(sheet->tabs(), sheet->ACTIVETAB);
        bool back = tool->arrowType == Qt::LeftArrow;
        QStyleOption part = *option;
        if (back ? off.back : off.forward) part.state &= ~State_Enabled;
        p->fillRect(option->rect, option->palette.color(QPalette::Window));
        drawArrowButton(p, option->rect.adjusted(1, 2, -1, -2), tool->arrowType,
                        partState(&part, part.state & State_Sunken), engine_);
        return;
      }
      break;
    default: break;
  }
  QProxyStyle::drawComplexControl(control, option, p, widget);
}

QRect XPStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                              const QWidget* widget) const {
  const QRect r = option->rect;
  switch (control) {
    case CC_ComboBox:
      if (auto* combo = themed<XPComboClass>(widget)) {
        int width = comboButtonWidth(r.height(), combo->ISEIP);
        // In a box of 100 by 21 with a button width of 17, the button covers columns 82 to 98 and
        // rows 1 to 19, which leaves one pixel of the frame on its outer sides. The edit field
        // then covers columns 3 to 80 and rows 2 to 18. visualRect mirrors both for a
        // right-to-left layout.
        QRect button(r.right() - width, r.top() + 1, width, r.height() - 2);
        switch (sub) {
          case SC_ComboBoxArrow: return visualRect(option->direction, r, button);
          case SC_ComboBoxEditField:
            return visualRect(option->direction, r,
                              QRect(r.left() + 3, r.top() + 2, button.left() - r.left() - 4, r.height() - 4));
          case SC_ComboBoxFrame: return r;
          default: break;
        }
      }
      break;
    case CC_SpinBox:
      if (themed<XPSpinClass>(widget)) {
        int width = spinButtonWidth(r.height());
        // The buttons lie within the frame at the right, one above the other.
        QRect buttons(r.right() - width, r.top() + 1, width, r.height() - 2);
        // The two heights add up to the whole: a box 21 high has 19 rows for buttons, (19 - 2) / 2
        // + 1 = 9 above and 10 below. An odd row goes to the lower button; with 20 rows both get
        // 10.
        int upHeight = (buttons.height() - 2) / 2 + 1;
        switch (sub) {
          case SC_SpinBoxUp:
            return visualRect(option->direction, r, QRect(buttons.left(), buttons.top(), width, upHeight));
          case SC_SpinBoxDown:
            return visualRect(
                option->direction, r,
                QRect(buttons.left(), buttons.top() + upHeight, width, buttons.height() - upHeight));
          case SC_SpinBoxEditField:
            return visualRect(
                option->direction, r,
                QRect(r.left() + 2, r.top() + 2, buttons.left() - r.left() - 3, r.height() - 4));
          case SC_SpinBoxFrame: return r;
          default: break;
        }
      }
      break;
    default: break;
  }
  return QProxyStyle::subControlRect(control, option, sub, widget);
}

QSize XPStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                const QWidget* widget) const {
  switch (type) {
    case CT_TabBarTab:
      if (themedSheetOf(widget)) {
        auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (!tab) break;
        QString text = tab->text;
        // The & that marks the access key isn't drawn as a character, so it is taken out before
        // measuring.
        text.remove(QLatin1Char('&'));
        int textWidth = text.isEmpty() ? 0 : option->fontMetrics.horizontalAdvance(text);
        return QSize(tabWidth(textWidth), kTabHeight);
      }
      break;
    case CT_MenuItem:
      if (frameMenu(widget) && menus_) {
        auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item) break;
        // The additions mirror drawMenuItem: 4 pixels before the label, 5 at the right edge and 20
        // for the submenu arrow. With a label of 100, an icon bar of 24 and an indent of 6 the row
        // is 100 + 24 + 6 + 29 = 159 wide. The height comes from the settings, whatever Qt
        // measured.
        const MenuStyleSettings& s = menus_->MENUSTYLE;
        if (item->menuItemType == QStyleOptionMenuItem::Separator) return QSize(size.width(), 3);
        // Label, its indent and icon bar, the shortcut's margin and the
        // room for a submenu's arrow.
        return QSize(size.width() + s.ICONBARWIDTH + s.TEXTINDENT + 4 + 5 + 20, s.MENUITEMHEIGHT);
      }
      break;
    default: break;
  }
  return QProxyStyle::sizeFromContents(type, option, size, widget);
}

QPixmap XPStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                     const QStyleOption* option) const {
  QPixmap grey = QProxyStyle::generatedIconPixmap(mode, pixmap, option);
  if (mode != QIcon::Disabled) return grey;
  QPixmap faded(grey.size());
  // Taken over before painting: size gives real pixels, and with the same ratio on both pixmaps
  // the picture lands one to one on a high-resolution screen.
  faded.setDevicePixelRatio(grey.devicePixelRatio());
  faded.fill(Qt::transparent);
  QPainter p(&faded);
  p.setOpacity(0.4);
  p.drawPixmap(0, 0, grey);
  return faded;
}

// The menu bar and every toolbar make the icon of their extension button as
// they are built, reading its pictures, though the button shows only in a
// window too narrow for them: it is made as it is first drawn.
QIcon XPStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
    return QProxyStyle::standardIcon(icon, option, widget);
  // The icon can outlive this style and the option and widget it was asked for. The base style is
  // therefore held by a QPointer, giving an empty icon once it is gone, and the text direction is
  // settled now, from the option, else the widget, else the application.
  QPointer<QStyle> base = baseStyle();
  const bool rightToLeft = option   ? option->direction == Qt::RightToLeft
                           : widget ? widget->isRightToLeft()
                                    : QGuiApplication::isRightToLeft();
  return QIcon(new DeferredIconEngine([base, icon, rightToLeft] {
    QStyleOption made;
    made.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    return base ? base->standardIcon(icon, &made) : QIcon();
  }));
}

int XPStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
      if (themed<XPButtonClass>(widget)) return 13;
      break;
    case PM_DefaultFrameWidth:
      if (themed<XPListClass>(widget)) return 1;
      break;
    case PM_TabBarBaseOverlap:
      if (themedSheetOf(widget)) return kTabHeight - kTabStripHeight;
      break;
    case PM_TabBarTabOverlap:
    case PM_TabBarTabShiftVertical:
    case PM_TabBarTabShiftHorizontal:
      // drawControl makes the widening and the 2-pixel offsets itself; an overlap or shift from
      // Fusion would add to them.
      if (themedSheetOf(widget)) return 0;
      break;
    case PM_TabBarScrollButtonWidth:
      if (themedSheetOf(widget)) return kArrowButtonWidth;
      break;
    case PM_MenuPanelWidth:
      if (frameMenu(widget)) return 3;
      break;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
      // Zero, so that items start right at the panel width of 3, which the icon strip in
      // PE_PanelMenu is reckoned from.
      if (frameMenu(widget)) return 0;
      break;
    default: break;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

// ---------------------------------------------------------------- menus

void XPStyle::drawMenuFrame(const QStyleOption* option, QPainter* p) const {
  const MenuStyleSettings& s = menus_->MENUSTYLE;
  const QRect r = option->rect;
  for (const BorderFill& fill :
       popupBorderFills(r.width(), r.height(), s.ICONBARWIDTH, s.USESTDICONBACKGROUND)) {
    QColor color = fill.color == BorderColor::Shadow       ? engine_.SystemColor(syscolor::ButtonShadow)
                   : fill.color == BorderColor::Background ? s.BACKGROUNDCOLOR
                                                           : menuBarColor();
    p->fillRect(fill.rect.translated(r.topLeft()), color);
  }
}

void XPStyle::drawMenuItem(const QStyleOption* option, QPainter* p, const QWidget* widget) const {
  auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (!item) return;
  const MenuStyleSettings& s = menus_->MENUSTYLE;
  const QRect r = option->rect;
  QColor bar = menuBarColor();
  p->save();
  p->fillRect(r, bar);
  // The row is first filled with the bar colour, then covered with the background from the end of
  // the icon bar on. Without USESTDICONBACKGROUND the cover starts at 0 and no bar is left.
  p->fillRect(r.adjusted(s.USESTDICONBACKGROUND ? s.ICONBARWIDTH : 0, 0, 0, 0), s.BACKGROUNDCOLOR);

  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    p->setPen(s.SEPARATORCOLOR.isValid() ? s.SEPARATORCOLOR : bar);
    int y = r.top() + r.height() / 2;
    p->drawLine(r.left() + s.TEXTINDENT + s.ICONBARWIDTH, y, r.right(), y);
    p->restore();
    return;
  }

  auto* menu = qobject_cast<const QMenu*>(widget);
  // The option doesn't name its QAction, so it is found by position. It stays null when the widget
  // is no QMenu; then no item setup applies and the general settings are used.
  const QAction* action = menu ? menu->actionAt(r.center()) : nullptr;
  const MenuItemSetup* setup = action ? menus_->itemSetup(XPMenuClass::ItemPath(action)) : nullptr;
  bool enabled = option->state & State_Enabled;
  bool selected = option->state & State_Selected;
  bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;

  if (selected) {
    p->fillRect(r, s.SELECTEDCOLOR);
    p->setPen(s.BORDERCOLOR);
    p->drawRect(r.adjusted(0, 0, -1, -1));
  }

  // The icon in the state's variant, or its plain one when that is missing.
  MenuIconChoice choice = chooseMenuIcon(setup ? setup->iconName : QString(), s.ICONCHECK, s.ICONCHECKCOLD,
                                         selected, checked, !enabled);
  QPoint iconAt(r.left() + 2, menuIconTop(r.top(), r.height()));
  QIcon icon = menus_->icon(choice.name);
  QIcon::Mode mode = QIcon::Normal;
  if (!icon.isNull()) {
    // A picture found under the state's own name is painted as it is, at most moved up and left by
    // one pixel. The fallback isn't raised, but gets Qt's Disabled mode when the item is off.
    if (s.RAISESELECTEDICON && selected && enabled) iconAt -= QPoint(1, 1);
  } else {
    icon = menus_->icon(choice.fallback);
    if (!enabled) mode = QIcon::Disabled;
  }
  if (!icon.isNull()) {
    icon.paint(p, QRect(iconAt, QSize(16, 16)), Qt::AlignCenter, mode);
  } else if (checked) {
    // No check icon among the resources: a drawn check mark in its place.
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(QPen(enabled ? QColor(Qt::black) : QColor(128, 128, 128), 1.6));
    QPointF o = iconAt;
    QPainterPath mark(o + QPointF(4, 8));
    mark.lineTo(o + QPointF(7, 11));
    mark.lineTo(o + QPointF(12, 5));
    p->drawPath(mark);
    p->restore();
  }

  QColor text(128, 128, 128);
  if (enabled) text = menus_->SetItemTextColor(action).value_or(p->pen().color());
  // The item's own font setup wins over the menu-wide one, and both are applied to the font Qt
  // gave the item; with neither, that font is used unchanged.
  QFont font = item->font;
  if (setup && setup->overrideDefaultFont) font = menus_->SetupFont(setup->font, font);
  else if (menus_->OVERRIDEDEFAULTFONT) font = menus_->SetupFont(menus_->FONTSETUP, font);
  p->setFont(font);
  p->setPen(text);
  MenuItemText parts = splitMenuText(item->text);
  QRect textRect = r.adjusted(s.TEXTINDENT + s.ICONBARWIDTH + 4, 0, -5, 0);
  int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextExpandTabs;
  if (!styleHint(SH_UnderlineShortcut, option, widget)) flags |= Qt::TextHideMnemonic;
  p->drawText(textRect, flags | Qt::AlignLeft, parts.label);
  if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
    // The arrow takes the place of a shortcut. In a row ending at column 199 its box covers
    // columns 185 to 194, inside the 20 pixels and the margin of 5 that sizeFromContents adds.
    drawArrowGlyph(p, QRect(r.right() - 14, r.top(), 10, r.height()), Qt::RightArrow, text, 3);
  } else if (!parts.shortcut.isEmpty()) {
    p->drawText(textRect, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, parts.shortcut);
  }
  p->restore();
}

void XPStyle::drawMenuBarItem(const QStyleOption* option, QPainter* p, const QWidget* widget) const {
  auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (!item) return;
  const MenuStyleSettings& s = menus_->MENUSTYLE;
  // Only r is made even, from 21 rows to 20 for instance; the background and the sides of an open
  // item use option->rect and so reach the full height.
  QRect r = option->rect;
  // An even height, as the highlight is drawn.
  if (r.height() % 2) r.setBottom(r.bottom() - 1);
  p->save();
  p->fillRect(option->rect, menuBarColor());
  bool enabled = option->state & State_Enabled;
  // Tested before State_Selected, because an open item is usually selected as well. No line is
  // drawn along the bottom, where the popup joins.
  if (option->state & State_Sunken) {
    // The item its popup drops from is drawn as a tab joining the popup.
    p->setPen(engine_.SystemColor(syscolor::ButtonShadow));
    p->drawLine(r.left(), r.top(), r.right(), r.top());
    p->drawLine(r.left(), r.top(), r.left(), option->rect.bottom());
    p->drawLine(r.right(), r.top(), r.right(), option->rect.bottom());
  } else if (option->state & State_Selected) {
    p->fillRect(r, s.SELECTEDCOLOR);
    p->setPen(s.BORDERCOLOR);
    p->drawRect(r.adjusted(0, 0, -1, -1));
  }
  int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
  if (!styleHint(SH_UnderlineShortcut, option, widget)) flags |= Qt::TextHideMnemonic;
  p->setFont(item->font);
  if (!enabled) {
    p->setPen(Qt::white);
    p->drawText(r.translated(1, 1), flags, item->text);
    p->setPen(engine_.SystemColor(syscolor::GrayText));
  } else {
    auto* bar = qobject_cast<const QMenuBar*>(widget);
    const QAction* action = bar ? bar->actionAt(option->rect.center()) : nullptr;
    p->setPen(menus_->SetItemTextColor(action).value_or(QColor(Qt::black)));
  }
  p->drawText(r, flags, item->text);
  p->restore();
}

void XPStyle::drawHeaderGroup(QPainter* p, const QRect& group, const QString& title,
                              const QPalette& palette) {
  // The title gets the upper half and the line lies under it. For a group 40 high starting at row
  // 0, the title area covers rows 0 to 16 and the line is drawn at (0 + 39) / 2 - 3 = 16, inset by
  // 3 pixels at each end.
  QRect upper(group.left(), group.top(), group.width(), group.height() / 2);
  p->save();
  p->setPen(palette.color(QPalette::ButtonText));
  p->drawText(upper.adjusted(0, 0, 0, -3), Qt::AlignCenter | Qt::TextSingleLine, title);
  int y = group.center().y() - 3;
  p->setPen(QColor(QRgb(kGroupLineRgb)));
  p->drawLine(group.left() + 3, y, group.right() - 3, y);
  p->restore();
}

void broadcastThemeChange() {
  if (!qApp) return;
  if (QStyle* style = QApplication::style()) {
    // Starting from the standard palette and not the current one drops the colours of the previous
    // scheme, also when the look goes back to Classic and polish adds no scheme colours.
    QPalette palette = style->standardPalette();
    style->polish(palette);
    QApplication::setPalette(palette);
  }
  // Sent after the palette is in place, so that widgets measure and paint with the new colours.
  // The event filters see this event: themed objects restyle their control, and a watched window
  // gives up the old theme colour and takes the new one.
  for (QWidget* w : QApplication::allWidgets()) {
    QEvent e(QEvent::ThemeChange);
    QCoreApplication::sendEvent(w, &e);
  }
}

}  // namespace theme
