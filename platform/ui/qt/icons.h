#pragma once
// The program's icons, by what they show ("calendar", "copy", "insert" …),
// taken from the Adwaita icon theme that Debian installs (adwaita-icon-theme,
// LGPL-3 / CC-BY-SA-3.0). A name the map lacks is looked up in the theme
// as it is; an unknown icon is empty, never an error.

#include <span>
#include <string_view>

#include <QIcon>

namespace ui {

QIcon programIcon(std::string_view name);

// The frame's toolbar draws its icons at this size.
inline constexpr int kToolbarIconSize = 22;

// Looks up the theme's files of `names` (a hundred names cost a thousand
// file look-ups), so that their icons are made without. Uses no Qt: may run
// while the QApplication is being made.
void findIcons(std::span<const std::string_view> names);

// Reads, on the calling thread, the pictures the GUI is to draw first: each
// of `names` at `size` pixels, or at every size it has when `size` is 0 (a
// window's icon, handed to the desktop at every size). Any thread, once the
// QApplication exists.
void readIconsAhead(std::span<const std::string_view> names, int size);

// Asked to read a picture without its format (as the style reads its own, a
// group box's frame among them), Qt first loads every image plugin to ask
// it. Loads them, asking about the picture of `iconName`, so that the GUI
// thread does not; any thread, once the QApplication exists.
void loadImagePlugins(std::string_view iconName);

}  // namespace ui
