// A year's register from "Создать" to its pages, over a busy shop's year
// (bench/busy_shop.h) of 100,000 and 300,000 stock documents: the cash
// book and the payment state started as their menu starts them, on the
// headless window system, their period typed into the parameter dialog:
// from the press of "Создать" to the preview on the screen with its first
// page, and to the last page laid out (behind the preview), against
// - sql: the register's rows alone, by the statement a good SQL programmer
//   would write (bench/register_statements.h), and
// - painter: those rows painted as a good engineer would paint them by
//   hand: the same cells and rules, in the same fonts, recorded with
//   QPainter into one QPicture a page (each text drawn in its box with its
//   alignment, a wrapping text measured for its height and drawn word-
//   wrapped), the pages kept as the preview would keep them.
// Each side runs in processes of its own taking turns (bench/side_processes.h);
// a side's figure is the least processor time of its runs (load only adds
// to it), with the medians of the wall clock to the first page and to the
// last beside it, and the peak memory: the program's pages are spooled as
// they are finished, so its peak must not grow with the year. --count adds
// callgrind's instructions of a timed run of each side.
//
//   bench_register_pages [--sizes=100000,300000] [--runs=3] [--rounds=3]
//                        [--count] [--worlds=DIR] [--here] [filter]
//
// Goal: the first page on the screen within a second, the program's last
// page within twice the painter's.
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPicture>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_world.h"
#include "bench/busy_shop.h"
#include "bench/elapsed.h"
#include "bench/layout_application.h"
#include "bench/register_statements.h"
#include "bench/side_processes.h"
#include "core/tables.h"
#include "platform/ui/backend.h"
#include "platform/ui/driver.h"
#include "printing/preview/report_run_window.h"
#include "reports/cash_book.h"
#include "reports/payment_state.h"
#include "reports/report_lines.h"

namespace fs = std::filesystem;
using namespace sides;

