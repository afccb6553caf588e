#pragma once
// A directory list on a fresh database in a folder of its own, headless,
// with the framework's questions shown as message boxes the driver answers.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "core/tables.h"
#include "platform/runtime/error_reporter.h"
#include "platform/store/database.h"
#include "platform/ui/messages.h"
#include "tests/platform/ui/headless_fixture.h"
#include "tests/support/scratch_folder.h"

class DirectoryTest : public HeadlessUi {
 protected:
  void SetUp() override {
    folder_.emplace("directory-test", ScratchFolder::Enter);
    InstallThreadDictionary();
    ui::setButtonTexts({"&OK", "&Да", "&Нет", "Пре&рвать", "&Повторить", "&Игнорировать",
                        "&Отменить", "&Справка"});
    AppErrorReporter().setShowHook([](const ErrorReporter::Box& b) {
      return ui::message(b.text, b.title, ui::MessageIcon(int(b.icon)), b.buttons, b.defaultButton);
    });
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    AppErrorReporter().setShowHook({});
    ui::setButtonTexts({"&OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "&Cancel", "&Help"});
    closeThreadDatabases();
    folder_.reset();
  }

  // Runs `work` on a runtime thread of its own (with its own tables) and
  // waits for it.
  void onThread(std::function<void()> work) {
    int t = startThread([work](const ThreadParams&) { work(); });
    ASSERT_TRUE(ended(t));
  }

 private:
  std::optional<ScratchFolder> folder_;
};
