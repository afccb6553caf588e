#pragma once
// The GUI application a benchmark that lays out pages runs in: the layout
// measures its text with the program's fonts, on the offscreen platform
// unless the caller chose another.

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include "platform/report/font.h"

inline std::unique_ptr<QGuiApplication> LayoutApplication(int& argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  report::installFontAliases();
  return std::make_unique<QGuiApplication>(argc, argv);
}