namespace {

// What a run gives besides its times: when its first page and its last
// were there, its pages and rows.
struct Pages {
  double first[kMostRuns] = {}, last[kMostRuns] = {};
  int timed = 0;
  int pages = 0;
  long rows = 0;
};
using PageFigures = Figures<Pages>;

// The first and the last page's times of each timed run (the warm-up's
// left out).
struct Moments {
  PageFigures& f;
  int calls = 0;
  void add(double first, double last) {
    if (calls++ == 0 || f.timed >= kMostRuns) return;
    f.first[f.timed] = first;
    f.last[f.timed++] = last;
  }
};

const char* const kReportFont = "Times New Roman";  // what the parameter dialog offers first

// ---- the program ---------------------------------------------------------------

// The register's procedure started as its menu starts it, the year typed
// into its parameter dialog, "Создать" pressed: when its preview shows and
// when its last page is laid out (the pages handed on), from the press.
void RunProgram(Procedure procedure, const char* title, ui::Driver& driver, Pages& out, Moments& moments) {
  std::mutex lock;
  std::optional<std::chrono::steady_clock::time_point> laidOut;
  report::WatchFinishedPages([&](const std::string&, const report::PageList& pages) {
    std::lock_guard hold(lock);
    laidOut = std::chrono::steady_clock::now();
    out.pages = int(pages.size());
  });
  const int thread = startThread(std::move(procedure));
  const int ask = driver.waitWindow("Создать отчет ?");
  driver.set(ask, "?START", DateText(BusyShop::firstDay()));
  driver.set(ask, "?END", DateText(BusyShop::lastDay()));
  driver.set(ask, "?START", DateText(BusyShop::firstDay()));
  driver.press(ask, "?OK");
  const int run = driver.waitWindow("Создание отчета ...");
  const auto start = std::chrono::steady_clock::now();
  driver.press(run, "?PAUSE");
  const int preview = driver.waitWindow(std::string("Предварительный просмотр -> (") + title + ")");
  const double first = secondsSince(start);
  driver.waitUntil([&] {
    std::lock_guard hold(lock);
    return laidOut.has_value();
  });
  moments.add(first, seconds(*laidOut - start));
  driver.closeBox(preview);
  while (threadAlive(thread)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  report::WatchFinishedPages(nullptr);
}

// ---- the bare painter ------------------------------------------------------------

// A font of the report in thousandths of an inch, as a painter in those
// units takes it.
QFont font(double points, bool bold = false) {
  QFont f(kReportFont);
  f.setPixelSize(int(std::lround(points * 1000 / 72)));
  f.setBold(bold);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QString amount(int64_t kopecks, bool blankWhenZero = true) {
  if (kopecks == 0 && blankWhenZero) return {};
  const bool minus = kopecks < 0;
  uint64_t v = uint64_t(minus ? -kopecks : kopecks);
  char buf[40];
  int at = sizeof buf;
  buf[--at] = char('0' + v % 10);
  v /= 10;
  buf[--at] = char('0' + v % 10);
  v /= 10;
  buf[--at] = '.';
  int digits = 0;
  do {
    if (digits && digits % 3 == 0) buf[--at] = ' ';
    buf[--at] = char('0' + v % 10);
    v /= 10;
    ++digits;
  } while (v);
  if (minus) buf[--at] = '-';
  return QString::fromLatin1(buf + at, sizeof buf - size_t(at));
}

QString number(int64_t n) { return n == 0 ? QString() : QString::number(n); }

QString day(int64_t dayNumber) {
  if (dayNumber == 0) return {};
  const Date d(static_cast<int32_t>(dayNumber));
  return QString::asprintf("%02d.%02d.%04d", d.day(), d.month(), d.year());
}

// Pages painted into QPictures, kept as the preview would keep them; the
// first page's time taken when it is done.
class PicturePages {
 public:
  PicturePages(QRectF body, std::chrono::steady_clock::time_point start) : body_(body), start_(start) {}

  QPainter& p() { return painter_; }
  double bottom() const { return body_.bottom(); }
  double left() const { return body_.left(); }
  double y = 0;

  void open() {
    pictures_.emplace_back();
    painter_.begin(&pictures_.back());
    y = body_.top();
  }
  void close() {
    painter_.end();
    if (pictures_.size() == 1) first_ = secondsSince(start_);
  }
  int count() const { return int(pictures_.size()); }
  double first() const { return first_; }

  // A text of one line in its box, aligned (AlignLeft, AlignRight,
  // AlignHCenter): placed by its measured width and drawn at its baseline,
  // which costs Qt no layout of its own.
  void text(const QFont& f, double x, double top, double w, double, int align, const QString& s) {
    if (s.isEmpty()) return;
    const QFontMetricsF m(f);
    double at = left() + x;
    if (align != Qt::AlignLeft) {
      const double advance = m.horizontalAdvance(s);
      at += align == Qt::AlignRight ? w - advance : (w - advance) / 2;
    }
    painter_.setFont(f);
    painter_.drawText(QPointF(at, y + top + m.ascent()), s);
  }
  // A wrapping text from its box's top: one that fits its line as above,
  // a longer one laid out by Qt; its height.
  double wrapped(const QFont& f, double x, double top, double w, int align, const QString& s) {
    if (s.isEmpty()) return 0;
    const QFontMetricsF m(f);
    if (!s.contains(QLatin1Char('\n')) && m.horizontalAdvance(s) <= w) {
      text(f, x, top, w, 0, align, s);
      return m.height();
    }
    const QRectF at(left() + x, y + top, w, 1e6);
    const double h = m.boundingRect(at, align | Qt::TextWordWrap, s).height();
    painter_.setFont(f);
    painter_.drawText(at, align | Qt::AlignTop | Qt::TextWordWrap, s);
    return h;
  }
  void line(double x1, double y1, double x2, double y2, const QColor& c = Qt::black) {
    painter_.setPen(QPen(c, 0));
    painter_.drawLine(QPointF(left() + x1, y + y1), QPointF(left() + x2, y + y2));
  }
  void box(double x, double top, double w, double h) {
    painter_.setPen(QPen(Qt::black, 0));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRectF(left() + x, y + top, w, h));
  }

 private:
  QRectF body_;
  std::chrono::steady_clock::time_point start_;
  double first_ = 0;
  std::vector<QPicture> pictures_;
  QPainter painter_;
};

// A wrapping text's height, without drawing it.
double wrappedHeight(const QFont& f, double w, const QString& s) {
  if (s.isEmpty()) return 0;
  const QFontMetricsF m(f);
  if (!s.contains(QLatin1Char('\n')) && m.horizontalAdvance(s) <= w) return m.height();
  return m.boundingRect(QRectF(0, 0, w, 1e6), Qt::TextWordWrap, s).height();
}

// The cash book on A4 with its margins: the heading with the balances on
// the first page, the table's head on every page, a row an order (its
// number and date, the person and counterparty, the account in type as
// small as 6 points that fits it, the receipt or expense, a grey rule
// over it), the totals and the signatures.
void PaintCashBook(RawConnection& db, Pages& out, Moments& moments) {
  const auto start = std::chrono::steady_clock::now();
  constexpr double width = 7218, x1 = 1100, x2 = 4000, x3 = 4900, x4 = 6050, top = 1150;
  const QFont normal = font(8), bold = font(8, true), title = font(11, true);
  const QFont small[] = {font(8), font(7), font(6)};
  Query opening(db, kCashBookOpening, Period{});
  opening.next();
  const int64_t before = int64_t(std::llround(sqlite3_column_double(opening.st, 0)));
  PicturePages pages({600, 400, width, 11693 - 400 - 500}, start);
  auto tableHead = [&](double at) {
    pages.box(0, at, width, 700);
    for (double x : {x1, x2, x3, x4}) pages.line(x, at, x, at + 700);
    pages.text(bold, 0, at + 250, x1, 190, Qt::AlignHCenter, QStringLiteral("№ и дата"));
    pages.wrapped(bold, x1 + 40, at + 150, x2 - x1 - 80, Qt::AlignHCenter,
                  QStringLiteral("От кого получено или кому выдано"));
    pages.text(bold, x2, at + 250, x3 - x2, 190, Qt::AlignHCenter, QStringLiteral("№ к/счета"));
    pages.text(bold, x3, at + 250, x4 - x3, 190, Qt::AlignHCenter, QStringLiteral("Приход (руб.)"));
    pages.text(bold, x4, at + 250, width - x4, 190, Qt::AlignHCenter, QStringLiteral("Расход (руб.)"));
  };
  auto newPage = [&](bool table) {
    pages.open();
    pages.text(normal, width - 1500, 0, 1500, 190, Qt::AlignRight, QStringLiteral("Лист ________"));
    pages.y += 250;
    if (table) {
      tableHead(0);
      pages.y += 700;
    }
  };
  newPage(false);
  const double headGrowth = 0;  // the enterprise's line is one line in the busy shop
  pages.text(title, 0, 0, width, 280, Qt::AlignHCenter,
             QStringLiteral("Кассовая книга за период с 1 января 2006 г. по 31 декабря 2006 г."));
  pages.text(bold, 0, 400, 1000, 190, Qt::AlignLeft, QStringLiteral("Предприятие:"));
  pages.wrapped(normal, 1050, 400, width - 1050, Qt::AlignLeft, QStringLiteral("ООО «Оживленная лавка»"));
  // The balance after the period, for the heading over the rows.
  Query after(db,
              "SELECT total(CASE ACTIONX WHEN 2 THEN SUMMA WHEN 1 THEN -SUMMA ELSE 0 END) FROM Kass "
              "WHERE SPISANO<>0 AND DATEX<=?2",
              Period{});
  after.next();
  const int64_t closing = int64_t(std::llround(sqlite3_column_double(after.st, 0)));
  Query q(db, CashBookRows(), Period{});
  int64_t receipts = 0, expenses = 0;
  pages.text(bold, 0, 650 + headGrowth, 3500, 190, Qt::AlignLeft,
             QStringLiteral("Входящий остаток на 01.01.2006 г. :"));
  pages.text(bold, 3600, 650 + headGrowth, 2500, 190, Qt::AlignRight, amount(before, false) + " руб.");
  pages.text(bold, 0, 850 + headGrowth, 3500, 190, Qt::AlignLeft,
             QStringLiteral("Исходящий остаток на 31.12.2006 г. :"));
  pages.text(bold, 3600, 850 + headGrowth, 2500, 190, Qt::AlignRight, amount(closing, false) + " руб.");
  tableHead(top + headGrowth);
  pages.y += 1850 + headGrowth;
  long rows = 0;
  while (q.next()) {
    ++rows;
    const int64_t action = q.i(2), sum = q.i(3);
    const QString party = QString::fromStdString(q.shown(4)), person = QString::fromStdString(q.shown(5));
    const QString account = QString::fromStdString(q.shown(6));
    const QString who = person.isEmpty() ? party : party.isEmpty() ? person : person + "\n" + party;
    // The account in the largest type that keeps it on one line, else
    // wrapped in the smallest.
    const QFont* accountFont = &small[2];
    for (const QFont& f : small)
      if (QFontMetricsF(f).horizontalAdvance(account) <= x3 - x2 - 80) {
        accountFont = &f;
        break;
      }
    const double h = std::max({420.0, 20 + wrappedHeight(normal, x2 - x1 - 80, who),
                               20 + wrappedHeight(*accountFont, x3 - x2 - 80, account)});
    if (pages.y + h > pages.bottom()) {
      pages.close();
      newPage(true);
    }
    pages.line(0, 0, width, 0, QColor(0xc0, 0xc0, 0xc0));
    pages.text(normal, 40, 20, x1 - 80, 190, Qt::AlignLeft,
               (action == 1 ? QStringLiteral("Расх.орд. ") : QStringLiteral("Прих.орд. ")) +
                   QString::number(q.i(1)));
    pages.text(normal, 40, 210, x1 - 80, 190, Qt::AlignLeft, day(q.i(0)));
    pages.wrapped(normal, x1 + 40, 20, x2 - x1 - 80, Qt::AlignLeft, who);
    pages.wrapped(*accountFont, x2 + 40, 20, x3 - x2 - 80, Qt::AlignLeft, account);
    pages.text(normal, x3 + 40, 20, x4 - x3 - 80, 190, Qt::AlignRight, action == 2 ? amount(sum) : QString());
    pages.text(normal, x4 + 40, 20, width - x4 - 80, 190, Qt::AlignRight,
               action == 1 ? amount(sum) : QString());
    (action == 2 ? receipts : expenses) += sum;
    pages.y += h;
  }
  if (pages.y + 300 > pages.bottom()) {
    pages.close();
    newPage(true);
  }
  pages.line(0, 0, width, 0);
  pages.text(bold, x1 + 40, 40, x3 - x1 - 80, 190, Qt::AlignLeft, QStringLiteral("Итого за период"));
  pages.text(bold, x3 + 40, 40, x4 - x3 - 80, 190, Qt::AlignRight, amount(receipts));
  pages.text(bold, x4 + 40, 40, width - x4 - 80, 190, Qt::AlignRight, amount(expenses));
  pages.line(0, 270, width, 270);
  pages.y += 300;
  if (pages.y + 2000 > pages.bottom()) {
    pages.close();
    newPage(false);
  }
  for (auto [at, text] : {std::pair{250, "Кассир ________________"},
                          {600, "Записи в кассовой книге проверил"},
                          {800, "и получил документы в количестве"},
                          {1050, "Приходных:"},
                          {1250, "Расходных:"},
                          {1600, "Главный бухгалтер __________________"}})
    pages.text(normal, 0, at, 4000, 190, Qt::AlignLeft, QString::fromUtf8(text));
  pages.close();
  moments.add(pages.first(), secondsSince(start));
  out.pages = pages.count();
  out.rows = rows;
}

// The columns of the payment state's ruled table.
constexpr double kColumns[] = {400, 600, 750, 600, 750, 600, 750, 1000, 950, 950, 1000, 600, 1000, 850};
double columnX(int c) {
  double x = 0;
  for (int i = 0; i < c; ++i) x += kColumns[i];
  return x;
}

// The payment state on A4 landscape: the heading, the table's head on
// every page, a counterparty's name over its documents, a row a document
// (its numbers and dates, its sum, what was paid by cash, by bank and in
// all, the share paid, the debt and the activity kind, a rule at every
// column's edge and under it), each counterparty's totals and the period's.
void PaintPaymentState(RawConnection& db, Pages& out, Moments& moments) {
  const auto start = std::chrono::steady_clock::now();
  constexpr double width = 10800, headTop = 750, headHeight = 400, line = 170, rowHeight = 220;
  const QFont head = font(6), cell = font(7), cellBold = font(7, true), bold = font(8, true),
              titleFont = font(12, true);
  PicturePages pages({450, 400, width, 8268 - 400 - 400}, start);
  auto headCell = [&](int a, int b, double y, double h, const char* text) {
    const double x = columnX(a), w = columnX(b + 1) - x;
    pages.box(x, y, w, h);
    pages.text(head, x + 10, y + 15, w - 20, 100, Qt::AlignHCenter, QString::fromUtf8(text));
  };
  auto tableHead = [&](double y) {
    const double half = headHeight / 2;
    headCell(0, 0, y, headHeight, "№ п/п");
    int c = 1;
    for (const char* what : {"Документ", "Накладная", "Счет - фактура"}) {
      headCell(c, c + 1, y, half, what);
      headCell(c, c, y + half, half, "№");
      headCell(c + 1, c + 1, y + half, half, "Дата");
      c += 2;
    }
    headCell(7, 7, y, headHeight, "Сумма");
    headCell(8, 11, y, half, "Оплата");
    c = 8;
    for (const char* what : {"Касса", "Банк", "Итого", "%"}) headCell(c, c, y + half, half, what), ++c;
    headCell(12, 12, y, headHeight, "Долг");
    headCell(13, 13, y, headHeight, "Вид деятельности");
  };
  auto fits = [&](double h) {
    if (pages.y + h <= pages.bottom()) return;
    pages.close();
    pages.open();
    tableHead(0);
    pages.y += headHeight;
  };
  struct Sums {
    int64_t total = 0, cash = 0, bank = 0, paid = 0, debt = 0;
    void add(const Sums& o) {
      total += o.total, cash += o.cash, bank += o.bank, paid += o.paid, debt += o.debt;
    }
  };
  auto share = [](int64_t paid, int64_t total) {
    return total == 0 ? QString() : amount((paid * 10000 + (paid >= 0 ? total / 2 : -total / 2)) / total);
  };
  auto totals = [&](const char* caption, const Sums& s) {
    fits(300);
    pages.box(0, 0, width, 230);
    pages.text(bold, 40, 30, columnX(7) - 80, 190, Qt::AlignLeft, QString::fromUtf8(caption));
    int c = 7;
    for (int64_t v : {s.total, s.cash, s.bank, s.paid})
      pages.text(cellBold, columnX(c) + 20, 30, kColumns[c] - 40, line, Qt::AlignRight, amount(v)), ++c;
    pages.text(cellBold, columnX(11) + 20, 30, kColumns[11] - 40, line, Qt::AlignRight,
               share(s.paid, s.total));
    pages.text(cellBold, columnX(12) + 20, 30, kColumns[12] - 40, line, Qt::AlignRight, amount(s.debt));
    pages.y += 300;
  };

  pages.open();
  pages.text(
      titleFont, 0, 0, width, 300, Qt::AlignHCenter,
      QStringLiteral("Расчеты по оплате расходных документов склада за период c 01.01.2006 по 31.12.2006"));
  pages.text(bold, 0, 420, 1500, 190, Qt::AlignLeft, QStringLiteral("Вид деятельности:"));
  pages.text(font(8), 1550, 420, 6000, 190, Qt::AlignLeft, QStringLiteral("Все"));
  tableHead(headTop);
  pages.y += headTop + headHeight;
  Query q(db, PaymentStateRows(",s.NOMER,s.DATEX,s.NOMER_N,s.DATE_N,s.NOMER_F,s.DATE_F,s.POTREB"), Period{});
  Sums group, period;
  int64_t party = -1;
  long rows = 0;
  while (q.next()) {
    if (q.i(12) != party) {
      if (party >= 0) totals("Итого по контрагенту", group);
      period.add(group);
      group = {};
      party = q.i(12);
      const QString name = QString::fromStdString(q.shown(1));
      const double h = std::max(250.0, 40 + wrappedHeight(bold, width - 40, name));
      fits(h);
      pages.wrapped(bold, 20, 40, width - 40, Qt::AlignLeft, name);
      pages.y += h;
    }
    ++rows;
    fits(rowHeight);
    const Sums s{.total = q.i(2),
                 .cash = q.i(4),
                 .bank = q.i(5),
                 .paid = q.i(4) + q.i(5),
                 .debt = q.i(2) - q.i(4) - q.i(5)};
    group.add(s);
    pages.text(cell, 20, 20, 360, line, Qt::AlignHCenter, QString::number(rows));
    const QString texts[] = {number(q.i(6)),
                             day(q.i(7)),
                             number(q.i(8)),
                             day(q.i(9)),
                             number(q.i(10)),
                             day(q.i(11)),
                             amount(s.total),
                             amount(s.cash),
                             amount(s.bank),
                             amount(s.paid),
                             share(s.paid, s.total),
                             amount(s.debt),
                             QString::fromStdString(q.shown(3))};
    for (int c = 1; c <= 13; ++c) {
      const int align = c == 13                      ? Qt::AlignLeft
                        : c == 2 || c == 4 || c == 6 ? Qt::AlignHCenter
                                                     : Qt::AlignRight;
      pages.text(cell, columnX(c) + 20, 20, kColumns[c] - 40, line, align, texts[c - 1]);
    }
    for (int c = 0; c <= 14; ++c) pages.line(columnX(c), 0, columnX(c), rowHeight);
    pages.line(0, rowHeight, width, rowHeight);
    pages.y += rowHeight;
  }
  if (party >= 0) totals("Итого по контрагенту", group);
  period.add(group);
  totals("ВСЕГО ЗА ПЕРИОД", period);
  pages.close();
  moments.add(pages.first(), secondsSince(start));
  out.pages = pages.count();
  out.rows = rows;
}

// ---- the registers' rows by SQL alone -------------------------------------------

void CashBookRowsAlone(RawConnection& db, Pages& out) {
  Query opening(db, kCashBookOpening, Period{});
  opening.next();
  Query q(db, CashBookRows(), Period{});
  out.rows = 0;
  while (q.next()) {
    benchmark::DoNotOptimize(q.shown(4));
    benchmark::DoNotOptimize(q.shown(5));
    benchmark::DoNotOptimize(q.shown(6));
    ++out.rows;
  }
}

void PaymentStateRowsAlone(RawConnection& db, Pages& out) {
  Query q(db, PaymentStateRows(",s.NOMER,s.DATEX,s.NOMER_N,s.DATE_N,s.NOMER_F,s.DATE_F,s.POTREB"), Period{});
  out.rows = 0;
  while (q.next()) {
    benchmark::DoNotOptimize(q.shown(1));
    benchmark::DoNotOptimize(q.shown(3));
    ++out.rows;
  }
}

struct Register {
  const char* name;
  Procedure program;
  const char* title;  // the preview's
  void (*painter)(RawConnection&, Pages&, Moments&);
  void (*sql)(RawConnection&, Pages&);
};

const Register kRegisters[] = {
    {"CashBook", Report_KBook, "Кассовая книга", PaintCashBook, CashBookRowsAlone},
    {"PaymentState", Report_SOplat, "Расчеты по оплате", PaintPaymentState, PaymentStateRowsAlone},
};

// ---- the processes -----------------------------------------------------------------

// The GUI application a side's process measures and paints text in.
std::unique_ptr<QGuiApplication> application() {
  static int argc = 1;
  static char name[] = "bench_register_pages";
  static char* argv[] = {name, nullptr};
  return LayoutApplication(argc, argv);
}

PageFigures runProgram(const fs::path& folder, const Register& r) {
  return inChild<PageFigures>([&] {
    const auto app = application();
    ui::HeadlessBackend backend;
    ui::setBackend(&backend);
    ui::Driver driver(backend, std::chrono::minutes(10));
    enterAsProgram(folder);
    PageFigures f;
    Moments moments{f};
    runsOf(
        f, [] {}, [&] { RunProgram(r.program, r.title, driver, f, moments); }, [] {});
    return f;
  });
}

// The painter or the SQL alone, on a connection of its own kept across runs.
PageFigures runReference(const fs::path& folder, const Register& r, bool paint) {
  return inChild<PageFigures>([&] {
    const auto app = application();
    fs::current_path(folder);
    InstallThreadDictionary();
    RawConnection db;
    db.open();
    PageFigures f;
    Moments moments{f};
    runsOf(
        f, [] {},
        [&] {
          db.exec("BEGIN");
          if (paint) {
            r.painter(db, f, moments);
          } else {
            const auto start = std::chrono::steady_clock::now();
            r.sql(db, f);
            moments.add(0, secondsSince(start));
          }
          db.exec("COMMIT");
        },
        [] {});
    db.close();
    return f;
  });
}

// A side's runs over every round.
struct Side {
  std::vector<double> seconds, cpu, first, last;
  double peakMb = 0;
  int pages = 0;
  long rows = 0;

  void add(const PageFigures& f) {
    seconds.insert(seconds.end(), f.seconds, f.seconds + f.runs);
    cpu.insert(cpu.end(), f.cpu, f.cpu + f.runs);
    first.insert(first.end(), f.first, f.first + f.timed);
    last.insert(last.end(), f.last, f.last + f.timed);
    peakMb = std::max(peakMb, f.peakMb);
    pages = f.pages;
    rows = f.rows;
  }
};

int runSide(const fs::path& world, const std::string& side, const std::string& name) {
  for (const Register& r : kRegisters)
    if (name == r.name) {
      if (side == "program") runProgram(world, r);
      else runReference(world, r, side == "painter");
      return 0;
    }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = readOptions(argc, argv, {100'000, 300'000});
  if (!o.side.empty()) return runSide(o.world, o.side, o.only);
  const fs::path base = gBase =
      fs::temp_directory_path() / ("bench-register-pages-" + std::to_string(getpid()));
  // Qt's runtime folder, for every process of the run.
  fs::create_directories(base / "runtime");
  fs::permissions(base / "runtime", fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", (base / "runtime").c_str(), 1);
  std::printf(
      "Each side: %d rounds in turns, a process a round, each process a warm-up run and %d timed runs.\n"
      "first, last: the median run's wall clock from \"Создать\" (the program) or the start (the painter)\n"
      "to the first page on the screen or painted, and to the last page laid out or painted; sql: the\n"
      "rows alone; cpu: the least processor time of the side's runs; cpu_r the program's over the\n"
      "painter's; peak: the greatest resident memory of the side's processes.%s\n\n",
      gRounds, gRuns, o.count ? "\nMi_: millions of instructions of a timed run, counted by callgrind." : "");
  std::printf("%-13s %7s %9s %6s | %9s %9s %9s %6s %6s | %9s %9s %9s %6s %6s | %6s", "register", "size",
              "sql", "peak", "p_first", "p_last", "p_cpu", "pages", "peak", "first", "last", "cpu", "pages",
              "peak", "cpu_r");
  if (o.count) std::printf(" %8s %8s %8s %6s", "Mi_sql", "Mi_paint", "Mi_prog", "ins_r");
  std::printf("\n");
  for (int size : o.sizes) {
    const fs::path folder = base / std::to_string(size);
    prepareWorld(folder, size);
    for (const Register& r : kRegisters) {
      if (!o.filter.empty() && std::string(r.name).find(o.filter) == std::string::npos) continue;
      Side program, painter, sql;
      inTurns<PageFigures, Side>(
          {[&] { return runProgram(folder, r); }, [&] { return runReference(folder, r, true); },
           [&] { return runReference(folder, r, false); }},
          {&program, &painter, &sql});
      std::printf("%-13s %7d %9s %6.0f | %9s %9s %9s %6d %6.0f | %9s %9s %9s %6d %6.0f | %6.2f", r.name, size,
                  time(median(sql.last)).c_str(), sql.peakMb, time(median(painter.first)).c_str(),
                  time(median(painter.last)).c_str(), time(least(painter.cpu)).c_str(), painter.pages,
                  painter.peakMb, time(median(program.first)).c_str(), time(median(program.last)).c_str(),
                  time(least(program.cpu)).c_str(), program.pages, program.peakMb,
                  least(program.cpu) / std::max(least(painter.cpu), 1e-6));
      if (o.count) {
        const double s = instructions(folder, r.name, "sql"), p = instructions(folder, r.name, "painter"),
                     g = instructions(folder, r.name, "program");
        std::printf(" %8.1f %8.1f %8.1f %6.2f", s / 1e6, p / 1e6, g / 1e6, p > 0 ? g / p : 0.0);
      }
      std::printf("   (%ld rows)\n", painter.rows);
      std::fflush(stdout);
    }
    fs::remove_all(folder);
  }
  fs::remove_all(base);
  return 0;
}
