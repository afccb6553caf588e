// The goods choice by price kind: its tabs and the small lists they follow,
// what a row shows and in which colours (a failing formula too), the tab
// kept for new lines, a choice and a cancel with the price kind handed back,
// viewing only, a copy with its sets and packagings (refused as a whole when
// it cannot be written), and the small lists edited in place.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/tables.h"
#include "directories/goods_list.h"
#include "documents/goods_choice.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/database.h"
#include "platform/store/table_sql.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/directories/goods_fixture.h"
#include "tests/support/no_access.h"
#include "tests/support/settings_folder.h"
#include "tests/support/raw_store.h"
#include "tests/support/refusal.h"

namespace {

namespace fs = std::filesystem;
using ui::button::No;
using ui::button::Yes;

constexpr const char* kTitle = "Выбор товара по текущему виду цены";
constexpr uint32_t kPurple = 0x800080, kRed = 0x0000FF, kGreen = 0x008000, kGrey = 0x808080,
                   kYellow = 0x00FFFF;
enum { kName, kStock, kUnit, kUe, kRoubles, kNumber, kArticle };

class GoodsChoice : public GoodsTest {
 protected:
  void SetUp() override {
    GoodsTest::SetUp();
    UseTestProgramSettings();
    AppSettingsStore().deleteKey("");
    addSetUp([](SetUpRecord& s) {
      s.SETPRICE = 1;
      s.SETKOLVO = 1;
    });
    addCurrentRate("25.00");
    result = chosenInBuffer = -1;
    kind = 0;
    numberingWait = std::chrono::seconds(5);
  }
  void TearDown() override {
    GoodsTest::TearDown();
    AppSettingsStore().deleteKey("");
  }

  // The window as the line form opens it, for a line bound to `lineGoods`
  // (0: a new line), with the price kind in `kind`.
  int openChoice(int request = ui::request::Select, Long lineGoods = 0) {
    thread_ = startThread([this, request, lineGoods] {
      Spisok().clear();
      Spisok().rec.TOVAR = lineGoods;
      Tovar().clear();
      Tovar().numberingWait = numberingWait;
      PendingRequest = Byte(request);
      Long k = kind;
      result = Browse_TSelect(k);
      kind = k;
      chosenInBuffer = Tovar().rec.NUMBER;
      response = LastResponse;
    });
    int win = driver.waitWindow(kTitle);
    driver.waitUntil([&] { return !rows(win).empty(); });
    return win;
  }
  void closeChoice(int win) {
    driver.closeBox(win);
    driver.waitClosed(win);
    ASSERT_TRUE(ended(thread_));
  }
  std::vector<std::string> column(int win, int c, std::string_view list = "?BROWSE:1") {
    std::vector<std::string> out;
    for (auto& r : rows(win, list)) out.push_back(r[size_t(c)]);
    return out;
  }
  void expectNames(int win, const std::vector<std::string>& expected) {
    if (!driver.waitUntil([&] { return column(win, kName) == expected; })) {
      EXPECT_EQ(column(win, kName), expected);
    }
  }
  // Whether a control and every container it stands in are shown.
  bool shown(int win, std::string_view name) {
    const ui::WindowSpec w = driver.window(win);
    for (int id = driver.control(win, name).id; id != 0; id = w.controls[size_t(id - 1)].parent)
      if (w.controls[size_t(id - 1)].hidden) return false;
    return true;
  }
  // A small directory's rows, as stored in priority order.
  template <class R>
  std::vector<std::string> names(Table<R>& (*table)(), int key) {
    return stored<R>(table, key, [](const R& r) { return r.NAME.str(); });
  }

  inline static std::atomic<Long> result{0}, chosenInBuffer{0}, kind{0};
  inline static std::atomic<int> response{0};
  // How long the window's thread waits to number a new item.
  inline static std::chrono::milliseconds numberingWait{5000};

