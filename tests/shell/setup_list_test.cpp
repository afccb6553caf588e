// The list of settings variants over a new database with a second variant:
// the current mark and how it moves, deleting, copying and adding through
// the form, and the own enterprise's card.
#include <sqlite3.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/new_base.h"
#include "core/program_state.h"
#include "platform/store/read_fault.h"
#include "platform/ui/keys.h"
#include "core/later_procedures.h"
#include "shell/setup_list.h"
#include "tests/shell/settings_fixture.h"

namespace {

constexpr const char* kList = "?BROWSE:1";

class SetupList : public SettingsWindowsTest {
 protected:
  void SetUp() override {
    SettingsWindowsTest::SetUp();
    ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
    addVariant("Магазин", /*pay=*/1, /*vid=*/2);
  }
  void TearDown() override {
    Later().Form_Client = nullptr;
    SettingsWindowsTest::TearDown();
  }

  static void addVariant(const char* name, Long pay, Long vid) {
    auto& setup = ::SetUp();
    setup.clear();
    setup.rec.NAME = name;
    setup.rec.PAY = pay;
    setup.rec.VID = vid;
    setup.rec.PERIOD = 30;
    ASSERT_EQ(setup.primeRecord(/*keepBuffer=*/true), Status::Ok);
    ASSERT_EQ(setup.insert(), Status::Ok);
  }

  int open() {
    thread_ = startThread([] { Browse_Setup(); });
    int win = driver.waitWindow("Настройки программы");
    driver.waitUntil([&] { return !rows(win).empty(); });
    return win;
  }
  void close(int win) {
    driver.closeBox(win);
    driver.waitClosed(win);
    ASSERT_TRUE(ended(thread_));
  }
  std::vector<ui::Row> rows(int win) { return driver.control(win, kList).page.rows; }
  // The names of the variants, the current one marked with "*".
  std::vector<std::string> shown(int win) {
    std::vector<std::string> out;
    for (const ui::Row& r : rows(win)) out.push_back((r.cells[0].icon.empty() ? "" : "*") + r.cells[0].text);
    return out;
  }

  struct Variant {
    Long number;
    std::string name;
    Byte current;
    bool operator==(const Variant&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Variant& v) {
      return os << v.number << ' ' << v.name << (v.current ? " (current)" : "");
    }
  };
  static std::vector<Variant> variants() {
    std::vector<Variant> out;
    auto& setup = ::SetUp();
    EXPECT_EQ(setup.useFile(), Status::Ok);
    TableFile& f = setup.file();
    f.setOrder(SET::BY_AUTO);
    while (f.next() == Status::Ok)
      out.push_back({setup.rec.NUMBER, setup.rec.NAME.str(), setup.rec.CURRENTX});
    return out;
  }

  int thread_ = 0;
};

TEST_F(SetupList, ShowsTheVariantsWithTheirEnterpriseAndKindAndTheCurrentMark) {
  int win = open();
  std::vector<ui::Row> r = rows(win);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].cells[0].text, "Текущая настройка");
  EXPECT_EQ(r[0].cells[0].icon, "mark");
  EXPECT_EQ(r[0].cells[1].text, "Свои реквизиты (Предприятие)");
  EXPECT_EQ(r[0].cells[2].text, "Торговля");
  EXPECT_EQ(r[1].cells[0].text, "Магазин");
  EXPECT_EQ(r[1].cells[0].icon, "");
  EXPECT_EQ(r[1].cells[2].text, "Доставка");
  close(win);
}

TEST_F(SetupList, AnEnterpriseOrKindThatIsGoneShowsBlankAndTheNextRowsStillTheirOwn) {
  addVariant("Архив", /*pay=*/77, /*vid=*/0);
  int win = open();
  std::vector<ui::Row> r = rows(win);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].cells[1].text, "Свои реквизиты (Предприятие)");
  EXPECT_EQ(r[1].cells[2].text, "Доставка");
  EXPECT_EQ(r[2].cells[0].text, "Архив");  // in the order of their numbers
  EXPECT_EQ(r[2].cells[1].text, "");
  EXPECT_EQ(r[2].cells[2].text, "");
  close(win);
}

TEST_F(SetupList, CurrentMovesTheMarkSoThatExactlyOneVariantIsCurrent) {
  int win = open();
  driver.chooseRow(win, kList, 2);
  driver.press(win, "Текущая");
  driver.waitUntil([&] { return shown(win) == std::vector<std::string>{"Текущая настройка", "*Магазин"}; });
  EXPECT_EQ(shown(win), (std::vector<std::string>{"Текущая настройка", "*Магазин"}));
  close(win);
  EXPECT_EQ(variants(), (std::vector<Variant>{{1, "Текущая настройка", 0}, {2, "Магазин", 1}}));
  LoadSetUp();
  EXPECT_EQ(::SetUp().rec.NAME, "Магазин");
}

