#include "reports/money_window.h"

#include "core/program_state.h"
#include "directories/counterparty_filters.h"
#include "platform/ui/messages.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/value_text.h"
#include "reports/report_lines.h"

void StartListReport(Procedure report, const ListPeriod& period, const std::string& filters) {
  startThread(std::move(report), 25000,
              ReportParameter(period.start.number()) + ReportParameter(period.end.number()), WorkFileName, filters);
}

ListPeriod TakeListReport(const ThreadParams& params) {
  WorkFileName = params.p2;
  return {Date(Long(PackedField(params.p1, 0))), Date(Long(PackedField(params.p1, 1)))};
}

namespace {

// The byte where character `chars` of a UTF-8 text begins (its size past the end).
size_t byteOf(std::string_view utf8, size_t chars) {
  size_t at = 0;
  for (; at < utf8.size() && chars > 0; --chars) {
    ++at;
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
  }
  return at;
}

}  // namespace

std::string PackedText(std::string_view text, size_t chars) {
  std::string out(text.substr(0, byteOf(text, chars)));
  size_t have = 0;
  for (char c : out) have += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return out + std::string(chars - have, ' ');
}

std::string PackedTextAt(std::string_view packed, size_t from, size_t chars) {
  const size_t begin = byteOf(packed, from);
  const size_t end = begin + byteOf(packed.substr(begin), chars);
  return std::string(stripBlanks(packed.substr(begin, end - begin)));
}

long PackedField(const std::string& packed, int n) {
  return ReportParameterValue(PackedTextAt(packed, size_t(n) * 10, 10));
}

std::string PeriodTitle(const std::string& what, const ListPeriod& period) {
  return what + " за период с " + PeriodRange(period.start, period.end);
}

std::string PeriodCaption(const std::string& what, const ListPeriod& period) {
  const auto day = [](Date d) {
    return std::string(stripBlanks(displayText("D6.b", ValueKind::Date, std::to_string(d.number()))));
  };
  return what + " за период с " + day(period.start) + " г. по " + day(period.end) + " г.";
}

const MoneySumColumn kMoneySums[8] = {
    {"Приход", "Банк", "PBNAL", WOR::PBNAL, [](WorkFileRecord& w) { return Use(&w.PBNAL); }},
    {"Приход", "Касса", "PNAL", WOR::PNAL, [](WorkFileRecord& w) { return Use(&w.PNAL); }},
    {"Приход", "Склад", "PSCLAD", WOR::PSCLAD, [](WorkFileRecord& w) { return Use(&w.PSCLAD); }},
    {"Приход", "Долг", "PLUS", WOR::PLUS, [](WorkFileRecord& w) { return Use(&w.PLUS); }},
    {"Расход", "Банк", "RBNAL", WOR::RBNAL, [](WorkFileRecord& w) { return Use(&w.RBNAL); }},
    {"Расход", "Касса", "RNAL", WOR::RNAL, [](WorkFileRecord& w) { return Use(&w.RNAL); }},
    {"Расход", "Склад", "RSCLAD", WOR::RSCLAD, [](WorkFileRecord& w) { return Use(&w.RSCLAD); }},
    {"Расход", "Долг", "MINUS", WOR::MINUS, [](WorkFileRecord& w) { return Use(&w.MINUS); }},
};

void CalculateInWindow(ui::Window& w, std::string& status, MoneyTotals totals, Date start, Date end,
                       const MoneyFilters& filters) {
  bool ok;
  {
    ui::WaitCursor busy;
    ok = WalkMoneyDocuments(totals, start, end, filters, [&](const std::string& text) {
      status = text;
      w.flush();
    });
  }
  if (!ok) ui::message(" Не удалось записать результаты расчета !", "Ошибка", ui::MessageIcon::Exclamation);
}
