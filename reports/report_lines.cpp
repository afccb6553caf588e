#include "reports/report_lines.h"

#include "core/requisites_line.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/value_text.h"
#include "printing/stock_form.h"

std::string DateText(Date date) {
  return std::string(stripBlanks(displayText("d06.b", ValueKind::Date, std::to_string(date.number()))));
}

std::string PeriodRange(Date start, Date end) { return DateText(start) + " г. по " + DateText(end) + " г."; }

std::string OwnEnterpriseLine(Byte layout) {
  if (!FetchParty(Clients(), SetUp().rec.PAY)) return {};
  return ClientRequisitesLine(Clients().rec, layout);
}
