#include "platform/report/text_metrics.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QString>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace report {
namespace {

Mil ceilMil(qreal v) { return Mil(std::ceil(v - 1e-6)); }

// The characters numbers and dates are written in.
constexpr std::string_view kFigures = "0123456789 .,-/:%()";
constexpr size_t kFigureCount = kFigures.size();

// Each character's place in kFigures, -1 for any other.
constexpr std::array<int8_t, 128> figurePlaces() {
  std::array<int8_t, 128> at{};
  for (auto& a : at) a = -1;
  for (size_t i = 0; i < kFigureCount; ++i) at[size_t(kFigures[i])] = int8_t(i);
  return at;
}
constexpr std::array<int8_t, 128> kFigurePlace = figurePlaces();

// A font's metrics and the widths of the texts measured in it: a report
// measures the same words and lines over and over (a field is fitted and
// then placed, a wrapped line is found and then drawn), and shaping a text
// is what measuring costs.
//
// Its figures (every amount, number and date, most of them printed once)
// are measured without shaping them: a text of kFigures' characters is as
// wide as their advances with what each pair of neighbours takes from or
// adds to them (kerning), each advance and pair shaped by Qt once. Qt sums
// advances in 64ths of a pixel, so the sum is Qt's to the last bit; a font
// that shapes such a text otherwise (a ligature of figures) fails the
// check on longer texts when it is first asked, and its figures are shaped
// whole like any text. So are the figures after a text's last blank
// ("Прих.орд. 12345"): the head before them is measured once, and is
// trusted with other figures once the sum came out as Qt's whole shaping
// of the first text it began.
class Measure {
 public:
  explicit Measure(const QFont& font) : metrics_(font) {
    mils_ = {ceilMil(metrics_.ascent()), ceilMil(metrics_.descent()), ceilMil(metrics_.lineSpacing())};
  }
  const FontMetrics& mils() const { return mils_; }

  qreal advance(const QString& s) {
    if (s.isEmpty()) return 0;
    if (auto it = recent_.constFind(s); it != recent_.constEnd()) return *it;
    const auto old = older_.constFind(s);
    const qreal w = old != older_.constEnd() ? *old : metrics_.horizontalAdvance(s);
    // A long run's distinct texts must not grow the thread's memory: once
    // the recent ones are many, those not asked for since the turn before
    // go. A text asked for again and again (a counterparty's name) stays,
    // however many others (a document's number) come once between.
    if (recent_.size() >= kKept) {
      older_ = std::move(recent_);
      recent_ = {};
    }
    recent_.insert(s, w);
    return w;
  }

  Mil width(std::string_view utf8) {
    if (isFigures(utf8) && figuresAdd()) return ceilMil(figures(utf8));
    const size_t blank = utf8.rfind(' ');
    if (blank != std::string_view::npos && blank > 0 && isFigures(utf8.substr(blank + 1)) && figuresAdd())
      return ceilMil(headed(utf8, blank + 1));
    return ceilMil(advance(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
  }

 private:
  static bool isFigures(std::string_view s) {
    for (char c : s)
      if (uint8_t(c) >= 128 || kFigurePlace[uint8_t(c)] < 0) return false;
    return !s.empty();
  }
  // `before`: the figure the text follows, -1 none.
  qreal figures(std::string_view s, int before = -1) const {
    qreal w = 0;
    for (char c : s) {
      const int at = kFigurePlace[uint8_t(c)];
      w += figure_[size_t(at)];
      if (before >= 0) w += pair_[size_t(before) * kFigureCount + size_t(at)];
      before = at;
    }
    return w;
  }
  // A head and the figures from `tail` on.
  qreal headed(std::string_view text, size_t tail) {
    const std::string_view head = text.substr(0, tail);
    auto it = heads_.find(head);
    if (it == heads_.end()) {
      // The first text a head begins is shaped whole, and says whether
      // the head's width and the figures add up to it.
      const qreal whole = advance(QString::fromUtf8(text.data(), qsizetype(text.size())));
      const qreal w = advance(QString::fromUtf8(head.data(), qsizetype(head.size())));
      if (heads_.size() < kHeads) heads_.emplace(std::string(head), Head{w, w + tailOf(text, tail) == whole});
      return whole;
    }
    if (!it->second.adds) return advance(QString::fromUtf8(text.data(), qsizetype(text.size())));
    return it->second.width + tailOf(text, tail);
  }
  qreal tailOf(std::string_view text, size_t tail) const {
    return figures(text.substr(tail), kFigurePlace[uint8_t(text[tail - 1])]);
  }

  // Whether the figures add up, learnt on first asking.
  bool figuresAdd() {
    if (learnt_) return add_;
    learnt_ = true;
    for (size_t i = 0; i < kFigureCount; ++i) figure_[i] = metrics_.horizontalAdvance(QChar(kFigures[i]));
    for (size_t i = 0; i < kFigureCount; ++i)
      for (size_t j = 0; j < kFigureCount; ++j) {
        const char pair[] = {kFigures[i], kFigures[j]};
        pair_[i * kFigureCount + j] =
            metrics_.horizontalAdvance(QString::fromLatin1(pair, 2)) - figure_[i] - figure_[j];
      }
    add_ = true;
    for (std::string_view probe : {"1234567890", "-1 234 567.89", "31.12.2006", "(0.10) 11:11 1/2 100%"})
      if (figures(probe) !=
          metrics_.horizontalAdvance(QString::fromLatin1(probe.data(), qsizetype(probe.size()))))
        add_ = false;
    return add_;
  }

  static constexpr qsizetype kKept = 8192;
  static constexpr size_t kHeads = 256;
  struct Head {
    qreal width;
    bool adds;  // with figures after it, as Qt shapes them
  };
  struct Hash : std::hash<std::string_view> {
    using is_transparent = void;
  };
  std::unordered_map<std::string, Head, Hash, std::equal_to<>> heads_;
  QFontMetricsF metrics_;
  FontMetrics mils_;
  QHash<QString, qreal> recent_, older_;
  bool learnt_ = false, add_ = false;
  std::array<qreal, kFigureCount> figure_{};
  std::array<qreal, kFigureCount * kFigureCount> pair_{};
};

// This thread's measures, one a font (its colour aside): a report uses a
// few, asked for text by text.
Measure& measureFor(const Font& f) {
  struct Kept {
    Font font;
    std::unique_ptr<Measure> measure;
  };
  thread_local std::vector<Kept> kept;
  for (Kept& k : kept)
    if (k.font.size == f.size && k.font.bold == f.bold && k.font.italic == f.italic &&
        k.font.underline == f.underline && k.font.name == f.name)
      return *k.measure;
  if (!QGuiApplication::instance())
    throw std::logic_error("report text is measured only once a QGuiApplication exists");
  kept.push_back({f, std::make_unique<Measure>(qtFont(f))});
  return *kept.back().measure;
}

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

FontMetrics fontMetrics(const Font& f) { return measureFor(f).mils(); }

Mil textWidth(const Font& f, std::string_view utf8) { return measureFor(f).width(utf8); }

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
