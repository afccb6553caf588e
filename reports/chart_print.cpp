#include "reports/chart_print.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/load_setup.h"
#include "core/tables.h"
#include "shell/report_run.h"

using namespace report;

namespace {

report::Font fontOf(const ui::Font& f, int size) {
  return {.name = f.family.empty() ? "Times New Roman" : f.family,
          .size = f.size ? f.size : size,
          .bold = f.bold,
          .italic = f.italic};
}

// A step of 1, 2 or 5 times a power of ten that divides `range` into at
// most `lines` parts.
double roundStep(double range, int lines) {
  const double raw = range / lines;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

}  // namespace

void DrawChart(Band& band, const ui::Chart& chart, Rect area) {
  double top = 0, bottom = 0;
  for (const ui::ChartSeries& s : chart.series)
    for (const Decimal& v : s.values) {
      top = std::max(top, v.toDouble());
      bottom = std::min(bottom, v.toDouble());
    }
  if (top == bottom) top = bottom + 1;
  const double step = roundStep(top - bottom, 8);
  top = std::ceil(top / step) * step;
  bottom = std::floor(bottom / step) * step;

  const report::Font axis = fontOf(chart.axisFont, 10), text = fontOf(chart.font, 12);
  constexpr Mil scale = 1100, legend = 350, under = 550;
  const Rect plot{area.x + scale, area.y + legend, area.width - scale - 100, area.height - legend - under};
  const auto yOf = [&](double v) { return plot.bottom() - Mil((v - bottom) / (top - bottom) * plot.height); };

  for (double v = bottom; v <= top + step / 2; v += step) {
    const Mil y = yOf(v);
    band.line({plot.x, y, plot.width, 0}, {.color = 0xd0d0d0});
    char label[32];
    std::snprintf(label, sizeof label, "%.0f", v);
    band.text(label, {area.x + 200, y - 90, scale - 260, 180}, {.font = axis, .align = Align::Right});
  }
  band.line({plot.x, plot.y, 0, plot.height});
  band.line({plot.x, yOf(0), plot.width, 0});

  const int n = std::max<int>(int(chart.positions.size()), 1);
  const int k = std::max<int>(int(chart.series.size()), 1);
  const Mil slot = plot.width / n, bar = std::max<Mil>(1, slot * 8 / 10 / k);
  for (int i = 0; i < int(chart.positions.size()); ++i) {
    const Mil x0 = plot.x + i * slot + slot / 10;
    for (int s = 0; s < int(chart.series.size()); ++s) {
      const ui::ChartSeries& series = chart.series[size_t(s)];
      if (size_t(i) >= series.values.size() || series.values[size_t(i)].isZero()) continue;
      const Mil y = yOf(series.values[size_t(i)].toDouble()), zero = yOf(0);
      band.box({x0 + s * bar, std::min(y, zero), bar, std::abs(zero - y)},
               {.fill = series.color == ui::kNoColor ? 0x808080 : series.color});
    }
    band.text(chart.positions[size_t(i)], {plot.x + i * slot, plot.bottom() + 40, slot, 180},
              {.font = axis, .align = Align::Center});
  }
  band.text(chart.xTitle, {plot.x, plot.bottom() + 280, plot.width, 200},
            {.font = axis, .align = Align::Center});
  band.text(chart.yTitle, {area.x, plot.y - 250, scale, 200}, {.font = axis});
  Mil x = plot.x;
  for (const ui::ChartSeries& s : chart.series) {
    if (s.name.empty()) continue;
    band.box({x, area.y + 40, 200, 160}, {.fill = s.color});
    band.text(s.name, {x + 260, area.y, 2600, 240}, {.font = text});
    x += 3000;
  }
  if (!chart.signature.empty())
    band.text(chart.signature, {area.right() - 1500, area.bottom() - 200, 1500, 200},
              {.font = axis, .align = Align::Right});
}

void PrintChart(const ui::Chart& chart, const std::string& title) {
  ReportRun report({.title = title, .shortTitle = "График", .procedure = "Report_Graph"});
  if (report.cancelled()) return;
  TableOpen setUp(SetUp());
  LoadSetUp();
  ReportLayout layout({.paper = kA4,
                       .landscape = true,
                       .left = 500,
                       .top = 500,
                       .right = 500,
                       .bottom = 500,
                       .font = {.name = "Times New Roman", .size = 10}});
  const Mil width = layout.body().width, height = std::min<Mil>(layout.body().height, 7000);
  auto& page = layout.detail(height);
  std::string heading = title;
  page.field(&heading, "s120", {0, 0, width, 300},
             {.name = "LOC:TITLE",
              .font = report::Font{.name = "Times New Roman", .size = 14, .bold = true},
              .align = Align::Center});
  DrawChart(page, chart, {0, 450, width, height - 500});
  bool printed = false;
  FunctionSource source([&] { return !printed && (printed = true); }, 1);
  report.run(layout, source, [&](ReportEngine& e) {
    e.print(page);
    return true;
  });
}
