#include "platform/report/text_export.h"

#include <QColor>
#include <QString>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/report/layout.h"
#include "platform/runtime/qt_values.h"

namespace report {
namespace {

constexpr double kColumn = 1000.0 / 12;  // mils per character
constexpr double kLine = 1000.0 / 6;     // mils per line, for blank lines in gaps

std::u32string u32(const std::string& utf8) { return QString::fromStdString(utf8).toStdU32String(); }

std::string utf8(const std::u32string& s) { return QString::fromStdU32String(s).toStdString(); }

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
    if (row < 0 || col < 0) return;
    if (size_t(row) >= lines_.size()) lines_.resize(size_t(row) + 1);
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

  std::vector<std::u32string>& lines() { return lines_; }

 private:
  std::vector<std::u32string> lines_;
};

int shade(uint32_t bgr) {
  int gray = qGray(colorOf(bgr).rgb());
  return std::clamp(4 - gray * 5 / 256, 0, 4);  // white 0 … black 4
}

bool breaksAfter(char32_t c) { return c == U'-' || c == U'/' || c == U'\u2010' || c == U'\u2013'; }

// A cell's text in lines of `width` characters, broken as the page breaks
// its lines: at blanks, a word too long for a line after a hyphen or a
// slash, and only a word without one between its characters.
std::vector<std::u32string> wrapChars(const std::u32string& text, int width) {
  std::vector<std::u32string> out;
  size_t pos = 0;
  const size_t n = text.size(), w = size_t(std::max(1, width));
  while (pos < n) {
    while (pos < n && text[pos] == U' ') ++pos;
    if (pos >= n) break;
    if (n - pos <= w) {
      out.push_back(text.substr(pos));
      break;
    }
    size_t cut = 0;
    for (size_t at = pos + w; at > pos && !cut; --at)
      if (text[at] == U' ') cut = at;
    if (!cut)
      for (size_t at = pos + w - 1; at > pos && !cut; --at)
        if (breaksAfter(text[at])) cut = at + 1;
    if (!cut) cut = pos + w;
    std::u32string line = text.substr(pos, cut - pos);
    while (!line.empty() && line.back() == U' ') line.pop_back();
    out.push_back(line);
    pos = cut;
  }
  if (out.empty()) out.emplace_back();
  return out;
}

// A text of the page in its place on the grid: the lines of one wrapping
// text read as one, laid out again in the characters of its box.
struct Cell {
  Rect box = {};
  std::u32string text = {};
  Align align = Align::Left;
  int row = 0;              // the grid row of its first line
  int left = 0, right = 0;  // the columns it may fill: [left, right)
  std::vector<std::u32string> lines = {};
};

struct Rule {
  int col0, col1, row0, row1;  // across: row0 == row1; down: col0 == col1
};

}  // namespace