TEST_F(SetupList, CurrentOnTheCurrentVariantChangesNothing) {
  int win = open();
  driver.chooseRow(win, kList, 1);
  driver.press(win, "Текущая");
  driver.press(win, "Справка");  // something to wait for after the press was handled
  driver.waitUntil([&] { return backend.lastHelpTopic() == "BrowseSetup.htm"; });
  close(win);
  EXPECT_EQ(variants(), (std::vector<Variant>{{1, "Текущая настройка", 1}, {2, "Магазин", 0}}));
}

// A marked variant that cannot be read is not the last one: the chosen
// variant is not marked beside it, and the failed read is told before the
// operation's failure.
TEST_F(SetupList, AMarkedVariantThatCannotBeReadKeepsTheMarkWhereItIs) {
  int win = open();
  driver.chooseRow(win, kList, 2);
  failLookupForTests(&SetUpTable, 0, SQLITE_IOERR);
  driver.press(win, "Текущая");
  int box = driver.waitMessage("Ошибка чтения записи");
  EXPECT_NE(driver.messageText(box).find(SetUpTable.title), std::string::npos) << driver.messageText(box);
  driver.dismiss(box);
  box = driver.waitMessage("Ошибка");
  EXPECT_EQ(driver.messageText(box), " Не удалось выполнить операцию !");
  driver.dismiss(box);
  failLookupForTests(nullptr, 0, 0);
  close(win);
  EXPECT_EQ(variants(), (std::vector<Variant>{{1, "Текущая настройка", 1}, {2, "Магазин", 0}}));
}

TEST_F(SetupList, TwoMarkedVariantsLeftByOldDataEndWithOne) {
  auto& setup = ::SetUp();
  setup.clear();
  setup.rec.NUMBER = 2;
  ASSERT_EQ(setup.fetch(SET::BY_AUTO), Status::Ok);
  setup.rec.CURRENTX = 1;
  ASSERT_EQ(setup.update(), Status::Ok);
  addVariant("Склад", 1, 3);
  int win = open();
  driver.chooseRow(win, kList, 3);
  driver.press(win, "Текущая");
  driver.waitUntil([&] { return shown(win).back() == "*Склад"; });
  close(win);
  EXPECT_EQ(variants(),
            (std::vector<Variant>{{1, "Текущая настройка", 0}, {2, "Магазин", 0}, {3, "Склад", 1}}));
}

TEST_F(SetupList, TheCurrentVariantCannotBeDeleted) {
  int win = open();
  driver.chooseRow(win, kList, 1);
  driver.press(win, "Удалить");
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box), " Нельзя удалять текущую настройку программы !");
  driver.answer(box, ui::button::Cancel);
  // Instead the variant is shown, and nothing can be saved.
  int form = driver.waitWindow("Просмотр настройки");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  close(win);
  EXPECT_EQ(variants().size(), 2u);
  EXPECT_EQ(variants()[0], (Variant{1, "Текущая настройка", 1}));
}

// The frame's Delete button goes through the form as the list's own does.
TEST_F(SetupList, TheToolbarsDeleteAsksTheFormToo) {
  int win = open();
  driver.chooseRow(win, kList, 1);
  ASSERT_TRUE(driver.waitUntil([&] {
    auto offered = driver.window(win).toolbar;
    return std::find(offered.begin(), offered.end(), 3003) != offered.end();
  }));
  Event del;
  del.code = event::Accepted;
  del.control = 3003;
  post(thread_, del);
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box), " Нельзя удалять текущую настройку программы !");
  driver.answer(box, ui::button::Cancel);
  int form = driver.waitWindow("Просмотр настройки");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  close(win);
  EXPECT_EQ(variants().size(), 2u);
}

TEST_F(SetupList, AnotherVariantIsDeletedOnceConfirmed) {
  int win = open();
  driver.chooseRow(win, kList, 2);
  driver.press(win, "Удалить");
  int box = driver.waitMessage("Подтвердите Удаление");
  driver.answer(box, ui::button::No);
  driver.waitUntil([&] { return !driver.isBlocked(win); });
  EXPECT_EQ(variants().size(), 2u);
  driver.press(win, "Удалить");
  box = driver.waitMessage("Подтвердите Удаление");
  driver.answer(box, ui::button::Yes);
  driver.waitUntil([&] { return rows(win).size() == 1; });
  close(win);
  EXPECT_EQ(variants(), (std::vector<Variant>{{1, "Текущая настройка", 1}}));
}

