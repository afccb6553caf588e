// What a document export takes: the pages of each choice, over a list where
// copies repeat the report's pages, the documents' names, where a Word
// document named without a folder lands, and the load flag kept for the
// whole program.
#include "printing/preview/export_choice.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

using namespace report;

namespace {

TEST(ExportChoice, EachOptionTakesItsPages) {
  // A two-page report printed twice: four entries.
  struct Case {
    const char* what;
    int option, from, to, current;
    std::vector<int> pages;
  };
  const std::vector<Case> cases = {
      {"all", 1, 1, 4, 2, {1, 2, 3, 4}},
      {"current", 2, 1, 4, 3, {3}},
      {"range of one page", 3, 3, 3, 1, {3}},
      {"range", 3, 2, 4, 1, {2, 3, 4}},
      {"even: the second page of each copy", 4, 1, 4, 1, {2, 4}},
      {"odd", 5, 1, 4, 1, {1, 3}},
      {"unknown option", 9, 3, 3, 1, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExportChoice choice{.option = c.option, .from = c.from, .to = c.to, .current = c.current, .entries = 4};
    std::vector<int> taken;
    for (int n = 1; n <= 4; ++n)
      if (PageTaken(choice, n)) taken.push_back(n);
    EXPECT_EQ(taken, c.pages);
    CountExportPages(choice);
    EXPECT_EQ(choice.taken, int(c.pages.size()));
  }
}

TEST(ExportChoice, DocumentNamesHaveTheirShape) {
  EXPECT_EQ(WriterFileNameOf("/tmp/w/", 1, 22, 333, 4444, 5),
            "/tmp/w/AB0001CD-0022-0333-4444-EE000005DCBA.odt");
  std::mt19937 random(11);
  const std::regex writer("/tmp/w/AB[0-9]{4}CD-[0-9]{4}-[0-9]{4}-[0-9]{4}-EE00[0-9]{4}DCBA\\.odt");
  const std::regex word("[0-9]{8}\\.doc");
  for (int i = 0; i < 200; ++i) {
    const std::string w = WriterFileName("/tmp/w/", random);
    EXPECT_TRUE(std::regex_match(w, writer)) << w;
    const std::string d = WordFileName(random);
    EXPECT_TRUE(std::regex_match(d, word)) << d;
    // Both numbers run from 1: never four zeros.
    EXPECT_NE(d.substr(0, 4), "0000");
    EXPECT_NE(d.substr(4, 4), "0000");
  }
}

TEST(ExportChoice, TheSaveDialogOffersTheReportsNameAsAFileName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Товарная накладная  № 1 от 14.12.2026 г.", "Товарная накладная № 1 от 14.12.2026 г.pdf"},
      {"Остатки", "Остатки.pdf"},
      {"  Счет № 1/2 от 1.02.2026 г. ", "Счет № 1-2 от 1.02.2026 г.pdf"},
      {"Книга: \"продаж\"?", "Книга- -продаж--.pdf"},
      {"", "report.pdf"},
      {"...", "report.pdf"},
  };
  for (const auto& [report, file] : cases) EXPECT_EQ(ReportFileName(report, "pdf"), file) << report;
}

TEST(ExportChoice, AWordDocumentNamedWithoutAFolderLandsInTheDocuments) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"12345678.doc", "/home/u/Documents/12345678.doc"}, {"Отчет", "/home/u/Documents/Отчет.doc"},
      {"/tmp/x/report.doc", "/tmp/x/report.doc"},         {"/tmp/x/report", "/tmp/x/report.doc"},
      {"old.rtf", "/home/u/Documents/old.rtf"},           {"sub/report.doc", "sub/report.doc"},
  };
  for (const auto& [typed, path] : cases) EXPECT_EQ(WordFilePath(typed, "/home/u/Documents"), path) << typed;
}

TEST(ExportChoice, TheLoadFlagIsOneForTheWholeProgram) {
  const bool before = LoadExportedDocument();
  std::thread([] { SetLoadExportedDocument(false); }).join();
  EXPECT_FALSE(LoadExportedDocument());
  std::thread([] { SetLoadExportedDocument(true); }).join();
  EXPECT_TRUE(LoadExportedDocument());
  SetLoadExportedDocument(before);
}

}  // namespace
