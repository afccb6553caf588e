#include "platform/report/text_metrics.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QString>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace report {
namespace {

using Key = std::tuple<std::string, int, bool, bool, bool>;

// A font's metrics and the widths of the texts measured in it: a report
// measures the same figures, words and lines over and over (a field is
// fitted and then placed, a wrapped line is found and then drawn), and
// shaping a text is what measuring costs.
class Measure {
 public:
  explicit Measure(const QFont& font) : metrics_(font) {}
  const QFontMetricsF& metrics() const { return metrics_; }

  qreal advance(const QString& s) {
    if (s.isEmpty()) return 0;
    auto it = widths_.constFind(s);
    if (it != widths_.constEnd()) return *it;
    // A long run's distinct texts must not grow the thread's memory.
    if (widths_.size() >= kKept) widths_.clear();
    const qreal w = metrics_.horizontalAdvance(s);
    widths_.insert(s, w);
    return w;
  }

 private:
  static constexpr qsizetype kKept = 8192;
  QFontMetricsF metrics_;
  QHash<QString, qreal> widths_;
};

Measure& measureFor(const Font& f) {
  if (!QGuiApplication::instance())
    throw std::logic_error("report text is measured only once a QGuiApplication exists");
  thread_local std::map<Key, std::unique_ptr<Measure>> cache;
  Key key{f.name, f.size, f.bold, f.italic, f.underline};
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, std::make_unique<Measure>(qtFont(f))).first;
  return *it->second;
}

Mil ceilMil(qreal v) { return Mil(std::ceil(v - 1e-6)); }

QString rightTrimmed(const QString& s) {
  int n = int(s.size());
  while (n > 0 && s[n - 1].isSpace()) --n;
  return s.left(n);
}

// Greedy wrapping of one paragraph. A line's words are chosen by the sum of
// their widths, each word measured once; the choice is then confirmed by
// measuring the line and the line with the next word as a whole (kerning
// or shaping across a blank could make the sum differ), and a line whose
// choice is not confirmed is found word by word on whole lines. Either way
// a line holds the words whose whole text fits, as the renderer draws it.
class ParagraphWrap {
 public:
  ParagraphWrap(Measure& m, const QString& para, Mil box) : m_(m), para_(para), box_(box) {
    const int n = int(para_.size());
    for (int end = 0; end < n;) {
      int start = end;
      while (start < n && para_[start] == ' ') ++start;
      int wordEnd = start;
      while (wordEnd < n && para_[wordEnd] != ' ') ++wordEnd;
      ends_.push_back(wordEnd);
      blanks_.push_back(start - end);
      words_.push_back(m_.advance(para_.mid(start, wordEnd - start)));
      end = wordEnd;
    }
    space_ = m_.advance(QStringLiteral(" "));
  }

  bool fits(int from, int to) { return ceilMil(m_.advance(para_.mid(from, to - from))) <= box_; }

  // The end of the last word from `pos` on (word `first` the first) whose
  // line fits; -1 when not even the first word fits.
  int lineEnd(int pos, size_t first) {
    // The first word as it stands on the line: with the paragraph's leading
    // blanks, or its rest after a word broken between characters.
    qreal sum = m_.advance(para_.mid(pos, ends_[first] - pos));
    size_t k = first;
    if (ceilMil(sum) <= box_)
      for (++k; k < ends_.size(); ++k) {
        const qreal next = sum + blanks_[k] * space_ + words_[k];
        if (ceilMil(next) > box_) break;
        sum = next;
      }
    const bool confirmed =
        (k == first || fits(pos, ends_[k - 1])) && (k == ends_.size() || !fits(pos, ends_[k]));
    if (confirmed) return k == first ? -1 : ends_[k - 1];
    int fit = -1;
    for (size_t j = first; j < ends_.size() && fits(pos, ends_[j]); ++j) fit = ends_[j];
    return fit;
  }

  size_t wordAfter(int pos) const {
    size_t k = 0;
    while (k < ends_.size() && ends_[k] <= pos) ++k;
    return k;
  }

 private:
  Measure& m_;
  const QString& para_;
  const Mil box_;
  std::vector<int> ends_;     // each word's end
  std::vector<int> blanks_;   // the blanks before it
  std::vector<qreal> words_;  // its width
  qreal space_ = 0;
};

bool breaksAfter(QChar c) { return c == '-' || c == '/' || c == QChar(0x2010) || c == QChar(0x2013); }

void wrapParagraph(Measure& m, const QString& text, Mil box, std::vector<std::string>& out, bool* brokeWord) {
  QString para = rightTrimmed(text);
  const int n = int(para.size());
  if (n == 0 || ceilMil(m.advance(para)) <= box) {
    out.push_back(para.toStdString());
    return;
  }
  ParagraphWrap wrap(m, para, box);
  int pos = 0;
  while (pos < n) {
    int fit = wrap.lineEnd(pos, wrap.wordAfter(pos));
    if (fit < 0) {
      // The first word alone is too wide: after the last hyphen or slash
      // that leaves a line that fits ("Семёнов-Тянь-" / "Шанский").
      int end = pos;
      while (end < n && para[end] != ' ') ++end;
      for (int at = end - 2; at > pos && fit < 0; --at)
        if (breaksAfter(para[at]) && wrap.fits(pos, at + 1)) fit = at + 1;
    }
    if (fit < 0) {
      // Nothing else for it: as many characters as fit, one at least.
      int lo = 1, hi = 1;
      while (pos + hi < n && para[pos + hi] != ' ') ++hi;
      while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (wrap.fits(pos, pos + mid)) lo = mid;
        else hi = mid - 1;
      }
      if (para[pos + lo - 1].isHighSurrogate() && pos + lo < n) ++lo;
      fit = pos + lo;
      if (brokeWord && fit < n && para[fit] != ' ') *brokeWord = true;
    }
    out.push_back(rightTrimmed(para.mid(pos, fit - pos)).toStdString());
    pos = fit;
    while (pos < n && para[pos] == ' ') ++pos;  // blanks at a break vanish
  }
}

}  // namespace

FontMetrics fontMetrics(const Font& f) {
  const QFontMetricsF& m = measureFor(f).metrics();
  return {ceilMil(m.ascent()), ceilMil(m.descent()), ceilMil(m.lineSpacing())};
}

Mil textWidth(const Font& f, std::string_view utf8) {
  return ceilMil(measureFor(f).advance(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
}

std::vector<std::string> wrapText(const Font& f, std::string_view utf8, Mil box, bool* brokeWord) {
  if (brokeWord) *brokeWord = false;
  Measure& m = measureFor(f);
  QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
  std::vector<std::string> out;
  int start = 0;
  const int n = int(text.size());
  for (int i = 0; i <= n; ++i) {
    if (i < n && text[i] != '\r' && text[i] != '\n') continue;
    wrapParagraph(m, text.mid(start, i - start), box, out, brokeWord);
    if (i < n && text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A text that ends with a line break has no empty line after it.
  if (out.size() > 1 && out.back().empty() && n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r'))
    out.pop_back();
  return out;
}

}  // namespace report
