#include "platform/report/text_export.h"

#include <QColor>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/runtime/qt_values.h"

namespace report {
namespace {

constexpr double kColumn = 1000.0 / 12;  // mils per character
constexpr double kLine = 1000.0 / 6;     // mils per line, for blank lines in gaps

std::u32string u32(const std::string& utf8) {
  return QString::fromStdString(utf8).toStdU32String();
}

std::string utf8(const std::u32string& s) {
  return QString::fromStdU32String(s).toStdString();
}

int column(Mil x) { return std::max(0, int(std::lround(x / kColumn))); }

// The rows of a page: texts and rules each get rows of their own, in the
// order of their height on the page; rows further apart than a text line
// keep blank lines between them.
class Rows {
 public:
  void add(Mil y, bool rule) { keys_.push_back({y, rule}); }

  void build() {
    std::sort(keys_.begin(), keys_.end());
    int row = -1;
    Key last{};
    for (const Key& k : keys_) {
      bool same = row >= 0 && k.rule == last.rule && k.y - last.y < (k.rule ? 40 : 80);
      if (!same) {
        row = row < 0 ? int(k.y / kLine) : row + std::max(1, int(std::lround((k.y - last.y) / kLine)));
        last = k;
      }
      rows_[{k.y, k.rule}] = row;
    }
    count_ = row + 1;
  }

  int of(Mil y, bool rule) const {
    auto it = rows_.find({y, rule});
    if (it != rows_.end()) return it->second;
    // A point that is no key (the end of a vertical rule): the nearest row.
    int best = 0;
    Mil dist = -1;
    for (const auto& [key, row] : rows_) {
      Mil d = std::abs(key.first - y);
      if (dist < 0 || d < dist) dist = d, best = row;
    }
    return best;
  }

  int count() const { return count_; }

 private:
  struct Key {
    Mil y = 0;
    bool rule = false;
    bool operator<(const Key& o) const { return y != o.y ? y < o.y : rule > o.rule; }
  };
  std::vector<Key> keys_;
  std::map<std::pair<Mil, bool>, int> rows_;
  int count_ = 0;
};

class Grid {
 public:
  explicit Grid(int rows) : lines_(size_t(std::max(rows, 0))) {}

  void put(int row, int col, char32_t c) {
    if (row < 0 || col < 0 || size_t(row) >= lines_.size()) return;
    auto& line = lines_[size_t(row)];
    if (line.size() <= size_t(col)) line.resize(size_t(col) + 1, U' ');
    line[size_t(col)] = c;
  }
  void put(int row, int col, const std::u32string& s) {
    for (size_t i = 0; i < s.size(); ++i) put(row, col + int(i), s[i]);
  }
  char32_t first(const std::string& utf8) const {
    std::u32string s = u32(utf8);
    return s.empty() ? U' ' : s[0];
  }

  // Texts of one row placed left to right: a text that would run into the
  // one before it moves right, so no text is overwritten.
  void text(int row, int col, const std::u32string& s) {
    int& end = ends_[row];
    if (col < end) col = end;
    put(row, col, s);
    end = col + int(s.size()) + 1;
  }

  std::vector<std::u32string>& lines() { return lines_; }

