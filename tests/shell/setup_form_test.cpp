// The settings form on its own: its title by request, what viewing locks,
// the ranges of its spin boxes, the default captions, the cancel question,
// and what saving writes.
#include <atomic>
#include <string>

#include "core/load_setup.h"
#include "core/new_base.h"
#include "core/program_state.h"
#include "shell/setup_form.h"
#include "tests/shell/settings_fixture.h"

namespace {

class SetupForm : public SettingsWindowsTest {
 protected:
  void SetUp() override {
    SettingsWindowsTest::SetUp();
    ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  }

  // Form_Setup over the current variant, as a list calls it.
  int open(Byte request, const char* title) {
    thread_ = startThread([this, request] {
      LoadSetUp();
      ASSERT_EQ(::SetUp().file().getById(1), Status::Ok);  // the list has read the record it shows
      PendingRequest = request;
      Form_Setup();
      response_ = LastResponse;
      bufferName_ = ::SetUp().rec.NAME.str();
    });
    return driver.waitWindow(title);
  }
  void finish(int win) {
    driver.waitClosed(win);
    ASSERT_TRUE(ended(thread_));
  }
  static SetUpRecord stored() {
    auto& setup = ::SetUp();
    setup.clear();
    setup.rec.NUMBER = 1;
    EXPECT_EQ(setup.fetch(SET::BY_AUTO), Status::Ok);
    return setup.rec;
  }

