// The reference of the key-to-repaint benchmark: the list a Qt programmer
// would write over the program's file, a QTableView over a QSqlQueryModel
// on work.db in the current folder, showing as many rows as the program's
// list does. The texts are stored in code page 1251, so the model shows
// them decoded, as any program reading this file must.
//
//   work_bare_table TITLE ROWS X Y WIDTH QUERY
#include <sqlite3.h>

#include <cstdlib>
#include <string_view>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>

#include "platform/runtime/codepage.h"

namespace {

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251({static_cast<const char*>(a), size_t(na)}, {static_cast<const char*>(b), size_t(nb)});
}

// Texts come as bytes (the query casts them to BLOB): shown in 1251.
class Model : public QSqlQueryModel {
 public:
  QVariant data(const QModelIndex& index, int role) const override {
    QVariant v = QSqlQueryModel::data(index, role);
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QByteArray) {
      const QByteArray bytes = v.toByteArray();
      return QString::fromStdString(fromCp1251(std::string_view(bytes.constData(), size_t(bytes.size()))));
    }
    return v;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 7) return 2;
  const int rows = std::atoi(argv[2]);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
  db.setDatabaseName(QStringLiteral("work.db"));
  db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
  if (!db.open()) return 3;
  // The file's indexes order texts in the Russian collation.
  sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().data());
  sqlite3_create_collation(handle, "RU", SQLITE_UTF8, nullptr, collate);

  Model model;
  model.setQuery(QSqlQuery(QString::fromUtf8(argv[6]), db));
  if (model.lastError().isValid()) return 4;
  QTableView view;
  view.setWindowTitle(QString::fromUtf8(argv[1]));
  view.setModel(&model);
  view.setSelectionBehavior(QAbstractItemView::SelectRows);
  view.setSelectionMode(QAbstractItemView::SingleSelection);
  view.verticalHeader()->hide();
  view.setCurrentIndex(model.index(0, 0));
  const int frame = view.frameWidth() * 2;
  view.resize(std::atoi(argv[5]), frame + view.horizontalHeader()->sizeHint().height() +
                                      rows * view.verticalHeader()->defaultSectionSize() +
                                      view.horizontalScrollBar()->sizeHint().height());
  view.move(std::atoi(argv[3]), std::atoi(argv[4]));
  view.show();
  return app.exec();
}
