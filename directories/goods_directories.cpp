/*
 * Runs four editing windows over small lookup tables. Each function takes the thread's request,
 * opens its tables and loads the setup, then builds a window with in-place lists bound to those
 * tables, runs it and copies a list's response into LastResponse. The opening objects are declared
 * before the window and the lists, so C++ destroys them last and the tables outlast everything
 * that shows them. Two helpers build the columns that several of these tables share.
 */
#include "directories/goods_directories.h"

#include <string>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "directories/in_place_list.h"
#include "platform/runtime/value_text.h"
#include "platform/ui/column_layout_manager.h"

namespace {

// The priority column every small directory has: given to a new row as the
// highest + 1, edited in a spin box.
ui::BrowseColumn priority(int field, const char* picture, int width) {
  // The caller's picture governs only the display; the editor uses its own six-digit picture and
  // the range 1 to 999999, whatever the table.
  return {
      .title = "Приоритет",
      .field = field,
      .picture = picture,
      .width = width,
      .align = ui::Align::Right,
      .edit = {.on = true, .spin = true, .picture = "n_6", .min = "1", .max = "999999", .required = true}};
}

ui::BrowseColumn name(int field, const char* title, int width) {
  return {.title = title,
          .field = field,
          .picture = "s40",
          .width = width,
          .edit = {.on = true, .required = true}};
}

}  // namespace

void Browse_Country() {
  // Kept in a local because the list that needs it is built only after the tables and the window.
  const int request = ui::takeRequest();
  auto& country = Country();
  RelationsOpen countryOpen(country.relations());
  LoadSetUp();
  ui::WindowController w("Страны происхождения", {.procedure = "Browse_Country",
                                                  .icon = "preferences-desktop-locale",
                                                  .help = "Browse_Country.htm",
                                                  .minSize = {240, 74}});
  InPlaceList list(w, country, {name(COU::NAME, "Наименование", 190), priority(COU::PRIORITET, "n_10b", 56)},
                   {.tab = "По &наименованию", .key = COU::BY_NAME, .locator = COU::NAME},
                   {.request = request, .select = true, .copyNeedsRows = true});
  w.run();
  // Read after run(), once the user has finished with the list.
  LastResponse = Byte(list.response());
}

void Browse_Ed() {
  const int request = ui::takeRequest();
  auto& ed = Ediniza();
  RelationsOpen edOpen(ed.relations());
  LoadSetUp();
  ui::WindowController w(
      "Единицы измерения",
      {.procedure = "Browse_Ed", .icon = "zoom-original", .help = "Browse_Ed.htm", .minSize = {200, 74}});
  // The columns are spelled out because the shared helpers would make both name and priority
  // required and limit the priority's range; here none of the three is required.
  InPlaceList list(
      w, ed,
      {{.title = "Полное наименование",
        .field = EDI::FULLNAME,
        .picture = "s40",
        .width = 148,
        .edit = {.on = true}},
       {.title = "Приоритет",
        .field = EDI::PRIORITET,
        .picture = "n_8b",
        .width = 54,
        .align = ui::Align::Right,
        .edit = {.on = true}},
       {.title = "Сокращенно", .field = EDI::NAME, .picture = "s3", .width = 12, .edit = {.on = true}}},
      {.tab = "По &наименованию", .key = EDI::BY_NAME, .locator = EDI::FULLNAME},
      {.request = request, .select = true, .askOnTab = true, .copyLast = true});
  w.run();
  LastResponse = Byte(list.response());
}

