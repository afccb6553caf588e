// Controls on the headless back end: what each shows, what it takes from
// the user and what reaches the use variable.
#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/headless_ui.h"
#include "platform/runtime/decimal.h"
#include "platform/store/schema.h"
#include "platform/ui/display.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

using namespace ui;

namespace {

// The values of one form with every kind of control, run on a thread.
struct FormValues {
  Text<10> name;
  Dec<15, 2> amount;
  Date date;
  Byte flag = 0;
  Long option = 1;
  Long copies = 1;
  std::string unit;
  Long tab = 1;
  std::atomic<int> accepted{0}, tabChanges{0};
};

class Controls : public HeadlessUi {
 protected:
  int startForm() {
    return startThread([this] {
      WindowController w("Форма");
      w.entry(&v.name, {}, {.name = "?NAME"});
      auto& amount = w.entry(&v.amount, "n-15.2b", {.name = "?AMOUNT"});
      w.entry(&v.date, "d06.b", {.name = "?DATE"});
      w.check("Флаг", &v.flag, {.name = "?FLAG"});
      auto& opt = w.options(" Режим ", &v.option, {.name = "?OPTION"});
      opt.radio("Первый", "1");
      opt.radio("Второй", "2");
      w.spin(&v.copies, {.min = "1", .max = "99"}, "n2", {.name = "?COPIES"});
      w.dropList(&v.unit, {{.text = "шт"}, {.text = "кг", .value = "KG"}}, {.name = "?UNIT"});
      auto& sheet = w.sheet(&v.tab, {.name = "?SHEET"});
      sheet.tab("Первая");
      sheet.tab("Вторая", {.hidden = true});
      sheet.tab("Третья");
      auto& done = w.button("Выход");
      w.onAccepted(amount, [this] { ++v.accepted; });
      w.onNewSelection(sheet, [this] { ++v.tabChanges; });
      w.onAccepted(done, [&w] { w.close(); });
      w.run();
    });
  }
  FormValues v;
};

TEST_F(Controls, EveryKindTakesTheUsersValueIntoItsVariable) {
  int thread = startForm();
  int win = driver.waitWindow("Форма");
  driver.set(win, "?NAME", "Длинное наименование");
  driver.set(win, "?AMOUNT", "1 234,5");
  driver.set(win, "?DATE", "22.11.2007");
  driver.press(win, "Флаг");
  driver.press(win, "Второй");
  driver.set(win, "?COPIES", "3");
  driver.chooseItem(win, "?UNIT", 2);
  driver.chooseTab(win, "?SHEET", 3);
  EXPECT_EQ(driver.text(win, "?AMOUNT"), "1 234.50");
  EXPECT_EQ(driver.text(win, "?DATE"), "22.11.2007");
  EXPECT_EQ(driver.text(win, "?NAME"), "Длинное на");
  driver.press(win, "Выход");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(v.name.str(), "Длинное на");
  EXPECT_EQ(Decimal(v.amount), Decimal::fromUnits(123450, 2));
  EXPECT_EQ(v.date, Date::fromYmd(2007, 11, 22));
  EXPECT_EQ(v.flag, 1);
  EXPECT_EQ(v.option, 2);
  EXPECT_EQ(v.copies, 3);
  EXPECT_EQ(v.unit, "KG");
  EXPECT_EQ(v.tab, 3);
  EXPECT_EQ(v.accepted.load(), 1);
  EXPECT_EQ(v.tabChanges.load(), 1);
}

struct Refusal {
  const char* what;
  const char* control;
  const char* typed;
  // An entry keeps what it refused, for the user to mend, and holds back
  // the next action with this word; a spin box shows its number again.
  const char* told = nullptr;
};

std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << r.what; }