 private:
  int thread_ = 0;
};

// Goods of two kinds, attributes and makers, with stock and reserve.
struct Stocked {
  Long bolt, nut, saw, hammer, delivery;
};

class GoodsChoiceTabs : public GoodsChoice {
 protected:
  Stocked addStocked() {
    for (const char* k : {"Крепеж", "Инструмент"}) add<TVidRecord>(TVid, [&](TVidRecord& r) { r.NAME = k; });
    for (const char* a : {"Новинка", "Распродажа"})
      add<ScladRecord>(Sclad, [&](ScladRecord& r) { r.NAME = a; });
    for (const char* m : {"Зубр", "Bosch"}) add<MadeRecord>(Made, [&](MadeRecord& r) { r.NAME = m; });
    Stocked s;
    s.saw = addGoods("Пила", [](TovarRecord& t) {
      t.KOLVO = Decimal(4);
      t.TVID = 2;
      t.SCLAD = 1;
      t.MADE = 1;
      t.ARTICUL = "P-100";
    });
    s.bolt = addGoods("Болт", [](TovarRecord& t) {
      t.KOLVO = Decimal(3);
      t.REZERV = Decimal(3);
      t.TVID = 1;
      t.MADE = 2;
      t.ARTICUL = "B-300";
    });
    s.nut = addGoods("Гайка", [](TovarRecord& t) {
      t.KOLVO = Decimal(0);
      t.TVID = 1;
      t.SCLAD = 2;
      t.ARTICUL = "G-200";
    });
    s.hammer = addGoods("Молоток", [](TovarRecord& t) {
      t.KOLVO = Decimal(-1);
      t.TVID = 2;
      t.ARTICUL = "A-1";
    });
    s.delivery = addGoods("Доставка", [](TovarRecord& t) {
      t.USLUGA = 1;
      t.ARTICUL = "D-5";
    });
    return s;
  }
};

TEST_F(GoodsChoiceTabs, EachTabListsItsGoods) {
  addStocked();
  int win = openChoice();
  expectNames(win, {"Болт", "Гайка", "Доставка", "Молоток", "Пила"});
  for (const char* small : {"?LIST:3", "?LIST:2", "?LIST"}) EXPECT_FALSE(shown(win, small)) << small;
  // In stock by the stock itself: the bolt's 3 all reserved still count.
  driver.chooseTab(win, "?CURRENTTAB", 2);
  expectNames(win, {"Болт", "Пила"});
  EXPECT_EQ(column(win, kStock)[0], "Нет") << "free stock is shown";
  EXPECT_EQ(column(win, kStock)[1], "4");
  driver.chooseTab(win, "?CURRENTTAB", 6);
  expectNames(win, {"Пила", "Болт", "Гайка", "Молоток", "Доставка"});
  driver.chooseTab(win, "?CURRENTTAB", 7);
  expectNames(win, {"Молоток", "Болт", "Доставка", "Гайка", "Пила"});

  // The three tabs follow the row chosen in their small list.
  struct Follow {
    int tab;
    const char* list;
    std::vector<std::string> first, second;
  };
  for (const Follow& f :
       {Follow{3, "?LIST:3", {"Болт", "Гайка"}, {"Молоток", "Пила"}},
        Follow{4, "?LIST:2", {"Пила"}, {"Гайка"}}, Follow{5, "?LIST", {"Пила"}, {"Болт"}}}) {
    driver.chooseTab(win, "?CURRENTTAB", f.tab);
    ASSERT_TRUE(driver.waitUntil([&] { return rows(win, f.list).size() == 2 && shown(win, f.list); }))
        << f.list;
    for (const char* other : {"?LIST:3", "?LIST:2", "?LIST"})
      if (std::string_view(other) != f.list) {
        EXPECT_FALSE(shown(win, other)) << other;
      }
    expectNames(win, f.first);
    driver.chooseRow(win, f.list, 2);
    expectNames(win, f.second);
  }
  // The search narrows every tab.
  driver.chooseTab(win, "?CURRENTTAB", 3);
  ASSERT_TRUE(driver.waitUntil([&] { return shown(win, "?LIST:3"); }));
  driver.chooseRow(win, "?LIST:3", 1);
  expectNames(win, {"Болт", "Гайка"});
  driver.set(win, "?LOC:FILT", "g-2");
  expectNames(win, {"Гайка"});
  driver.chooseTab(win, "?CURRENTTAB", 1);
  expectNames(win, {"Гайка"});
  driver.set(win, "?LOC:FILT", "");
  expectNames(win, {"Болт", "Гайка", "Доставка", "Молоток", "Пила"});
  closeChoice(win);
  EXPECT_EQ(result, 0);
}

TEST_F(GoodsChoiceTabs, TheTabIsKeptForNewLinesOnly) {
  const Stocked s = addStocked();
  int win = openChoice();
  driver.chooseTab(win, "?CURRENTTAB", 4);
  expectNames(win, {"Пила"});
  closeChoice(win);
  EXPECT_EQ(AppSettingsStore().getNumber("", "SelectTSelect"), 4);

  // A new line: the tab last closed on.
  win = openChoice();
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?CURRENTTAB").value == "4"; }));
  expectNames(win, {"Пила"});
  closeChoice(win);

  // A line with its goods item: the first tab, standing on the item.
  win = openChoice(ui::request::Select, s.hammer);
  expectNames(win, {"Болт", "Гайка", "Доставка", "Молоток", "Пила"});
  EXPECT_EQ(rows(win)[size_t(driver.control(win, "?BROWSE:1").page.selected - 1)][kName], "Молоток");
  closeChoice(win);
  EXPECT_EQ(AppSettingsStore().getNumber("", "SelectTSelect"), 1);
}

TEST_F(GoodsChoice, RowsArePricedAndColoured) {
  const Long unit = addUnit("Штука", "шт");
  addPriceKind("Розница", "P * 1.5");
  const Long broken = addPriceKind("Сломанная", "P * (");
  const Long byZero = addPriceKind("На ноль", "P / (K - K)");
  const Long huge = addPriceKind("Огромная", "P * 10000000000000000000 * 10000000000000000000");
  addGoods("Гвоздь", [&](TovarRecord& t) {
    t.KOLVO = *Decimal::parse("2.5");
    t.REZERV = *Decimal::parse("0.5");
    t.PRICE = Decimal(10);
    t.ED = unit;
    t.MARK = 1;
  });
  addGoods("Доставка", [](TovarRecord& t) {
    t.USLUGA = 1;
    t.VALUTA = 1;
    t.PRICE_UE = Decimal(2);
  });
  addGoods("Молоток", [](TovarRecord& t) {
    t.KOLVO = Decimal(-1);
    t.PRICE = Decimal(50);
  });
  kind = 1;
  int win = openChoice();
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win).size() == 3; }));
  auto r = rows(win);
  EXPECT_EQ(r[0][kStock], "2");
  EXPECT_EQ(r[0][kUnit], "шт");
  EXPECT_EQ(r[0][kRoubles], "15.00");
  EXPECT_EQ(r[0][kUe], "0.6000");
  EXPECT_EQ(r[1][kRoubles], "75.00") << "2 УЕ at 25.00, and half again";
  EXPECT_EQ(r[1][kUe], "3.0000");
  EXPECT_EQ(r[2][kStock], "-1");
  const auto page = driver.control(win, "?BROWSE:1").page;
  EXPECT_EQ(page.rows[0].cells[kArticle].icon, "emblem-default");
  EXPECT_EQ(page.rows[0].cells[kUe].color, kGrey) << "priced in roubles";
  EXPECT_EQ(page.rows[0].cells[kStock].color, ui::kNoColor);
  EXPECT_EQ(page.rows[1].cells[kName].color, kPurple);
  EXPECT_EQ(page.rows[1].cells[kName].selectedColor, kYellow);
  EXPECT_EQ(page.rows[1].cells[kStock].color, kGreen);
  EXPECT_EQ(page.rows[1].cells[kUe].color, ui::kNoColor) << "priced in УЕ";
  EXPECT_EQ(page.rows[2].cells[kStock].color, kRed);
  EXPECT_EQ(page.rows[2].cells[kStock].selectedColor, kYellow);
  EXPECT_EQ(page.rows[2].cells[kArticle].icon, "");

  // A formula that fails prices every row at 0 and the list goes on.
  for (Long failing : {broken, byZero, huge}) {
    driver.chooseItem(win, "?LOC:VPNAME", int(failing));
    ASSERT_TRUE(driver.waitUntil([&] { return column(win, kRoubles) == std::vector<std::string>(3, ""); }))
        << failing;
    EXPECT_EQ(column(win, kName), (std::vector<std::string>{"Гвоздь", "Доставка", "Молоток"}));
    EXPECT_EQ(rows(win)[0][kUe], "");
  }
  closeChoice(win);
  EXPECT_EQ(kind, huge) << "the kind chosen last goes back";
}

