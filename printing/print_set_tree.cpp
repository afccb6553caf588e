#include "printing/print_set_tree.h"

#include "core/load_setup.h"
#include "core/tables.h"
#include "platform/ui/group_tree.h"
#include "platform/ui/procedure.h"
#include "printing/print_sets.h"
#include "printing/stock_form.h"

namespace {

constexpr uint32_t kOpenSetColor = 0x000080;    // dark red
constexpr uint32_t kClosedSetColor = 0x800080;  // purple

// A new record of `table` given up leaves nothing behind; a removal that
// fails leaves it primed, and the next start removes it.
int callForm(TableAccessBase& table, void (*form)(), int action) {
  if (action == ui::request::Insert && table.primeRecord(/*keepBuffer=*/true) != Status::Ok) return 0;
  const int response = ui::callProcedure(form, action);
  if (response != ui::response::Completed && table.primed()) (void)table.cancelAutoInc();
  return response;
}

// On the root a new set; on a set or one of its forms a new form of that
// set; a set's or a form's own card for a change or a delete.
std::optional<ui::TreeEdit> editPrintSet(int action, ui::TreeLevel level) {
  using enum ui::TreeLevel;
  if (action == ui::request::Insert) {
    if (level == Root) {
      Nabor().clear();
      return ui::TreeEdit{.level = Group, .response = callForm(Nabor(), Form_Nabor, action)};
    }
    PrintNabor().clear();
    PrintNabor().rec.NUMBER = Nabor().rec.NUMBER;
    return ui::TreeEdit{.level = Item, .response = callForm(PrintNabor(), Form_PrintN, action)};
  }
  if (level == Group) return ui::TreeEdit{.level = Group, .response = callForm(Nabor(), Form_Nabor, action)};
  return ui::TreeEdit{.level = Item, .response = callForm(PrintNabor(), Form_PrintN, action)};
}

}  // namespace

void TreePrintNabor() {
  ui::takeRequest();
  auto& sets = Nabor();
  RelationsOpen setsOpen(sets.relations());
  TableOpen formsOpen(PrintNabor());
  LoadSetUp();
  ui::RunGroupTree({
      .title = "Наборы для печати оперативных документов",
      .window = {.procedure = "TreePrintNabor",
                 .icon = "printer",
                 .help = "Browse_PrintNabor.htm",
                 .minSize = {210, 100}},
      .root = {.text = " Наборы для печати", .icon = "folder-open"},
      .groups = &sets,
      .groupOrder = NAB::BYPRIORITET,
      .group = [&](bool open) -> ui::TreeRowLook {
        return {.text = " " + sets.rec.NAME.str(),
                .color = open ? kOpenSetColor : kClosedSetColor,
                .icon = open ? "folder-open" : "folder"};
      },
      .items = &PrintNabor(),
      .itemOrder = PNB::BYNUMBER,
      .itemsOfGroup = [&] { PrintNabor().rec.NUMBER = sets.rec.NUMBER; },
      .item = []() -> ui::TreeRowLook {
        const PrintNaborRecord& f = PrintNabor().rec;
        return {.text = " [" + FormText("n03", f.KOLVO) + "] " + PrintReportKindName(f.REPORTNAME),
                .icon = "x-office-document"};
      },
      .edit = editPrintSet,
  });
}