 private:
  std::vector<std::u32string> lines_;
  std::map<int, int> ends_;
};

int shade(uint32_t bgr) {
  int gray = qGray(colorOf(bgr).rgb());
  return std::clamp(4 - gray * 5 / 256, 0, 4);  // white 0 … black 4
}

}  // namespace

std::string pageAsText(const Page& page, const TextSettings& s) {
  Rows rows;
  for (const Item& it : page.items) {
    switch (it.kind) {
      case ItemKind::Text:
      case ItemKind::Check:
        rows.add(it.box.y, false);
        break;
      case ItemKind::Line:
        if (it.box.height == 0) rows.add(it.box.y, true);
        break;
      case ItemKind::Box:
        rows.add(it.box.y, true);
        rows.add(it.box.bottom(), true);
        break;
      default:
        break;
    }
  }
  rows.build();
  Grid grid(rows.count());
  const char32_t top = grid.first(s.topLine), bottom = grid.first(s.bottomLine);
  const char32_t left = grid.first(s.leftLine), right = grid.first(s.rightLine);

  // Fills first, rules over them, texts over everything.
  for (const Item& it : page.items) {
    if (it.kind != ItemKind::Box || it.fill == kNoColor) continue;
    char32_t f = grid.first(s.fill[shade(it.fill)]);
    int r0 = rows.of(it.box.y, true), r1 = rows.of(it.box.bottom(), true);
    for (int r = r0 + 1; r < r1; ++r)
      for (int c = column(it.box.x) + 1; c < column(it.box.right()); ++c) grid.put(r, c, f);
  }
  for (const Item& it : page.items) {
    if (it.kind == ItemKind::Line) {
      if (it.box.height == 0) {
        int r = rows.of(it.box.y, true);
        for (int c = column(it.box.x); c <= column(it.box.right()); ++c) grid.put(r, c, top);
      } else if (it.box.width == 0) {
        int r0 = rows.of(it.box.y, true), r1 = rows.of(it.box.bottom(), true);
        for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r) grid.put(r, column(it.box.x), left);
      }
    } else if (it.kind == ItemKind::Box) {
      int r0 = rows.of(it.box.y, true), r1 = rows.of(it.box.bottom(), true);
      int c0 = column(it.box.x), c1 = column(it.box.right());
      for (int c = c0; c <= c1; ++c) {
        grid.put(r0, c, top);
        grid.put(r1, c, bottom);
      }
      for (int r = r0; r <= r1; ++r) {
        grid.put(r, c0, left);
        grid.put(r, c1, right);
      }
      grid.put(r0, c0, grid.first(s.leftTop));
      grid.put(r0, c1, grid.first(s.rightTop));
      grid.put(r1, c0, grid.first(s.leftBottom));
      grid.put(r1, c1, grid.first(s.rightBottom));
    }
  }
  std::vector<const Item*> texts;
  for (const Item& it : page.items)
    if (it.kind == ItemKind::Text || it.kind == ItemKind::Check) texts.push_back(&it);
  std::stable_sort(texts.begin(), texts.end(),
                   [](const Item* a, const Item* b) { return a->textX + (a->kind == ItemKind::Check ? a->box.x : 0) <
                                                             b->textX + (b->kind == ItemKind::Check ? b->box.x : 0); });
  for (const Item* it : texts) {
    int row = rows.of(it->box.y, false);
    if (it->kind == ItemKind::Check) {
      grid.text(row, column(it->box.x), u32(it->checked ? s.checkBox : s.uncheckedBox));
      continue;
    }
    std::u32string t = u32(it->text);
    // A text that ends at its box's right edge keeps that edge.
    bool rightAligned = it->textX + it->textWidth == it->box.right() && it->textX > it->box.x;
    int col = rightAligned ? column(it->textX + it->textWidth) - int(t.size()) : column(it->textX);
    grid.text(row, std::max(0, col), t);
  }

  std::vector<std::u32string>& lines = grid.lines();
  if (s.pageLength > 0) lines.resize(size_t(s.pageLength));
  std::string out;
  for (int i = 0; i < s.topMargin; ++i) out += "\n";
  const std::string margin(size_t(std::max(0, s.leftMargin)), ' ');
  for (auto& line : lines) {
    while (!line.empty() && line.back() == U' ') line.pop_back();
    out += line.empty() ? std::string() : margin + utf8(line);
    out += "\n";
  }
  for (int i = 0; i < s.bottomMargin; ++i) out += "\n";
  return out;
}

bool TextReportExporter::write(const PageList& pages, const std::string& path, std::string* error) {
  outputs_.clear();
  if (settings.pagesAsDifferentFiles) {
    std::string base = path, ext;
    size_t dot = path.rfind('.'), slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
      base = path.substr(0, dot);
      ext = path.substr(dot);
    }
    for (size_t i = 0; i < pages.size(); ++i) {
      std::string name = base + "_" + std::to_string(i + 1) + ext;
      if (!writeFileAtomically(name, pageAsText(pages[i].load(), settings), error)) return false;
      outputs_.push_back(name);
      pageDone(i + 1, pages.size());
    }
    return true;
  }
  std::string all;
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) all += "\f";
    all += pageAsText(pages[i].load(), settings);
    pageDone(i + 1, pages.size());
  }
  if (!writeFileAtomically(path, all, error)) return false;
  outputs_.push_back(path);
  return true;
}

}  // namespace report
