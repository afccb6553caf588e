#include "platform/ui/qt/icons.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

#include <QIconEngine>
#include <QList>
#include <QPainter>
#include <QPaintDevice>

namespace ui {
namespace {

// What the program calls an icon → the theme's name for the picture.
const std::map<std::string, std::string, std::less<>>& names() {
  static const std::map<std::string, std::string, std::less<>> m = {
      {"calendar", "x-office-calendar"},
      {"calculator", "accessories-calculator"},
      {"select", "object-select"},
      {"ok", "object-select"},
      {"close", "window-close"},
      {"cancel", "window-close"},
      {"today", "go-home"},
      {"previous", "go-previous"},
      {"next", "go-next"},
      {"copy", "edit-copy"},
      {"insert", "list-add"},
      {"change", "document-edit"},
      {"delete", "edit-delete"},
      {"print", "document-print"},
      {"refresh", "view-refresh"},
      {"find", "edit-find"},
      {"help", "help-browser"},
      {"clear", "edit-clear"},
      {"mark", "emblem-ok"},
      {"information", "dialog-information"},
      {"warning", "dialog-warning"},
      {"question", "dialog-question"},
      {"error", "dialog-error"},
      {"clock", "preferences-system-time"},
  };
  return m;
}

// An icon whose files are read when a size of it is first drawn: Qt reads
// (and decodes) a file as soon as it is added to an icon, and a frame with
// its menus and toolbar would read every size of some sixty icons before
// its first paint. The picture of each size drawn is the one Qt would have
// picked among all the files, read alone.
class ThemeIconEngine : public QIconEngine {
 public:
  explicit ThemeIconEngine(QList<std::pair<int, QString>> files) : files_(std::move(files)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    readFor(rect.size() * ratio);
    read_.paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    readFor(size);
    return read_.actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    readFor(size);
    return read_.pixmap(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode == QIcon::Normal && state == QIcon::Off)
      for (const auto& [size, file] : files_) sizes.append(QSize(size, size));
    return sizes;
  }
  bool isNull() override { return files_.isEmpty(); }
  QString key() const override { return QStringLiteral("ThemeIconEngine"); }
  QIconEngine* clone() const override { return new ThemeIconEngine(*this); }

 private:
  // The file Qt would draw `size` from: the smallest at least as large, or
  // the largest there is.
  void readFor(const QSize& size) {
    int wanted = std::max(size.width(), size.height());
    const auto* best = &files_.back();
    for (const auto& f : files_)
      if (f.first >= wanted) {
        best = &f;
        break;
      }
    if (readSizes_.contains(best->first)) return;
    readSizes_.append(best->first);
    read_.addFile(best->second, QSize(best->first, best->first));
  }

  QList<std::pair<int, QString>> files_;  // by size, smallest first
  QList<int> readSizes_;
  QIcon read_;
};

// The theme's picture of that name at every size it has, so that a large
// picture is drawn from a large file. Full-colour pictures first; the
// symbolic ones only where no other exists. The frame asks for some hundred
// icons before its first paint, each a file name tried for every size and
// folder: tried with access() on a plain path, as QFile's conversions of
// each name cost more than the look-up itself.
QIcon loadIcon(const std::string& themeName) {
  const std::string base = "/usr/share/icons/Adwaita/";
  for (const char* suffix : {".png", "-symbolic.symbolic.png"})
    for (const char* dir : {"legacy", "actions", "apps", "mimetypes", "status", "devices",
                            "places", "emblems", "ui"}) {
      QList<std::pair<int, QString>> files;
      for (int size : {16, 22, 24, 32, 48, 64, 96, 256}) {
        std::string n = std::to_string(size);
        std::string f = base + n + "x" + n + "/" + dir + "/" + themeName + suffix;
        if (access(f.c_str(), F_OK) == 0) files.append({size, QString::fromStdString(f)});
      }
      if (!files.isEmpty()) return QIcon(new ThemeIconEngine(std::move(files)));
    }
  return {};
}

}  // namespace

QIcon programIcon(std::string_view name) {
  if (name.empty()) return {};
  static std::mutex mutex;
  // Never destroyed: its pictures, read as they are drawn, would otherwise
  // be freed at exit after Qt's own statics that freeing them uses.
  static auto& cache = *new std::map<std::string, QIcon, std::less<>>;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto mapped = names().find(name);
  std::string themeName = mapped != names().end() ? mapped->second : std::string(name);
  QIcon icon = loadIcon(themeName);
  cache.emplace(std::string(name), icon);
  return icon;
}

}  // namespace ui