std::string pageAsText(const Page& page, const TextSettings& s) {
  Rows rows;
  // The page's texts as cells: a wrapping text's lines one after another
  // make one cell, and a check box goes with its caption.
  std::vector<Cell> cells;
  std::map<int, std::pair<size_t, int>> open;  // control → its cell, the line last added
  const std::string checked = s.checkBox, unchecked = s.uncheckedBox;
  for (size_t i = 0; i < page.items.size(); ++i) {
    const Item& it = page.items[i];
    if (it.kind == ItemKind::Check) {
      Cell c{it.box, u32(it.checked ? checked : unchecked)};
      if (i + 1 < page.items.size() && page.items[i + 1].kind == ItemKind::Text &&
          page.items[i + 1].control == it.control) {
        const Item& caption = page.items[++i];
        c.text += U' ';
        c.text += u32(caption.text);
        c.box.width = std::max(c.box.width, caption.box.right() - c.box.x);
      }
      cells.push_back(std::move(c));
      open.erase(it.control);
      continue;
    }
    if (it.kind != ItemKind::Text) continue;
    auto at = open.find(it.control);
    if (it.line > 0 && at != open.end() && at->second.second == it.line - 1 &&
        cells[at->second.first].box.x == it.box.x && cells[at->second.first].box.width == it.box.width) {
      // A hyphen at a line's end joins the word it broke.
      Cell& c = cells[at->second.first];
      if (c.text.empty() || !breaksAfter(c.text.back())) c.text += U' ';
      c.text += u32(it.text);
      at->second.second = it.line;
      continue;
    }
    Cell c{it.box, u32(it.text)};
    const bool right = it.textX + it.textWidth == it.box.right() && it.textX > it.box.x;
    c.align = right ? Align::Right : it.textX > it.box.x ? Align::Center : Align::Left;
    open[it.control] = {cells.size(), it.line};
    cells.push_back(std::move(c));
  }
  for (const Cell& c : cells) rows.add(c.box.y, false);
  for (const Item& it : page.items) {
    if (it.kind == ItemKind::Line && it.box.height == 0) rows.add(it.box.y, true);
    if (it.kind == ItemKind::Box) {
      rows.add(it.box.y, true);
      rows.add(it.box.bottom(), true);
    }
  }
  rows.build();

  // The rules on the grid's rows as the page gives them.
  std::vector<Rule> across, down;
  for (const Item& it : page.items) {
    if (it.kind == ItemKind::Line) {
      if (it.box.height == 0) {
        const int r = rows.of(it.box.y, true);
        across.push_back(
            {column(std::min(it.box.x, it.box.right())), column(std::max(it.box.x, it.box.right())), r, r});
      } else if (it.box.width == 0) {
        const int r0 = rows.of(it.box.y, true), r1 = rows.of(it.box.bottom(), true);
        down.push_back({column(it.box.x), column(it.box.x), std::min(r0, r1), std::max(r0, r1)});
      }
    } else if (it.kind == ItemKind::Box) {
      const int r0 = rows.of(it.box.y, true), r1 = rows.of(it.box.bottom(), true);
      const int c0 = column(it.box.x), c1 = column(it.box.right());
      across.push_back({c0, c1, r0, r0});
      across.push_back({c0, c1, r1, r1});
      down.push_back({c0, c0, r0, r1});
      down.push_back({c1, c1, r0, r1});
    }
  }
  auto ruleDown = [&](int col, int row) {
    for (const Rule& r : down)
      if (r.col0 == col && r.row0 <= row && row <= r.row1) return true;
    return false;
  };

  // Each cell between the rules that bound it, in lines of its width.
  for (Cell& c : cells) {
    c.row = rows.of(c.box.y, false);
    int left = column(c.box.x), right = std::max(left + 1, column(c.box.right()));
    bool ruleLeft = false, ruleRight = false;
    for (int col : {left, left - 1})
      if (!ruleLeft && ruleDown(col, c.row)) ruleLeft = true, left = col + 1;
    for (int col : {right, right + 1})
      if (!ruleRight && ruleDown(col, c.row)) ruleRight = true, right = col;
    right = std::max(right, left + 1);
    // A blank beside a rule when the text leaves room for it.
    const int bare = right - left, padded = bare - int(ruleLeft) - int(ruleRight);
    const bool pad = padded >= 1 && int(c.text.size()) <= padded;
    c.left = left + (pad && ruleLeft);
    c.right = right - (pad && ruleRight);
    c.lines = wrapChars(c.text, c.right - c.left);
  }

  // Rows put in where a cell needs more lines than its place holds before
  // the next thing under it (a rule across it, another text in its columns).
  std::map<int, int> extra;  // before this row, so many rows
  for (const Cell& c : cells) {
    const int need = int(c.lines.size());
    if (need <= 1) continue;
    int limit = -1;
    auto under = [&](int row) {
      if (row > c.row && (limit < 0 || row < limit)) limit = row;
    };
    for (const Rule& r : across)
      if (r.col1 >= c.left && r.col0 < c.right) under(r.row0);
    for (const Cell& o : cells)
      if (&o != &c && o.left < c.right && c.left < o.right) under(o.row);
    if (limit < 0) continue;
    const int lacking = need - (limit - c.row);
    if (lacking > 0) extra[limit] = std::max(extra[limit], lacking);
  }
  auto place = [&](int row) {
    int shift = 0;
    for (const auto& [at, n] : extra) {
      if (at > row) break;
      shift += n;
    }
    return row + shift;
  };

  Grid grid(place(rows.count()));
  const char32_t top = grid.first(s.topLine), bottom = grid.first(s.bottomLine);
  const char32_t left = grid.first(s.leftLine), right = grid.first(s.rightLine);

  // Fills first, rules over them, texts over everything.
  for (const Item& it : page.items) {
    if (it.kind != ItemKind::Box || it.fill == kNoColor) continue;
    char32_t f = grid.first(s.fill[shade(it.fill)]);
    int r0 = place(rows.of(it.box.y, true)), r1 = place(rows.of(it.box.bottom(), true));
    for (int r = r0 + 1; r < r1; ++r)
      for (int c = column(it.box.x) + 1; c < column(it.box.right()); ++c) grid.put(r, c, f);
  }
  for (const Item& it : page.items) {
    if (it.kind == ItemKind::Line) {
      if (it.box.height == 0) {
        int r = place(rows.of(it.box.y, true));
        for (int c = column(std::min(it.box.x, it.box.right()));
             c <= column(std::max(it.box.x, it.box.right())); ++c)
          grid.put(r, c, top);
      } else if (it.box.width == 0) {
        int r0 = place(rows.of(it.box.y, true)), r1 = place(rows.of(it.box.bottom(), true));
        for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r) grid.put(r, column(it.box.x), left);
      }
    } else if (it.kind == ItemKind::Box) {
      int r0 = place(rows.of(it.box.y, true)), r1 = place(rows.of(it.box.bottom(), true));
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
  for (const Cell& c : cells) {
    const int first = place(c.row), width = c.right - c.left;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const std::u32string& line = c.lines[i];
      const int room = width - int(line.size());
      const int col = c.align == Align::Right    ? c.left + room
                      : c.align == Align::Center ? c.left + room / 2
                                                 : c.left;
      grid.put(first + int(i), std::max(0, col), line);
    }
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
