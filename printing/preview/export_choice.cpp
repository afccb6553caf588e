/*
 * Decides which pages of the list an export takes and makes up the file names that exports write
 * or offer. CountExportPages asks PageTaken about each position, so the count and the choice
 * cannot disagree. The name makers take the random generator from the caller, and the load flag is
 * the one piece of state kept here.
 */
#include "printing/preview/export_choice.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "core/work_files.h"

namespace report {
namespace {

std::atomic<bool> loadFlag{true};

}  // namespace

bool PageTaken(const ExportChoice& choice, int n) {
  switch (ExportPages(choice.option)) {
    case ExportPages::All: return true;
    case ExportPages::Current: return n == choice.current;
    case ExportPages::Range: return choice.from <= n && n <= choice.to;
    case ExportPages::Even: return n % 2 == 0;
    case ExportPages::Odd: return n % 2 == 1;
  }
  // Reached when the option is no ExportPages value: an export then takes every page.
  return true;
}

void CountExportPages(ExportChoice& choice) {
  choice.taken = 0;
  for (int n = 1; n <= choice.entries; ++n) choice.taken += PageTaken(choice, n);
}

std::string WriterFileNameOf(const std::string& folder, int a, int b, int c, int d, int e) {
  return folder + UniqueNameOf(a, b, c, d, e, "DCBA") + ".odt";
}

std::string WriterFileName(const std::string& folder, std::mt19937& random) {
  std::uniform_int_distribution<int> draw(0, 9999);
  // Separate statements fix the order of the draws, which function arguments would leave open.
  int a = draw(random), b = draw(random), c = draw(random), d = draw(random);
  return WriterFileNameOf(folder, a, b, c, d, draw(random));
}

std::string ReportFileName(const std::string& report, const std::string& extension) {
  std::string name;
  for (char c : report) {
    // Unsigned, so the bytes of Cyrillic letters in UTF-8 do not compare as below 0x20.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || c == ' ') {
      if (!name.empty() && name.back() != ' ') name += ' ';
    } else if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) {
      name += '-';
    } else {
      name += c;
    }
  }
  // "г." already ends the name: its point serves before the extension.
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.empty()) name = "report";
  return extension.empty() ? name : name + "." + extension;
}

std::string WordFileName(std::mt19937& random) {
  std::uniform_int_distribution<int> draw(1, 9999);
  char name[16];
  int a = draw(random);
  // 7 and 1234 give "00071234.doc", 12 characters and the closing zero, within the 16.
  std::snprintf(name, sizeof name, "%04d%04d.doc", a, draw(random));
  return name;
}

std::string WordFilePath(const std::string& typed, const std::string& folder) {
  namespace fs = std::filesystem;
  fs::path path(typed);
  if (!path.has_extension()) path += ".doc";
  // "act" typed with the folder "docs" becomes "docs/act.doc".
  if (!path.has_parent_path() && !folder.empty()) path = fs::path(folder) / path;
  return path.string();
}

bool LoadExportedDocument() { return loadFlag; }
void SetLoadExportedDocument(bool load) { loadFlag = load; }

}  // namespace report
