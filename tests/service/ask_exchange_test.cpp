// The save and restore dialog: what it proposes and shows in each mode,
// the file button, and what it starts with which options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/work_date.h"
#include "service/ask_exchange.h"
#include "tests/service/backup_fixture.h"

namespace fs = std::filesystem;

namespace {

class AskExchange : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    const char* home = std::getenv("HOME");
    home_ = home ? home : "";
    setenv("HOME", folder().c_str(), 1);
    workDate_ = GetWorkDate();
    SetWorkDate(Date::fromYmd(2008, 1, 1));
  }
  void TearDown() override {
    SetWorkDate(workDate_);
    setenv("HOME", home_.c_str(), 1);
    BackupTest::TearDown();
  }

  // The dialog of `mode` as the frame's Service menu starts it.
  int openDialog(int mode, const char* title) {
    thread_ =
        startThread([mode] { Ask_Exchange({.mode = mode, .build = Date(Long(45678)), .storageKind = 1}); });
    return driver.waitWindow(title);
  }
  // Presses "Да" and lets everything it started end, answering boxes.
  std::vector<std::string> confirm(int w, int warningAnswer = ui::button::Yes) {
    driver.press(w, "?OK");
    std::vector<std::string> said;
    while (driver.waitUntil([&] { return liveThreadCount() == 0 || box() != 0; }) && liveThreadCount() > 0) {
      const int b = box();
      if (!b) continue;
      const bool warning = driver.window(b).title == "Предупреждение";
      said.push_back(warning ? "warning" : driver.messageText(b));
      driver.answer(b, warning ? warningAnswer : driver.window(b).controls.back().id);
      driver.waitClosed(b);
    }
    return said;
  }

  std::string home_;
  Date workDate_;
  int thread_ = 0;
};

TEST_F(AskExchange, SaveProposesTheWorkingDateAsTheNameAndSavesThere) {
  int w = openDialog(1, "Сохранить все данные программы в файл ?");
  const std::string proposed = (folder() / "01012008.tlv").string();
  EXPECT_EQ(driver.control(w, "?LOC:EXNAME").value, proposed);
  EXPECT_EQ(driver.control(w, "?LOC:FBIK").text, "Сохранить справочник БИК (кодов банков)");
  EXPECT_FALSE(driver.control(w, "?LOC:FE").hidden);
  for (const char* box : {"?LOC:FBIK", "?LOC:FREFS", "?LOC:FE"}) EXPECT_EQ(driver.control(w, box).value, "0");

  fillAll();
  driver.press(w, "?LOC:FBIK");
  driver.press(w, "?LOC:FREFS");
  EXPECT_TRUE(confirm(w).empty());
  ASSERT_TRUE(fs::exists(proposed));
  // Directories only with the bank directory: no documents, the banks.
  Tables saved = readAll();
  ASSERT_TRUE(restore(proposed, /*bik=*/true).empty());
  Tables after = readAll();
  EXPECT_EQ(after["Shet"].size(), 0u);
  EXPECT_EQ(after["Tovar"].size(), 2u);
  EXPECT_EQ(differences(Tables{{"BIKCode", saved["BIKCode"]}}, Tables{{"BIKCode", after["BIKCode"]}}),
            std::vector<std::string>{});
}

TEST_F(AskExchange, RestoreHidesTheErrorCheckAndWarnsFirst) {
  fillAll();
  const fs::path file = folder() / "копия.tlv";
  ASSERT_TRUE(save(file).empty());
  add<ScladRecord>(Sclad, [](ScladRecord& s) { s.NAME = "Новый"; });
  Tables changed = readAll();

  int w = openDialog(2, "Восстановить данные программы из файла ?");
  EXPECT_TRUE(driver.control(w, "?LOC:FE").hidden);
  EXPECT_EQ(driver.control(w, "?LOC:FBIK").text, "Восстановить справочник БИК (кодов банков)");
  driver.set(w, "?LOC:EXNAME", file.string());
  EXPECT_EQ(confirm(w, ui::button::No), std::vector<std::string>{"warning"});
  EXPECT_EQ(differences(changed, readAll()), std::vector<std::string>{}) << "No restores nothing";

  w = openDialog(2, "Восстановить данные программы из файла ?");
  driver.set(w, "?LOC:EXNAME", file.string());
  EXPECT_EQ(confirm(w), std::vector<std::string>{"warning"});
  EXPECT_EQ(readAll()["Sclad"].size(), 2u);
}

TEST_F(AskExchange, TheFileButtonPutsTheChosenNameAndACancelKeepsTheTypedOne) {
  int w = openDialog(2, "Восстановить данные программы из файла ?");
  driver.set(w, "?LOC:EXNAME", "/tmp/набранное.tlv");
  driver.press(w, "?LOOKUPFILE");
  int dialog = driver.waitFileDialog();
  EXPECT_EQ(driver.window(dialog).title, "Укажите имя файла");
  EXPECT_EQ(driver.window(dialog).path, (folder() / "01012008.tlv").string());
  driver.answerFile(dialog, "");
  EXPECT_TRUE(
      driver.waitUntil([&] { return driver.control(w, "?LOC:EXNAME").value == "/tmp/набранное.tlv"; }));

  driver.press(w, "?LOOKUPFILE");
  dialog = driver.waitFileDialog();
  driver.answerFile(dialog, (folder() / "выбранное.tlv").string());
  EXPECT_TRUE(driver.waitUntil(
      [&] { return driver.control(w, "?LOC:EXNAME").value == (folder() / "выбранное.tlv").string(); }));

  driver.press(w, "?CANCEL");
  driver.waitClosed(w);
  EXPECT_TRUE(ended(thread_));
}

}  // namespace
