// A small directory written on the framework as the program's directories
// are (its list and its form), used through the driver as a user uses it:
// adding, changing, deleting, viewing, giving up with and without changes,
// a refused save and help.
#include <atomic>

#include "platform/ui/keys.h"
#include "platform/ui/record_form.h"
#include "tests/platform/ui/list_fixture.h"

namespace {

// ---- the directory ------------------------------------------------------------

Items& ThreadItems() {
  thread_local Items items;
  return items;
}

void Form_Item() {
  auto& items = ThreadItems();
  ItemRecord& r = items.rec;
  ui::RecordForm form(items.access, &items.relations,
                      {.procedure = "Form_Item", .help = "FormItem.htm", .dialog = true});
  form.setTitles({.insert = "Добавить товар ?",
                  .change = "Изменить товар ?  (" + r.NAME.str() + ")",
                  .view = "Просмотр товара"});
  auto& fields = form.grid();
  fields.field("&Наименование", &r.NAME, "s30", {.name = "?ITM:NAME"});
  fields.field("&Сумма", &r.SUM, "n-13.2", {.name = "?ITM:SUM"});
  fields.field("&Дата", &r.DATEX, "d6.b", {.name = "?ITM:DATEX"});
  form.onSave([&] {
    if (!r.NAME.isBlank()) return true;
    ui::message(" Не указано наименование товара !", "Сообщение", ui::MessageIcon::Exclamation);
    return false;
  });
  form.run();
}

void Browse_Item() {
  const int request = ui::takeRequest();
  auto& items = ThreadItems();
  TableOpen itemsOpen(items.access);
  ui::WindowController w("Справочник товаров", {.procedure = "Browse_Item", .help = "BrowseItem.htm"});
  ui::BrowseListManager list(
      w, items.access, &items.relations,
      {{.title = "Наименование", .field = ITM::NAME, .picture = "s30", .width = 120},
       {.title = "Сумма", .field = ITM::SUM, .picture = "n-13.2", .width = 60, .align = ui::Align::Right}},
      {{.tab = "По &наименованию", .key = ITM::BY_NAME, .locator = ITM::NAME}});
  ui::addListButtons(list, {.viewOnly = request == ui::request::View});
  list.setForm(Form_Item);
  w.run();
  LastResponse = Byte(list.response());
}

// ---- its use --------------------------------------------------------------------

class ItemDirectory : public ListTest {
 protected:
  int open(int request = 0) {
    thread_ = startThread([request] { ui::callProcedure(Browse_Item, request); });
    return driver.waitWindow("Справочник товаров");
  }
  void close(int win) {
    driver.closeBox(win);
    driver.waitClosed(win);
    ASSERT_TRUE(ended(thread_));
  }
  int thread_ = 0;
};

TEST_F(ItemDirectory, InsertChangeAndDeleteThroughTheForm) {
  addItems({"Болт", "Гайка"});
  int list = open();
  driver.press(list, "?INSERT");
  int form = driver.waitWindow("Добавить товар ?");
  driver.set(form, "?ITM:NAME", "Шайба");
  driver.set(form, "?ITM:SUM", "12.50");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  driver.waitUntil([&] { return names(list) == std::vector<std::string>{"Болт", "Гайка", "Шайба"}; });
  EXPECT_EQ(selectedName(list), "Шайба");

  driver.activateRow(list, "?BROWSE:1", 1);  // Enter on a row changes it
  form = driver.waitWindow("Изменить товар ?  (Болт)");
  driver.set(form, "?ITM:NAME", "Болт М6");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  driver.waitUntil([&] { return names(list).front() == "Болт М6"; });

  driver.chooseRow(list, "?BROWSE:1", 2);
  driver.press(list, "?DELETE");
  int box = driver.waitMessage("Подтвердите Удаление");
  driver.answer(box, ui::button::Yes);
  driver.waitUntil([&] { return names(list) == std::vector<std::string>{"Болт М6", "Шайба"}; });
  close(list);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Болт М6", "Шайба"}));
}

TEST_F(ItemDirectory, GivingUpAsksOnlyWhenSomethingChanged) {
  addItems({"Болт"});
  int list = open();
  // Unchanged: closes at once, the record as it was.
  driver.press(list, "?CHANGE");
  int form = driver.waitWindow("Изменить товар ?  (Болт)");
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);

