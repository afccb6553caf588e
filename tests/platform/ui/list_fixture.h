#pragma once
// Lists of the window layer over a small table of items, on a fresh database
// in a folder of their own, headless: each list runs on a thread of its own
// with its own table objects, as a procedure's list does.

#include <functional>
#include <string>
#include <vector>

#include "platform/store/table_access.h"
#include "platform/store/table_relations.h"
#include "platform/ui/browse_list.h"
#include "tests/platform/ui/headless_fixture.h"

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

class ListTest : public HeadlessUi {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `work` on a runtime thread of its own and waits for it.
  void onThread(std::function<void()> work);
  // Adds items with these names, numbered by the access object, sums 10, 20 …
  void addItems(const std::vector<std::string>& names);
  // Adds `count` items "Item 0000000" … straight through SQLite, for lists
  // too large to fill through the access object in a test.
  void addManyItems(int count);
  // Every item's name, by name.
  std::vector<std::string> storedNames();

  // Opens the item list "Товары" on a thread of its own; `more` declares
  // what a test adds before the window runs.
  int startList(std::function<void(ItemList&)> more = {});
  // Waits for the list window.
  int waitList();
  // The first column of the page, as shown.
  std::vector<std::string> names(int win, const char* list = "?BROWSE:1");
  std::string selectedName(int win, const char* list = "?BROWSE:1");
  ui::ListPage page(int win, const char* list = "?BROWSE:1") {
    return driver.control(win, list).page;
  }

 private:
  std::string previous_, folder_;
};
