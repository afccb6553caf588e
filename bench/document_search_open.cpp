// The document search window opened over 100,000 counterparties and
// 100,000 goods, on Qt (the offscreen platform): from the start of its
// thread to its widgets built and shown. Its reference is what a good
// engineer writes for the same window in Qt alone: the same controls in a
// bare QDialog, its two short drop lists (the own enterprises, the activity
// kinds) filled by one SELECT each on a connection the program keeps open,
// the settings' row read for the period, an empty table of nine columns
// under six tabs, shown.
// Beside them the floor under every window procedure's open: a thread of
// the runtime started and an empty window shown.
//
// Goal: the window opens in the time of its first page whatever the
// directories' size, within twice the bare Qt window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "bench/elapsed.h"
#include "bench/list_fills.h"
#include "bench/must.h"
#include "bench/ratios.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/table_sql.h"
#include "platform/ui/driver.h"
#include "platform/ui/qt/backend.h"
#include "platform/ui/window_controller.h"
#include "reports/document_search.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/thread_one.h"

namespace {

constexpr int kCounterparties = 100'000;
constexpr int kGoods = 100'000;
constexpr const char* kTitle = "Запрос на поиск документов";

struct World {
  World() : folder("bench-document-search-open", ScratchFolder::Enter) {
    setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder.path() / "cache").c_str(), 1);
    InstallThreadDictionary();
    ui::setBackend(backend.get());
    PassThreadOne();
    const int t = startThread([] {
      fillListCounterparties(kCounterparties, [](int, ClientsRecord&) {});
      fillListGoods(kGoods);
      // The tables the window reads at its open, made as a used file has them.
      for (TableObject* t : std::initializer_list<TableObject*>{&SetUp(), &Vid()}) {
        must(t->open());
        t->close();
      }
    });
    while (threadAlive(t)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  ScratchFolder folder;
  std::unique_ptr<ui::QtBackend> backend = std::make_unique<ui::QtBackend>();
  ui::Driver driver{*backend, std::chrono::milliseconds(30'000)};
};

World*& built() {
  static World* world = nullptr;
  return world;
}
World& world() {
  if (!built()) built() = new World;
  return *built();
}

// The window's widgets built and shown.
void waitShown(ui::Driver& driver, ui::QtBackend& backend, int win) {
  driver.waitUntil([&] {
    QWidget* w = backend.widget(win);
    return w && w->isVisible();
  });
}

void closeAndWait(ui::Driver& driver, int win) {
  driver.closeBox(win);
  driver.waitClosed(win);
  driver.waitUntil([] { return liveThreadCount() == 0; });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Open_Window(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    startThread([] { Browse_Request(1); });
    const int win = w.driver.waitWindow(kTitle);
    waitShown(w.driver, *w.backend, win);
    state.SetIterationTime(secondsSince(start));
    closeAndWait(w.driver, win);
  }
}

void Floor_ThreadAndWindow(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    startThread([] {
      ui::WindowController empty("Пусто");
      empty.run();
    });
    const int win = w.driver.waitWindow("Пусто");
    waitShown(w.driver, *w.backend, win);
    state.SetIterationTime(secondsSince(start));
    closeAndWait(w.driver, win);
  }
}

// The texts of a statement's first column, as a drop list shows them (the
// file holds code page 1251).
QStringList column(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(db), sql);
    std::abort();
  }
  QStringList texts;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    texts << QString::fromStdString(
        fromCp1251(t ? std::string_view(t, size_t(sqlite3_column_bytes(st, 0))) : std::string_view()));
  }
  sqlite3_finalize(st);
  return texts;
}