  // Changed: asked, kept open on No, closed on Yes with nothing written.
  driver.press(list, "?CHANGE");
  form = driver.waitWindow("Изменить товар ?  (Болт)");
  driver.set(form, "?ITM:NAME", "Винт");
  driver.key(form, key::Esc);
  int box = driver.waitMessage("Изменения будут потеряны!");
  driver.answer(box, ui::button::No);
  driver.waitUntil([&] { return !driver.isBlocked(form); });
  EXPECT_EQ(driver.value(form, "?ITM:NAME"), "Винт");
  driver.closeBox(form);
  box = driver.waitMessage("Изменения будут потеряны!");
  driver.answer(box, ui::button::Yes);
  driver.waitClosed(form);

  // A new record given up leaves nothing behind.
  driver.press(list, "?INSERT");
  form = driver.waitWindow("Добавить товар ?");
  driver.set(form, "?ITM:NAME", "Шуруп");
  driver.press(form, "?CANCEL");
  driver.answer(driver.waitMessage("Изменения будут потеряны!"), ui::button::Yes);
  driver.waitClosed(form);
  driver.waitUntil([&] { return names(list) == std::vector<std::string>{"Болт"}; });
  close(list);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"Болт"});
}

TEST_F(ItemDirectory, ARefusedSaveKeepsTheFormOpen) {
  int list = open();
  driver.press(list, "?INSERT");
  int form = driver.waitWindow("Добавить товар ?");
  driver.set(form, "?ITM:SUM", "3");
  driver.press(form, "?OK");
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box), " Не указано наименование товара !");
  driver.answer(box, ui::button::Ok);
  driver.waitUntil([&] { return !driver.isBlocked(form); });
  driver.set(form, "?ITM:NAME", "Шайба");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  close(list);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"Шайба"});
}

TEST_F(ItemDirectory, AViewedListOffersNoUpdatesAndItsFormSavesNothing) {
  addItems({"Болт"});
  int list = open(ui::request::View);
  for (const char* button : {"?INSERT", "?CHANGE", "?DELETE", "?COPY"})
    EXPECT_TRUE(driver.control(list, button).hidden) << button;
  close(list);

  // A form asked to view: its fields locked, "Да" closes without saving.
  std::atomic<int> response = 0;
  int t = startThread([&] {
    auto& items = ThreadItems();
    TableOpen itemsOpen(items.access);
    ASSERT_EQ(items.access.file().getById(1), Status::Ok);
    response = ui::callProcedure(Form_Item, ui::request::View);
  });
  int form = driver.waitWindow("Просмотр товара");
  for (const char* field : {"?ITM:NAME", "?ITM:SUM", "?ITM:DATEX"})
    EXPECT_TRUE(driver.control(form, field).readOnly) << field;
  EXPECT_THROW(driver.set(form, "?ITM:NAME", "Винт"), ui::DriverError);
  driver.press(form, "?OK");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(response, ui::response::Cancelled);
}

TEST_F(ItemDirectory, ACharacterTheFieldCannotHoldIsRefusedWithAWord) {
  addItems({"Болт"});
  int list = open();
  driver.press(list, "?CHANGE");
  int form = driver.waitWindow("Изменить товар ?  (Болт)");
  driver.set(form, "?ITM:NAME", "Müller");
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box), " Символ «ü» не может быть записан в это поле !");
  driver.answer(box, ui::button::Ok);
  driver.waitValue(form, "?ITM:NAME", "Болт");
  driver.set(form, "?ITM:NAME", "Болт «€»");  // what code page 1251 holds is taken
  driver.press(form, "?OK");
  driver.waitClosed(form);
  close(list);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"Болт «€»"});
}