TEST_F(GoodsChoice, AChoiceAnswersTheItemAndACancelAnswersNothing) {
  addPriceKind("Розница", "P * 1.2");
  const Long opt = addPriceKind("Опт", "P * 1.1");
  addGoods("Клещи");
  const Long wanted = addGoods("Пассатижи");
  // Chosen with the button, then with Enter on a row.
  for (bool byButton : {true, false}) {
    int win = openChoice();
    ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(win, "?SELECT").disabled; }));
    EXPECT_FALSE(driver.control(win, "?SELECT").hidden);
    driver.chooseRow(win, "?BROWSE:1", 2);
    if (byButton) driver.press(win, "?SELECT");
    else driver.activateRow(win, "?BROWSE:1", 2);
    driver.waitClosed(win);
    ASSERT_TRUE(driver.waitUntil([] { return liveThreadCount() == 0; }));
    EXPECT_EQ(result, wanted);
    EXPECT_EQ(chosenInBuffer, wanted);
    EXPECT_EQ(response, ui::response::Completed);
  }

  // Closed without a choice: 0, the kind chosen still handed back.
  kind = 1;
  int win = openChoice();
  driver.chooseItem(win, "?LOC:VPNAME", int(opt));
  driver.chooseRow(win, "?BROWSE:1", 2);
  closeChoice(win);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(kind, opt);
  EXPECT_NE(response, ui::response::Completed);
}

