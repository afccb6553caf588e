/*
 * Paints the single parts of the themed controls: frames, arrows, check and radio indicators,
 * tabs, panes and list headers. Each drawing function takes a painter, a rectangle and the wanted
 * state, and most fetch their colours from the theme engine by index. Nothing is remembered
 * between calls, and painter settings are wrapped in save and restore, so the parts can be drawn
 * in any order. Small helpers supply the blended colours, gradients and centred squares.
 */
#include "app/theme/luna_parts.h"

#include <algorithm>

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "app/theme/control_rules.h"
#include "app/theme/theme_engine.h"

namespace theme {

namespace {

QColor c(const XPThemeEngine& e, int index) { return e.ThemeColor(index); }

// Blends linearly: t = 0 gives `a`, t = 1 gives `b`. Mixing a red of 0.5 with white at 0.35 gives
// 0.5 * 0.65 + 0.35 = 0.675. The result is opaque, as alpha is not carried over.
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                          float(a.greenF() * (1 - t) + b.greenF() * t),
                          float(a.blueF() * (1 - t) + b.blueF() * t));
}

// The gradient is tied to the coordinates of `r`, so a fill of a slightly smaller rectangle shows
// the matching section of it.
QLinearGradient vertical(const QRect& r, const QColor& top, const QColor& bottom) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

// An odd remainder goes to the right and bottom: a 13 pixel square in a 16 pixel width starts at
// offset 1 and leaves 2 behind it.
QRect centred(const QRect& r, int size) {
  return QRect(r.x() + (r.width() - size) / 2, r.y() + (r.height() - size) / 2, size, size);
}

// Drops the checked half of the state: 6 (checked and hot) gives 5 % 4 = 1. States start at 1; a 0
// would give -1.
int indicatorState(int state) { return (state - 1) % 4; }  // 0 normal, 1 hot, 2 pressed, 3 disabled

}  // namespace

void drawEditFrame(QPainter* p, const QRect& r, const QColor& fill, bool enabled, const XPThemeEngine& e) {
  p->save();
  p->fillRect(r.adjusted(1, 1, -1, -1), fill);
  p->setPen(c(e, enabled ? themecolor::EditBorder : themecolor::DisabledBorder));
  p->setBrush(Qt::NoBrush);
  // drawRect with a one pixel pen covers one pixel more than the given width and height, so the
  // rectangle is shortened to keep the border inside `r`.
  p->drawRect(r.adjusted(0, 0, -1, -1));
  p->restore();
}

// Only the centre of `r` counts; `size` is the triangle's height and half its base. For size 4
// pointing down, h is 2, the base runs from -4 to +4 one pixel above the centre and the tip lies 3
// below it. An unknown direction is drawn as down.
void drawArrowGlyph(QPainter* p, const QRect& r, int direction, const QColor& color, int size) {
  QPoint m = r.center();
  QPolygon tri;
  int h = (size + 1) / 2;
  switch (direction) {
    case Qt::UpArrow:
      tri << QPoint(m.x() - size, m.y() + h / 2) << QPoint(m.x() + size, m.y() + h / 2)
          << QPoint(m.x(), m.y() + h / 2 - size);
      break;
    case Qt::LeftArrow:
      tri << QPoint(m.x() + h / 2, m.y() - size) << QPoint(m.x() + h / 2, m.y() + size)
          << QPoint(m.x() + h / 2 - size, m.y());
      break;
    case Qt::RightArrow:
      tri << QPoint(m.x() - h / 2, m.y() - size) << QPoint(m.x() - h / 2, m.y() + size)
          << QPoint(m.x() - h / 2 + size, m.y());
      break;
    default:
      tri << QPoint(m.x() - size, m.y() - h / 2) << QPoint(m.x() + size, m.y() - h / 2)
          << QPoint(m.x(), m.y() - h / 2 + size);
      break;
  }
  p->save();
  // Without antialiasing the edges of such a small triangle stay sharp.
  p->setRenderHint(QPainter::Antialiasing, false);
  p->setPen(color);
  p->setBrush(color);
  p->drawPolygon(tri);
  p->restore();
}

