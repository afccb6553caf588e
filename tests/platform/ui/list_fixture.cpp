#include "tests/platform/ui/list_fixture.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "platform/runtime/codepage.h"
#include "platform/runtime/error_reporter.h"
#include "platform/store/database.h"
#include "platform/ui/messages.h"

const TableDesc ItemTable{
    .label = "Item",
    .prefix = "ITM",
    .file = "ti01.dat",
    .recordLength = 0,
    .structSize = sizeof(ItemRecord),
    .fields = {field("NUMBER", &ItemRecord::NUMBER), field("NAME", &ItemRecord::NAME),
               field("SUM", &ItemRecord::SUM), field("DATEX", &ItemRecord::DATEX)},
    .keys = {KeyDesc{"BY_NUMBER", KeyKind::Primary, true, {{ITM::NUMBER}}, 1, "По номеру"},
             KeyDesc{"BY_NAME", KeyKind::Duplicates, true, {{ITM::NAME}}, 0, "По имени"},
             KeyDesc{"BY_SUM", KeyKind::Duplicates, true, {{ITM::SUM, true}}, 0, "По сумме"}}};

void ListTest::SetUp() {
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "list-test-XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
  std::filesystem::current_path(folder_);
  AppErrorReporter().setShowHook([](const ErrorReporter::Box& b) {
    return ui::message(b.text, b.title, ui::MessageIcon(int(b.icon)), b.buttons, b.defaultButton);
  });
}

void ListTest::TearDown() {
  driver.waitUntil([] { return liveThreadCount() == 0; });
  AppErrorReporter().setShowHook({});
  closeThreadDatabases();
  std::filesystem::current_path(previous_);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void ListTest::onThread(std::function<void()> work) {
  int t = startThread([work](const ThreadParams&) { work(); });
  ASSERT_TRUE(ended(t));
}

void ListTest::addItems(const std::vector<std::string>& names) {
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

void ListTest::addManyItems(int count) {
  onThread([&] {
    Items items;
    ASSERT_EQ(items.access.open(), Status::Ok);
    sqlite3* db = items.access.file().database()->handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Item(_v,NUMBER,NAME,SUM,DATEX) VALUES(1,?,?,?,0)", -1,
                       &st, nullptr);
    char name[32];
    for (int i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "Item %07d", i);
      sqlite3_bind_int(st, 1, i + 1);
      sqlite3_bind_text(st, 2, name, -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 3, int64_t(i) * 100);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    noteWrite();
  });
}

std::vector<std::string> ListTest::storedNames() {
  std::vector<std::string> out;
  onThread([&] {
    Items items;
    TableFile& f = items.access.file();
    f.setOrder(ITM::BY_NAME);
    while (f.next() == Status::Ok) out.push_back(items.rec.NAME.str());
  });
  return out;
}

int ListTest::startList(std::function<void(ItemList&)> more) {
  return startThread([more](const ThreadParams&) {
    Items items;
    items.access.open();
    ui::WindowController w("Товары", {.procedure = "ListTest"});
    ui::BrowseListManager list(
        w, items.access, &items.relations,
        {{.title = "Наименование", .field = ITM::NAME, .picture = "s30", .width = 120},
         {.title = "Сумма", .field = ITM::SUM, .picture = "n-14.2", .width = 60,
          .align = ui::Align::Right}},
        {{.tab = "По &имени", .key = ITM::BY_NAME, .locator = ITM::NAME},
         {.tab = "По &сумме", .key = ITM::BY_SUM}});
    auto& buttons = w.row();
    auto& insert = buttons.button("Добавить", {.name = "?INSERT"});
    auto& change = buttons.button("Изменить", {.name = "?CHANGE"});
    auto& remove = buttons.button("Удалить", {.name = "?DELETE"});
    ItemList l{w, list, items, insert, change, remove};
    if (more) more(l);
    w.run();
  });
}

int ListTest::waitList() { return driver.waitWindow("Товары"); }

std::vector<std::string> ListTest::names(int win, const char* list) {
  std::vector<std::string> out;
  for (const auto& r : page(win, list).rows) out.push_back(r.cells[0].text);
  return out;
}

std::string ListTest::selectedName(int win, const char* list) {
  ui::ListPage p = page(win, list);
  if (p.selected < 1 || p.selected > int(p.rows.size())) return {};
  return p.rows[size_t(p.selected - 1)].cells[0].text;
}
