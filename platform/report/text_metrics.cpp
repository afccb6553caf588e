#include "platform/report/text_metrics.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace report {
namespace {

using Key = std::tuple<std::string, int, bool, bool, bool>;

const QFontMetricsF& metricsFor(const Font& f) {
  if (!QGuiApplication::instance())
    throw std::logic_error("report text is measured only once a QGuiApplication exists");
  thread_local std::map<Key, std::unique_ptr<QFontMetricsF>> cache;
  Key key{f.name, f.size, f.bold, f.italic, f.underline};
  auto it = cache.find(key);
  if (it == cache.end())
    it = cache.emplace(key, std::make_unique<QFontMetricsF>(qtFont(f))).first;
  return *it->second;
}

Mil ceilMil(qreal v) { return Mil(std::ceil(v - 1e-6)); }

Mil width(const QFontMetricsF& m, const QString& s) { return ceilMil(m.horizontalAdvance(s)); }

QString rightTrimmed(const QString& s) {
  int n = int(s.size());
  while (n > 0 && s[n - 1].isSpace()) --n;
  return s.left(n);
}

// Greedy wrapping of one paragraph, measuring at word ends only: a line is
// tried once per word, and characters are counted only in a word that is
// wider than the box by itself.
void wrapParagraph(const QFontMetricsF& m, const QString& text, Mil box,
                   std::vector<std::string>& out) {
  QString para = rightTrimmed(text);
  const int n = int(para.size());
  if (n == 0 || width(m, para) <= box) {
    out.push_back(para.toStdString());
    return;
  }
  int pos = 0;
  while (pos < n) {
    int fit = -1;  // end of the last word that fits on this line
    int end = pos;
    while (end < n) {
      int wordEnd = end;
      while (wordEnd < n && para[wordEnd] == ' ') ++wordEnd;
      while (wordEnd < n && para[wordEnd] != ' ') ++wordEnd;
      if (width(m, para.mid(pos, wordEnd - pos)) > box) break;
      fit = wordEnd;
      end = wordEnd;
    }
    if (fit < 0) {
      // The first word alone is too wide: as many characters as fit, one at least.
      int lo = 1, hi = 1;
      while (pos + hi < n && para[pos + hi] != ' ') ++hi;
      while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (width(m, para.mid(pos, mid)) <= box) lo = mid; else hi = mid - 1;
      }
      if (para[pos + lo - 1].isHighSurrogate() && pos + lo < n) ++lo;
      fit = pos + lo;
    }
    out.push_back(rightTrimmed(para.mid(pos, fit - pos)).toStdString());
    pos = fit;
    while (pos < n && para[pos] == ' ') ++pos;  // blanks at a break vanish
  }
}

}  // namespace

FontMetrics fontMetrics(const Font& f) {
  const QFontMetricsF& m = metricsFor(f);
  return {ceilMil(m.ascent()), ceilMil(m.descent()), ceilMil(m.lineSpacing())};
}

Mil textWidth(const Font& f, std::string_view utf8) {
  return width(metricsFor(f), QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

std::vector<std::string> wrapText(const Font& f, std::string_view utf8, Mil box) {
  const QFontMetricsF& m = metricsFor(f);
  QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  std::vector<std::string> out;
  int start = 0;
  const int n = int(text.size());
  for (int i = 0; i <= n; ++i) {
    if (i < n && text[i] != '\r' && text[i] != '\n') continue;
    wrapParagraph(m, text.mid(start, i - start), box, out);
    if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A text that ends with a line break has no empty line after it.
  if (out.size() > 1 && out.back().empty() && n > 0 &&
      (text[n - 1] == '\n' || text[n - 1] == '\r'))
    out.pop_back();
  return out;
}

}  // namespace report
