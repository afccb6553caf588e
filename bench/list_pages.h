#pragma once
// What the benchmarks of the program's lists time alike, and their
// reference: a list window opened to its first page; a page down from the
// first page, a page up from the last, End from the first page, each timed
// from the key until the new page is on screen. The reference is what a
// good SQL programmer writes for the same screen of rows: one statement a
// page, a key-set page (WHERE (key) > (?) ORDER BY key LIMIT n) with the
// joins the list shows and only the columns it shows or works a row out
// of, prepared once on a connection kept open with the program's pragmas
// and page cache (RawConnection), every column decoded. Each side's rows are
// checked against the other's once, outside the timing. A reference plan
// that scans or sorts is printed (every plan with BENCH_PLANS=1).
//
//   const ListWindow goods{.start = [] { Browse_Tovar(); }, .title = "Товары и услуги", .shown = {0}};
//   RawList raw({.columns = "NAME,…", .from = "Tovar", .where = "NAME<>''", .keys = {"NAME", "_id"},
//                .shown = {0}});
//   … ScrollList(state, driver, goods, scroll::PageDown, raw) …

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "platform/runtime/codepage.h"
#include "platform/ui/driver.h"
#include "platform/ui/events.h"

inline constexpr int kListPage = 16;  // the headless list's page

// Which page of the list.
enum class ListPage { First, Second, Last, BeforeLast };

// The texts of the columns `shown` of each row, joined: what tells the rows
// of either side apart.
using PageTexts = std::vector<std::string>;

inline void SamePage(const PageTexts& program, const PageTexts& reference, const char* what) {
  if (program == reference) return;
  std::fprintf(stderr, "%s: the list shows other rows than the reference reads\n", what);
  for (size_t i = 0; i < std::max(program.size(), reference.size()); ++i)
    std::fprintf(stderr, "  %-60s | %s\n", i < program.size() ? program[i].c_str() : "-",
                 i < reference.size() ? reference[i].c_str() : "-");
  std::abort();
}

// ---- the program's list ---------------------------------------------------------

struct ListWindow {
  std::function<void()> start;  // the procedure, on a thread of its own
  std::string title;
  std::string control = "?BROWSE:1";
  std::vector<int> shown;  // columns whose texts tell rows apart
};

inline PageTexts ShownTexts(ui::Driver& d, int win, const ListWindow& l) {
  PageTexts texts;
  d.look(win, l.control, [&](const ui::ControlSpec& c) {
    for (const auto& row : c.page.rows) {
      std::string t;
      for (int column : l.shown) t += std::string(stripBlanks(row.cells[size_t(column)].text)) + "|";
      texts.push_back(t);
    }
    return true;
  });
  return texts;
}

// What stands on the first and last rows of the page, as the screen holds it.
inline std::string PageEnds(ui::Driver& d, int win, const ListWindow& l) {
  std::string ends;
  d.look(win, l.control, [&](const ui::ControlSpec& c) {
    if (c.page.rows.size() < size_t(kListPage)) return true;
    for (const auto* row : {&c.page.rows.front(), &c.page.rows.back()})
      for (const auto& cell : row->cells) ends += cell.text + "|";
    return true;
  });
  return ends;
}

inline int OpenListWindow(ui::Driver& d, const ListWindow& l) {
  startThread([start = l.start] { start(); });
  const int win = d.waitWindow(l.title);
  d.waitUntil([&] { return !PageEnds(d, win, l).empty(); });
  return win;
}

// Asks the list for `request` and waits until its page is another.
inline void ScrollAndWait(ui::Driver& d, int win, const ListWindow& l, int request) {
  const std::string before = PageEnds(d, win, l);
  d.scroll(win, l.control, request);
  // A page that never came would leave the old one to be checked and timed.
  if (!d.waitUntil([&] {
        const std::string now = PageEnds(d, win, l);
        return !now.empty() && now != before;
      })) {
    std::fprintf(stderr, "%s: the list's page did not change\n", l.title.c_str());
    std::abort();
  }
}

// On a server, the round trips the program made in the timed part of each
// iteration, on average: what a page costs across a network.
struct RoundTrips {
  uint64_t made = 0;
  uint64_t since = 0;
  void start() { since = PgConnection::processRoundTrips(); }
  void stop() { made += PgConnection::processRoundTrips() - since; }
  void report(benchmark::State& state) const {
    if (BenchServer() && state.iterations() > 0)
      state.counters["trips"] = double(made) / double(state.iterations());
  }
};

