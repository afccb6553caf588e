#include "platform/ui/qt_icons.h"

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

QString findFile(const std::string& themeName) {
  const QString base = "/usr/share/icons/Adwaita/";
  const QString n = QString::fromStdString(themeName);
  // Full-colour pictures first; the symbolic ones only where no other exists.
  for (const char* size : {"24x24", "22x22", "32x32", "48x48", "16x16"})
    for (const char* dir : {"legacy", "actions", "apps", "mimetypes", "status", "devices",
                            "places", "emblems", "ui"}) {
      QString f = base + size + "/" + dir + "/" + n + ".png";
      if (QFile::exists(f)) return f;
    }
  for (const char* size : {"24x24", "16x16"})
    for (const char* dir : {"legacy", "actions", "apps", "mimetypes", "status", "devices",
                            "places", "emblems", "ui"}) {
      QString f = base + size + "/" + dir + "/" + n + "-symbolic.symbolic.png";
      if (QFile::exists(f)) return f;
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
  QString file = findFile(themeName);
  QIcon icon = file.isEmpty() ? QIcon() : QIcon(file);
  cache.emplace(std::string(name), icon);
  return icon;
}

}  // namespace ui
