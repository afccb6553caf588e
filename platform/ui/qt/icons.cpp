#include "platform/ui/qt/icons.h"

#include <map>
#include <mutex>
#include <string>

#include <QFile>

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

// The theme's picture of that name at every size it has, so that a large
// picture is drawn from a large file. Full-colour pictures first; the
// symbolic ones only where no other exists.
QIcon loadIcon(const std::string& themeName) {
  const QString base = "/usr/share/icons/Adwaita/";
  const QString n = QString::fromStdString(themeName);
  for (const char* suffix : {".png", "-symbolic.symbolic.png"})
    for (const char* dir : {"legacy", "actions", "apps", "mimetypes", "status", "devices",
                            "places", "emblems", "ui"}) {
      QIcon icon;
      for (int size : {16, 22, 24, 32, 48, 64, 96, 256}) {
        QString f = base + QString("%1x%1/").arg(size) + dir + "/" + n + suffix;
        // The size said, so that the file is read when the picture is first
        // drawn, not when the program starts.
        if (QFile::exists(f)) icon.addFile(f, QSize(size, size));
      }
      if (!icon.isNull()) return icon;
    }
  return {};
}

}  // namespace

QIcon programIcon(std::string_view name) {
  if (name.empty()) return {};
  static std::mutex mutex;
  static std::map<std::string, QIcon, std::less<>> cache;
  std::lock_guard lock(mutex);
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto mapped = names().find(name);
  std::string themeName = mapped != names().end() ? mapped->second : std::string(name);
  QIcon icon = loadIcon(themeName);
  cache.emplace(std::string(name), icon);
  return icon;
}

}  // namespace ui