void drawArrowButton(QPainter* p, const QRect& r, int direction, PartState state, const XPThemeEngine& e) {
  QColor top, bottom, border, glyph;
  switch (state) {
    case PartState::Hot:
      top = c(e, themecolor::ButtonHotTop), bottom = c(e, themecolor::ButtonHotBottom);
      break;
    case PartState::Pressed:
      top = c(e, themecolor::ButtonPressedTop), bottom = c(e, themecolor::ButtonPressedBottom);
      break;
    case PartState::Disabled: top = bottom = c(e, themecolor::DisabledFace); break;
    case PartState::Normal:
      top = c(e, themecolor::ButtonFaceTop), bottom = c(e, themecolor::ButtonFaceBottom);
      break;
  }
  bool disabled = state == PartState::Disabled;
  border = c(e, disabled ? themecolor::DisabledBorder : themecolor::ButtonBorder);
  glyph = c(e, disabled ? themecolor::DisabledBorder : themecolor::Glyph);
  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  // The half pixel inset puts the one pixel border on pixel centres; on whole coordinates
  // antialiasing would smear it over two rows.
  QRectF body = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
  p->setPen(border);
  p->setBrush(vertical(r, top, bottom));
  p->drawRoundedRect(body, 2, 2);
  p->restore();
  // A quarter of the shorter side, kept within 2 to 4: a button 13 wide and 20 high gets 3, one of
  // 6 by 6 gets 2.
  int size = std::clamp(std::min(r.width(), r.height()) / 4, 2, 4);
  drawArrowGlyph(p, r, direction, glyph, size);
}

void drawCheckBox(QPainter* p, const QRect& area, int state, const XPThemeEngine& e) {
  QRect r = centred(area, 13);
  int look = indicatorState(state);
  // States 5 to 8 are the checked ones, matching checkBoxState.
  bool checked = state > 4, disabled = look == 3;
  p->save();
  p->setPen(c(e, disabled ? themecolor::DisabledBorder : themecolor::CheckBorder));
  p->setBrush(Qt::NoBrush);
  p->drawRect(r.adjusted(0, 0, -1, -1));
  QRect inner = r.adjusted(1, 1, -1, -1);
  if (disabled) {
    p->fillRect(inner, Qt::white);
  } else {
    QColor top = c(e, themecolor::CheckFaceTop), bottom = c(e, themecolor::CheckFaceBottom);
    // Pressed shifts the shading: the old top colour moves to the bottom and a darker one takes
    // its place. The bottom must be assigned first, or it would receive the darkened colour.
    if (look == 2) bottom = top, top = top.darker(118);
    QLinearGradient g(inner.topLeft(), inner.bottomRight());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p->fillRect(inner, g);
    // Hot draws two nested rings, the inner one nearer to white, so the accent fades towards the
    // middle.
    if (look == 1) {
      QColor accent = c(e, themecolor::HotAccent);
      p->setPen(QPen(mix(accent, Qt::white, 0.35), 1));
      p->drawRect(inner.adjusted(0, 0, -1, -1));
      p->setPen(QPen(mix(accent, Qt::white, 0.6), 1));
      p->drawRect(inner.adjusted(1, 1, -2, -2));
    }
  }
  if (checked) {
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(QPen(c(e, disabled ? themecolor::DisabledBorder : themecolor::CheckMark), 2, Qt::SolidLine,
                   Qt::SquareCap, Qt::MiterJoin));
    // The tick is laid out from the corner of the 11 pixel interior, so its points hold only for
    // the fixed box size of 13.
    QPointF o = inner.topLeft();
    QPainterPath mark(o + QPointF(2.5, 5));
    mark.lineTo(o + QPointF(4.5, 7.5));
    mark.lineTo(o + QPointF(8.5, 3));
    p->drawPath(mark);
  }
  p->restore();
}

void drawRadioButton(QPainter* p, const QRect& area, int state, const XPThemeEngine& e) {
  QRectF r = QRectF(centred(area, 13)).adjusted(0.5, 0.5, -0.5, -0.5);
  int look = indicatorState(state);
  bool checked = state > 4, disabled = look == 3;
  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  QBrush face(Qt::white);
  if (!disabled) {
    QColor top = c(e, themecolor::CheckFaceTop), bottom = c(e, themecolor::CheckFaceBottom);
    // Same order as in drawCheckBox: the bottom takes the old top before that is darkened.
    if (look == 2) bottom = top, top = top.darker(118);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    face = QBrush(g);
  }
  p->setPen(c(e, disabled ? themecolor::DisabledBorder : themecolor::CheckBorder));
  p->setBrush(face);
  p->drawEllipse(r);
  if (look == 1) {
    p->setPen(QPen(mix(c(e, themecolor::HotAccent), Qt::white, 0.35), 1.5));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(r.adjusted(1.5, 1.5, -1.5, -1.5));
  }
  if (checked) {
    QColor dot = c(e, disabled ? themecolor::DisabledBorder : themecolor::CheckMark);
    // A dot 5.5 across, placed by stepping back half of that from the centre.
    QRectF d = QRectF(r.center() - QPointF(2.75, 2.75), QSizeF(5.5, 5.5));
    QLinearGradient g(d.topLeft(), d.bottomRight());
    g.setColorAt(0, dot.lighter(150));
    g.setColorAt(1, dot);
    p->setPen(Qt::NoPen);
    p->setBrush(g);
    p->drawEllipse(d);
  }
  p->restore();
}

