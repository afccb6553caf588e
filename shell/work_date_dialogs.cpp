#include "shell/work_date_dialogs.h"

#include "core/work_date.h"
#include "platform/store/schema.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "shell/calendar.h"

void AskCurDate() {
  const Date today = Date::today();
  Long flag = 1;  // 1 the computer's date, 2 a fixed date
  Date date = today;
  if (GetWorkDate() != today) {
    flag = 2;
    date = GetWorkDate();
  }

  ui::WindowController w("Изменение текущей даты работы", {.procedure = "AskCurDate",
                                                           .icon = "calendar",
                                                           .help = "ChangeCurDate.htm",
                                                           .dialog = true,
                                                           .resizable = false});
  auto& options = w.options(" Использовать для всех операций и отчетов:", &flag, {.name = "?LOC:FLAG"});
  options.radio("Текущую дату компьютера", "1", {.name = "?OPTION1"});
  options.radio("Фиксированную дату", "2", {.name = "?OPTION2"});
  auto& fixed = options.row();
  auto& dateEntry = fixed.entry(&date, "d6.b", {.name = "?LOC:DATE"});
  auto& calendar = fixed.button("", {.name = "?CALENDAR", .tip = "Календарь", .icon = "calendar"});
  fixed.stretch();
  auto& buttons = w.row();
  buttons.stretch();
  auto& yes = buttons.button("Да", {.tip = "Изменить отметку", .icon = "ok", .isDefault = true});
  auto& no = buttons.button("Нет", {.tip = "Отказаться от изменений", .icon = "cancel", .isCancel = true});
  w.helpButton(buttons);

  auto showFixed = [&] { fixed.show(flag == 2); };
  showFixed();
  w.onAccepted(options, showFixed);
  w.onAccepted(calendar, [&] {
    if (Calendar(date)) dateEntry.focus();
  });
  w.onAccepted(yes, [&] {
    // Fixing today's date keeps the working date following the computer.
    SetWorkDate(flag == 1 || date == today ? Date() : date);
    w.close();
  });
  w.onAccepted(no, [&] { w.close(); });
  w.run();
}

void InfoDate() {
  Date date = GetWorkDate();
  Time time = Time::now();
  ui::WindowController w("Дата и время",
                         {.procedure = "InfoDate", .icon = "clock", .help = "work.chm", .resizable = false});
  const ui::Font big{.family = "Arial", .size = 14, .bold = true};
  auto& dateGroup = w.group(" Дата ");
  dateGroup.text(&date, "d06.", {.name = "?LOC:DATE", .align = ui::Align::Center, .font = big});
  auto& timeGroup = w.group(" Время ");
  timeGroup.text(&time, "t04", {.name = "?LOC:TIME", .align = ui::Align::Center, .font = big});
  w.setTimer(100);
  w.onTimer([&] {
    date = GetWorkDate();
    time = Time::now();
  });
  w.run();
}
