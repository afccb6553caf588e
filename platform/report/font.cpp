#include "platform/report/font.h"

#include <fontconfig/fontconfig.h>

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/runtime/dev_log.h"
#include "platform/runtime/qt_values.h"
#include "platform/runtime/unchecked_qt.h"

namespace report {
namespace {

// binding="same" puts the face in the family's own place, so it wins over
// fontconfig's generic fallbacks for families that are not installed.
constexpr const char kAliases[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same">
    <family>Times New Roman</family>
    <accept><family>Liberation Serif</family></accept>
  </alias>
  <alias binding="same">
    <family>Arial</family>
    <accept><family>Liberation Sans</family></accept>
  </alias>
  <alias binding="same">
    <family>MS Sans Serif</family>
    <accept><family>Liberation Sans</family></accept>
  </alias>
  <alias binding="same">
    <family>Microsoft Sans Serif</family>
    <accept><family>Liberation Sans</family></accept>
  </alias>
  <alias binding="same">
    <family>Courier New</family>
    <accept><family>Liberation Mono</family></accept>
  </alias>
</fontconfig>
)";

std::atomic<bool> begun{false};

// Loaded as Qt's application object is made, before Qt can look a family up
// and keep what fontconfig answered without the aliases; unless the program
// has begun loading them on a thread of its own, which it then waits for
// before its first window.
void aliasesBeforeQtFonts() {
  if (!begun.load(std::memory_order_relaxed)) installFontAliases();
}
Q_COREAPP_STARTUP_FUNCTION(aliasesBeforeQtFonts)

}  // namespace

void installFontAliases() {
  begun.store(true, std::memory_order_relaxed);
  // A second caller waits until the first one has loaded them.
  static std::once_flag once;
  std::call_once(once, [] {
    FcConfig* config = FcConfigGetCurrent();
    if (!config ||
        !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAliases), FcTrue))
      qCWarning(logReport, "report fonts: the font aliases could not be loaded");
  });
}

void fillFontDatabase() {
  // Beside the GUI thread's first text: Qt's font database and fontconfig
  // share what they read under locks of their own.
  UncheckedQtCall qtsOwn;
  installFontAliases();
  QFontDatabase::families();
}

std::vector<std::string> fontFaces() {
  installFontAliases();
  std::vector<std::string> faces = {"Times New Roman", "Arial", "MS Sans Serif", "Courier New"};
  for (const QString& f : QFontDatabase::families()) {
    std::string s = f.toStdString();
    if (std::find(faces.begin(), faces.end(), s) == faces.end()) faces.push_back(s);
  }
  return faces;
}

QFont qtFont(const Font& f) {
  installFontAliases();
  QFont q(QString::fromStdString(f.name));
  q.setPixelSize(std::max(1, int(std::lround(f.size * kMilsPerPoint))));
  q.setBold(f.bold);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  q.setHintingPreference(QFont::PreferNoHinting);
  q.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferAntialias));
  return q;
}

QColor qtColor(uint32_t bgr) {
  if (bgr == kNoColor) bgr = kBlack;
  return colorOf(bgr);
}

}  // namespace report
