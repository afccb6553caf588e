#include "reports/register_filters.h"

#include "core/tables.h"
#include "directories/counterparty_list.h"
#include "directories/goods_list.h"
#include "platform/ui/procedure.h"
#include "platform/ui/table_items.h"

namespace {

std::vector<ui::Item> clientsByHome(Byte home, bool withBank) {
  auto& clients = Clients();
  TableOpen open(clients);
  const ClientsRecord kept = clients.rec;
  clients.clear();
  clients.rec.HOME = home;
  auto items = ui::tableItems(clients, {.key = CLI::BY_HOME,
                                        .fixed = 1,
                                        .text = CLI::PAY,
                                        .value = CLI::NOMER,
                                        .text2 = withBank ? int(CLI::BANK) : -1});
  clients.rec = kept;
  return items;
}

// The directory's list as a picker; true with the chosen record's number
// and name. The picker's response is not the caller's.
bool pick(Directory directory, Long& value, std::string& shown) {
  const Byte response = LastResponse;
  bool chosen = false;
  if (directory == Directory::Counterparties) {
    auto& clients = Clients();
    clients.clear();
    clients.rec.NOMER = value;
    chosen =
        ui::callProcedure([] { Browse_Client({.mode = 2}); }, ui::request::Select) == ui::response::Completed;
    if (chosen) {
      value = clients.rec.NOMER;
      shown = clients.rec.PAY.str();
    }
  } else {
    auto& tovar = Tovar();
    tovar.clear();
    tovar.rec.NUMBER = value;
    chosen = ui::callProcedure(Browse_Tovar, ui::request::Select) == ui::response::Completed;
    if (chosen) {
      value = tovar.rec.NUMBER;
      shown = tovar.rec.NAME.str();
    }
  }
  LastResponse = response;
  return chosen;
}

}  // namespace

std::vector<ui::Item> OwnEnterpriseItems() { return clientsByHome(1, true); }

ui::DropList& FilterChoice(report::ReportRunWindow& w, ui::Container& in, const std::string& text, Byte& flag,
                           Long& value, std::vector<ui::Item> items, const FilterChoiceNames& names) {
  auto& line = in.row();
  auto& box = line.check(text, &flag, {.name = names.check});
  auto& list = line.dropList(&value, std::move(items),
                             {.name = names.list, .hidden = flag == 0, .width = names.width});
  w.onAccepted(box, [&list, &flag] { list.show(flag != 0); });
  return list;
}

DirectoryPicker PickerOver(ui::WindowController& w, ui::Container& in, Directory directory, Long& value,
                           std::string& shown, const std::string& name, int width, bool hidden) {
  // The pair takes the room a drop list of `width` took.
  constexpr int kButtonRoom = 40;
  const bool goods = directory == Directory::Goods;
  // Shown as a field, read-only: typed names would need a look-up of their own.
  auto& text = in.entry(&shown, "s100",
                        {.name = name, .hidden = hidden, .readOnly = true, .width = width - kButtonRoom});
  auto& button = in.button(
      "", {.name = "?CALLLOOKUP:" + name.substr(1),
           .tip = goods ? "Вызвать список товаров для выбора" : "Вызвать список контрагентов для выбора",
           .icon = goods ? "package-x-generic" : "x-office-address-book",
           .hidden = hidden});
  w.onAccepted(button, [&w, &button, directory, &value, &shown] {
    pick(directory, value, shown);
    w.display();
    button.focus();
  });
  return {text, button};
}

void FilterPick(report::ReportRunWindow& w, ui::Container& in, const std::string& text, Byte& flag,
                Long& value, std::string& shown, Directory directory, const FilterChoiceNames& names) {
  auto& line = in.row();
  auto& box = line.check(text, &flag, {.name = names.check});
  const DirectoryPicker picker =
      PickerOver(w, line, directory, value, shown, names.list, names.width, flag == 0);
  w.onAccepted(box, [picker, &flag] {
    picker.name.show(flag != 0);
    picker.button.show(flag != 0);
  });
}