// The same window in Qt alone, its lists read by SQL.
void Open_BareQt(benchmark::State& state) {
  world();
  sqlite3* db = nullptr;  // the program's connection, open before the window
  if (sqlite3_open_v2(kDatabaseFileName, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
  sqlite3_create_collation(db, kRussianCollation, SQLITE_UTF8, nullptr,
                           [](void*, int na, const void* a, int nb, const void* b) {
                             return collateRu1251({static_cast<const char*>(a), size_t(na)},
                                                  {static_cast<const char*>(b), size_t(nb)});
                           });
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const QStringList settings = column(db, "SELECT PERIOD FROM SetUp WHERE CURRENTX=1 ORDER BY _id LIMIT 1");
    benchmark::DoNotOptimize(settings);
    auto* dialog = new QDialog;
    dialog->setWindowTitle(QString::fromUtf8(kTitle));
    auto* top = new QVBoxLayout(dialog);
    auto* query = new QGroupBox(QStringLiteral(" Запрос "));
    top->addWidget(query);
    auto* lines = new QVBoxLayout(query);
    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("Период с")));
    period->addWidget(new QLineEdit(QStringLiteral("01.01.2007")));
    period->addWidget(new QToolButton);
    period->addWidget(new QLabel(QStringLiteral("по")));
    period->addWidget(new QLineEdit(QStringLiteral("31.01.2007")));
    period->addWidget(new QToolButton);
    lines->addLayout(period);
    auto* parties = new QHBoxLayout;
    parties->addWidget(new QCheckBox(QStringLiteral("Предприятие")));
    auto* own = new QComboBox;
    // The key of own enterprises is a partial index, which the query names.
    own->addItems(
        column(db, "SELECT PAY FROM Clients WHERE HOME=1 AND (HOME<>0 OR PAY<>'') ORDER BY HOME,PAY"));
    parties->addWidget(own);
    parties->addWidget(new QCheckBox(QStringLiteral("Контрагент")));
    parties->addWidget(new QLabel);
    parties->addWidget(new QToolButton);
    lines->addLayout(parties);
    auto* more = new QHBoxLayout;
    more->addWidget(new QCheckBox(QStringLiteral("В/деятельности")));
    auto* kinds = new QComboBox;
    kinds->addItems(column(db, "SELECT NAME FROM Vid ORDER BY PRIORITET,_id"));
    more->addWidget(kinds);
    more->addWidget(new QCheckBox(QStringLiteral("Сумма")));
    more->addWidget(new QLineEdit);
    more->addWidget(new QLineEdit);
    lines->addLayout(more);
    auto* last = new QHBoxLayout;
    last->addWidget(new QCheckBox(QStringLiteral("№")));
    last->addWidget(new QLineEdit);
    last->addWidget(new QLineEdit);
    last->addWidget(new QCheckBox(QStringLiteral("Товар")));
    last->addWidget(new QLabel);
    last->addWidget(new QToolButton);
    for (const char* r : {"Все", "Проведенные", "Непроведенные"})
      last->addWidget(new QRadioButton(QString::fromUtf8(r)));
    lines->addLayout(last);
    auto* tabs = new QTabBar;
    for (const char* t : {"&1 Все", "&2 Платежки", "&3 Выписки", "&4 Касса", "&5 Долги", "&6 Склад"})
      tabs->addTab(QString::fromUtf8(t));
    top->addWidget(tabs);
    auto* model = new QStandardItemModel(0, 9, dialog);
    auto* table = new QTableView;
    table->setModel(model);
    top->addWidget(table);
    top->addWidget(new QLabel);
    auto* buttons = new QHBoxLayout;
    for (const char* b : {"Поиск", "Документ", "Реестр", "Документ", "Контрагент", "Удалить", "Справка"})
      buttons->addWidget(new QPushButton(QString::fromUtf8(b)));
    top->addLayout(buttons);
    dialog->show();
    QCoreApplication::processEvents();
    state.SetIterationTime(secondsSince(start));
    delete dialog;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  sqlite3_close(db);
}

BENCHMARK(Floor_ThreadAndWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Open_BareQt)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Open_Window)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const int result = RunWithRatios(argc, argv, "Window", "BareQt");
  if (World* w = built()) {
    std::filesystem::current_path(w->folder.previous());
    std::filesystem::remove_all(w->folder.path());
  }
  std::fflush(nullptr);
  std::_Exit(result);  // runtime threads' connections are not torn down at exit
}
