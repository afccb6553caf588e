#include "platform/ui/qt/icons.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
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
      {"view", "document-print-preview"},
  };
  return m;
}

using IconFiles = std::vector<std::pair<int, std::string>>;  // by size, smallest first

// The file of `files` Qt would draw `size` from: the smallest at least as
// large, or the largest there is.
const std::pair<int, std::string>& fileFor(const IconFiles& files, int size) {
  for (const auto& f : files)
    if (f.first >= size) return f;
  return files.back();
}

// Every file is a PNG: read as one. Asked to guess, Qt first asks every
// image plugin whether it reads the file, loading them all.
QImage readPicture(const std::string& file) {
  QImageReader reader(QString::fromStdString(file), "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

// An icon whose files are read when a size of it is first drawn: Qt reads
// (and decodes) a file as soon as it is added to an icon, and a frame with
// its menus and toolbar would read every size of some sixty icons before
// its first paint. The picture of each size drawn is the one Qt would have
// picked among all the files, read alone, or taken from those read ahead
// on another thread.
class ThemeIconEngine : public QIconEngine {
 public:
  explicit ThemeIconEngine(IconFiles files) : files_(std::move(files)), ahead_(std::make_shared<Ahead>()) {}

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
  bool isNull() override { return files_.empty(); }
  QString key() const override { return QStringLiteral("ThemeIconEngine"); }
  QIconEngine* clone() const override { return new ThemeIconEngine(*this); }

  const IconFiles& files() const { return files_; }

  // On any thread: the picture `size` is drawn from, or every picture when
  // `size` is 0, read for the GUI to take.
  void readAhead(int size) {
    for (const auto& f : files_) {
      if (size && &f != &fileFor(files_, size)) continue;
      QImage picture = readPicture(f.second);
      std::lock_guard lock(ahead_->mutex);
      ahead_->pictures.emplace(f.first, std::move(picture));
    }
  }

 private:
  struct Ahead {
    std::mutex mutex;
    std::map<int, QImage> pictures;  // by the size of the file read
  };

  void readFor(const QSize& size) {
    const auto& [fileSize, file] = fileFor(files_, std::max(size.width(), size.height()));
    if (readSizes_.contains(fileSize)) return;
    readSizes_.append(fileSize);
    QImage picture;
    {
      std::lock_guard lock(ahead_->mutex);
      if (auto it = ahead_->pictures.find(fileSize); it != ahead_->pictures.end()) {
        picture = std::move(it->second);
        ahead_->pictures.erase(it);
      }
    }
    if (picture.isNull()) picture = readPicture(file);
    if (!picture.isNull()) read_.addPixmap(QPixmap::fromImage(std::move(picture)));
  }

  IconFiles files_;
  std::shared_ptr<Ahead> ahead_;  // shared with the engine's copies
  QList<int> readSizes_;
  QIcon read_;
};

// The theme's picture of that name at every size it has, so that a large
// picture is drawn from a large file. Full-colour pictures first; the
// symbolic ones only where no other exists. The frame asks for some hundred
// icons before its first paint, each a file name tried for every size and
// folder: tried with access() on a plain path, as QFile's conversions of
// each name cost more than the look-up itself.
IconFiles lookUp(const std::string& themeName) {
  const std::string base = "/usr/share/icons/Adwaita/";
  for (const char* suffix : {".png", "-symbolic.symbolic.png"})
    for (const char* dir :
         {"legacy", "actions", "apps", "mimetypes", "status", "devices", "places", "emblems", "ui"}) {
      IconFiles files;
      for (int size : {16, 22, 24, 32, 48, 64, 96, 256}) {
        std::string n = std::to_string(size);
        std::string f = base + n + "x" + n + "/" + dir + "/" + themeName + suffix;
        if (access(f.c_str(), F_OK) == 0) files.emplace_back(size, std::move(f));
      }
      if (!files.empty()) return files;
    }
  return {};
}

std::string themeNameOf(std::string_view name) {
  auto mapped = names().find(name);
  return mapped != names().end() ? mapped->second : std::string(name);
}

// What was found and made, never destroyed: the icons' pictures, read as
// they are drawn, would otherwise be freed at exit after Qt's own statics
// that freeing them uses.
struct Icons {
  std::mutex mutex;
  std::map<std::string, IconFiles, std::less<>> found;  // by the program's name
  std::map<std::string, std::pair<QIcon, ThemeIconEngine*>, std::less<>> made;
};

Icons& icons() {
  static auto& all = *new Icons;
  return all;
}

// The files of `name`, looked up once. The caller holds the mutex.
const IconFiles& filesOf(Icons& all, std::string_view name) {
  auto it = all.found.find(name);
  if (it == all.found.end()) it = all.found.emplace(std::string(name), lookUp(themeNameOf(name))).first;
  return it->second;
}

// The icon of `name` and its engine (null for an unknown icon).
std::pair<QIcon, ThemeIconEngine*> iconOf(std::string_view name) {
  Icons& all = icons();
  std::lock_guard lock(all.mutex);
  if (auto it = all.made.find(name); it != all.made.end()) return it->second;
  const IconFiles& files = filesOf(all, name);
  std::pair<QIcon, ThemeIconEngine*> made;
  if (!files.empty()) {
    made.second = new ThemeIconEngine(files);
    made.first = QIcon(made.second);
  }
  return all.made.emplace(std::string(name), made).first->second;
}

}  // namespace

QIcon programIcon(std::string_view name) {
  if (name.empty()) return {};
  return iconOf(name).first;
}

void findIcons(std::span<const std::string_view> names) {
  Icons& all = icons();
  for (std::string_view name : names) {
    if (name.empty()) continue;
    std::lock_guard lock(all.mutex);
    filesOf(all, name);
  }
}

void readIconsAhead(std::span<const std::string_view> names, int size) {
  for (std::string_view name : names) {
    ThemeIconEngine* engine = name.empty() ? nullptr : iconOf(name).second;
    if (engine) engine->readAhead(size);
  }
}

void loadImagePlugins(std::string_view iconName) {
  ThemeIconEngine* engine = iconName.empty() ? nullptr : iconOf(iconName).second;
  if (engine) QImageReader(QString::fromStdString(engine->files().front().second)).canRead();
}

}  // namespace ui
