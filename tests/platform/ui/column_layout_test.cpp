// User-defined column layouts of a list: the arrangement a list closed with
// comes back when it opens, and the popup menu saves, chooses and deletes
// named layouts; a layout of another declaration of the columns is left
// alone. The layouts go to a store kept in memory here.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/column_layout_manager.h"
#include "platform/ui/column_state.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/platform/ui/list_fixture.h"

using namespace ui;

namespace {

// What the column-layout file is to the program: one store shared by every
// thread, each thread with its own handle on it.
class MemoryLayouts {
 public:
  class Handle : public ColumnLayoutStore {
   public:
    explicit Handle(MemoryLayouts& m) : m_(m) {}
    std::vector<ColumnLayoutRecord> read(const std::string& procedure, int list) override {
      std::lock_guard lock(m_.mutex);
      return m_.records[{procedure, list}];
    }
    bool write(const std::string& procedure, int list, const ColumnLayoutRecord& r) override {
      std::lock_guard lock(m_.mutex);
      auto& v = m_.records[{procedure, list}];
      std::erase_if(v, [&](const auto& x) { return x.number == r.number; });
      v.push_back(r);
      std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
      return true;
    }
    bool remove(const std::string& procedure, int list, int number) override {
      std::lock_guard lock(m_.mutex);
      return std::erase_if(m_.records[{procedure, list}], [&](const auto& x) { return x.number == number; }) >
             0;
    }

   private:
    MemoryLayouts& m_;
  };

  std::vector<ColumnLayoutRecord> of(const std::string& procedure) {
    std::lock_guard lock(mutex);
    return records[{procedure, 1}];
  }

  std::mutex mutex;
  std::map<std::pair<std::string, int>, std::vector<ColumnLayoutRecord>> records;
};

class Layouts : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    setColumnLayoutStores([this] { return std::make_unique<MemoryLayouts::Handle>(memory); });
    addItems({"Альфа", "Бета"});
  }
  void TearDown() override {
    ListTest::TearDown();
    setColumnLayoutStores(nullptr);
  }
  int open() {
    thread_ = startList([](ItemList& l) {
      static thread_local std::unique_ptr<ColumnLayoutManager> layouts;
      layouts = std::make_unique<ColumnLayoutManager>(l.list, ColumnLayoutOptions{.procedure = "ListTest"});
      l.w.onClosed([] { layouts.reset(); });
    });
    int win = waitList();
    EXPECT_TRUE(driver.waitUntil([&] { return names(win).size() == 2; }));
    return win;
  }
  void close(int win) {
    driver.closeBox(win);
    EXPECT_TRUE(ended(thread_));
  }
  std::vector<ColumnState> shown(int win) { return driver.control(win, kList).layout; }
  // Opens the list's popup menu and chooses an item by its caption.
  void popupChoose(int win, const std::string& item) {
    driver.key(win, key::MouseRight, kList);
    int menu = driver.waitMenu();
    driver.press(menu, item);
  }
  std::vector<std::string> popupItems(int win) {
    driver.key(win, key::MouseRight, kList);
    int menu = driver.waitMenu();
    std::vector<std::string> out;
    for (auto& c : driver.window(menu).controls)
      if (c.text != "-")
        out.push_back((c.disabled ? "~" : "") + (c.optionValue.empty() ? "" : std::string("+")) + c.text);
    driver.closeBox(menu);
    return out;
  }
  void saveAs(int win, const std::string& name) {
    popupChoose(win, "Сохранить вид колонок...");
    int dialog = driver.waitWindow("Сохранение вида колонок");
    driver.set(dialog, "?NAME", name);
    driver.press(dialog, "?OK");
    driver.waitClosed(dialog);
    (void)win;
  }

  MemoryLayouts memory;
  int thread_ = 0;
};

const std::vector<ColumnState> kSumFirst = {{2, 80, false}, {1, 150, false}};
const std::vector<ColumnState> kNameAlone = {{1, 200, false}, {2, 60, true}};

TEST_F(Layouts, TheArrangementTheListClosedWithComesBack) {
  int win = open();
  EXPECT_TRUE(shown(win).empty());  // as declared
  driver.arrangeColumns(win, kList, kSumFirst);
  close(win);
  ASSERT_EQ(memory.of("ListTest").size(), 1u);
  EXPECT_EQ(memory.of("ListTest")[0].number, 0);
  EXPECT_EQ(memory.of("ListTest")[0].format, "2:80,1:150");

  win = open();
  EXPECT_EQ(shown(win), kSumFirst);
  close(win);
}

