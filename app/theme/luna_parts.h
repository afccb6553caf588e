#pragma once
// The themed parts, drawn in the colours of the theme engine's table: edit
// frames, the buttons of drop-downs, spin boxes and tab-strip arrows, check
// boxes and radio buttons, tabs and the sheet's pane, header items and their
// sort arrows.

#include <QRect>

class QColor;
class QPainter;

namespace theme {

class XPThemeEngine;

enum class PartState { Normal, Hot, Pressed, Disabled };

void drawEditFrame(QPainter* p, const QRect& r, const QColor& fill, bool enabled, const XPThemeEngine& e);
// A button part with an arrow on it pointing `direction` (Qt::ArrowType).
void drawArrowButton(QPainter* p, const QRect& r, int direction, PartState state, const XPThemeEngine& e);
void drawArrowGlyph(QPainter* p, const QRect& r, int direction, const QColor& color, int size);
// `state` as checkBoxState gives it (1 to 8).
void drawCheckBox(QPainter* p, const QRect& r, int state, const XPThemeEngine& e);
void drawRadioButton(QPainter* p, const QRect& r, int state, const XPThemeEngine& e);

enum class TabLook { Normal, Hot, Disabled, Selected };
void drawTabItem(QPainter* p, const QRect& r, TabLook look, const XPThemeEngine& e);
void drawTabPane(QPainter* p, const QRect& r, const XPThemeEngine& e);

void drawHeaderItem(QPainter* p, const QRect& r, bool hot, bool pressed, const XPThemeEngine& e);
// The arrow of a sorted column at the right end of `r` (mark 1 up, 2 down).
void drawSortGlyph(QPainter* p, const QRect& r, int mark);
// Width the sort arrow takes at a column's right end.
constexpr int kSortGlyphWidth = 12;

}  // namespace theme
