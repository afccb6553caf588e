#include "directories/counterparty_tree.h"

#include "core/load_setup.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "directories/counterparty_form.h"
#include "platform/ui/colours.h"
#include "platform/ui/group_tree.h"
#include "platform/ui/procedure.h"

namespace {

constexpr uint32_t kOpenKindColor = 0x000080;    // dark red
constexpr uint32_t kClosedKindColor = 0x800080;  // purple
constexpr uint32_t kBlackListColor = ui::kGrey;

// A counterparty inserted into the kind in the buffer, changed or deleted
// through its card; the root and the kinds are not edited here.
std::optional<ui::TreeEdit> editCounterparty(int action, ui::TreeLevel level) {
  auto& clients = Clients();
  if (action != ui::request::Insert) {
    if (level != ui::TreeLevel::Item) return std::nullopt;
    return ui::TreeEdit{.response = ui::callProcedure(Form_Client, action)};
  }
  if (level == ui::TreeLevel::Root) return std::nullopt;
  clients.clear();
  clients.rec.CVID = CVid().rec.NUMBER;
  if (clients.primeRecord(/*keepBuffer=*/true) != Status::Ok) return std::nullopt;
  const int response = ui::callProcedure(Form_Client, action);
  // A new counterparty given up leaves nothing behind; a removal that fails
  // leaves it primed, and the next start removes it.
  if (response != ui::response::Completed && clients.primed()) (void)clients.cancelAutoInc();
  return ui::TreeEdit{.response = response};
}

}  // namespace

void Tree_Client() {
  ui::takeRequest();
  auto& kinds = CVid();
  RelationsOpen kindsOpen(kinds.relations());
  TableOpen clientsOpen(Clients());
  LoadSetUp();
  ui::RunGroupTree({
      .title = "Контрагенты по видам",
      .window = {.procedure = "Tree_Client",
                 .icon = "folder-open",
                 .help = "Tree_Client.htm",
                 .minSize = {210, 100}},
      .root = {.text = " Виды контрагентов", .icon = "user-bookmarks"},
      .groups = &kinds,
      .groupOrder = CVI::BY_PRIORITET,
      .group = [&](bool open) -> ui::TreeRowLook {
        return {.text = " " + kinds.rec.NAME.str(),
                .color = open ? kOpenKindColor : kClosedKindColor,
                .icon = open ? "folder-open" : "folder"};
      },
      .items = &Clients(),
      .itemOrder = CLI::BY_VID,
      .itemsOfGroup = [&] { Clients().rec.CVID = kinds.rec.NUMBER; },
      .item = []() -> ui::TreeRowLook {
        const bool black = Clients().rec.BLACKLIS != 0;
        return {.text = " " + ClientRequisitesLine(4),
                .color = black ? kBlackListColor : ui::kNoColor,
                .icon = black ? "emblem-unreadable" : "x-office-address-book"};
      },
      .edit = editCounterparty,
  });
}
