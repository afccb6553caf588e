#pragma once
// A register in a test: documents stored as the lists leave them (numbers
// as given), the register started as its menu starts it, the period typed
// into its parameter dialog, its own parameters chosen in the progress
// window, and the text of the PDF its preview saves.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "reports/report_lines.h"
#include "tests/reports/directory_pick.h"
#include "tests/printing/printed_form_fixture.h"

// A PDF's text with each run of blanks made one: the columns of a line
// read as words apart.
inline std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ' || out.back() == '\n')) continue;
    if (c == '\n' && !out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  return out;
}

class RegisterTest : public PrintedFormTest {
 protected:
  // The registers' work tables go to the test's own folder.
  void SetUp() override {
    PrintedFormTest::SetUp();
    setenv("XDG_CACHE_HOME", (folder() / "cache").c_str(), 1);
  }
  void TearDown() override {
    PrintedFormTest::TearDown();
    unsetenv("XDG_CACHE_HOME");
  }

  // A record of `table` with the record number given, its other numbers as
  // `fill` leaves them.
  template <class R>
  void document(Table<R>& (*table)(), const std::function<void(R&)>& fill) {
    onThread([&] {
      auto& t = table();
      ASSERT_EQ(t.open(), Status::Ok);
      t.clear();
      t.rec.NUMBER = ++documents_;
      fill(t.rec);
      ASSERT_EQ(t.file().add(), Status::Ok);
    });
  }

  struct Run {
    Date start, end;
    // Sets the progress window's parameters; none for a register without.
    std::function<void(int run)> choose = {};
  };
  // Runs `report` to its preview, whose caption is after `title`, and
  // saves it as a PDF; its text laid out as on the page.
  std::string print(Procedure report, const std::string& title, const Run& r) {
    const int thread = startThread(std::move(report));
    const int ask = driver.waitWindow("Создать отчет ?");
    // The start again once the end is set: a start after the end the
    // dialog last had is taken back to it.
    if (r.start) driver.set(ask, "?START", DateText(r.start));
    if (r.end) driver.set(ask, "?END", DateText(r.end));
    if (r.start) driver.set(ask, "?START", DateText(r.start));
    driver.press(ask, "?OK");
    if (r.choose) {
      const int run = driver.waitWindow("Создание отчета ...");
      r.choose(run);
      driver.press(run, "?PAUSE");
    }
    const int preview = driver.waitWindow("Предварительный просмотр -> (" + title + ")");
    lastPages_ = pages(preview);
    driver.press(preview, "?SAVEAS");
    const int chooser = driver.waitWindow("Сохранение отчета");
    driver.chooseItem(chooser, "?TARGET", 1);  // PDF
    driver.press(chooser, "?OK");
    const std::string pdf = (folder() / "register.pdf").string();
    std::filesystem::remove(pdf);
    driver.answerFile(driver.waitFileDialog(), pdf);
    EXPECT_TRUE(driver.waitUntil([&] {
      for (const ui::WindowSpec& w : backend.screen().windows())
        if (w.title == "Сохранение отчета ...") return false;
      return std::filesystem::exists(pdf);
    }));
    driver.closeBox(preview);
    EXPECT_TRUE(ended(thread));
    return PdfText(pdf);
  }
  // "Лист 1 из N" of the last preview.
  const std::string& lastPages() const { return lastPages_; }

  // Ticks a filter's check box and chooses the `index`-th row of its list.
  void chooseFilter(int run, const char* check, const char* list, int index) {
    driver.press(run, check);
    ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(run, list).hidden; }));
    driver.chooseItem(run, list, index);
  }

  static size_t at(const std::string& text, const std::string& what) { return text.find(what); }

 private:
  Long documents_ = 0;
  std::string lastPages_;
};