TEST_F(GoodsChoice, ViewingOnlyShows) {
  add<TVidRecord>(TVid, [](TVidRecord& r) { r.NAME = "Крепеж"; });
  addGoods("Болт", [](TovarRecord& t) { t.TVID = 1; });
  int win = openChoice(ui::request::View);
  for (const char* hidden : {"?SELECT", "?COPY", "?INSERT", "?CHANGE", "?DELETE", "?INSERT:2", "?CHANGE:2",
                             "?DELETE:2", "?INSERT:3", "?DELETE:3", "?INSERT:4", "?DELETE:4"})
    EXPECT_TRUE(driver.control(win, hidden).hidden) << hidden;
  EXPECT_FALSE(driver.control(win, "?VIEW").hidden);
  // Keys that would ask for a card or an editor do nothing.
  driver.key(win, key::Insert, "?BROWSE:1");
  driver.key(win, key::Ctrl | key::Enter, "?BROWSE:1");
  driver.chooseTab(win, "?CURRENTTAB", 3);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win, "?LIST:3").size() == 1 && shown(win, "?LIST:3"); }));
  driver.key(win, key::Insert, "?LIST:3");
  driver.activateRow(win, "?LIST:3", 1);
  // Only the card to look at opens.
  driver.press(win, "?VIEW");
  int card = driver.waitWindow("Просмотр товара");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  EXPECT_EQ(driver.control(win, "?LIST:3").page.editor.row, 0);
  closeChoice(win);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(names<TVidRecord>(TVid, TVI::BY_PRIORITET), std::vector<std::string>{"Крепеж"});
  EXPECT_EQ(allGoods().size(), 1u);
}

// An item in two sets with three packagings.
class GoodsChoiceCopy : public GoodsChoice {
 protected:
  void SetUp() override {
    GoodsChoice::SetUp();
    spring = addSet("Весна");
    summer = addSet("Лето");
    item = addGoods("Саморез");
    addMember(item, spring, "10");
    addMember(item, summer, "20");
    for (auto [full, brief, coeff] :
         {std::tuple{"Коробка", "кор", "100"}, {"Пачка", "пач", "10"}, {"Поддон", "под", "1000"}})
      addPackaging(item, addUnit(full, brief), coeff);
    sets = memberships();
    packs = packagings();
  }
  // What the copy numbered `copy` should own.
  std::vector<std::string> copiedSets(Long copy) {
    auto out = sets;
    out.push_back(std::to_string(copy) + " " + std::to_string(spring) + " 10.000");
    out.push_back(std::to_string(copy) + " " + std::to_string(summer) + " 20.000");
    return out;
  }
  std::vector<std::string> copiedPacks(Long copy) {
    auto out = packs;
    for (const std::string& p : packs) out.push_back(std::to_string(copy) + p.substr(p.find(' ')));
    return out;
  }

  Long spring = 0, summer = 0, item = 0;
  std::vector<std::string> sets, packs;
};