class ControlRefusals : public Controls, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ControlRefusals, ValueOutsideThePictureIsRefusedAndNothingChanges) {
  const Refusal& r = GetParam();
  int thread = startForm();
  int win = driver.waitWindow("Форма");
  std::string before = driver.value(win, r.control);
  EXPECT_THROW(driver.set(win, r.control, r.typed), DriverError);
  EXPECT_EQ(driver.value(win, r.control), before);
  if (r.told) {
    EXPECT_EQ(driver.text(win, r.control), r.typed) << "the text typed stays to be mended";
    driver.press(win, "Выход");
    int box = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(box), r.told);
    driver.answer(box, button::Ok);
    const int field = driver.control(win, r.control).id;
    EXPECT_TRUE(driver.waitUntil([&] { return driver.focused(win) == field; }));
    EXPECT_TRUE(driver.isOpen(win)) << "the button was held back";
    driver.closeBox(win);  // closing needs nothing mended
  } else {
    driver.press(win, "Выход");
  }
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(v.accepted.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlRefusals,
    ::testing::Values(Refusal{"letters_in_amount", "?AMOUNT", "12a", " Неверное число «12a» в этом поле !"},
                      Refusal{"day_not_in_month", "?DATE", "31.02.2024", " Неверная дата «31.02.2024» в этом поле !"},
                      Refusal{"spin_below_range", "?COPIES", "0"},
                      Refusal{"spin_above_range", "?COPIES", "100"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Controls, HiddenTabCannotBeChosen) {
  int thread = startForm();
  int win = driver.waitWindow("Форма");
  EXPECT_THROW(driver.chooseTab(win, "?SHEET", 2), DriverError);
  driver.press(win, "Выход");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(v.tab, 1);
}

// The keypad plus and the right mouse button open the calendar of a date
// entry and the calculator of an amount entry; what they give back is
// accepted like a typed value.
TEST_F(Controls, PickerKeysOpenCalendarAndCalculator) {
  setDatePicker([](Date& d) {
    d = Date::fromYmd(2008, 1, 31);
    return true;
  });
  setNumberPicker([](const Decimal& v) { return v * Decimal::fromUnits(3333, 3); });
  Date date;
  Dec<15, 2> amount = Decimal(2);
  std::atomic<int> dateAccepted{0};
  int thread = startThread([&] {
    WindowController w("Выбор");
    auto& d = w.entry(&date, "d06.b", {.name = "?DATE"});
    w.entry(&amount, "n15.2", {.name = "?AMOUNT"});
    auto& ro = w.entry(&date, "d06.b", {.name = "?VIEW", .readOnly = true});
    (void)ro;
    auto& done = w.button("Выход");
    w.onAccepted(d, [&] { ++dateAccepted; });
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  int win = driver.waitWindow("Выбор");
  driver.key(win, key::KeypadPlus, "?DATE");
  driver.waitText(win, "?DATE", "31.01.2008");
  driver.key(win, key::MouseRight, "?AMOUNT");
  driver.waitText(win, "?AMOUNT", "6.67");
  EXPECT_FALSE(backend.key(win, key::KeypadPlus, driver.control(win, "?VIEW").id));
  driver.press(win, "Выход");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(date, Date::fromYmd(2008, 1, 31));
  EXPECT_EQ(Decimal(amount), Decimal::fromUnits(667, 2));
  EXPECT_EQ(dateAccepted.load(), 1);
}

// An entry with a lookup of the procedure's own hears the same two keys as
// its alert keys; no other entry of the window does.
TEST_F(Controls, ALookupEntryHearsItsKeysItself) {
  setDatePicker([](Date&) {
    ADD_FAILURE() << "no calendar for a lookup";
    return false;
  });
  std::string person = "Иванов";
  std::atomic<int> lookups{0};
  int thread = startThread([&] {
    WindowController w("Выбор");
    auto& who = w.entry(&person, "s40", {.name = "?PERSON", .picker = Picker::Lookup});
    w.entry(&person, "s40", {.name = "?PLAIN"});
    auto& done = w.button("Выход");
    w.onFieldEvent(who, event::AlertKey, [&](const Event& e) {
      if (e.param == key::KeypadPlus || e.param == key::MouseRight) ++lookups;
    });
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  int win = driver.waitWindow("Выбор");
  driver.key(win, key::KeypadPlus, "?PERSON");
  driver.key(win, key::MouseRight, "?PERSON");
  EXPECT_FALSE(backend.key(win, key::KeypadPlus, driver.control(win, "?PLAIN").id));
  driver.press(win, "Выход");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(lookups.load(), 2);
}

// What a list's page shows, every member of it: a page left of an earlier
// one (rows, cells, icons, colours) would be a page the program never sent.
bool samePage(const ListPage& a, const ListPage& b) {
  auto sameCell = [](const Cell& x, const Cell& y) {
    return x.text == y.text && x.icon == y.icon && x.color == y.color && x.background == y.background &&
           x.selectedColor == y.selectedColor && x.selectedBackground == y.selectedBackground &&
           x.bold == y.bold;
  };
  auto sameRow = [&](const Row& x, const Row& y) {
    return x.level == y.level && x.hasChildren == y.hasChildren &&
           std::equal(x.cells.begin(), x.cells.end(), y.cells.begin(), y.cells.end(), sameCell);
  };
  return a.selected == b.selected && a.position == b.position && a.thumb == b.thumb &&
         std::equal(a.rows.begin(), a.rows.end(), b.rows.begin(), b.rows.end(), sameRow);
}

// Pages one after another, each shorter, plainer or longer than the one
// before it: the screen shows each as it was handed over, and of two pages
// handed over before the window's next flush the later one.
TEST_F(Controls, AListShowsEachPageAsHandedOverWhateverCameBefore) {
  const Cell marked{.text = "Длинный текст ячейки, которой больше нет",
                    .icon = "emblem-unreadable",
                    .color = 0x0000ff,
                    .background = 0x00ffff,
                    .selectedColor = 0x00ff00,
                    .selectedBackground = 0xff0000,
                    .bold = true};
  auto page = [](std::vector<Row> rows, int selected, int thumb = 0) {
    ListPage p;
    p.rows = std::move(rows);
    p.selected = selected;
    p.position = thumb / 2;
    p.thumb = thumb;
    return p;
  };
  const std::vector<std::vector<ListPage>> pages = {
      {page({{.cells = {marked, marked}, .level = 1, .hasChildren = true},
             {.cells = {{.text = "Второй"}, marked}},
             {.cells = {marked, {.text = "3"}}}},
            2, 400)},
      {page({{.cells = {{.text = "Один"}, {.text = ""}}}}, 1)},
      {page({}, 0)},
      {page({{.cells = {{.text = "А"}, {.text = "Б"}}},
             {.cells = {{.text = "В"}, marked}},
             {.cells = {{.text = "Г"}, {.text = "Д"}}},
             {.cells = {marked, {.text = "Е"}}}},
            4, 250)},
      {page({{.cells = {marked, marked}}, {.cells = {marked, marked}}}, 1),
       page({{.cells = {{.text = "Ж"}, {.text = "З"}}}}, 1)},
  };
  std::atomic<size_t> shown{0};
  int thread = startThread([&] {
    WindowController w("Страницы");
    auto& list = w.list({{.title = "Первая"}, {.title = "Вторая"}}, {.name = "?LIST"});
    auto& next = w.button("Дальше");
    auto& done = w.button("Выход");
    w.onAccepted(next, [&] {
      for (const ListPage& p : pages[shown]) list.setPage(p);
      ++shown;
    });
    w.onAccepted(done, [&w] { w.close(); });
    w.run();
  });
  int win = driver.waitWindow("Страницы");
  for (size_t n = 0; n < pages.size(); ++n) {
    driver.press(win, "Дальше");
    const ListPage& expected = pages[n].back();
    EXPECT_TRUE(driver.waitUntil([&] {
      bool same = false;
      driver.look(win, "?LIST", [&](const ControlSpec& c) { return same = samePage(c.page, expected); });
      return same;
    })) << "page "
        << n + 1;
  }
  driver.press(win, "Выход");
  ASSERT_TRUE(ended(thread));
}

TEST(Captions, HotKeyMarks) {
  EXPECT_EQ(plainCaption("&Да"), "Да");
  EXPECT_EQ(plainCaption("Пре&рвать"), "Прервать");
  EXPECT_EQ(plainCaption("A && B"), "A & B");
  EXPECT_EQ(hotLetter("Пре&рвать"), "Р");
  EXPECT_EQ(hotLetter("&1. По коду"), "1");
  EXPECT_EQ(hotLetter("Без"), "");
}

}  // namespace