TEST_F(SetupList, CopyOfTheCurrentVariantKeepsItsValuesButIsNotCurrent) {
  int win = open();
  driver.chooseRow(win, kList, 1);
  driver.press(win, "Копия");
  int form = driver.waitWindow("Добавить настройку ?  (New)");
  EXPECT_EQ(driver.value(form, "?SET:NAME"), "Текущая настройка");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  driver.waitUntil([&] { return rows(win).size() == 3; });
  close(win);
  EXPECT_EQ(variants(), (std::vector<Variant>{
                            {1, "Текущая настройка", 1}, {2, "Магазин", 0}, {3, "Текущая настройка", 0}}));
  auto& setup = ::SetUp();
  setup.clear();
  setup.rec.NUMBER = 3;
  ASSERT_EQ(setup.fetch(SET::BY_AUTO), Status::Ok);
  EXPECT_EQ(setup.rec.KE, 2);
  EXPECT_EQ(setup.rec.VID, 3);
  EXPECT_EQ(setup.rec.PERIOD, 91);
}

TEST_F(SetupList, AddedVariantStartsWithTheDefaults) {
  int win = open();
  driver.press(win, "Добавить");
  int form = driver.waitWindow("Добавить настройку ?  (New)");
  EXPECT_EQ(driver.value(form, "?SET:NAME"), "Вариант настройки программы");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  driver.waitUntil([&] { return rows(win).size() == 3; });
  close(win);
  auto& setup = ::SetUp();
  setup.clear();
  setup.rec.NUMBER = 3;
  ASSERT_EQ(setup.fetch(SET::BY_AUTO), Status::Ok);
  EXPECT_EQ(setup.rec.NAME, "Вариант настройки программы");
  EXPECT_EQ(setup.rec.CURRENTX, 0);
  EXPECT_EQ(setup.rec.FORMATS, 14);
  EXPECT_EQ(setup.rec.KE, 0);
  EXPECT_EQ(setup.rec.LNOPRINT, 5);
}

TEST_F(SetupList, CancelledAddLeavesNoVariant) {
  int win = open();
  driver.press(win, "Добавить");
  int form = driver.waitWindow("Добавить настройку ?  (New)");
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);
  close(win);
  EXPECT_EQ(variants().size(), 2u);
}

TEST_F(SetupList, EnterpriseShowsTheOwnEnterprisesCard) {
  std::string shownName;
  Byte shownRequest = 0;
  Later().Form_Client = [&] {
    shownName = Clients().rec.PAY.str();
    shownRequest = PendingRequest;
    PendingRequest = 0;
  };
  int win = open();
  driver.chooseRow(win, kList, 2);
  driver.press(win, "Предприятие");
  driver.press(win, "Справка");
  driver.waitUntil([&] { return backend.lastHelpTopic() == "BrowseSetup.htm"; });
  close(win);
  EXPECT_EQ(shownName, "Свои реквизиты (Предприятие)");
  EXPECT_EQ(shownRequest, 6);
}

TEST_F(SetupList, EnterpriseThatNoLongerExistsOpensNothing) {
  bool shown = false;
  Later().Form_Client = [&] { shown = true; };
  addVariant("Чужой", /*pay=*/77, /*vid=*/1);
  int win = open();
  driver.chooseRow(win, kList, 3);
  driver.press(win, "Предприятие");
  driver.press(win, "Справка");
  driver.waitUntil([&] { return backend.lastHelpTopic() == "BrowseSetup.htm"; });
  close(win);
  EXPECT_FALSE(shown);
}

TEST_F(SetupList, EnterpriseStandsGreyedUntilTheProgramHasACounterpartyCard) {
  int win = open();
  driver.waitUntil([&] { return !driver.control(win, "?VIEW").disabled; });
  EXPECT_TRUE(driver.control(win, "?ENTERPRISE").disabled);
  EXPECT_THROW(driver.press(win, "Предприятие"), ui::DriverError);
  close(win);

  Later().Form_Client = [] { PendingRequest = 0; };
  win = open();
  driver.waitUntil([&] { return !driver.control(win, "?VIEW").disabled; });
  EXPECT_FALSE(driver.control(win, "?ENTERPRISE").disabled);
  close(win);
}

using EmptySetupList = SettingsWindowsTest;

TEST_F(EmptySetupList, ButtonsThatNeedAVariantAreDisabled) {
  int thread = startThread([] { Browse_Setup(); });
  int win = driver.waitWindow("Настройки программы");
  driver.waitUntil([&] { return driver.control(win, "?CURRENT").disabled; });
  for (const char* b : {"?CURRENT", "?VIEW", "?ENTERPRISE", "?COPY", "?DELETE", "?CHANGE"})
    EXPECT_TRUE(driver.control(win, b).disabled) << b;
  EXPECT_FALSE(driver.control(win, "?INSERT").disabled);
  driver.closeBox(win);
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
}

}  // namespace
