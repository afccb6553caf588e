// Every question whose "Да" deletes or replaces data beyond undoing has
// "Нет" as its default: Enter pressed once more after the window's own "Да"
// leaves the data as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "directories/counterparty_kinds.h"
#include "platform/ui/keys.h"
#include "service/ask_exchange.h"
#include "service/dbase_exchange.h"
#include "service/directory_exchange_dialog.h"
#include "service/erase_documents.h"
#include "tests/service/backup_fixture.h"

namespace fs = std::filesystem;

namespace {

struct Question {
  const char* what;
  std::function<void()> start;  // the window, as its command starts it
  const char* title;
  std::function<void(ui::Driver&, int, const fs::path&)> fill;
  const char* go;  // the button that asks
  const char* caption;
};

const Question kQuestions[] = {
    {"the restore's warning", [] { startThread([] { Ask_Exchange({.mode = 2}); }); },
     "Восстановить данные программы из файла ?",
     [](ui::Driver& d, int w, const fs::path& folder) {
       d.set(w, "?LOC:EXNAME", (folder / "копия.tlv").string());
     },
     "?OK", "Предупреждение"},
    {"the erase of documents' warning", [] { startThread([] { Erase_Document(); }); },
     "Выполнить удаление документов ?",
     [](ui::Driver& d, int w, const fs::path&) {
       d.set(w, "?LOC:DATE_S", "01.01.2000");
       d.set(w, "?LOC:DATE_E", "31.12.2099");
       for (const char* kind : {"?LOC:PLAT", "?LOC:KASS", "?LOC:SHET", "?LOC:BANK", "?LOC:FALL"})
         d.press(w, kind);
       d.set(w, "?LOC:PASSWORD", "Rk4H9WQ6Xn");
     },
     "?OKBUTTON", "Предупреждение"},
    {"the directory import's warning", [] { startThread([] { Ask_DBF(); }); },
     "Выгрузка / загрузка справочников",
     [](ui::Driver& d, int w, const fs::path& folder) {
       d.press(w, "?LOC:VID:RADIO2");
       d.set(w, "?LOC:EXNAME", (folder / "Tovar.dbf").string());
       d.press(w, "?LOC:OPER:RADIO3");
     },
     "?OKBUTTON", "Предупреждение"},
    {"a list's deletion", [] { startThread([] { Browse_CVid(); }); }, "Виды контрагентов",
     [](ui::Driver& d, int w, const fs::path&) { d.chooseRow(w, "?BROWSE:1", 1); }, "?DELETE",
     "Подтвердите Удаление"},
};

class DestructiveQuestions : public BackupTest {};

TEST_F(DestructiveQuestions, DefaultToNoAndEnterChangesNothing) {
  fillAll();
  // What the restore and the import would bring in.
  ASSERT_TRUE(save(folder() / "копия.tlv").empty());
  onThread([&] { ASSERT_TRUE(ExportDbf(ExchangeKind::Goods, (folder() / "Tovar.dbf").string(), false)); });
  add<ScladRecord>(Sclad, [](ScladRecord& s) { s.NAME = "Новый"; });
  const Tables before = readAll();

  for (const Question& q : kQuestions) {
    SCOPED_TRACE(q.what);
    q.start();
    const int w = driver.waitWindow(q.title);
    q.fill(driver, w, folder());
    driver.press(w, q.go);
    const int box = driver.waitMessage(q.caption);
    int byDefault = 0;
    for (const ui::ControlSpec& c : driver.window(box).controls)
      if (c.kind == ui::ControlKind::Button && c.isDefault) byDefault = c.id;
    EXPECT_EQ(byDefault, ui::button::No);
    driver.key(box, key::Enter);
    driver.waitClosed(box);
    if (driver.isOpen(w)) driver.closeBox(w);
    ASSERT_TRUE(driver.waitUntil([] { return liveThreadCount() == 0; }));
    EXPECT_EQ(differences(before, readAll()), std::vector<std::string>{});
  }
}

}  // namespace