TEST_F(GoodsChoiceCopy, TakesTheItemsSetsAndPackagings) {
  int win = openChoice();
  driver.press(win, "?COPY");
  int card = driver.waitWindow("Добавить товар ?  (New)");
  EXPECT_EQ(driver.value(card, "?TOV:NAME"), "Саморез");
  ASSERT_TRUE(
      driver.waitUntil([&] { return rows(card, "?LIST").size() == 3 && rows(card, "?LIST:4").size() == 2; }));
  driver.press(card, "?OK");
  driver.waitClosed(card);
  expectNames(win, {"Саморез", "Саморез"});
  closeChoice(win);
  const auto all = allGoods();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(memberships(), copiedSets(all[1].NUMBER));
  EXPECT_EQ(packagings(), copiedPacks(all[1].NUMBER));
}

TEST_F(GoodsChoiceCopy, AFailedInsertCopiesNothingAndTheCardStillOpens) {
  onThread([] {
    auto& p = Packaging();
    ASSERT_EQ(p.open(), Status::Ok);
    ASSERT_EQ(refuseWrites(*p.file().database(), "refuse", "INSERT", tableSql(PackagingTable)->table),
              SQLITE_OK);
  });
  int win = openChoice();
  driver.press(win, "?COPY");
  int notice = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(notice), " Не удалось выполнить операцию !");
  driver.answer(notice, ui::button::Ok);
  int card = driver.waitWindow("Добавить товар ?  (New)");
  EXPECT_TRUE(rows(card, "?LIST:4").empty()) << "the memberships went back with the packagings";
  driver.press(card, "?OK");
  driver.waitClosed(card);
  closeChoice(win);
  EXPECT_EQ(allGoods().size(), 2u);
  EXPECT_EQ(memberships(), sets);
  EXPECT_EQ(packagings(), packs);
}

TEST_F(GoodsChoiceCopy, AnotherProgramHoldingTheFileCopiesNothing) {
  numberingWait = std::chrono::milliseconds(200);
  int win = openChoice();  // its tables are there before the lock is
  RawStore other(kDatabaseFileName);
  ASSERT_TRUE(other.holdWriteLock());

  // The window: the copy cannot even be numbered; given up, nothing is
  // added and no card opens.
  driver.press(win, "?COPY");
  int retry = driver.waitMessage("Ошибка автоматического увеличения");
  driver.answer(retry, No);
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.isBlocked(win); }));

  // The copying itself, had the copy got its number.
  int t = startThread([&] { CopyGoodsOwned(item, item + 1); });
  int notice = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(notice), noAccessTold());
  driver.answer(notice, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  other.release();
  closeChoice(win);
  EXPECT_EQ(allGoods().size(), 1u);
  EXPECT_EQ(memberships(), sets);
  EXPECT_EQ(packagings(), packs);
}

TEST_F(GoodsChoice, SmallListsAreEditedInPlaceAndAKindInUseStays) {
  add<TVidRecord>(TVid, [](TVidRecord& r) { r.NAME = "Крепеж"; });
  add<TVidRecord>(TVid, [](TVidRecord& r) { r.NAME = "Пустой"; });
  addGoods("Болт", [](TovarRecord& t) { t.TVID = 1; });
  int win = openChoice();
  driver.chooseTab(win, "?CURRENTTAB", 3);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win, "?LIST:3").size() == 2 && shown(win, "?LIST:3"); }));
  expectNames(win, {"Болт"});

  // Named by an item: refused, and both stay.
  driver.press(win, "?DELETE:2");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), Yes);
  int refusal = driver.waitMessage("Ошибка удаления связанной записи");
  driver.dismiss(refusal);
  EXPECT_EQ(names<TVidRecord>(TVid, TVI::BY_PRIORITET), (std::vector<std::string>{"Крепеж", "Пустой"}));

  // Named by none: deleted.
  driver.chooseRow(win, "?LIST:3", 2);
  expectNames(win, {});
  driver.press(win, "?DELETE:2");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), Yes);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win, "?LIST:3").size() == 1; }));
  EXPECT_EQ(names<TVidRecord>(TVid, TVI::BY_PRIORITET), std::vector<std::string>{"Крепеж"});

  // Added in place: last by its priority.
  driver.press(win, "?INSERT:2");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?LIST:3").page.editor.row != 0; }));
  driver.editCell(win, "?LIST:3", "Инструмент", key::Enter);
  ASSERT_TRUE(
      driver.waitUntil([&] { return rows(win, "?LIST:3").size() == 2 && rows(win, "?LIST:3")[1][0] != ""; }));
  EXPECT_EQ(names<TVidRecord>(TVid, TVI::BY_PRIORITET), (std::vector<std::string>{"Крепеж", "Инструмент"}));
  closeChoice(win);
}

}  // namespace
