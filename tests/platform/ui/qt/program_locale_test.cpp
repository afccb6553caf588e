// The program's locale on a desktop of another (a bare X display has
// LANG=C): Qt's own file dialog shows a file's date as a Russian date and
// speaks Russian, where it showed "16 Dec 2026" under "Date Modified".
// Given back, the desktop's locale is the system's again.
#include <fstream>
#include <optional>
#include <string>

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QTreeView>

#include "platform/ui/messages.h"
#include "platform/ui/qt/program_locale.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

class QtProgramLocale : public QtUi {};

TEST_F(QtProgramLocale, QtsFileDialogShowsRussianDatesAndTexts) {
  ScratchFolder folder("program-locale");
  const std::string file = (folder.path() / "act.txt").string();
  std::ofstream(file) << "акт";
  const QString desktop = QLocale::system().name();
  QObject* held = ui::useLocale(*qApp, QLocale(QLocale::Russian, QLocale::Russia));
  EXPECT_EQ(QLocale().name().toStdString(), "ru_RU");
  EXPECT_EQ(QLocale::system().name().toStdString(), "ru_RU");

  const int t = startThread([&](const ThreadParams&) {
    ui::askFileOpen("Открыть файл", "Все файлы|*.*", folder.path().string() + "/");
  });
  const int d = driver.waitFileDialog();
  QTreeView* view = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] {
    auto* dialog = qobject_cast<QFileDialog*>(backend->widget(d));
    view = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
    return view && view->model() && view->model()->rowCount(view->rootIndex()) == 1;
  }));
  QAbstractItemModel* model = view->model();
  const QModelIndex row = model->index(0, 0, view->rootIndex());
  EXPECT_EQ(model->data(row).toString().toStdString(), "act.txt");
  const QString expected =
      QLocale(QLocale::Russian, QLocale::Russia)
          .toString(QFileInfo(QString::fromStdString(file)).lastModified(), QLocale::ShortFormat);
  EXPECT_EQ(model->data(row.siblingAtColumn(3)).toString().toStdString(), expected.toStdString());
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString().toStdString(), "Дата изменения");
  driver.closeBox(d);
  ASSERT_TRUE(ended(t));

  delete held;
  EXPECT_EQ(QLocale::system().name(), desktop) << "given back";
}

}  // namespace
