#include "platform/ui/qt/program_locale.h"

#include <QCoreApplication>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtCore/private/qlocale_p.h>

namespace ui {
namespace {

// The system's locale as Qt sees it, answered from the locale's own data
// alone: a subclass of Qt's QSystemLocale takes the desktop's place while
// it lives (the one way to reach QLocale::system(), which Qt's file
// dialog formats by).
class FixedSystemLocale final : public QSystemLocale {
 public:
  explicit FixedSystemLocale(const QLocale& locale) : locale_(locale) {}
  QVariant query(QueryType type, QVariant) const override {
    if (type == UILanguages) return locale_.uiLanguages();
    return {};  // the fallback's data
  }
  QLocale fallbackLocale() const override { return locale_; }

 private:
  QLocale locale_;
};

class LocaleHolder final : public QObject {
 public:
  LocaleHolder(QCoreApplication& app, const QLocale& locale)
      : QObject(&app), before_(QLocale()), system_(locale) {
    QLocale::setDefault(locale);
    auto* texts = new QTranslator(this);
    if (texts->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(texts);
  }
  ~LocaleHolder() override { QLocale::setDefault(before_); }

 private:
  QLocale before_;
  FixedSystemLocale system_;
};

// The file system model's own size and type columns, written again: Qt
// writes a size in the binary prefixes' Latin units whatever the locale, and
// a folder's type from a translation its installed files lack ("Folder").
class LocalFileColumns final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override {
    constexpr int kSizeColumn = 1;
    constexpr int kTypeColumn = 2;
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
    const QModelIndex file = mapToSource(index);
    if (index.column() == kSizeColumn && !files->isDir(file))
      return QLocale().formattedDataSize(files->size(file), 2, QLocale::DataSizeTraditionalFormat);
    if (index.column() == kTypeColumn && files->isDir(file))
      return files->fileInfo(file).isRoot() ? QStringLiteral("Диск") : QStringLiteral("Папка");
    return QIdentityProxyModel::data(index, role);
  }
};

}  // namespace

QObject* useLocale(QCoreApplication& app, const QLocale& locale) { return new LocaleHolder(app, locale); }

QAbstractProxyModel* localFileColumns(QObject* parent) { return new LocalFileColumns(parent); }

}  // namespace ui
