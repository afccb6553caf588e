#include "platform/ui/period_fields.h"

#include <utility>

namespace ui {

PeriodControls periodFields(Group& startHalf, Group& endHalf, PeriodEnd start, PeriodEnd end,
                            const Range* days) {
  PeriodControls p;
  auto date = [days](Group& half, PeriodEnd& e, Control*& prompt) -> Control& {
    if (!e.prompt.empty()) prompt = &half.prompt(std::move(e.prompt), std::move(e.promptOptions));
    if (days) return half.spin(e.date, *days, "d6.b", std::move(e.entry));
    return half.entry(e.date, "d6.b", std::move(e.entry));
  };
  p.start = &date(startHalf, start, p.startPrompt);
  p.end = &date(endHalf, end, p.endPrompt);
  p.startCalendar = &startHalf.button("", std::move(start.calendar));
  p.endCalendar = &endHalf.button("", std::move(end.calendar));
  return p;
}

}  // namespace ui