void drawTabItem(QPainter* p, const QRect& r, TabLook look, const XPThemeEngine& e) {
  p->save();
  QColor border = c(e, themecolor::TabBorder);
  if (look == TabLook::Selected) {
    // The fill reaches the bottom row and no line is drawn there. A selected tab ends in the
    // colour drawTabPane starts with, so the two run into each other.
    p->fillRect(r.adjusted(1, 1, -1, 0),
                vertical(r, c(e, themecolor::TabFaceTop), c(e, themecolor::PaneTop)));
  } else {
    p->fillRect(r.adjusted(1, 1, -1, 0),
                vertical(r, c(e, themecolor::TabFaceTop), c(e, themecolor::TabFaceBottom)));
  }
  p->setPen(border);
  // The sides start two pixels down and the top line two pixels in; the single points below close
  // the gap diagonally, which rounds the corners.
  p->drawLine(r.left(), r.top() + 2, r.left(), r.bottom());
  p->drawLine(r.right(), r.top() + 2, r.right(), r.bottom());
  p->drawLine(r.left() + 2, r.top(), r.right() - 2, r.top());
  p->drawPoint(r.left() + 1, r.top() + 1);
  p->drawPoint(r.right() - 1, r.top() + 1);
  if (look == TabLook::Hot || look == TabLook::Selected) {
    QColor accent = c(e, themecolor::HotAccent);
    if (look == TabLook::Selected) accent = accent.darker(110);
    // Drawn after the border, since the first accent line replaces the top border line.
    p->setPen(accent);
    p->drawLine(r.left() + 2, r.top(), r.right() - 2, r.top());
    p->drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    p->setPen(mix(accent, Qt::white, 0.4));
    p->drawLine(r.left() + 1, r.top() + 2, r.right() - 1, r.top() + 2);
  }
  p->restore();
}

void drawTabPane(QPainter* p, const QRect& r, const XPThemeEngine& e) {
  p->save();
  p->fillRect(r.adjusted(1, 1, -1, -1), vertical(r, c(e, themecolor::PaneTop), c(e, themecolor::PaneBottom)));
  QColor border = c(e, themecolor::TabBorder);
  p->setPen(border);
  p->drawRect(r.adjusted(0, 0, -1, -1));
  // A second line inside the right and bottom edges, halfway between border and pane colour,
  // softens them like a shadow.
  p->setPen(mix(border, c(e, themecolor::PaneBottom), 0.5));
  p->drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
  p->drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
  p->restore();
}

void drawHeaderItem(QPainter* p, const QRect& r, bool hot, bool pressed, const XPThemeEngine& e) {
  p->save();
  QColor face = c(e, themecolor::HeaderFace);
  if (pressed) face = face.darker(106);
  p->fillRect(r, face);
  QColor shadow = c(e, themecolor::HeaderShadow);
  QColor low = hot ? c(e, themecolor::HotAccent) : shadow;
  // The three bottom lines grow stronger towards the edge. Normally the upper one holds 30 percent
  // of the shadow colour; when hot it holds 70 percent of the accent.
  p->setPen(mix(low, face, hot ? 0.3 : 0.7));
  p->drawLine(r.left(), r.bottom() - 2, r.right(), r.bottom() - 2);
  p->setPen(mix(low, face, hot ? 0.1 : 0.4));
  p->drawLine(r.left(), r.bottom() - 1, r.right(), r.bottom() - 1);
  p->setPen(low);
  p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  // The divider, a dark line beside a white one, keeps clear of the three bottom lines, which
  // leaves it no useful length in a very low header.
  if (r.height() > 8) {
    p->setPen(shadow);
    p->drawLine(r.right() - 1, r.top() + 3, r.right() - 1, r.bottom() - 4);
    p->setPen(Qt::white);
    p->drawLine(r.right(), r.top() + 3, r.right(), r.bottom() - 4);
  }
  p->restore();
}

void drawSortGlyph(QPainter* p, const QRect& r, int mark) {
  // Marks are those of parseSortMark; 0 means an unsorted column and draws nothing.
  if (mark != 1 && mark != 2) return;
  // The arrow's area lies at the right end of `r`, with three pixels left free behind it.
  QRect glyph(r.right() - 2 - (kSortGlyphWidth - 4), r.top(), kSortGlyphWidth - 4, r.height());
  drawArrowGlyph(p, glyph, mark == 1 ? Qt::UpArrow : Qt::DownArrow, QColor(QRgb(kSortGlyphRgb)), 4);
}

}  // namespace theme