// Another user wrote the record while the form had it: the form tells so
// once and shows the record as it now is, instead of offering the same
// write again and again.
TEST_F(ItemDirectory, AConflictShowsTheRecordAsItNowIsRatherThanRepeatingItself) {
  addItems({"Болт"});
  int list = open();
  driver.press(list, "?CHANGE");
  int form = driver.waitWindow("Изменить товар ?  (Болт)");
  driver.set(form, "?ITM:NAME", "Болт М6");
  onThread([] {
    Items other;
    ASSERT_EQ(other.access.file().getById(1), Status::Ok);
    other.rec.SUM = Dec<13, 2>(Decimal(99));
    ASSERT_EQ(other.access.update(), Status::Ok);
  });
  driver.press(form, "?OK");
  int box = driver.waitMessage();
  driver.dismiss(box);
  driver.waitValue(form, "?ITM:SUM", "99.00");
  EXPECT_EQ(driver.value(form, "?ITM:NAME"), "Болт");
  driver.set(form, "?ITM:NAME", "Болт М6");
  driver.press(form, "?OK");  // written now, over the other's version
  driver.waitClosed(form);
  close(list);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"Болт М6"});
}

// Another user changed a row after the list showed it: its form shows the
// record as it now is, and a change made there is written without a word
// (the list's own commands on that row are refused, see list_refresh_test).
TEST_F(ItemDirectory, AFormChangesARowChangedMeanwhileAsItNowIs) {
  addItems({"Болт", "Гайка"});
  int list = open();
  driver.waitUntil([&] { return names(list).size() == 2; });
  onThread([] {
    Items other;
    ASSERT_EQ(other.access.file().getById(2), Status::Ok);
    other.rec.SUM = Dec<13, 2>(Decimal(99));
    ASSERT_EQ(other.access.update(), Status::Ok);
  });
  driver.chooseRow(list, "?BROWSE:1", 2);
  driver.press(list, "?CHANGE");
  int form = driver.waitWindow("Изменить товар ?  (Гайка)");
  EXPECT_EQ(driver.value(form, "?ITM:SUM"), "99.00");
  driver.set(form, "?ITM:NAME", "Гайка М6");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  driver.waitUntil([&] { return names(list) == std::vector<std::string>{"Болт", "Гайка М6"}; });
  close(list);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Болт", "Гайка М6"}));
}

// Another user deleted a row while the list showed it: choosing that row
// and deleting acts on no record and says so, never on the row chosen before.
TEST_F(ItemDirectory, ARowDeletedMeanwhileIsNeverTakenForTheRowChosenBefore) {
  addItems({"Болт", "Гайка", "Шайба"});
  int list = open();
  driver.waitUntil([&] { return names(list).size() == 3; });
  driver.chooseRow(list, "?BROWSE:1", 1);
  onThread([] {
    Items other;
    ASSERT_EQ(other.access.file().getById(2), Status::Ok);
    ASSERT_EQ(other.access.file().erase(), Status::Ok);
  });
  driver.chooseRow(list, "?BROWSE:1", 2);
  driver.press(list, "?DELETE");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  driver.answer(driver.waitMessage("Ошибка удаления записи"), ui::button::No);
  driver.waitUntil([&] { return names(list) == std::vector<std::string>{"Болт", "Шайба"}; });
  close(list);
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Болт", "Шайба"}));
}

TEST_F(ItemDirectory, HelpFromTheButtonAndF1) {
  addItems({"Болт"});
  int list = open();
  driver.key(list, key::F1);
  driver.waitUntil([&] { return backend.lastHelpTopic() == "BrowseItem.htm"; });
  driver.press(list, "?CHANGE");
  int form = driver.waitWindow("Изменить товар ?  (Болт)");
  driver.press(form, "?HELP");
  driver.waitUntil([&] { return backend.lastHelpTopic() == "FormItem.htm"; });
  driver.key(form, key::F1);
  EXPECT_EQ(backend.lastHelpTopic(), "FormItem.htm");
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);
  close(list);
}

}  // namespace
