#pragma once
// A printed form in a test: a fresh database with the parties and persons a
// form names, the form run as its caller starts it, its parameter dialog
// answered, and what its preview shows or saves as a PDF read back; the
// pages every run laid out, for the page check (tests/support/page_check.h).

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/later_procedures.h"
#include "core/tables.h"
#include "platform/runtime/settings_store.h"
#include "printing/preview/report_run_window.h"
#include "tests/directories/directory_fixture.h"
#include "tests/platform/report/report_fixture.h"
#include "tests/printing/preview/whole_preview.h"
#include "tests/support/page_check.h"
#include "tests/support/settings_folder.h"
#include "tests/support/stress_document.h"

// Over any fixture of the directories (the goods reports' own one too).
template <class Base>
class PreviewTestOf : public Base {
 protected:
  using Base::driver;
  static void SetUpTestSuite() { ensureGuiApplication(); }
  const WholePreviews wholePreviews_;
  void SetUp() override {
    Base::SetUp();
    UseTestProgramSettings();
    AppSettingsStore().deleteKey("");
    report::WatchFinishedPages([this](const std::string& procedure, const report::PageList& pages) {
      std::vector<report::Page> laid = LoadPages(pages);
      std::lock_guard lock(runsLock_);
      runs_.push_back({procedure, std::move(laid)});
    });
  }
  void TearDown() override {
    report::WatchFinishedPages(nullptr);
    AppSettingsStore().deleteKey("");
    Base::TearDown();
  }

  // What each run laid out, in the order the runs finished.
  struct Run {
    std::string procedure;
    std::vector<report::Page> pages;
  };
  std::vector<Run> runs() {
    std::lock_guard lock(runsLock_);
    return runs_;
  }
  // The pages of the last run finished.
  std::vector<report::Page> lastPages() {
    std::lock_guard lock(runsLock_);
    return runs_.empty() ? std::vector<report::Page>{} : runs_.back().pages;
  }
  // Starts `form` as a list starts it, answers its dialog, and closes its
  // preview; the pages it laid out.
  std::vector<report::Page> laidOut(PrintedFormProcedure form, const PrintedFormRequest& request) {
    const size_t before = runs().size();
    start(std::move(form), request);
    int shown = 0;
    EXPECT_TRUE(driver.waitUntil([&] { return (shown = openPreview()) != 0; }));
    if (shown) close(shown);
    return runs().size() > before ? lastPages() : std::vector<report::Page>{};
  }
  StressDocuments addStressDocuments() {
    StressDocuments docs;
    this->onThread([&] { docs = AddStressDocuments(); });
    return docs;
  }

  // Starts `form` with its request, answers the parameter dialog and
  // waits for the preview captioned after `job`; the preview's window.
  int preview(PrintedFormProcedure form, const PrintedFormRequest& request, const std::string& job) {
    start(std::move(form), request);
    return previewOf(job);
  }
  // The same in two steps, for a form that asks more before its preview.
  void start(PrintedFormProcedure form, const PrintedFormRequest& request) {
    formThread_ = StartPrintedForm(std::move(form), request);
    int ask = driver.waitWindow("Создать отчет ?");
    driver.press(ask, "?OK");
  }
  int previewOf(const std::string& job) {
    return driver.waitWindow("Предварительный просмотр -> (" + job + ")");
  }
  // The preview open now, whatever its job; 0 when there is none.
  int openPreview() {
    for (const ui::WindowSpec& w : this->backend.screen().windows())
      if (w.title.rfind("Предварительный просмотр", 0) == 0) return w.id;
    return 0;
  }
  // A form started that printed no page ends without a preview to wait on.
  bool endedWithoutPages() { return this->ended(formThread_); }
  // The notice a form shows in place of its preview, answered; its text.
  std::string notice() {
    const int box = driver.waitMessage("Сообщение");
    std::string text = driver.messageText(box);
    driver.dismiss(box);
    return text;
  }
  // "Лист 1 из N" as the preview's status shows it.
  std::string pages(int preview) { return driver.text(preview, "?STATUS2"); }
  // Saves the preview's pages as a PDF and reads its text back, laid out as
  // on the page; the preview is closed and the form ended.
  std::string savedText(int preview) {
    driver.press(preview, "?SAVEAS");
    int chooser = driver.waitWindow("Сохранение отчета");
    driver.chooseItem(chooser, "?TARGET", 1);  // PDF
    driver.press(chooser, "?OK");
    const std::string pdf = (this->folder() / "form.pdf").string();
    std::filesystem::remove(pdf);
    driver.answerFile(driver.waitFileDialog(), pdf);
    EXPECT_TRUE(driver.waitUntil([&] {
      for (const ui::WindowSpec& w : this->backend.screen().windows())
        if (w.title == "Сохранение отчета ...") return false;
      return std::filesystem::exists(pdf);
    }));
    close(preview);
    return PdfText(pdf);
  }
  // Each of `parts` somewhere in a PDF's text.
  static void expectIn(const std::string& text, const std::vector<std::string>& parts) {
    for (const std::string& p : parts) EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
  }
  // The line of a PDF's text that holds `what`; empty when none does.
  static std::string lineWith(const std::string& text, const std::string& what) {
    const size_t at = text.find(what);
    if (at == std::string::npos) return {};
    const size_t from = text.rfind('\n', at), to = text.find('\n', at);
    const size_t begin = from == std::string::npos ? 0 : from + 1;
    return text.substr(begin, to == std::string::npos ? std::string::npos : to - begin);
  }
  // The next case of a table begins from empty tables.
  void emptyTables() {
    this->onThread([] {
      for (TableFile* t : {&Shet().file(), &Spisok().file(), &Clients().file(), &Liza().file(),
                           &::SetUp().file(), &Tovar().file(), &Garant().file()}) {
        ASSERT_EQ(t->open(), Status::Ok);
        ASSERT_EQ(t->empty(), Status::Ok);
      }
    });
  }
  void close(int preview) {
    driver.closeBox(preview);
    EXPECT_TRUE(this->ended(formThread_));
  }

 private:
  int formThread_ = 0;
  std::mutex runsLock_;
  std::vector<Run> runs_;
};

using PrintedFormTest = PreviewTestOf<DirectoryTest>;