  int thread_ = 0;
  std::atomic<int> response_{0};
  std::string bufferName_;
};

TEST_F(SetupForm, ViewLocksTheTextsAndListsAndSavesNothing) {
  int win = open(6, "Просмотр настройки");
  for (const char* text : {"?SET:NAME", "?SET:STR_11", "?SET:STR_23", "?SET:DOPOLN", "?SET:OSNOVA"})
    EXPECT_TRUE(driver.control(win, text).readOnly) << text;
  for (const char* list :
       {"?SET:PAY", "?SET:VID", "?SET:CHEM_VID", "?SET:L0", "?SET:LNOPRINT", "?DEFAULTCAPTIONS"})
    EXPECT_TRUE(driver.control(win, list).disabled) << list;
  // Its spin boxes take nothing typed either.
  EXPECT_TRUE(driver.control(win, "?SET:PERIOD").readOnly);
  driver.press(win, "?OK");
  finish(win);
  EXPECT_EQ(response_, 2);
  EXPECT_EQ(stored().PERIOD, 91);
}

TEST_F(SetupForm, ListsOfferTheirRecords) {
  int win = open(2, "Изменить настройку ?  (Текущая настройка)");
  auto items = driver.control(win, "?SET:PAY").items;
  ASSERT_EQ(items.size(), 1u);  // the own enterprises only
  EXPECT_EQ(items[0].text, "Свои реквизиты (Предприятие)");
  EXPECT_EQ(driver.control(win, "?SET:VID").items.size(), 4u);
  EXPECT_EQ(driver.control(win, "?SET:VID").items[0].text, "Основная деятельность предприятия");
  EXPECT_EQ(driver.control(win, "?SET:L1").items.size(), 5u);
  EXPECT_EQ(driver.control(win, "?SET:CHEM_VID").items.size(), 3u);
  EXPECT_EQ(driver.value(win, "?SET:VID"), "3");
  driver.press(win, "?CANCEL");
  finish(win);
}

TEST_F(SetupForm, SpinsKeepTheirRanges) {
  int win = open(2, "Изменить настройку ?  (Текущая настройка)");
  driver.set(win, "?SET:PERIOD", "-4");
  EXPECT_THROW(driver.set(win, "?SET:PERIOD", "-5"), ui::DriverError);
  EXPECT_THROW(driver.set(win, "?SET:PERIOD", "1000"), ui::DriverError);
  driver.chooseTab(win, "?SHEET", 2);
  driver.set(win, "?SET:INCRIMENT_DATE", "-30");
  EXPECT_THROW(driver.set(win, "?SET:INCRIMENT_DATE", "31"), ui::DriverError);
  EXPECT_THROW(driver.set(win, "?SET:QU", "100"), ui::DriverError);
  driver.chooseTab(win, "?SHEET", 3);
  driver.set(win, "?SET:NDS", "20");
  EXPECT_THROW(driver.set(win, "?SET:NDS", "100"), ui::DriverError);
  driver.press(win, "?OK");
  finish(win);
  EXPECT_EQ(response_, 1);
  SetUpRecord s = stored();
  EXPECT_EQ(s.PERIOD, -4);
  EXPECT_EQ(s.NDS.value(), Decimal(20));
  EXPECT_EQ(s.INCRIMENT_DATE, -30);
  EXPECT_EQ(s.CURRENTX, 1);
}

TEST_F(SetupForm, ChoicesAreStoredAsTheirCodes) {
  int win = open(2, "Изменить настройку ?  (Текущая настройка)");
  driver.press(win, "Копированием листов отчета");
  driver.press(win, "Не печатать '00 копеек'");
  driver.chooseTab(win, "?SHEET", 2);
  driver.press(win, "09 МАЯ 2004");
  driver.press(win, "0012");
  driver.chooseTab(win, "?SHEET", 3);
  driver.press(win, "0.0001");
  driver.press(win, " НДС от цены");
  driver.chooseItem(win, "?SET:L1", 3);  // by name: "_НЕТ", "Гл. бухгалтер …", "Кассир …"
  driver.chooseTab(win, "?SHEET", 4);
  driver.press(win, "С правом одной подписи");
  driver.press(win, "?OK");
  finish(win);
  SetUpRecord s = stored();
  EXPECT_EQ(s.TYPECOPY, 1);
  EXPECT_EQ(s.FORMATDATE, 8);
  EXPECT_EQ(s.FORMATNOMERPP, 3);
  EXPECT_EQ(s.SETPRICE, 3);
  EXPECT_EQ(s.CALC, 2);
  EXPECT_EQ(s.VPLAT, 1);
  EXPECT_EQ(s.NOTZERROPRINT, 1);
  EXPECT_EQ(s.L1, 4);
}

TEST_F(SetupForm, AmountFormatsShowTheSampleAmount) {
  int win = open(6, "Просмотр настройки");
  ui::WindowSpec spec = driver.window(win);
  int group = driver.control(win, "?SET:FORMATS").id;
  std::vector<std::string> texts;
  for (const ui::ControlSpec& c : spec.controls)
    if (c.parent == group && c.kind == ui::ControlKind::Radio) texts.push_back(c.text);
  ASSERT_EQ(texts.size(), 18u);
  EXPECT_EQ(texts[0], "12,345,678");
  EXPECT_EQ(texts[3], "12345678-90 (=)");
  EXPECT_EQ(texts[13], "12345678-90");
  EXPECT_EQ(texts[17], "12345678,90 =");
  EXPECT_EQ(driver.value(win, "?SET:FORMATS"), "14");
  driver.press(win, "?CANCEL");
  finish(win);
}

TEST_F(SetupForm, DefaultCaptionsAskFirst) {
  int win = open(2, "Изменить настройку ?  (Текущая настройка)");
  driver.set(win, "?SET:STR_11", "ВСЕГО");
  driver.set(win, "?SET:STR_22", "Налог");
  driver.press(win, "?DEFAULTCAPTIONS");
  int box = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.messageText(box), "Установить наименования по умолчанию ?");
  driver.answer(box, ui::button::No);
  driver.press(win, "?DEFAULTCAPTIONS");
  box = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.value(win, "?SET:STR_11"), "ВСЕГО");
  driver.answer(box, ui::button::Yes);
  driver.waitValue(win, "?SET:STR_11", "ИТОГО");
  EXPECT_EQ(driver.value(win, "?SET:STR_22"), "НДС");
  driver.press(win, "?OK");
  finish(win);
  EXPECT_EQ(stored().STR_11, "ИТОГО");
}

TEST_F(SetupForm, GivingUpChangesAsksAndRestoresTheBuffer) {
  int win = open(2, "Изменить настройку ?  (Текущая настройка)");
  driver.set(win, "?SET:NAME", "Другое имя");
  driver.press(win, "?CANCEL");
  int box = driver.waitMessage("Изменения будут потеряны!");
  driver.answer(box, ui::button::No);
  driver.waitUntil([&] { return !driver.isBlocked(win); });
  EXPECT_TRUE(driver.isOpen(win));
  driver.press(win, "?CANCEL");
  box = driver.waitMessage("Изменения будут потеряны!");
  driver.answer(box, ui::button::Yes);
  finish(win);
  EXPECT_EQ(response_, 2);
  EXPECT_EQ(bufferName_, "Текущая настройка");
  EXPECT_EQ(stored().NAME, "Текущая настройка");
}

TEST_F(SetupForm, UnchangedFormClosesWithoutAsking) {
  int win = open(2, "Изменить настройку ?  (Текущая настройка)");
  driver.press(win, "?CANCEL");
  finish(win);
  EXPECT_EQ(response_, 2);
}

}  // namespace