void Browse_Garant() {
  const int request = ui::takeRequest();
  auto& garant = Garant();
  RelationsOpen garantOpen(garant.relations());
  LoadSetUp();
  ui::WindowController w("Гарантийные сроки", {.procedure = "Browse_Garant",
                                               .icon = "security-high",
                                               .help = "Browse_Garant.htm",
                                               .minSize = {200, 74}});
  // Until when a warranty given today would last, as the working date
  // stands when the rows are read.
  auto until = [&garant] {
    // Zero days gives an empty cell; otherwise the column would show today's working date as an
    // end date.
    if (garant.rec.DAYS == 0) return std::string();
    // Adding day numbers crosses month and year ends by itself: 14 days from 25 January gives 8
    // February. The row must already be in the Garant buffer, since the lambda reads DAYS from
    // there.
    Date end(GetWorkDate().number() + garant.rec.DAYS);
    return displayText("D6.b", ValueKind::Date, std::to_string(end.number())) + " г.";
  };
  // Unlike the country and unit lists, this one is not given the select option. The "До даты"
  // column has no field and no editor, because its text is computed for each row.
  InPlaceList list(
      w, garant,
      {name(GAR::NAME, "Гарантия", 80),
       {.title = "Срок в днях",
        .field = GAR::DAYS,
        .picture = "n6b",
        .width = 56,
        .align = ui::Align::Right,
        .edit = {.on = true, .spin = true, .picture = "n_6", .max = "9999"}},
       priority(GAR::PRIORITET, "n_10b", 54),
       // Wide enough for the date and its " г." (a narrower column cut it).
       {.title = "До даты", .picture = "s20", .width = 60, .align = ui::Align::Right, .text = until},
       // The editor takes 40 characters of the 120 the remark holds; a
       // longer remark stays whole unless its cell is changed.
       {.title = "Примечание",
        .field = GAR::REMARK,
        .picture = "s120",
        .width = 120,
        .edit = {.on = true, .picture = "s40"}}},
      {.tab = "&Все", .key = GAR::BY_NAME, .locator = GAR::NAME}, {.request = request});
  // Built on the finished list and before run(); being declared last, it is also destroyed before
  // the list it refers to.
  ui::ColumnLayoutManager layouts(list.list(), {.procedure = "Browse_Garant"});
  w.run();
  LastResponse = Byte(list.response());
}

void Browse_TClass() {
  const int request = ui::takeRequest();
  auto& made = Made();
  RelationsOpen madeOpen(made.relations());
  // Only the makers table is opened through its relations; the other two tabs' tables are opened
  // here, and all three must be open before the lists are built.
  TableOpen kindsOpen(TVid()), attributesOpen(Sclad());
  LoadSetUp();
  ui::WindowController w("Классификация товаров и услуг", {.procedure = "Browse_TClass",
                                                           .icon = "view-sort-ascending",
                                                           .help = "Browse_TClass.htm",
                                                           .minSize = {240, 74}});
  auto& tabs = w.sheet({}, {.name = "?SHEET"});
  struct Directory {
    const char* tab;
    TableObject& table;
    // Three plain ints in a row: a swapped order in the table below would still compile and bind
    // the wrong field or key.
    int name, priority, key;
    const char* list;
    const char* buttons;
    bool askOnTab;
  };
  const Directory directories[] = {
      {"&1. Виды товаров", TVid(), TVI::NAME, TVI::PRIORITET, TVI::BY_NAME, "?BROWSE:1", "", false},
      {"&2. Признаки", Sclad(), SCL::NAME, SCL::PRIORITET, SCL::BY_NAME, "?LIST", "2", true},
      {"&3. Производители", Made(), MAD::NAME, MAD::PRIORITET, MAD::BY_NAME, "?LIST:2", "3", true},
  };
  // Held by pointer, so growth of the vector moves the pointers and leaves each list at its
  // address.
  std::vector<std::unique_ptr<InPlaceList>> lists;
  // The loop variable must stay a reference: copyLast compares its address with that of the first
  // entry, and a copy would differ from it every time, turning the option on for the first tab
  // too.
  for (const Directory& d : directories)
    lists.push_back(std::make_unique<InPlaceList>(
        w, d.table,
        std::vector<ui::BrowseColumn>{name(d.name, "Наименование", 190), priority(d.priority, "n_8b", 55)},
        ui::BrowseOrder{.key = d.key, .locator = d.name},
        InPlaceOptions{.request = request,
                       .askOnTab = d.askOnTab,
                       .copyNeedsRows = true,
                       .copyLast = &d != &directories[0],
                       .list = {.name = d.list},
                       .buttons = d.buttons,
                       .place = &tabs.tab(d.tab)}));
  w.run();
  // All three lists receive the same request, but only the first tab's response is returned.
  LastResponse = Byte(lists.front()->response());
}
