/*
 * Loads and saves the default report font, holding the face to the same length limit both ways.
 */
#include "core/report_font.h"

#include <limits>

#include "platform/runtime/codepage.h"
#include "platform/runtime/settings_store.h"

namespace {

constexpr size_t kNameChars = 40;

}  // namespace

ReportFont ReadReportFont(const SettingsStore& store) {
  ReportFont font;
  std::string name(clipBlanks(utf8Left(store.get("", "FontName"), kNameChars)));
  if (!name.empty()) font.name = name;
  const int64_t color = store.getNumber("", "FontColor", 0);
  // Checked at 64 bits, before the narrowing could wrap a bad value into a valid-looking colour.
  if (color >= 0 && color <= std::numeric_limits<uint32_t>::max()) font.color = uint32_t(color);
  return font;
}

bool WriteReportFont(SettingsStore& store, const ReportFont& font) {
  bool written = store.set("", "FontName", std::string(clipBlanks(utf8Left(font.name, kNameChars))));
  // The colour is written first in this expression, so a failed face does not skip it.
  return store.setNumber("", "FontColor", font.color) && written;
}