TEST_F(Layouts, NamedLayoutsAreSavedChosenAndDeletedFromThePopup) {
  int win = open();
  EXPECT_EQ(popupItems(win), (std::vector<std::string>{"Колонки списка...", "Сохранить вид колонок...",
                                                       "Вид колонок по умолчанию", "~Удалить вид колонок"}));
  driver.arrangeColumns(win, kList, kSumFirst);
  saveAs(win, "Суммы");
  driver.arrangeColumns(win, kList, kNameAlone);
  saveAs(win, "Только имена");
  EXPECT_EQ(popupItems(win), (std::vector<std::string>{"Колонки списка...", "Сохранить вид колонок...",
                                                       "Вид колонок «Суммы»", "+Вид колонок «Только имена»",
                                                       "Вид колонок по умолчанию", "Удалить вид колонок"}));

  popupChoose(win, "Вид колонок «Суммы»");
  EXPECT_TRUE(driver.waitUntil([&] { return shown(win) == kSumFirst; }));
  popupChoose(win, "Вид колонок по умолчанию");
  EXPECT_TRUE(
      driver.waitUntil([&] { return shown(win) == declaredLayout(driver.control(win, kList).columns); }));
  popupChoose(win, "Вид колонок «Только имена»");
  EXPECT_TRUE(driver.waitUntil([&] { return shown(win) == kNameAlone; }));

  popupChoose(win, "Удалить вид колонок");
  int box = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.messageText(box), " Удалить вид колонок «Только имена» ?");
  driver.answer(box, button::Yes);
  ASSERT_TRUE(driver.waitUntil([&] { return memory.of("ListTest").size() == 1; }));
  EXPECT_EQ(shown(win), kNameAlone);  // the list keeps its arrangement
  close(win);

  auto kept = memory.of("ListTest");
  ASSERT_EQ(kept.size(), 2u);  // the closing arrangement and "Суммы"
  EXPECT_EQ(kept[0].format, "1:200,2:60h");
  EXPECT_EQ(kept[1].name, "Суммы");
  EXPECT_FALSE(kept[1].chosen);
}

// Saving under a name that is there already writes over that layout.
TEST_F(Layouts, SavingUnderAKnownNameReplacesThatLayout) {
  int win = open();
  driver.arrangeColumns(win, kList, kSumFirst);
  saveAs(win, "Мой");
  driver.arrangeColumns(win, kList, kNameAlone);
  saveAs(win, "  Мой ");
  close(win);
  auto kept = memory.of("ListTest");
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1].number, 1);
  EXPECT_EQ(kept[1].name, "Мой");
  EXPECT_EQ(kept[1].format, "1:200,2:60h");
}

// A blank name saves nothing and keeps the dialog open.
TEST_F(Layouts, ABlankNameSavesNothing) {
  int win = open();
  popupChoose(win, "Сохранить вид колонок...");
  int dialog = driver.waitWindow("Сохранение вида колонок");
  driver.set(dialog, "?NAME", "   ");
  driver.press(dialog, "?OK");
  driver.press(dialog, "?CANCEL");
  driver.waitClosed(dialog);
  close(win);
  for (const auto& r : memory.of("ListTest")) EXPECT_EQ(r.number, 0);
}

// Layouts made for another declaration of the columns, and damaged ones,
// are neither applied nor offered.
TEST_F(Layouts, ALayoutOfOtherColumnsIsLeftAlone) {
  MemoryLayouts::Handle h(memory);
  h.write("ListTest", 1, {.number = 0, .format = "2:80,1:150", .columns = "Имя|Цена|"});
  h.write("ListTest", 1,
          {.number = 1, .name = "Старый", .chosen = true, .format = "2:80,1:150", .columns = "Имя|Цена|"});
  h.write("ListTest", 1,
          {.number = 2, .name = "Битый", .format = "1:80,1:150", .columns = "Наименование|Сумма|"});
  int win = open();
  EXPECT_TRUE(shown(win).empty());
  EXPECT_EQ(popupItems(win),
            (std::vector<std::string>{"Колонки списка...", "Сохранить вид колонок...", "Вид колонок «Битый»",
                                      "Вид колонок по умолчанию", "~Удалить вид колонок"}));
  popupChoose(win, "Вид колонок «Битый»");
  close(win);  // choosing it changed nothing
  EXPECT_EQ(memory.of("ListTest")[0].columns, "Наименование|Сумма|");
  EXPECT_EQ(memory.of("ListTest")[0].format, "1:120,2:60");
}

// The columns' dialog shows and hides columns, in the order they stand; a
// list keeps at least one column.
TEST_F(Layouts, TheColumnsDialogHidesAndShowsColumns) {
  int win = open();
  driver.arrangeColumns(win, kList, kSumFirst);
  popupChoose(win, "Колонки списка...");
  int dialog = driver.waitWindow("Колонки списка");
  std::vector<std::string> boxes;
  for (const auto& c : driver.window(dialog).controls)
    if (c.kind == ControlKind::Check) boxes.push_back(c.text + (c.value == "1" ? " +" : ""));
  EXPECT_EQ(boxes, (std::vector<std::string>{"Сумма +", "Наименование +"}));
  driver.press(dialog, "Сумма");
  driver.press(dialog, "?OK");
  driver.waitClosed(dialog);
  EXPECT_TRUE(driver.waitUntil([&] {
    return shown(win) == std::vector<ColumnState>{{2, 80, true}, {1, 150, false}};
  }));

  popupChoose(win, "Колонки списка...");
  dialog = driver.waitWindow("Колонки списка");
  driver.press(dialog, "Наименование");  // none left: nothing changes
  driver.press(dialog, "?OK");
  driver.waitClosed(dialog);
  popupChoose(win, "Колонки списка...");
  dialog = driver.waitWindow("Колонки списка");
  driver.press(dialog, "Сумма");
  driver.press(dialog, "?OK");
  driver.waitClosed(dialog);
  EXPECT_TRUE(driver.waitUntil([&] { return shown(win) == kSumFirst; }));
  close(win);
}

TEST_F(Layouts, WithoutAStoreNothingIsKeptAndSavingIsOff) {
  setColumnLayoutStores(nullptr);
  int win = open();
  auto items = popupItems(win);
  EXPECT_NE(std::find(items.begin(), items.end(), "~Сохранить вид колонок..."), items.end());
  driver.arrangeColumns(win, kList, kSumFirst);
  close(win);
  EXPECT_TRUE(memory.of("ListTest").empty());
}

}  // namespace
