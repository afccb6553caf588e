#pragma once
// The default font of reports: a face and a colour kept in the settings store
// under the program's key ("FontName", "FontColor"). The report-parameter
// dialog offers them for each report; the reports give that face, character
// set 204 and that colour to their controls. Size, weight and character set
// are never kept.

#include <cstdint>
#include <string>

class SettingsStore;

inline constexpr const char* kDefaultReportFontName = "Times New Roman";

struct ReportFont {
  std::string name = kDefaultReportFontName;  // at most 40 characters, no trailing blanks
  uint32_t color = 0;                         // 0x00BBGGRR, 0 black
  bool operator==(const ReportFont&) const = default;
};

// What the store holds; a missing or blank face gives the default face, a
// missing colour or one that is not a number gives black.
ReportFont ReadReportFont(const SettingsStore& store);
// Writes the face, then the colour as a decimal number. False when the store
// could not write.
bool WriteReportFont(SettingsStore& store, const ReportFont& font);
