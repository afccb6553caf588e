#pragma once
// A window procedure of the program in a test: a fresh database in a folder
// of its own, headless windows, the framework's messages as message boxes
// the driver answers, and table objects for every procedure thread.
//
//   TEST_F(ProcedureTest, …) {
//     int win = open(Browse_Chem, 0, "Виды платежей");
//     EXPECT_EQ(rows(win)[0][0], "Наличными");
//     close(win);
//   }

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/tables.h"
#include "platform/store/database.h"
#include "platform/ui/procedure.h"
#include "platform/ui/messages.h"
#include "tests/support/framework_messages.h"
#include "tests/support/headless_ui.h"
#include "tests/support/pg_server.h"
#include "tests/support/scratch_folder.h"

class ProcedureTest : public HeadlessUi {
 protected:
  void SetUp() override {
    folder_.emplace("procedure-test", ScratchFolder::Enter);
    useTestStore();
    InstallThreadDictionary();
    messages_.emplace();
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    messages_.reset();
    closeThreadDatabases();
    useFileStore();
    folder_.reset();
  }

  // Runs `work` on a runtime thread of its own (with its own tables) and
  // waits for it.
  void onThread(std::function<void()> work) {
    int t = startThread([work] { work(); });
    ASSERT_TRUE(ended(t));
  }

  // Starts `procedure` on a thread of its own with `request`, as the frame
  // starts a list or a list calls its form, and waits for its window.
  int open(ui::WindowProcedure procedure, int request, std::string_view title) {
    thread_ = startThread([procedure, request] { response_ = ui::callProcedure(procedure, request); });
    return driver.waitWindow(title);
  }
  // Closes the window with its close box and waits for the procedure's end.
  void close(int win) {
    driver.closeBox(win);
    driver.waitClosed(win);
    ASSERT_TRUE(ended(thread_));
  }
  // The procedure's response once it has ended.
  int response() const { return response_; }

  // A list's rows as shown: the cells' texts row by row.
  std::vector<std::vector<std::string>> rows(int win, std::string_view list = "?BROWSE:1") {
    std::vector<std::vector<std::string>> out;
    for (const ui::Row& r : driver.control(win, list).page.rows) {
      out.emplace_back();
      for (const ui::Cell& c : r.cells) out.back().push_back(c.text);
    }
    return out;
  }

  // A tree's rows as shown: "level text" of the first cell, a closed row's
  // level negative.
  std::vector<std::string> treeRows(int win, std::string_view tree = "?RELTREE") {
    std::vector<std::string> out;
    for (const ui::Row& r : driver.control(win, tree).page.rows)
      out.push_back(std::to_string(r.level) + r.cells[0].text);
    return out;
  }
  bool treeShows(int win, const std::vector<std::string>& expected, std::string_view tree = "?RELTREE") {
    return driver.waitUntil([&] { return treeRows(win, tree) == expected; });
  }
  // The first cell of a list's selected row; empty when none is.
  std::string selectedText(int win, std::string_view list) {
    const ui::ListPage p = driver.control(win, list).page;
    return p.selected > 0 ? p.rows[size_t(p.selected - 1)].cells[0].text : "";
  }
  // Chooses row `row` (1-based) of a list and waits until it is selected.
  void chooseRow(int win, std::string_view list, int row) {
    driver.chooseRow(win, list, row);
    driver.waitUntil([&] { return driver.control(win, list).page.selected == row; });
  }

  std::filesystem::path folder() const { return folder_->path(); }

 private:
  std::optional<ScratchFolder> folder_;
  std::optional<MessagesAsBoxes> messages_;
  int thread_ = 0;
  static inline std::atomic<int> response_{0};
};
