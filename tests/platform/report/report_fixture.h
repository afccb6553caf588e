#pragma once
// Report tests measure text, so they need Qt's font database: one
// application on the offscreen platform for the whole test program, with
// the program's font aliases loaded first, as the program does. It is a
// QApplication, so that window tests on Qt may run in the same program.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/report/display_list.h"
#include "platform/report/font.h"

inline void ensureGuiApplication() {
  if (QGuiApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  report::installFontAliases();
  static int argc = 1;
  static char name[] = "report_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives as long as the test program
}

// What a shell command writes to its standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  char buf[4096];
  size_t n;
  while (f && (n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  if (f) pclose(f);
  return out;
}

// The text of a PDF file as pdftotext lays it out on the page.
inline std::string PdfText(const std::string& pdf) {
  return CommandOutput("pdftotext -layout '" + pdf + "' - 2>&1");
}

class ReportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureGuiApplication(); }
};

// The text items of a page, in the order they were placed.
inline std::vector<const report::Item*> textsOf(const report::Page& page) {
  std::vector<const report::Item*> out;
  for (const auto& it : page.items)
    if (it.kind == report::ItemKind::Text) out.push_back(&it);
  return out;
}

inline const report::Item* findText(const report::Page& page, const std::string& text) {
  for (const auto& it : page.items)
    if (it.kind == report::ItemKind::Text && it.text == text) return &it;
  return nullptr;
}

inline int countText(const report::Page& page, const std::string& text) {
  int n = 0;
  for (const auto& it : page.items)
    if (it.kind == report::ItemKind::Text && it.text == text) ++n;
  return n;
}
