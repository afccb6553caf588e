#include "app/frame/program_main.h"

#include <utility>

#include "core/program_state.h"
#include "core/tables.h"
#include "directories/counterparty_form.h"
#include "directories/goods_card.h"
#include "directories/goods_list.h"
#include "documents/document_recalc_window.h"
#include "documents/bank_form.h"
#include "documents/cash_order_form.h"
#include "core/later_procedures.h"
#include "documents/stock_form.h"
#include "printing/bills.h"
#include "printing/cash_order_forms.h"
#include "printing/goods_waybill.h"
#include "printing/payment_order_print.h"
#include "printing/pd4_receipt.h"
#include "printing/power_of_attorney.h"
#include "printing/print_sets.h"
#include "printing/vat_invoice.h"
#include "printing/waybills.h"
#include "printing/work_acts.h"
#include "reports/goods_turnover.h"
#include "reports/price_list_by_kinds.h"
#include "reports/price_lists.h"
#include "reports/price_tags.h"
#include "reports/stock_balance.h"
#include "platform/runtime/dev_log.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/settings_store.h"
#include "platform/runtime/thread.h"
#include "platform/ui/hooks.h"
#include "platform/ui/messages.h"
#include "shell/column_layout_file.h"
#include "app/frame/main_frame.h"
#include "shell/pickers.h"
#include "shell/setup_list.h"

namespace {

ui::MessageIcon iconOf(ErrorReporter::Icon icon) {
  switch (icon) {
    case ErrorReporter::Icon::Information: return ui::MessageIcon::Information;
    case ErrorReporter::Icon::Exclamation: return ui::MessageIcon::Exclamation;
    case ErrorReporter::Icon::Question: return ui::MessageIcon::Question;
    case ErrorReporter::Icon::Error: return ui::MessageIcon::Error;
    case ErrorReporter::Icon::None: break;
  }
  return ui::MessageIcon::None;
}

}  // namespace

void InstallProgramHooks() {
  InstallThreadDictionary();
  InstallPickers();
  InstallColumnLayoutFile();
  // The calls of windows into the parts of the program above them: the
  // settings list's enterprise card, the document windows' forms and prints.
  Later().Form_Client = Form_Client;
  Later().Form_Sclad = Form_Sclad;
  Later().Form_Tovar = Form_Tovar;
  Later().AskReCalcShet = AskReCalcShet;
  Later().Form_Bank = Form_Bank;
  Later().Form_Kass = Form_Kass;
  Later().PrintCashOrder = PrintCashOrder;
  Later().reports[PrintedForm::Shet] = Report_Shet;
  Later().reports[PrintedForm::Shet2] = Report_Shet2;
  Later().reports[PrintedForm::SF] = Report_SF;
  Later().reports[PrintedForm::TNakl] = Report_TNakl;
  Later().reports[PrintedForm::Nakl] = Report_Nakl;
  Later().reports[PrintedForm::Nakl2] = Report_Nakl2;
  Later().reports[PrintedForm::TCheck] = Report_TCheck;
  Later().reports[PrintedForm::AktWork] = Report_AktWork;
  Later().reports[PrintedForm::Garant] = Report_Garant;
  Later().reports[PrintedForm::Dover] = Report_Dover;
  Later().reports[PrintedForm::Plat] = Report_Plat;
  Later().reports[PrintedForm::PD4] = Report_PD4;
  // The goods list's print menu.
  GoodsListReports()[GoodsReport::Price] = Report_Price;
  GoodsListReports()[GoodsReport::PriceS] = Report_PriceS;
  GoodsListReports()[GoodsReport::BlankZ] = Report_BlankZ;
  GoodsListReports()[GoodsReport::PriceV] = Report_PriceV;
  GoodsListReports()[GoodsReport::TAll] = Report_TAll;
  GoodsListReports()[GoodsReport::Zennik4] = Report_Zennik4;
  GoodsListReports()[GoodsReport::Zennik8] = Report_Zennik8;
  GoodsListReports()[GoodsReport::TMove] = [](const GoodsSelection& s) { Browse_TMove({.goods = s.item}); };
  Later().Browse_PrintNabor = [](Long number, const std::string& marks, Byte& ran) {
    ui::callProcedure([&] { Browse_PrintNabor(number, marks, ran); }, ui::request::Select);
  };
  // A setting that cannot be kept (a read-only configuration file or folder)
  // is told once, naming the file, on a thread of its own: the write may
  // have been the GUI's, which shows no box itself, and work goes on.
  AppSettingsStore().onWriteFailure([](const std::string& path) {
    startThread([path] {
      ui::message(" Не удалось записать настройки в файл " + path +
                      ": изменения настроек не сохранятся после выхода из программы !",
                  "Предупреждение", ui::MessageIcon::Exclamation);
    });
  });
  ui::setClosingFlagQuery([] { return ClosingFlag.load() != 0; });
  ui::setProcedureTracker([](std::string_view name) { AppErrorReporter().pushProcedure(name); },
                          [] { AppErrorReporter().popProcedure(); });
  // The reporter's buttons are numbered as the window layer's.
  AppErrorReporter().setShowHook([](const ErrorReporter::Box& b) {
    if (currentThread() == 0) {  // no window can be shown off the runtime's threads
      qCWarning(logProgram, "%s: %s", b.title.c_str(), b.text.c_str());
      return b.defaultButton;
    }
    return ui::message(b.text, b.title, iconOf(b.icon), b.buttons, b.defaultButton);
  });
}

void ProgramMain(std::vector<std::string> arguments) {
  AppErrorReporter().setMessageStyle(2);
  AppSettingsStore().open("SOFTWARE\\Tallix\\Work");
  // The thread's tables are made by Main once the GUI has the frame's window
  // to build.
  Main(std::move(arguments));
  AppSettingsStore().close();
}
