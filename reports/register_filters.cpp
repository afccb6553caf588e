#include "reports/register_filters.h"

#include "core/tables.h"
#include "platform/ui/table_items.h"

namespace {

std::vector<ui::Item> clientsByHome(Byte home, bool withBank) {
  auto& clients = Clients();
  TableOpen open(clients);
  const ClientsRecord kept = clients.rec;
  clients.clear();
  clients.rec.HOME = home;
  auto items = ui::tableItems(clients, {.key = CLI::BY_HOME, .fixed = 1, .text = CLI::PAY, .value = CLI::NOMER,
                                        .text2 = withBank ? int(CLI::BANK) : -1});
  clients.rec = kept;
  return items;
}

}  // namespace

std::vector<ui::Item> OwnEnterpriseItems() { return clientsByHome(1, true); }
std::vector<ui::Item> CounterpartyItems() { return clientsByHome(0, false); }

ui::DropList& FilterChoice(report::ReportRunWindow& w, ui::Container& in, const std::string& text,
                           Byte& flag, Long& value, std::vector<ui::Item> items, const FilterChoiceNames& names) {
  auto& line = in.row();
  auto& box = line.check(text, &flag, {.name = names.check});
  auto& list = line.dropList(&value, std::move(items), {.name = names.list, .hidden = flag == 0, .width = names.width});
  w.onAccepted(box, [&list, &flag] { list.show(flag != 0); });
  return list;
}