inline void TimeListOpen(benchmark::State& state, ui::Driver& d, const ListWindow& l) {
  RoundTrips trips;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    trips.start();
    const int win = OpenListWindow(d, l);
    trips.stop();
    state.SetIterationTime(secondsSince(start));
    CloseAndWait(d, win);
  }
  trips.report(state);
}

// `request` timed from the page it starts on: page down and End from the
// first page, page up from the last; the list is put back there untimed.
// The pages reached are checked against the reference's.
template <class Reference>
void TimeListScroll(benchmark::State& state, ui::Driver& d, const ListWindow& l, int request,
                    Reference& reference) {
  const int win = OpenListWindow(d, l);
  const int from = request == ui::scroll::PageUp ? ui::scroll::Bottom : ui::scroll::Top;
  if (from == ui::scroll::Bottom) ScrollAndWait(d, win, l, from);
  const ListPage starts = from == ui::scroll::Top ? ListPage::First : ListPage::Last;
  const ListPage reaches = request == ui::scroll::PageDown ? ListPage::Second
                           : request == ui::scroll::PageUp ? ListPage::BeforeLast
                                                           : ListPage::Last;
  SamePage(ShownTexts(d, win, l), reference.texts(starts), l.title.c_str());
  RoundTrips trips;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    trips.start();
    ScrollAndWait(d, win, l, request);
    trips.stop();
    state.SetIterationTime(secondsSince(start));
    state.PauseTiming();
    ScrollAndWait(d, win, l, from);
    state.ResumeTiming();
  }
  trips.report(state);
  ScrollAndWait(d, win, l, request);
  SamePage(ShownTexts(d, win, l), reference.texts(reaches), l.title.c_str());
  CloseAndWait(d, win);
}

// ---- the reference --------------------------------------------------------------

// A key's condition (TableSql::keyCondition) on the columns of `alias`.
inline std::string Qualified(const std::string& condition, const std::string& alias) {
  std::string out;
  for (size_t i = 0; i < condition.size(); ++i) {
    if (condition[i] == '"') {
      const size_t end = condition.find('"', i + 1);
      out += alias + "." + condition.substr(i, end - i + 1);
      i = end;
    } else {
      out += condition[i];
    }
  }
  return out;
}

struct RawListQuery {
  std::string columns;              // what the list shows of a row, and works its texts out of
  std::string from;                 // the table, with the joins of the list's partners
  std::string where;                // the range and the partial index's condition
  std::vector<std::string> keys;    // the order, ascending, its last one unique (_id)
  std::vector<int> shown;           // result columns whose texts tell rows apart
  std::vector<int64_t> bound = {};  // ?1, ?2 … of `where`, as integers
};

// What a list's reference reads: a page, and its rows as the list shows them.
class ListReference {
 public:
  virtual ~ListReference() = default;
  // One page, each row's columns decoded: the rows read.
  virtual int page(ListPage p) = 0;
  // The page's rows as the list shows them, top to bottom.
  PageTexts texts(ListPage p) {
    texting_ = true;
    texts_.clear();
    page(p);
    texting_ = false;
    if (p == ListPage::Last || p == ListPage::BeforeLast) std::reverse(texts_.begin(), texts_.end());
    return texts_;
  }

 protected:
  // The page's statements: the first, the one after a row (its keys bound
  // after the range's values), the last, the one before a row.
  struct PageStatements {
    std::string first, after, last, before;
  };
  static PageStatements pageStatements(const RawListQuery& q) {
    std::string keys, desc, params;
    for (size_t i = 0; i < q.keys.size(); ++i) {
      keys += (i ? "," : "") + q.keys[i];
      desc += (i ? "," : "") + q.keys[i] + " DESC";
      params += std::string(i ? "," : "") + "?" + std::to_string(q.bound.size() + i + 1);
    }
    const std::string select = "SELECT " + q.columns + "," + keys + " FROM " + q.from + " WHERE " + q.where;
    const std::string tuple = " AND (" + keys + ")";
    const std::string limit = " LIMIT " + std::to_string(kListPage);
    return {
        select + " ORDER BY " + keys + limit, select + tuple + ">(" + params + ") ORDER BY " + keys + limit,
        select + " ORDER BY " + desc + limit, select + tuple + "<(" + params + ") ORDER BY " + desc + limit};
  }

  bool texting_ = false;  // the rows read are noted as shown
  PageTexts texts_;
};

