// The program's locale on a desktop of another (a bare X display has
// LANG=C): Qt's own file dialog shows a file's date as a Russian date, its
// size in Russian units, a folder's type in Russian, and speaks Russian,
// where it showed "16 Dec 2026" under "Date Modified", "12.06 KiB" under
// "Size" and "Folder" under "Type" (Qt's installed translations lack it).
// Given back, the desktop's locale is the system's again.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QTreeView>

#include "platform/runtime/decimal.h"
#include "platform/ui/messages.h"
#include "platform/ui/qt/program_locale.h"
#include "platform/ui/window_controller.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"

namespace {

class QtProgramLocale : public QtUi {};

TEST_F(QtProgramLocale, QtsFileDialogShowsRussianDatesAndTexts) {
  ScratchFolder folder("program-locale");
  const std::string file = (folder.path() / "act.txt").string();
  std::ofstream(file) << std::string(12345, 'a');
  std::filesystem::create_directory(folder.path() / "Архив");
  const QString desktop = QLocale::system().name();
  QObject* held = ui::useLocale(*qApp, QLocale(QLocale::Russian, QLocale::Russia));
  EXPECT_EQ(QLocale().name().toStdString(), "ru_RU");
  EXPECT_EQ(QLocale::system().name().toStdString(), "ru_RU");

  const int t =
      startThread([&] { ui::askFileOpen("Открыть файл", "Все файлы|*.*", folder.path().string() + "/"); });
  const int d = driver.waitFileDialog();
  QTreeView* view = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] {
    auto* dialog = qobject_cast<QFileDialog*>(backend->widget(d));
    view = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
    return view && view->model() && view->model()->rowCount(view->rootIndex()) == 2;
  }));
  QAbstractItemModel* model = view->model();
  const auto rowNamed = [&](const char* name) {
    const QModelIndexList found = model->match(model->index(0, 0, view->rootIndex()), Qt::DisplayRole,
                                               QString::fromUtf8(name), 1, Qt::MatchExactly);
    return found.isEmpty() ? QModelIndex() : found.first();
  };
  const QModelIndex row = rowNamed("act.txt");
  ASSERT_TRUE(row.isValid());
  const QModelIndex sub = rowNamed("Архив");
  ASSERT_TRUE(sub.isValid());
  EXPECT_EQ(model->data(sub.siblingAtColumn(2)).toString().toStdString(), "Папка");
  const QString expected =
      QLocale(QLocale::Russian, QLocale::Russia)
          .toString(QFileInfo(QString::fromStdString(file)).lastModified(), QLocale::ShortFormat);
  EXPECT_EQ(model->data(row.siblingAtColumn(3)).toString().toStdString(), expected.toStdString());
  EXPECT_EQ(model->data(row.siblingAtColumn(1)).toString().toStdString(), "12,06 кБ");
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString().toStdString(), "Дата изменения");
  driver.closeBox(d);
  ASSERT_TRUE(ended(t));

  delete held;
  EXPECT_EQ(QLocale::system().name(), desktop) << "given back";
}

// A spin box's number stays as the program's pictures write it, with a
// point before the decimals, beside entries that show theirs so.
TEST_F(QtProgramLocale, ANumberSpinBoxKeepsThePicturesPoint) {
  QObject* held = ui::useLocale(*qApp, QLocale(QLocale::Russian, QLocale::Russia));
  Dec<15, 3> weight = *Decimal::parse("1.5");
  const int t = startThread([&] {
    ui::WindowController w("Вес", {.dialog = true});
    w.spin(&weight, {.min = "0", .max = "100", .step = "0.001"}, "n15.3", {.name = "?WEIGHT"});
    auto& done = w.button("Выход", {.name = "?DONE", .isCancel = true});
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  const int win = driver.waitWindow("Вес");
  QDoubleSpinBox* box = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] { return (box = widgetOf<QDoubleSpinBox>(win, "?WEIGHT")) != nullptr; }));
  EXPECT_EQ(box->text().toStdString(), "1.500");
  driver.set(win, "?WEIGHT", "2.25");
  driver.press(win, "?DONE");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(Decimal(weight), *Decimal::parse("2.25"));
  delete held;
}

}  // namespace
