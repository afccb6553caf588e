#pragma once
// Lists of the window layer over a small table of items, on a fresh database
// in a folder of their own, headless: each list runs on a thread of its own
// with its own table objects, as a procedure's list does.

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/error_reporter.h"
#include "platform/store/database.h"
#include "platform/store/table_access.h"
#include "platform/store/table_relations.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/messages.h"
#include "tests/support/headless_ui.h"
#include "tests/support/framework_messages.h"
#include "tests/support/scratch_folder.h"

// The list control of a window that has one list, by its name.
inline constexpr const char* kList = "?BROWSE:1";

struct ItemRecord {
  Long NUMBER{};
  Text<30> NAME{};
  Dec<13, 2> SUM{};
  Date DATEX{};
};

namespace ITM {
enum Field : int { NUMBER, NAME, SUM, DATEX };
enum Key : int {
  BY_NUMBER,  // NUMBER; primary, numbered
  BY_NAME,    // NAME; duplicates
  BY_SUM,     // SUM descending; duplicates
};
}  // namespace ITM

extern const TableDesc ItemTable;

// One thread's item table.
struct Items {
  ItemRecord rec;
  TableAccessBase access{ItemTable, &rec};
  TableRelationsBase relations{access};
};

// The list every test starts from: names and sums, by name on its first
// tab and by sum (descending) on its second, with the update buttons.
struct ItemList {
  ui::WindowController& w;
  ui::BrowseListManager& list;
  Items& items;
  ui::Control& insert;
  ui::Control& change;
  ui::Control& remove;
};

// Adds `count` items "Item 0000000" … with sums 0, 1.00, 2.00 … in one
// transaction, for lists too large to fill through the access object in a
// test; on a runtime thread.
void addManyItemsHere(int count);
// The item list "Товары" on this thread; `more` declares what a test adds
// before the window runs.
void runItemList(const std::function<void(ItemList&)>& more);

// The fixture over either back end's fixture (HeadlessUi, QtUi).
template <class Ui>
class ListTests : public Ui {
 protected:
  using Ui::driver;
  using Ui::ended;

  void SetUp() override {
    folder_.emplace("list-test", ScratchFolder::Enter);
    messages_.emplace();
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    messages_.reset();
    closeThreadDatabases();
    folder_.reset();
  }

  // Runs `work` on a runtime thread of its own and waits for it.
  void onThread(std::function<void()> work) {
    int t = startThread([work] { work(); });
    ASSERT_TRUE(ended(t));
  }
  // Adds items with these names, numbered by the access object, sums 10, 20 …
  void addItems(const std::vector<std::string>& names) {
    onThread([&] {
      Items items;
      int sum = 0;
      for (const auto& name : names) {
        items.access.clear();
        items.rec.NAME = name;
        items.rec.SUM = Dec<13, 2>(Decimal(sum += 10));
        ASSERT_EQ(items.access.primeRecord(/*keepBuffer=*/true), Status::Ok);
        ASSERT_EQ(items.access.insert(), Status::Ok);
      }
    });
  }
  void addManyItems(int count) {
    onThread([&] { addManyItemsHere(count); });
  }
  // Every item's name, by name.
  std::vector<std::string> storedNames() {
    std::vector<std::string> out;
    onThread([&] {
      Items items;
      TableFile& f = items.access.file();
      f.setOrder(ITM::BY_NAME);
      while (f.next() == Status::Ok) out.push_back(items.rec.NAME.str());
    });
    return out;
  }

  // Opens the item list "Товары" on a thread of its own.
  int startList(std::function<void(ItemList&)> more = {}) {
    return startThread([more] { runItemList(more); });
  }
  // Waits for the list window.
  int waitList() { return driver.waitWindow("Товары"); }
  // The first column of the page, as shown.
  std::vector<std::string> names(int win, const char* list = kList) {
    std::vector<std::string> out;
    for (const auto& r : page(win, list).rows) out.push_back(r.cells[0].text);
    return out;
  }
  std::string selectedName(int win, const char* list = kList) {
    ui::ListPage p = page(win, list);
    if (p.selected < 1 || p.selected > int(p.rows.size())) return {};
    return p.rows[size_t(p.selected - 1)].cells[0].text;
  }
  ui::ListPage page(int win, const char* list = kList) { return driver.control(win, list).page; }

 private:
  std::optional<ScratchFolder> folder_;
  std::optional<MessagesAsBoxes> messages_;
};

using ListTest = ListTests<HeadlessUi>;
