#include "core/work_date.h"

std::atomic<int32_t> WorkDate{0};

namespace {

// 1900-01-01 and 2090-01-01, as constants so that no static initialisation
// order stands between them and an early caller.
constexpr Date kFirstWorkDate(36163);
constexpr Date kLastWorkDate(105560);

// Monday 1 … Sunday 7, the numbering of weekday names' digit form.
int isoWeekday(Date d) { return d.weekday() == 0 ? 7 : d.weekday(); }

}  // namespace

Date GetWorkDate() {
  const int32_t fixed = WorkDate.load();
  return fixed != 0 ? Date(fixed) : Date::today();
}

void SetWorkDate(Date date) {
  const bool inRange = date >= kFirstWorkDate && date <= kLastWorkDate;
  WorkDate.store(inRange ? date.number() : 0);
}

Date PeriodStartDate(int32_t code) {
  const Date w = GetWorkDate();
  switch (code) {
    case 0: return w;
    case 91: return Date::fromYmd(w.year(), 1, 1);
    case 92: return Date::fromYmd(w.year(), (w.month() - 1) / 3 * 3 + 1, 1);
    case 93: return Date::fromYmd(w.year(), w.month(), 1);
    case 94: return Date::fromYmd(w.year(), w.month(), w.day() < 10 ? 1 : w.day() < 20 ? 10 : 20);
    case 95:
      // A day below 1 rolls back into the previous month, as date building does.
      return Date::fromYmd(w.year(), w.month(), w.day() - isoWeekday(w) + 1);
    default:
      // In 64 bits: a code from a damaged settings record must not overflow.
      return Date(static_cast<int32_t>(int64_t(w.number()) - code));
  }
}
