#include "directories/goods_sets.h"

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "directories/bulk_run.h"
#include "directories/goods_filter.h"
#include "directories/in_place_list.h"
#include "platform/store/transaction.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/record_form.h"
#include "platform/ui/procedure.h"
#include "platform/ui/table_items.h"

namespace {

constexpr const char* kIcon = "emblem-package";

std::vector<ui::Item> sets() {
  return ui::tableItems(NamePrice(), {.key = NPR::BY_NAME, .text = NPR::NAME, .value = NPR::NUMBER});
}

}  // namespace

void Browse_NamePrice() {
  const int request = ui::takeRequest();
  auto& names = NamePrice();
  RelationsOpen namesOpen(names.relations());
  TableOpen setUpOpen(SetUp());
  LoadSetUp();
  ui::WindowController w(
      "Наборы товаров",
      {.procedure = "Browse_NamePrice", .icon = kIcon, .help = "Browse_NamePrice.htm", .minSize = {220, 74}});
  InPlaceList list(w, names,
                   {{.title = "Наименование",
                     .field = NPR::NAME,
                     .picture = "s40",
                     .width = 190,
                     .edit = {.on = true, .picture = "s40", .required = true}},
                    {.title = "Приоритет",
                     .field = NPR::PRIORITET,
                     .picture = "n_10b",
                     .width = 56,
                     .align = ui::Align::Right,
                     .edit = {.on = true, .spin = true, .picture = "n_9", .min = "1", .max = "999999"}}},
                   {.tab = "По &наименованию", .key = NPR::BY_NAME, .locator = NPR::NAME},
                   {.request = request, .copyNeedsRows = true});
  ui::ColumnLayoutManager layouts(list.list(), {.procedure = "Browse_NamePrice"});
  w.run();
  LastResponse = Byte(list.response());
}

void Form_TovarPrice() {
  auto& member = TovarPrice();
  TovarPriceRecord& m = member.rec;
  ui::RecordForm form(member, &member.relations(),
                      {.procedure = "Form_TovarPrice",
                       .icon = kIcon,
                       .help = "Browse_Tovar.htm",
                       .dialog = true,
                       .focusHighlighter = true});
  form.setTitle("Карточка набора товаров");
  TableOpen namesOpen(NamePrice());
  form.setTitles({.insert = "Добавить вхождение в набор ?",
                  .change = "Изменить вхождение в набор ?",
                  .view = "Просмотр вхождения в набор"});
  auto& fields = form.grid();
  fields.dropList("&Набор:", &m.PRICE, sets(), {.name = "?LOC:PRNAME", .width = 150});
  fields.field("&Количество в наборе:", &m.KOLVO, "n-15.3b", {.name = "?TPR:KOLVO"});
  form.buttons({.saveTip = "Выполнить операцию", .cancelTip = "Отменить операцию"});
  form.run();
}

void Ask_PriceList(Byte& refresh, const std::string& par1, const std::string& par2,
                   const std::string& search) {
  ui::takeRequest();
  auto& names = NamePrice();
  auto& tovar = Tovar();
  auto& members = TovarPrice();
  RelationsOpen namesOpen(names.relations());
  TableOpen tovarOpen(tovar), membersOpen(members), setUpOpen(SetUp());
  LoadSetUp();

  Byte action = 1, which = 1;
  Long set = 0;
  ui::WindowController w("Формирование наборов товаров", {.procedure = "Ask_PriceList",
                                                          .icon = kIcon,
                                                          .help = "Browse_Tovar.htm",
                                                          .dialog = true,
                                                          .resizable = false});
  auto& what = w.row();
  auto& actions = what.options("", &action, {.name = "?LOC:ACTION"});
  actions.radio("&1. Добавить", "1", {.name = "?LOC:ACTION:RADIO1"});
  actions.radio("&2. Удалить", "2", {.name = "?LOC:ACTION:RADIO2"});
  what.prompt("вхождение в набор");
  auto& setLine = w.row();
  setLine.prompt("Набор товаров:");
  setLine.dropList(&set, sets(), {.name = "?LOC:NPRICE", .tip = "Набор товаров", .width = 180});
  auto& whom = w.row();
  auto& kinds = whom.options("", &which, {.name = "?LOC:VID"});
  kinds.radio("Все", "1", {.name = "?LOC:VID:RADIO1"});
  kinds.radio("Только товары", "2", {.name = "?LOC:VID:RADIO2"});
  kinds.radio("Только услуги", "3", {.name = "?LOC:VID:RADIO3"});
  whom.prompt("записи из текущего списка");
  BulkRun run(w);

  w.onAccepted(run.yes(), [&] {
    // Rows of set 0 would belong to no set.
    if (set == 0) return Tell(" Не выбран набор товаров !");
    run.start(tovar.file().records());
    [&] {
      Transaction tx({&members.file()}, kBulkWait);
      if (!tx.started()) return Tell(NoAccessText());
      const TovarRecord kept = tovar.rec;
      const bool failed = !WalkForUpdate(tovar, -1, [&] {
        run.step();
        const TovarRecord& t = tovar.rec;
        if (!FilterTovar(par1, par2)) return true;
        if ((which == 2 && t.USLUGA != 0) || (which == 3 && t.USLUGA == 0)) return true;
        if (!GoodsSearchMatches(search, /*label=*/false)) return true;
        members.clear();
        members.rec.TOVAR = t.NUMBER;
        members.rec.PRICE = set;
        // A membership that could not be read is neither: it would be added
        // twice, or left while the set was told emptied of it.
        const Status found = members.fetch(TPR::BY_TPRICE);
        if (found != Status::Ok && found != Status::NotFound) return false;
        const bool member = found == Status::Ok;
        if (!member && action == 1) {
          members.clear();
          members.rec.TOVAR = t.NUMBER;
          members.rec.PRICE = set;
          return members.tryInsert() == Status::Ok;
        }
        if (member && action == 2) return members.file().erase() == Status::Ok;
        return true;
      });
      tovar.rec = kept;
      if (failed || tx.commit() != Status::Ok) {
        tx.rollback();
        Tell(kFailed);
      }
    }();
    ToggleFlag(refresh);
    w.close();
  });
  w.run();
}