class RawList final : public ListReference {
 public:
  explicit RawList(RawListQuery q) : q_(std::move(q)) {
    db_.open();
    const PageStatements sql = pageStatements(q_);
    first_ = db_.prepare(sql.first);
    after_ = db_.prepare(sql.after);
    last_ = db_.prepare(sql.last);
    before_ = db_.prepare(sql.before);
    for (sqlite3_stmt* st : {first_, after_, last_, before_})
      for (size_t i = 0; i < q_.bound.size(); ++i) sqlite3_bind_int64(st, int(i) + 1, q_.bound[i]);
    columns_ = sqlite3_column_count(first_) - int(q_.keys.size());
    // A reference that scans or sorts would flatter the program: said.
    for (const std::string& plan : {sql.after, sql.before}) {
      sqlite3_stmt* explain = db_.prepare("EXPLAIN QUERY PLAN " + plan);
      while (sqlite3_step(explain) == SQLITE_ROW) {
        const std::string step = reinterpret_cast<const char*>(sqlite3_column_text(explain, 3));
        if (std::getenv("BENCH_PLANS") || step.find("SCAN") != std::string::npos ||
            step.find("TEMP B-TREE") != std::string::npos)
          std::fprintf(stderr, "the reference's plan: %s\n  %s\n", step.c_str(), plan.c_str());
      }
      sqlite3_finalize(explain);
    }
    // Where each page starts from: the first page's last row, the last
    // page's first row.
    read(first_);
    afterFirst_ = keys_;
    read(last_);
    beforeLast_ = keys_;
  }
  ~RawList() {
    for (sqlite3_stmt* st : {first_, after_, last_, before_}) sqlite3_finalize(st);
    db_.close();
  }
  RawList(const RawList&) = delete;
  RawList& operator=(const RawList&) = delete;

  int page(ListPage p) override {
    switch (p) {
      case ListPage::First: return read(first_);
      case ListPage::Last: return read(last_);
      case ListPage::Second: return readFrom(after_, afterFirst_);
      case ListPage::BeforeLast: return readFrom(before_, beforeLast_);
    }
    return 0;
  }

 private:
  // A key's value as the row held it: a number or a text.
  struct Key {
    bool text = false;
    int64_t number = 0;
    std::string bytes;
  };
  int readFrom(sqlite3_stmt* st, const std::vector<Key>& from) {
    for (size_t i = 0; i < from.size(); ++i) {
      const int at = int(q_.bound.size() + i) + 1;
      if (from[i].text)
        sqlite3_bind_text(st, at, from[i].bytes.data(), int(from[i].bytes.size()), SQLITE_STATIC);
      else sqlite3_bind_int64(st, at, from[i].number);
    }
    return read(st);
  }
  int read(sqlite3_stmt* st) {
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < columns_; ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_INTEGER: numbers_[size_t(c) % 64] = sqlite3_column_int64(st, c); break;
          case SQLITE_FLOAT: reals_[size_t(c) % 64] = sqlite3_column_double(st, c); break;
          case SQLITE_TEXT:
            strings_[size_t(c) % 64].assign(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                            size_t(sqlite3_column_bytes(st, c)));
            break;
          default: break;
        }
      }
      benchmark::DoNotOptimize(numbers_);
      if (texting_) {
        std::string t;
        for (int c : q_.shown) {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
          t += std::string(stripBlanks(fromCp1251(text ? text : ""))) + "|";
        }
        texts_.push_back(t);
      }
      // The last row's keys, where the next page reads on from.
      keys_.resize(q_.keys.size());
      for (size_t k = 0; k < keys_.size(); ++k) {
        const int c = columns_ + int(k);
        keys_[k].text = sqlite3_column_type(st, c) == SQLITE_TEXT;
        if (keys_[k].text)
          keys_[k].bytes.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                size_t(sqlite3_column_bytes(st, c)));
        else keys_[k].number = sqlite3_column_int64(st, c);
      }
    }
    sqlite3_reset(st);
    return rows;
  }

  RawListQuery q_;
  RawConnection db_;
  sqlite3_stmt *first_ = nullptr, *after_ = nullptr, *last_ = nullptr, *before_ = nullptr;
  int columns_ = 0;
  std::vector<Key> keys_, afterFirst_, beforeLast_;
  int64_t numbers_[64] = {};
  double reals_[64] = {};
  std::string strings_[64];
};

// The reference's page timed as the list's is.
inline void TimeRawPage(benchmark::State& state, ListReference& raw, ListPage p) {
  for (auto _ : state)
    if (raw.page(p) != kListPage) std::abort();
}
