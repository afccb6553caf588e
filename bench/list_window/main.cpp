// The program's side of the key-to-repaint benchmark: one of the program's
// lists over work.db in the current folder, opened as the frame opens it
// (its own thread, the program's look and hooks) but as a window of its own,
// placed and sized so that its list shows as many rows as the reference's.
//
//   work_list_window goods|counterparties ROWS X Y WIDTH
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QTimer>

#include "app/frame/program_main.h"
#include "app/frame_look.h"
#include "core/data_file.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "directories/counterparty_list.h"
#include "directories/goods_list.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/qt/application.h"
#include "platform/ui/qt/list.h"

namespace {

int rows = 10, x = 0, y = 0, width = 1000;

// Until the list shows just `rows` rows: its window made as much taller or
// shorter as its room lacks or has, at the place asked for; then the list
// has the keyboard, as after the user's click into it.
void fitWindow(QTimer& timer) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    for (auto* list : top->findChildren<ui::ListWidget*>()) {
      if (!list->isVisible() || list->topLevelItemCount() == 0) continue;
      const int row = list->visualItemRect(list->topLevelItem(0)).height();
      if (row <= 0) continue;
      const int room = list->viewport()->height();
      if (room / row == rows && top->width() == width && top->pos() == QPoint(x, y)) {
        timer.stop();
        list->setFocus(Qt::MouseFocusReason);
        return;
      }
      top->move(x, y);
      top->resize(width, top->height() + rows * row + row / 2 - room);
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  const bool goods = std::strcmp(argv[1], "goods") == 0;
  rows = std::atoi(argv[2]);
  x = std::atoi(argv[3]);
  y = std::atoi(argv[4]);
  width = std::atoi(argv[5]);
  InstallProgramHooks();
  ui::ApplicationOptions options;
  options.onStart = [](QApplication& app) {
    InstallLook(app);
    auto* timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] { fitWindow(*timer); });
    timer->start(20);
  };
  return ui::runApplication(
      argc, argv,
      [goods] {
        AppErrorReporter().setMessageStyle(2);
        AppSettingsStore().open("SOFTWARE\\Tallix\\Work");
        InitDictionary();
        if (OpenDataFile() != DataFileState::Ready) return;
        LoadSetUp();
        if (goods) Browse_Tovar();
        else Browse_Client({});
      },
      options);
}
