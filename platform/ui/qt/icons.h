#pragma once
// The program's icons, by what they show ("calendar", "copy", "insert" …),
// taken from the Adwaita icon theme that Debian installs (adwaita-icon-theme,
// LGPL-3 / CC-BY-SA-3.0). A name the map lacks is looked up in the theme
// as it is; an unknown icon is empty, never an error.

#include <string_view>

#include <QIcon>

namespace ui {

QIcon programIcon(std::string_view name);

}  // namespace ui
