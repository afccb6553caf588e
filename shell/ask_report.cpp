#include "shell/ask_report.h"

#include <algorithm>

#include "core/load_setup.h"
#include "core/report_font.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "platform/report/printing.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/hooks.h"
#include "platform/ui/messages.h"
#include "platform/ui/period_fields.h"
#include "platform/ui/window_controller.h"
#include "shell/report_choices.h"

namespace {

const Date kEarliestStart = Date::fromYmd(1995, 1, 1);
// The working date may be set up to 2090-01-01, so a period may end there.
const Date kLatestEnd = Date::fromYmd(2090, 1, 1);

std::string cut(const std::string& s, size_t chars) { return std::string(utf8Left(s, chars)); }

}  // namespace

ReportParameters Ask_Report(ReportParameters p) {
  const std::string& title = p.title;
  std::string& fontName = p.fontName;
  Long& fontColor = p.fontColor;
  Date& startDate = p.start;
  Date& endDate = p.end;
  ProcedureName procedure("Ask_Report");
  // SetUp stays open for the dialog's life.
  TableOpen setUpOpen(SetUp());
  LoadSetUp();
  const SetUpRecord& set = SetUp().rec;
  SettingsStore& store = AppSettingsStore();

  // The registry font goes back at once, so a cancelled dialog hands it back too.
  ReportFont font = ReadReportFont(store);
  fontName = cut(font.name, 40);
  fontColor = Long(font.color);

  if (startDate.isNull() || endDate.isNull()) {
    startDate = Date(int32_t(store.getNumber("", "DateStart", 0)));
    if (startDate.isNull()) startDate = PeriodStartDate(set.PERIOD);
    endDate = Date(int32_t(store.getNumber("", "DateEnd", 0)));
    if (endDate.isNull()) endDate = GetWorkDate();
  }
  if (startDate < kEarliestStart) startDate = PeriodStartDate(set.PERIOD);
  if (endDate > kLatestEnd) endDate = GetWorkDate();
  if (endDate < startDate) startDate = endDate;
  p.reportName = cut(title, 56);

  // The runtime's printer settings of this thread start afresh.
  report::PrinterSettings& printer = report::threadPrinterSettings();
  printer.copies = 1;
  printer.collate = false;

  if (p.silent) {
    p.noPreview = true;
    p.cancelled = false;
    return p;
  }

  Byte destinations = store.getNumber("", "Destinations", 0) ? 0 : 1;
  std::string shownFont = fontName;
  uint32_t shownColor = uint32_t(fontColor);
  Long copyCount = 1;
  Byte collate = 0, mail = 0;
  std::string printerName = cut(report::currentPrinterName(), 60);
  std::string shownTitle = title;
  Date start = startDate, end = endDate;

  ui::WindowController w("Создать отчет ?",
                         {.procedure = "Ask_Report", .help = "AskReport.htm", .dialog = true});
  auto& top = w.row();
  top.image("print", {.name = "?PRINTM"});
  top.text(&shownTitle, {}, {.name = "?TITLE", .font = {.bold = true}});
  w.check("Просмотр перед печатью", &destinations, {.name = "?LOC:DESTINATIONS"});
  auto& fontRow = w.row();
  fontRow.prompt("Шрифт:");
  auto& fontText =
      fontRow.text(&shownFont, {},
                   {.name = "?LOC:FONTNAME", .font = {.family = shownFont, .size = 10}, .color = shownColor});
  auto& copiesGroup = w.group(" Кол-во копий ");
  auto& copySpin = copiesGroup.spin(&copyCount, {.min = "1", .max = "99"}, "n2", {.name = "?LOC:COPY"});
  auto& collateBox =
      copiesGroup.check("Сортировать копии в подбор", &collate, {.name = "?LOC:COLLATE", .disabled = true});
  w.check("Создать Email", &mail, {.name = "?LOC:EMAIL", .hidden = !p.offerEmail});
  // Without a printer the line says so rather than standing blank.
  auto printerText = [](const std::string& name) {
    return name.empty() ? std::string("не установлен ни один принтер") : name;
  };
  std::string shownPrinter = printerText(printerName);
  auto& printerRow = w.row();
  printerRow.prompt("Принтер:");
  printerRow.text(&shownPrinter, {}, {.name = "?LOC:PNAME"});
  auto& period = w.group(" Укажите период для отчета ", {.name = "?PERIOD", .hidden = !p.askPeriod});
  auto& from = period.row();
  auto& to = period.row();
  // The dates stand one under the other: their prompts are as wide. A
  // period has both its ends: a blank one is refused, as a date that does
  // not exist is, rather than taken as day 0.
  constexpr int kPromptWidth = 12;
  const ui::PeriodControls dates = ui::periodFields(
      from, to,
      {.date = &start,
       .prompt = "&с",
       .promptOptions = {.width = kPromptWidth},
       .entry = {.name = "?START",
                 .tip = "Дата начала периода",
                 .required = true,
                 .picker = ui::Picker::Calendar},
       .calendar = {.name = "?CALENDAR1", .icon = "calendar"}},
      {.date = &end,
       .prompt = "&по",
       .promptOptions = {.width = kPromptWidth},
       .entry = {.name = "?END",
                 .tip = "Дата завершения периода",
                 .required = true,
                 .picker = ui::Picker::Calendar},
       .calendar = {.name = "?CALENDAR2", .icon = "calendar"}});
  auto& buttons = w.row();
  auto& yes = buttons.button("Да", {.name = "?OK", .tip = "Создать отчет", .isDefault = true});
  auto& no = buttons.button("Нет", {.name = "?CANCEL", .tip = "Отменить операцию", .isCancel = true});
  auto& chooseFont = buttons.button("Выбор шрифта", {.name = "?FONT"});
  auto& choosePrinter = buttons.button("Принтер", {.name = "?PRINTER", .tip = "Выбор и настройка принтера"});
  w.helpButton(buttons);

  // The date just typed or picked stands and the other follows it: pulling
  // a typed start back to the old end would run "01.12 - 31.12" typed after
  // November's report as 30.11 - 31.12 without a word.
  auto startChanged = [&] {
    if (end < start) end = start;
  };
  auto endChanged = [&] {
    if (end < start) start = end;
  };
  auto pick = [&](Date& d, const std::function<void()>& rule) {
    auto picker = ui::datePicker();
    if (picker && picker(d)) rule();
  };
  auto showFont = [&] {
    fontText.setFont({.family = shownFont, .size = 10});
    fontText.setColor(shownColor);
  };

  w.onAccepted(*dates.start, startChanged);
  w.onAccepted(*dates.end, endChanged);
  w.onAccepted(*dates.startCalendar, [&] { pick(start, startChanged); });
  w.onAccepted(*dates.endCalendar, [&] { pick(end, endChanged); });
  w.onAccepted(copySpin, [&] { collateBox.enable(copyCount >= 2); });
  w.onAccepted(chooseFont, [&] {
    if (shownFont.empty()) shownFont = kDefaultReportFontName;
    ChooseReportFont(shownFont, shownColor);
    if (shownFont.empty()) shownFont = kDefaultReportFontName;
    showFont();
  });
  w.onAccepted(choosePrinter, [&] {
    std::string chosen = printerName;
    if (ChoosePrinter(chosen)) {
      printerName = cut(chosen, 60);
      shownPrinter = printerText(printerName);
      printer.printer = chosen;
    }
  });
  w.onAccepted(no, [&] { w.close(); });
  w.onAccepted(yes, [&] {
    p.cancelled = false;
    startDate = start;
    endDate = end;
    if (p.askPeriod) {
      store.setNumber("", "DateStart", startDate.number());
      store.setNumber("", "DateEnd", endDate.number());
    }
    fontName = cut(shownFont, 40);
    fontColor = Long(shownColor);
    p.email = p.offerEmail && mail;
    if (copyCount > 1) {
      if (collate) printer.collate = true;
      if (set.TYPECOPY) p.copies = Byte(std::min<Long>(copyCount, 255));
      else printer.copies = int(copyCount);
    }
    p.noPreview = !destinations;
    store.setNumber("", "Destinations", destinations ? 0 : 1);
    w.close();
  });
  w.run();
  return p;
}
