#include "core/calendar_words.h"

namespace {

// Sunday first, as Date::weekday() counts.
constexpr const char* kWeekdayShort[7] = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
constexpr const char* kWeekdayFull[7] = {"Воскресенье", "Понедельник", "Вторник", "Среда",
                                         "Четверг",     "Пятница",     "Суббота"};

// Per form 1..5, the twelve months.
constexpr const char* kMonths[5][12] = {
    {"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября", "октября",
     "ноября", "декабря"},
    {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь",
     "Декабрь"},
    {"январе", "феврале", "марте", "апреле", "мае", "июне", "июле", "августе", "сентябре", "октябре",
     "ноябре", "декабре"},
    {"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь",
     "декабрь"},
    {"Январь", "Февраль", "Март", "Апрель", "Май", "Июнь", "Июль", "Август", "Сентябрь", "Октябрь", "Ноябрь",
     "Декабрь"},
};

// The blank form is printed for a date still to be written in by hand. The
// year shows only its century, "20__" as on printed Russian forms, so a form
// printed today is not dated in the 2000s; a second blank before it keeps
// the text's width of 33 characters.
constexpr const char* kBlankDate = "\" ___ \" ________________  20__ г.";

std::string twoDigits(int n) { return {char('0' + n / 10 % 10), char('0' + n % 10)}; }

}  // namespace

std::string WeekDayName(Date date, int form) {
  if (date.isNull()) return {};
  const int wd = date.weekday();
  switch (form) {
    case 1: return kWeekdayShort[wd];
    case 2: return kWeekdayFull[wd];
    default: return std::to_string(wd == 0 ? 7 : wd);
  }
}

std::string MonthName(int32_t value, int form) {
  if (value == 0 || form < 1 || form > 5) return {};
  const int month = form <= 3 ? Date(value).month() : value;
  return kMonths[form - 1][month >= 1 && month <= 11 ? month - 1 : 11];
}

std::string DateInWords(Date date) {
  if (date.isNull()) return kBlankDate;
  std::string year = std::to_string(date.year());
  if (year.size() < 4) year.insert(0, 4 - year.size(), ' ');
  return "\" " + twoDigits(date.day()) + " \"  " + MonthName(date, 1) + "  " + year + " г.";
}
