/*
 * Paints a column chart with QPainter straight from a shared, read-only Chart. Setting a chart
 * only swaps the pointer and asks for a repaint; each paint event then works out the scale, the
 * margins and the column widths anew from the values, the fonts and the widget's current size, so
 * no layout is kept. The scale comes first, because its top label decides the left margin and with
 * it the drawing area.
 */
#include "platform/ui/qt/chart.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>

#include "platform/runtime/qt_values.h"

namespace ui {

namespace {

// An empty family or a size of 0 keeps the widget's own, but bold and italic are taken from `f`
// even when unset there.
QFont qFont(const Font& f, const QFont& base) {
  QFont out = base;
  if (!f.family.empty()) out.setFamily(QString::fromStdString(f.family));
  if (f.size > 0) out.setPointSize(f.size);
  out.setBold(f.bold);
  out.setItalic(f.italic);
  return out;
}

// A step of 1, 2 or 5 times a power of ten that divides `top` into at most
// `lines` parts.
double roundStep(double top, int lines) {
  // `top` must be above 0 for the logarithm. For a top of 37 and 8 lines, raw is 4.625, power is
  // 1, and 5 is the first candidate large enough.
  const double raw = top / std::max(lines, 1);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

}  // namespace

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 120);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);  // the graph fills the room it gets
  // Qt fills the white background before paintEvent runs, so an early return there leaves a blank
  // white control.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

void ChartView::setChart(std::shared_ptr<const Chart> chart) {
  chart_ = std::move(chart);
  update();
}

void ChartView::paintEvent(QPaintEvent*) {
  if (!chart_ || chart_->positions.empty()) return;
  const Chart& c = *chart_;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QFont text = qFont(c.font, font()), axis = qFont(c.axisFont, font());
  // Starting both at 0 keeps the zero line on the scale, since the columns grow from it.
  double top = 0, bottom = 0;
  for (const ChartSeries& s : c.series)
    for (const Decimal& v : s.values) {
      top = std::max(top, v.toDouble());
      bottom = std::min(bottom, v.toDouble());
    }
  // Without a value other than 0 the range would be empty, while the logarithm in roundStep and
  // the division in yOf need one above 0.
  if (top == bottom) top = bottom + 1;
  const double step = roundStep(top - bottom, 8);
  top = std::ceil(top / step) * step;
  bottom = std::floor(bottom / step) * step;

  p.setFont(axis);
  const QFontMetrics am(axis);
  const QString maxLabel = QString::number(top, 'f', 0);
  const int left = am.horizontalAdvance(maxLabel) + am.height() + 16;
  const int legend = am.height() + 8;
  const QRect area(left, legend + 8, width() - left - 12, height() - legend - 3 * am.height() - 20);
  if (area.width() < 20 || area.height() < 20) return;
  const auto yOf = [&](double v) {
    return area.bottom() - int((v - bottom) / (top - bottom) * area.height());
  };

  // The scale and its grid.
  p.setPen(QColor(0xd0, 0xd0, 0xd0));
  // The half step of slack keeps the top line when repeated adding overshoots `top` slightly.
  for (double v = bottom; v <= top + step / 2; v += step) {
    const int y = yOf(v);
    p.setPen(QColor(0xd0, 0xd0, 0xd0));
    p.drawLine(area.left(), y, area.right(), y);
    p.setPen(Qt::black);
    p.drawText(QRect(0, y - am.height() / 2, left - 6, am.height()), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(v, 'f', 0));
  }
  p.setPen(Qt::black);
  p.drawLine(area.bottomLeft(), area.topLeft());
  p.drawLine(area.left(), yOf(0), area.right(), yOf(0));

  // The columns, one per series at each position.
  const int n = int(c.positions.size()), k = std::max<int>(int(c.series.size()), 1);
  const double slot = double(area.width()) / n;
  // A position's columns share 80% of its slot: 400 pixels, 4 positions and 2 series give slots of
  // 100 and columns of 40, the first starting 10 in.
  const double bar = std::max(1.0, slot * 0.8 / k);
  for (int i = 0; i < n; ++i) {
    const double x0 = area.left() + i * slot + slot * 0.1;
    for (int s = 0; s < int(c.series.size()); ++s) {
      const ChartSeries& series = c.series[size_t(s)];
      if (size_t(i) >= series.values.size()) continue;
      const int y = yOf(series.values[size_t(i)].toDouble()), zero = yOf(0);
      // Spans from zero to the value in either direction, so a negative value hangs below the zero
      // line.
      const QRect r(int(x0 + s * bar), std::min(y, zero), std::max(1, int(bar)), std::abs(zero - y));
      p.fillRect(r, series.color == kNoColor ? QColor(Qt::gray) : colorOf(series.color));
      p.setPen(Qt::black);
      p.drawRect(r);
    }
    p.drawText(QRect(int(area.left() + i * slot), area.bottom() + 4, int(slot), am.height()), Qt::AlignCenter,
               QString::fromStdString(c.positions[size_t(i)]));
  }

  // The titles, the legend and the signature.
  p.drawText(QRect(area.left(), area.bottom() + am.height() + 8, area.width(), am.height()), Qt::AlignCenter,
             QString::fromStdString(c.xTitle));
  p.save();
  // The origin moves to the title's centre before the turn, so the rectangle is laid out around 0
  // and its width runs along the area's height.
  p.translate(am.height() / 2 + 2, area.center().y());
  p.rotate(-90);
  p.drawText(QRect(-area.height() / 2, -am.height() / 2, area.height(), am.height()), Qt::AlignCenter,
             QString::fromStdString(c.yTitle));
  p.restore();
  p.setFont(text);
  const QFontMetrics tm(text);
  int x = area.left();
  for (const ChartSeries& s : c.series) {
    if (s.name.empty()) continue;
    p.fillRect(QRect(x, 6, 14, tm.height() - 4), colorOf(s.color));
    const QString name = QString::fromStdString(s.name);
    p.drawText(QPoint(x + 20, 4 + tm.ascent()), name);
    x += 40 + tm.horizontalAdvance(name);
  }
  if (!c.signature.empty()) {
    p.setFont(axis);
    p.drawText(QRect(0, height() - am.height() - 2, width() - 6, am.height()), Qt::AlignRight,
               QString::fromStdString(c.signature));
  }
}

}  // namespace ui
